/*
 * Writes the journal's filtered runs to a CSV file or an XLSX workbook. forEachRun pages through
 * the store in the journal's default order and hands each run to a sink. CsvFile builds UTF-8
 * records and writes them in chunks through a QSaveFile, so the target changes only when commit()
 * succeeds. The workbook path fills a runs sheet, then a summary sheet of the store's groups
 * followed by a total row. exportRuns picks one of the two paths by format.
 */
#include "journal/Export.h"
#include "journal/RollUps.h"

#include "platform/Errors.h"
#include "runs/Columns.h"
#include "runs/Csv.h"
#include "runs/Xlsx.h"

#include <QSaveFile>

namespace journal {

namespace {

// Runs asked of the store per call; a page shorter than this is taken as the last one.
constexpr int pageSize = 1000;

// Every page of the filtered runs, newest first, as the journal window shows them.
template <class Each> std::int64_t forEachRun(Store& store, const Filter& filter, Each each)
{
    // A default Sort is the journal's own order, and positionOf gets the same one, so each page
    // continues exactly after the previous one.
    const Sort order;
    std::optional<PagePosition> after;
    std::int64_t count = 0;
    for (;;) {
        const std::vector<StoredRun> page = store.page(filter, order, after, pageSize);
        for (const StoredRun& row : page)
            each(row.run);
        count += static_cast<std::int64_t>(page.size());
        // A short page ends the loop. When the count is an exact multiple of pageSize, one more
        // call returns an empty page: 2000 runs take three calls, returning 1000, 1000 and 0.
        if (static_cast<int>(page.size()) < pageSize)
            return count;
        // The next page begins after the sort key and ID of this page's last row, not at a row
        // offset.
        after = store.positionOf(page.back(), order);
    }
}

// Builds one record at a time in line_ and collects finished records in bytes_, which are written
// to the QSaveFile in chunks. Nothing reaches the target path until commit().
class CsvFile {
public:
    CsvFile(const QString& path, QChar separator)
        : file_(path)
        , format_(formatOf(separator))
        , line_(format_)
    {
        // A failed open throws from the constructor, so no CsvFile exists without an open file.
        if (!file_.open(QIODevice::WriteOnly))
            fail();
        // The UTF-8 byte order mark comes first, before the header row.
        bytes_.append("\xEF\xBB\xBF");
        // The header row holds each column's name as a text cell, in the same column order that
        // add() writes.
        for (const runs::Column& column : runs::columns())
            line_.appendCell(QString(column.name), runs::CellKind::Text);
        endLine();
    }

    void add(const runs::Run& run)
    {
        // Numbers are written in the style that the CSV format gives; the format was set from the
        // separator.
        const runs::NumberStyle style = format_.numberStyle();
        for (const runs::Column& column : runs::columns())
            line_.appendColumn(column, run, style);
        endLine();
    }

    void commit()
    {
        // Whatever is still buffered is written before QSaveFile puts the finished file in place.
        // A CsvFile destroyed without commit() leaves the target as it was.
        flush();
        if (!file_.commit())
            fail();
    }

private:
    // RFC 4180 ends every record with CR LF.
    void endLine()
    {
        line_.append('\r');
        line_.append('\n');
        // The finished record is moved into the buffer, and line_ is cleared for the next one.
        bytes_.append(line_.data(), static_cast<qsizetype>(line_.size()));
        line_.clear();
        // Flushes at 1 << 20 = 1048576 bytes, so memory stays bounded however many runs are
        // exported.
        if (bytes_.size() >= (1 << 20))
            flush();
    }
    void flush()
    {
        // A short write counts as a failure, just like an error.
        if (file_.write(bytes_) != bytes_.size())
            fail();
        bytes_.resize(0);
    }
    [[noreturn]] void fail() const
    {
        // The message carries the file's name and Qt's error text for it.
        throw platform::Error(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(file_.fileName(), file_.errorString()));
    }

    static runs::CsvFormat formatOf(QChar separator)
    {
        runs::CsvFormat format;
        format.separator = separator;
        // quoteAll quotes every field; formulaSafe protects texts that a spreadsheet would
        // otherwise run as formulas.
        format.quoteAll = true;
        format.formulaSafe = true;
        return format;
    }

    QSaveFile file_;
    runs::CsvFormat format_;
    runs::Utf8CsvLine line_;
    QByteArray bytes_;
};

std::int64_t exportCsv(Store& store, const QString& path, const ExportOptions& options)
{
    // Any format other than CsvComma gets ';', and exportRuns sends every non-Xlsx format here.
    CsvFile file(path, options.format == FileFormat::CsvComma ? u',' : u';');
    const std::int64_t count = forEachRun(store, options.filter, [&](const runs::Run& run) { file.add(run); });
    // Commits only after every page is written; an exception from the store or the file leaves the
    // target untouched.
    file.commit();
    return count;
}

// Header of the label column: the grouping's name, or the runs heading when there is no grouping.
QString groupHeader(Grouping g)
{
    return g == Grouping::None ? QStringLiteral("Przebiegi") : groupingName(g);
}

std::vector<runs::SheetColumn> rollUpColumns(Grouping g)
{
    using T = runs::SheetCellType;
    // The order of these columns must match the cells of rollUpRow one for one.
    return { { groupHeader(g), T::Text, 16 }, { QStringLiteral("Liczba przebiegów"), T::Integer, 10 },
        { QStringLiteral("OEE"), T::Percent, 9 }, { QStringLiteral("Dostępność"), T::Percent, 11 },
        { QStringLiteral("Wykorzystanie"), T::Percent, 13 }, { QStringLiteral("Jakość"), T::Percent, 9 },
        { QStringLiteral("Czas zlecony"), T::Duration, 13 }, { QStringLiteral("Czas operacyjny"), T::Duration, 15 },
        { QStringLiteral("Czas dostępny"), T::Duration, 13 },
        { QStringLiteral("Efektywny czas pracy"), T::Duration, 19 },
        { QStringLiteral("Wyprodukowano"), T::Integer, 13 }, { QStringLiteral("Braki"), T::Integer, 9 } };
}

// Cells in rollUpColumns order. Counts become numbers, and the four times are passed as seconds
// for the Duration columns.
std::vector<runs::SheetCell> rollUpRow(const RollUp& r, const QString& label)
{
    const auto number = [](double v) {
        runs::SheetCell c;
        c.number = v;
        return c;
    };
    const auto duration = [](std::int64_t s) {
        runs::SheetCell c;
        c.seconds = s;
        return c;
    };
    runs::SheetCell name;
    name.text = label;
    return { name, number(static_cast<double>(r.runs)), number(r.oeePercent), number(r.availabilityPercent),
        number(r.utilisationPercent), number(r.qualityPercent), duration(r.orderedSeconds),
        duration(r.operatingSeconds), duration(r.availableSeconds), duration(r.workingSeconds),
        number(static_cast<double>(r.produced)), number(static_cast<double>(r.rejects)) };
}

std::int64_t exportXlsx(Store& store, const QString& path, const ExportOptions& options)
{
    runs::XlsxWriter writer(path);
    std::vector<const runs::Column*> all;
    for (const runs::Column& column : runs::columns())
        all.push_back(&column);
    writer.beginRunsSheet(QStringLiteral("Przebiegi"), all);
    // The runs sheet is filled completely before the summary sheet is begun.
    const std::int64_t count = forEachRun(store, options.filter, [&](const runs::Run& run) { writer.addRun(run); });
    const std::vector<runs::SheetColumn> columns = rollUpColumns(options.grouping);
    writer.beginSheet(QStringLiteral("Podsumowanie"), columns);
    // Group rows only when a grouping is chosen; the total row always closes the sheet, so an
    // ungrouped summary holds that row alone.
    if (options.grouping != Grouping::None) {
        for (const RollUp& group : store.groups(options.filter, options.grouping))
            writer.addRow(rollUpRow(group, group.group));
    }
    writer.addRow(rollUpRow(store.total(options.filter), QStringLiteral("Razem")));
    writer.close();
    // The count returned is the number of runs written, not of summary rows.
    return count;
}

} // namespace

// The extension is matched case-insensitively. "Report.CSV" with ',' gives CsvComma; "a.csv" with
// a tab, or "a.txt", gives none.
std::optional<FileFormat> formatOfName(const QString& path, QChar separator)
{
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return FileFormat::Xlsx;
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return std::nullopt;
    if (separator == u';')
        return FileFormat::CsvSemicolon;
    if (separator == u',')
        return FileFormat::CsvComma;
    return std::nullopt;
}

std::int64_t exportRuns(Store& store, const QString& path, const ExportOptions& options)
{
    return options.format == FileFormat::Xlsx ? exportXlsx(store, path, options) : exportCsv(store, path, options);
}

} // namespace journal
