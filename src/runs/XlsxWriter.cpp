/*
 * Writes an XLSX workbook into a hidden file beside the target and renames it over the target only
 * when close succeeds. Sheets are written one after another. beginRunsSheet or beginSheet checks
 * the name, closes the previous sheet's ZIP entry, opens the next one and writes the header row.
 * addRun and addRow then add one row each through SheetXml, whose buffer goes to the entry in
 * chunks of about 1 MiB. close ends the last sheet, adds the package parts that list the sheets,
 * and renames the file. Failures are thrown as platform::Error naming the path, and an unfinished
 * file is removed.
 */
#include "platform/Errors.h"
#include "platform/FileIo.h"
#include "runs/SheetValues.h"
#include "runs/SheetXml.h"
#include "runs/Xlsx.h"
#include "runs/XlsxParts.h"
#include "runs/ZipWriter.h"
#include "ui/Unit1Layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace runs {

namespace {

using sheet::SerialKind;
using namespace xlsx;

// The most characters a spreadsheet keeps in one cell.
constexpr qsizetype longestCellText = 32767;
// The rows a sheet has, the header's included.
constexpr std::int64_t sheetRows = 1048576;
// The longest name a sheet may have.
constexpr qsizetype longestSheetName = 31;
// The sheet's XML is handed to the writing thread in chunks of about this size.
constexpr std::size_t xmlChunk = std::size_t(1) << 20;

// How a column of runs is stored.
enum class Stored { Text, Whole, Fixed, Percent, Date, TimeOfDay, DateTime, Duration };

// Some names win before the kind is looked at, so a "date" column is written as a date serial even
// if its kind is text. After those, text columns stay text, cycle_s gets fixed decimals, names
// ending in "_pct" become percents, and every other column is a whole number.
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
        // Width follows the name's length, with 10 at least: "count" gives max(10, 7) = 10, and
        // "availability_loss" gives 19.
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

QString cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("Nie można zapisać skoroszytu %1: %2").arg(path, reason);
}

// Whether no character of `text` could need an escape of sheet::escapedText: most texts,
// which then skip making an escaped copy.
bool plainText(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n') || u == u'_' || QChar::isSurrogate(u) || u >= 0xFFFE)
            return false;
    }
    return true;
}

// Each surrogate pair counts once: "a" followed by one emoji has size 3 and one low surrogate, so
// it counts as 2.
qsizetype codePoints(QStringView text)
{
    return text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

// Why `name` cannot name a sheet next to `taken`, or an empty text.
QString sheetNameProblem(const QString& name, const std::vector<QString>& taken)
{
    if (name.isEmpty())
        return QStringLiteral("nazwa jest pusta");
    // The length is counted in code points, so 31 emoji are allowed although they take 62 UTF-16
    // units.
    if (codePoints(name) > longestSheetName)
        return QStringLiteral("nazwa ma więcej niż %1 znaków").arg(longestSheetName);
    for (const QChar c : name) {
        if (QStringView(u"[]:*?/\\").contains(c))
            return QStringLiteral("nazwa nie może zawierać znaków [ ] : * ? / \\");
        if (c.unicode() < 0x20 || c.unicode() >= 0xFFFE)
            return QStringLiteral("nazwa zawiera znaki, których skoroszyt nie mieści");
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("nazwa nie może zaczynać się ani kończyć apostrofem");
    // Names differing only in case clash: "Dane" and "DANE" count as the same sheet.
    for (const QString& other : taken) {
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("arkusz o tej nazwie już jest w skoroszycie");
    }
    return {};
}

} // namespace

struct XlsxWriter::State {
    QString path;
    QString partPath; // written first, renamed to `path` when complete
    std::unique_ptr<zip::Writer> zip;
    QString openProblem; // why the file could not be created
    bool closed = false;
    bool inSheet = false;
    SheetXml xml;
    std::vector<QString> sheetNames;
    // The sheet's row number is row + 1, because the header is sheet row 1.
    std::int64_t row = 0; // from 0, the header's
    // Borrowed pointers taken from beginRunsSheet's span, so the columns must outlive every addRun
    // of the sheet. Only one of runColumns and columns is filled, depending on which call began
    // the sheet.
    std::vector<const Column*> runColumns;
    std::vector<Stored> runStored;
    std::vector<SheetColumn> columns;

    // Runs `write` on the archive, its failures as errors for the user.
    template <class Write> void guarded(Write write)
    {
        // When the file could not be created, every write reports why, instead of the constructor
        // throwing.
        if (!zip)
            throw platform::Error(cannotWrite(path, openProblem));
        try {
            write(*zip);
        } catch (const platform::Error& e) {
            throw platform::Error(cannotWrite(path, e.message()));
        }
    }
    void beginSheet(const QString& name, std::span<const double> widths);
    void endSheet();
    // Starts the next row of the sheet begun and not yet closed.
    void nextRow();
    void endRow();
    // Writes a text as a string, never as a formula; false when it is too long for a cell.
    bool writeText(std::size_t column, QStringView text, int style = Plain);
    // Writes `text` as the number it reads as when that number gives the same text back,
    // as a string otherwise.
    bool writeNumber(std::size_t column, QStringView text, int decimals, Style style);
    bool writeSerial(std::size_t column, QStringView text, SerialKind kind);
};

void XlsxWriter::State::beginSheet(const QString& name, std::span<const double> widths)
{
    if (closed)
        throw platform::Error(cannotWrite(path, QStringLiteral("skoroszyt jest już zamknięty")));
    // The name is checked before endSheet, so an invalid name leaves the previous sheet open and
    // still writable.
    if (const QString problem = sheetNameProblem(name, sheetNames); !problem.isEmpty())
        throw platform::Error(QStringLiteral("Nieprawidłowa nazwa arkusza „%1”: %2").arg(name, problem));
    // When there is no file, the sheet is still recorded and marked begun, so that the first row
    // written reports why the file could not be created.
    endSheet();
    // A file that could not be created fails the rows added and the closing, as the
    // workbook's other errors do.
    if (zip)
        guarded([&](zip::Writer& z) { z.begin(QString::fromLatin1("xl/" + sheetPart(sheetNames.size()))); });
    // The previous sheet's bytes have already gone to its entry through endSheet.
    xml.bytes().clear();
    xml.begin(widths, sheetNames.empty());
    sheetNames.push_back(name);
    inSheet = true;
    row = 0;
}

void XlsxWriter::State::endSheet()
{
    if (!inSheet)
        return;
    // Cleared before writing, so a sheet whose write failed is not written again by close.
    inSheet = false;
    xml.end();
    guarded([&](zip::Writer& z) {
        z.write(xml.bytes());
        z.end();
    });
}

void XlsxWriter::State::nextRow()
{
    if (!inSheet)
        throw platform::Error(cannotWrite(path, QStringLiteral("nie rozpoczęto arkusza")));
    if (!zip)
        throw platform::Error(cannotWrite(path, openProblem));
    // At most 1048576 sheet rows: at row 1048574 the check fails, row becomes 1048575 (sheet row
    // 1048576, the last), and the next call throws.
    if (row + 1 >= sheetRows)
        throw platform::Error(QStringLiteral("Arkusz XLSX mieści najwyżej %1 wierszy; zapisz tyle danych jako CSV, "
                                             "który nie ma tego ograniczenia.")
                                  .arg(QLocale(QLocale::Polish).toString(sheetRows)));
    ++row;
    xml.beginRow(row + 1);
}

void XlsxWriter::State::endRow()
{
    xml.endRow();
    // Written once the buffer reaches about 1 MiB, so a large sheet never builds up in memory
    // whole.
    if (xml.bytes().size() >= xmlChunk)
        guarded([&](zip::Writer& z) { z.write(xml.bytes()); });
}

bool XlsxWriter::State::writeText(std::size_t column, QStringView text, int style)
{
    // An empty text writes no cell at all.
    if (text.isEmpty())
        return true;
    if (text.size() > longestCellText)
        return false;
    // A plain text has no surrogates, so its UTF-16 size, already checked, equals its code points;
    // an escaped copy is counted again in code points, since escaping can make it longer.
    if (plainText(text)) {
        xml.text(column, text, style);
        return true;
    }
    const QString escaped = sheet::escapedText(text);
    if (codePoints(escaped) > longestCellText)
        return false;
    xml.text(column, escaped, style);
    return true;
}

bool XlsxWriter::State::writeNumber(std::size_t column, QStringView text, int decimals, Style style)
{
    const std::optional<double> value = sheet::numberOf(text);
    // A number is stored only when its text is the shortest form, or when the stored value prints
    // back to exactly this text with these decimals. Any other text is kept as a string, so the
    // cell shows what the run wrote.
    if (!value
        || (!sheet::isShortestText(text, decimals) && sheet::numberText(sheet::asStored(*value), decimals) != text))
        return writeText(column, text);
    // The check above makes the value one that 16 digits keep, so its shortest text is exact.
    xml.number(column, *value, style);
    return true;
}

bool XlsxWriter::State::writeSerial(std::size_t column, QStringView text, SerialKind kind)
{
    bool utc = false;
    const std::optional<double> value = sheet::serialOf(text, kind, &utc);
    // Same round trip for dates and times; a text that parsed with a UTC mark takes the UTC
    // date-time style.
    if (!value || sheet::serialText(sheet::asStored(*value), kind, utc) != text)
        return writeText(column, text);
    const Style style = kind == SerialKind::Date ? Date
        : kind == SerialKind::TimeOfDay          ? TimeOfDay
        : kind == SerialKind::Duration           ? Duration
        : utc                                    ? DateTimeUtc
                                                 : DateTime;
    xml.number16(column, *value, style);
    return true;
}

XlsxWriter::XlsxWriter(const QString& path)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.path = path;
    // Written beside the file and renamed over it once complete, so that an export that
    // fails leaves the file it would have replaced as it was.
    const QFileInfo info(path);
    // For "/x/runs.xlsx" in process 4242 this gives "/x/.runs.xlsx.4242.part", which differs
    // between processes.
    s.partPath = info.dir().filePath(
        QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(QCoreApplication::applicationPid()));
    try {
        s.zip = std::make_unique<zip::Writer>(s.partPath);
    } catch (const platform::Error& e) {
        s.openProblem = e.message();
    }
}

XlsxWriter::~XlsxWriter()
{
    // A ZIP writer still present means close never finished, so the partial file is removed; a
    // successful close has already reset it.
    if (state_->zip) {
        state_->zip.reset();
        QFile::remove(state_->partPath);
    }
}

void XlsxWriter::beginRunsSheet(const QString& name, std::span<const Column* const> columns)
{
    State& s = *state_;
    std::vector<Stored> stored;
    std::vector<double> widths;
    for (const Column* column : columns) {
        // The storage of each column is decided once per sheet, and addRun reuses it for every
        // run.
        stored.push_back(storedOf(*column));
        widths.push_back(widthOf(*column, stored.back()));
    }
    s.beginSheet(name, widths);
    s.runColumns.assign(columns.begin(), columns.end());
    s.runStored = std::move(stored);
    s.columns.clear();
    s.xml.beginRow(1);
    for (std::size_t i = 0; i < s.runColumns.size(); ++i)
        s.xml.text(i, s.runColumns[i]->name.toString(), Header);
    s.xml.endRow();
}

void XlsxWriter::addRun(const Run& run)
{
    State& s = *state_;
    s.nextRow();
    const NumberStyle style { u'.' };
    QString text;
    for (std::size_t i = 0; i < s.runColumns.size(); ++i) {
        const Column& column = *s.runColumns[i];
        // Cleared before each column, because the same buffer is reused.
        text.clear();
        column.write(run, style, text);
        bool fits = true;
        switch (s.runStored[i]) {
        case Stored::Text:
            fits = s.writeText(i, text);
            break;
        case Stored::Whole:
            fits = s.writeNumber(i, text, 0, Whole);
            break;
        case Stored::Fixed:
            fits = s.writeNumber(i, text, unit1layout::cycleDecimals, Fixed);
            break;
        case Stored::Percent:
            fits = s.writeNumber(i, text, 0, Percent);
            break;
        default:
            // The remaining Stored values are Date, TimeOfDay, DateTime and Duration, each of
            // which has a serial kind.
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
    s.endRow();
}

void XlsxWriter::beginSheet(const QString& name, std::span<const SheetColumn> columns)
{
    State& s = *state_;
    std::vector<double> widths;
    for (const SheetColumn& column : columns)
        widths.push_back(column.width);
    s.beginSheet(name, widths);
    s.runColumns.clear();
    s.runStored.clear();
    s.columns.assign(columns.begin(), columns.end());
    s.xml.beginRow(1);
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        if (!s.writeText(i, s.columns[i].header, Header))
            throw platform::Error(cannotWrite(s.path,
                QStringLiteral("nagłówek kolumny %1 ma więcej niż %2 znaków")
                    .arg(i + 1)
                    .arg(QLocale(QLocale::Polish).toString(longestCellText))));
    }
    s.xml.endRow();
}

void XlsxWriter::addRow(std::span<const SheetCell> cells)
{
    State& s = *state_;
    s.nextRow();
    // Cells past the sheet's columns are ignored; a short row leaves its remaining columns empty,
    // as do blank cells.
    for (std::size_t i = 0; i < cells.size() && i < s.columns.size(); ++i) {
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
            const Style style = s.columns[i].type == SheetCellType::Integer ? Whole
                : s.columns[i].type == SheetCellType::Decimal               ? Decimal
                                                                            : Percent;
            // An infinite or NaN value cannot be a numeric cell, so its text is written as a
            // string.
            if (std::isfinite(cell.number))
                s.xml.number16(i, cell.number, style);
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
            // Seconds become days: 5400 s gives 5400 / 86400 = 0.0625. A negative duration is
            // written as text, as "-" followed by the text of its absolute value.
            if (cell.seconds >= 0)
                s.xml.number16(i, double(cell.seconds) / 86400, Duration);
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
    s.endRow();
}

void XlsxWriter::close()
{
    State& s = *state_;
    // A second close does nothing, and neither does a close after a failed one.
    if (s.closed)
        return;
    if (!s.zip)
        throw platform::Error(cannotWrite(s.path, s.openProblem));
    try {
        // A workbook has at least one sheet.
        if (s.sheetNames.empty())
            s.beginSheet(QStringLiteral("Arkusz1"), {});
        s.endSheet();
        // Set before the parts are added, so that any later beginSheet throws.
        s.closed = true;
        s.guarded([&](zip::Writer& z) {
            z.add(QStringLiteral("[Content_Types].xml"), contentTypesXml(s.sheetNames.size()));
            z.add(QStringLiteral("_rels/.rels"), rootRelationshipsXml());
            z.add(QStringLiteral("docProps/app.xml"), appXml());
            z.add(QStringLiteral("docProps/core.xml"), coreXml());
            z.add(QStringLiteral("xl/workbook.xml"), workbookXml(s.sheetNames));
            z.add(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationshipsXml(s.sheetNames.size()));
            z.add(QStringLiteral("xl/styles.xml"), stylesXml());
            z.finish();
        });
    } catch (...) {
        // On any failure the partial file is removed and the writer is closed, so the destructor
        // finds nothing left to clean.
        s.closed = true;
        s.zip.reset();
        QFile::remove(s.partPath);
        throw;
    }
    s.zip.reset();
    // The complete file replaces the target only now; if the rename fails, the partial file is
    // removed and the target stays as it was.
    if (std::rename(QFile::encodeName(s.partPath).constData(), QFile::encodeName(s.path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(s.partPath);
        throw platform::Error(cannotWrite(s.path, reason));
    }
    platform::fileio::syncFolder(platform::fileio::folderPart(QFile::encodeName(s.path)));
}

} // namespace runs
