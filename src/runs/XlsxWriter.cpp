#include "platform/Errors.h"
#include "runs/SheetValues.h"
#include "runs/Xlsx.h"
#include "runs/XlsxLibrary.h"
#include "ui/Unit1Layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <utility>

namespace runs {

namespace {

const xlsxlib::Api& lib()
{
    return xlsxlib::api();
}

using sheet::SerialKind;

// The most characters a spreadsheet keeps in one cell.
constexpr qsizetype longestCellText = 32767;

// How a column of runs is stored.
enum class Stored { Text, Whole, Fixed, Percent, Date, TimeOfDay, DateTime, Duration };

Stored storedOf(const Column& column)
{
    static const QLatin1StringView durations[] = { QLatin1StringView("mttr"), QLatin1StringView("mtbf"),
        QLatin1StringView("reserve"), QLatin1StringView("availability_loss"), QLatin1StringView("utilisation_loss"),
        QLatin1StringView("reject_recovery") };
    if (column.name == QLatin1StringView("date"))
        return Stored::Date;
    if (column.name == QLatin1StringView("start"))
        return Stored::TimeOfDay;
    if (column.name == QLatin1StringView("saved_at"))
        return Stored::DateTime;
    if (std::find(std::begin(durations), std::end(durations), column.name) != std::end(durations))
        return Stored::Duration;
    if (column.kind == CellKind::Text)
        return Stored::Text;
    if (column.name == QLatin1StringView("cycle_s"))
        return Stored::Fixed;
    if (column.name.endsWith(QLatin1StringView("_pct")))
        return Stored::Percent;
    return Stored::Whole;
}

double widthOf(const Column& column, Stored stored)
{
    switch (stored) {
    case Stored::Date:
        return 11;
    case Stored::DateTime:
        return 21;
    case Stored::Text:
        if (column.part == Part::Result)
            return column.name.endsWith(QLatin1StringView("_text")) ? 12 : 40;
        return column.name == QLatin1StringView("note") ? 30 : 16;
    default:
        return std::max<double>(10, double(column.name.size()) + 2);
    }
}

std::optional<SerialKind> serialKindOf(Stored stored)
{
    switch (stored) {
    case Stored::Date:
        return SerialKind::Date;
    case Stored::TimeOfDay:
        return SerialKind::TimeOfDay;
    case Stored::DateTime:
        return SerialKind::DateTime;
    case Stored::Duration:
        return SerialKind::Duration;
    default:
        return std::nullopt;
    }
}

QString cannotWrite(const QString& path, lxw_error error)
{
    return QStringLiteral("Nie można zapisać skoroszytu %1: %2")
        .arg(path, QString::fromUtf8(lib().lxw_strerror(error)));
}

// Numbers go into the file's XML as the C library prints them, which follows the
// process's locale: a Polish locale would print decimal commas a spreadsheet cannot read.
class CNumbers {
public:
    explicit CNumbers(locale_t c)
        : c_(c)
        , previous_(c ? uselocale(c) : locale_t(nullptr))
    {
    }
    ~CNumbers()
    {
        if (c_)
            uselocale(previous_);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t c_;
    locale_t previous_;
};

struct CLocale {
    locale_t value = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    CLocale() = default;
    ~CLocale()
    {
        if (value)
            freelocale(value);
    }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;
};

} // namespace

struct XlsxWriter::State {
    CLocale c;
    QString path;
    QString partPath; // written first, renamed to `path` when complete
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_row_t row = 0;
    lxw_format* header = nullptr;
    lxw_format* whole = nullptr;
    lxw_format* fixed = nullptr;
    lxw_format* decimal = nullptr;
    lxw_format* percent = nullptr;
    lxw_format* date = nullptr;
    lxw_format* timeOfDay = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* dateTimeUtc = nullptr;
    lxw_format* duration = nullptr;
    std::vector<const Column*> runColumns;
    std::vector<Stored> runStored;
    std::vector<SheetColumn> columns;

    lxw_format* format(const char* code, bool bold = false)
    {
        lxw_format* f = lib().workbook_add_format(workbook);
        if (code)
            lib().format_set_num_format(f, code);
        if (bold)
            lib().format_set_bold(f);
        return f;
    }
    void check(lxw_error error) const
    {
        if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
            throw platform::Error(
                QStringLiteral("Arkusz XLSX mieści najwyżej %1 wierszy; zapisz tyle danych jako CSV, który nie ma "
                               "tego ograniczenia.")
                    .arg(QLocale(QLocale::Polish).toString(LXW_ROW_MAX)));
        if (error != LXW_NO_ERROR)
            throw platform::Error(cannotWrite(path, error));
    }
    void beginSheet(const QString& name);
    // A row goes only into a sheet begun and not yet closed.
    void requireSheet() const
    {
        if (!workbook || !sheet)
            throw platform::Error(cannotWrite(path, LXW_ERROR_NULL_PARAMETER_IGNORED));
    }
    // Writes a text as a string, never as a formula; false when it is too long for a cell.
    bool writeText(lxw_col_t column, QStringView text);
    // Writes `text` as the number it reads as when that number gives the same text back,
    // as a string otherwise.
    bool writeNumber(lxw_col_t column, QStringView text, int decimals, lxw_format* format);
    bool writeSerial(lxw_col_t column, QStringView text, SerialKind kind);
};

void XlsxWriter::State::beginSheet(const QString& name)
{
    if (!workbook)
        throw platform::Error(cannotWrite(path, LXW_ERROR_NULL_PARAMETER_IGNORED));
    const QByteArray utf8 = name.toUtf8();
    if (const lxw_error e = lib().workbook_validate_sheet_name(workbook, utf8.constData()); e != LXW_NO_ERROR)
        throw platform::Error(
            QStringLiteral("Nieprawidłowa nazwa arkusza „%1”: %2").arg(name, QString::fromUtf8(lib().lxw_strerror(e))));
    sheet = lib().workbook_add_worksheet(workbook, utf8.constData());
    if (!sheet)
        throw platform::Error(cannotWrite(path, LXW_ERROR_MEMORY_MALLOC_FAILED));
    lib().worksheet_freeze_panes(sheet, 1, 0);
    row = 0;
}

bool XlsxWriter::State::writeText(lxw_col_t column, QStringView text)
{
    if (text.isEmpty())
        return true;
    if (text.size() > longestCellText)
        return false;
    const QByteArray utf8 = sheet::escapedText(text).toUtf8();
    const lxw_error e = lib().worksheet_write_string(sheet, row, column, utf8.constData(), nullptr);
    if (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        return false;
    check(e);
    return true;
}

bool XlsxWriter::State::writeNumber(lxw_col_t column, QStringView text, int decimals, lxw_format* format)
{
    const std::optional<double> value = sheet::numberOf(text);
    if (!value
        || (!sheet::isShortestText(text, decimals) && sheet::numberText(sheet::asStored(*value), decimals) != text))
        return writeText(column, text);
    check(lib().worksheet_write_number(sheet, row, column, *value, format));
    return true;
}

bool XlsxWriter::State::writeSerial(lxw_col_t column, QStringView text, SerialKind kind)
{
    bool utc = false;
    const std::optional<double> value = sheet::serialOf(text, kind, &utc);
    if (!value || sheet::serialText(sheet::asStored(*value), kind, utc) != text)
        return writeText(column, text);
    lxw_format* format = kind == SerialKind::Date ? date
        : kind == SerialKind::TimeOfDay           ? timeOfDay
        : kind == SerialKind::Duration            ? duration
        : utc                                     ? dateTimeUtc
                                                  : dateTime;
    check(lib().worksheet_write_number(sheet, row, column, *value, format));
    return true;
}

XlsxWriter::XlsxWriter(const QString& path)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    const CNumbers c(s.c.value);
    s.path = path;
    // Written beside the file and renamed over it once complete, so that an export that
    // fails leaves the file it would have replaced as it was.
    const QFileInfo info(path);
    s.partPath = info.dir().filePath(
        QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(QCoreApplication::applicationPid()));
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    s.workbook = lib().workbook_new_opt(QFile::encodeName(s.partPath).constData(), &options);
    if (!s.workbook)
        throw platform::Error(cannotWrite(path, LXW_ERROR_MEMORY_MALLOC_FAILED));
    s.header = s.format(nullptr, true);
    s.whole = s.format("0");
    const QByteArray fixedCode = "0." + QByteArray(unit1layout::cycleDecimals, '0');
    s.fixed = s.format(fixedCode.constData());
    s.decimal = s.format("0.00");
    s.percent = s.format("0.00\"%\"");
    s.date = s.format("yyyy-mm-dd");
    s.timeOfDay = s.format("hh:mm");
    s.dateTime = s.format("yyyy-mm-dd hh:mm:ss");
    s.dateTimeUtc = s.format("yyyy-mm-dd hh:mm:ss \"UTC\"");
    s.duration = s.format("[h]:mm:ss");
}

XlsxWriter::~XlsxWriter()
{
    if (state_->workbook) {
        lib().lxw_workbook_free(state_->workbook);
        QFile::remove(state_->partPath);
    }
}

void XlsxWriter::beginRunsSheet(const QString& name, std::span<const Column* const> columns)
{
    State& s = *state_;
    const CNumbers c(s.c.value);
    s.beginSheet(name);
    s.runColumns.assign(columns.begin(), columns.end());
    s.runStored.clear();
    for (lxw_col_t i = 0; i < s.runColumns.size(); ++i) {
        const Column& column = *s.runColumns[i];
        s.runStored.push_back(storedOf(column));
        s.check(lib().worksheet_set_column(s.sheet, i, i, widthOf(column, s.runStored.back()), nullptr));
    }
    for (lxw_col_t i = 0; i < s.runColumns.size(); ++i) {
        const QByteArray name = QString(s.runColumns[i]->name).toUtf8();
        s.check(lib().worksheet_write_string(s.sheet, 0, i, name.constData(), s.header));
    }
}

void XlsxWriter::addRun(const Run& run)
{
    State& s = *state_;
    const CNumbers c(s.c.value);
    s.requireSheet();
    ++s.row;
    const NumberStyle style { u'.' };
    QString text;
    for (lxw_col_t i = 0; i < s.runColumns.size(); ++i) {
        const Column& column = *s.runColumns[i];
        text.clear();
        column.write(run, style, text);
        bool fits = true;
        switch (s.runStored[i]) {
        case Stored::Text:
            fits = s.writeText(i, text);
            break;
        case Stored::Whole:
            fits = s.writeNumber(i, text, 0, s.whole);
            break;
        case Stored::Fixed:
            fits = s.writeNumber(i, text, unit1layout::cycleDecimals, s.fixed);
            break;
        case Stored::Percent:
            fits = s.writeNumber(i, text, 0, s.percent);
            break;
        default:
            fits = s.writeSerial(i, text, *serialKindOf(s.runStored[i]));
        }
        if (!fits)
            throw platform::Error(
                QStringLiteral("Tekst w kolumnie „%1” przebiegu z dnia %2 na linii „%3” ma %4 znaków, a komórka "
                               "arkusza XLSX mieści najwyżej %5. Zapisz dziennik jako CSV, który nie ma tego "
                               "ograniczenia.")
                    .arg(QString(column.name), run.description.date.toString(Qt::ISODate),
                        run.description.line.left(100), QLocale(QLocale::Polish).toString(text.size()),
                        QLocale(QLocale::Polish).toString(longestCellText)));
    }
}

void XlsxWriter::beginSheet(const QString& name, std::span<const SheetColumn> columns)
{
    State& s = *state_;
    const CNumbers c(s.c.value);
    s.beginSheet(name);
    s.runColumns.clear();
    s.columns.assign(columns.begin(), columns.end());
    for (lxw_col_t i = 0; i < s.columns.size(); ++i) {
        s.check(lib().worksheet_set_column(s.sheet, i, i, s.columns[i].width, nullptr));
        const QByteArray header = sheet::escapedText(s.columns[i].header).toUtf8();
        s.check(lib().worksheet_write_string(s.sheet, 0, i, header.constData(), s.header));
    }
}

void XlsxWriter::addRow(std::span<const SheetCell> cells)
{
    State& s = *state_;
    const CNumbers c(s.c.value);
    s.requireSheet();
    ++s.row;
    for (lxw_col_t i = 0; i < cells.size() && i < s.columns.size(); ++i) {
        const SheetCell& cell = cells[i];
        if (cell.blank)
            continue;
        bool fits = true;
        switch (s.columns[i].type) {
        case SheetCellType::Text:
            fits = s.writeText(i, cell.text);
            break;
        case SheetCellType::Integer:
        case SheetCellType::Decimal:
        case SheetCellType::Percent: {
            lxw_format* format = s.columns[i].type == SheetCellType::Integer ? s.whole
                : s.columns[i].type == SheetCellType::Decimal                ? s.decimal
                                                                             : s.percent;
            if (std::isfinite(cell.number))
                s.check(lib().worksheet_write_number(s.sheet, s.row, i, cell.number, format));
            else
                fits = s.writeText(i, sheet::numberText(cell.number));
            break;
        }
        case SheetCellType::Date: {
            const QString text = cell.date.toString(Qt::ISODate);
            fits = s.writeSerial(i, text, SerialKind::Date);
            break;
        }
        case SheetCellType::Duration:
            if (cell.seconds >= 0)
                s.check(lib().worksheet_write_number(s.sheet, s.row, i, double(cell.seconds) / 86400, s.duration));
            else
                fits = s.writeText(
                    i, QLatin1String("-") + *sheet::serialText(double(-cell.seconds) / 86400, SerialKind::Duration));
            break;
        }
        if (!fits)
            throw platform::Error(
                QStringLiteral("Tekst w kolumnie „%1” wiersza %2 ma %3 znaków, a komórka arkusza XLSX mieści "
                               "najwyżej %4. Zapisz dane jako CSV, który nie ma tego ograniczenia.")
                    .arg(s.columns[i].header.left(100))
                    .arg(s.row + 1)
                    .arg(QLocale(QLocale::Polish).toString(cell.text.size()),
                        QLocale(QLocale::Polish).toString(longestCellText)));
    }
}

void XlsxWriter::close()
{
    State& s = *state_;
    const CNumbers c(s.c.value);
    if (!s.workbook)
        return;
    s.sheet = nullptr;
    lxw_workbook* workbook = std::exchange(s.workbook, nullptr);
    if (const lxw_error e = lib().workbook_close(workbook); e != LXW_NO_ERROR) {
        QFile::remove(s.partPath);
        throw platform::Error(cannotWrite(s.path, e));
    }
    if (std::rename(QFile::encodeName(s.partPath).constData(), QFile::encodeName(s.path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(s.partPath);
        throw platform::Error(QStringLiteral("Nie można zapisać skoroszytu %1: %2").arg(s.path, reason));
    }
}

} // namespace runs
