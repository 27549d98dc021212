/*
 * Reads runs from CSV or JSON Lines files, computes each with runs::compute and writes a line per
 * run: its echoed inputs followed by its result columns. A CSV file's first record is its header.
 * It fixes the separator, maps each cell to a known Column and builds the output header, which is
 * written only when it differs from the previous file's. Each later record fills a copy of the
 * initial run, and finishRun either computes it or keeps its read error. Every message on the
 * error stream also clears allComputed_.
 */
#include "batch/BatchJob.h"

#include "platform/Errors.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <exception>
#include <span>
#include <unistd.h>

namespace batch {

using runs::CellKind;
using runs::Column;
using runs::Part;

namespace {

// The name main gives standard input; messages show it as "(standard input)".
const QString standardInput = QStringLiteral("-");
// 64 KiB: CSV output is written once this much has gathered.
constexpr std::size_t outputBlock = std::size_t { 1 } << 16;

// Gives "name:line", e.g. "runs.csv:7", to begin a message.
QString location(const QString& name, std::int64_t line)
{
    return (name == standardInput ? QStringLiteral("(standard input)") : name) + u':' + QString::number(line);
}

// The column's reason, as the output's error cell and the message carry it.
QString columnError(const Column& column, const QString& reason)
{
    return QString(column.name) + QStringLiteral(": ") + reason;
}

} // namespace

// Builds the JSON key of each result column once: the first as "name": and every later one as
// ,"name":, so each output line only appends them.
BatchJob::BatchJob(Format format, std::FILE* out, std::FILE* err)
    : format_(format)
    , out_(out)
    , err_(err)
    , initialRun_(runs::initialRun())
{
    bool first = true;
    for (const Column& column : runs::columnsOf(Part::Result)) {
        QString key = first ? QString() : QStringLiteral(",");
        runs::appendJsonString(key, QString(column.name));
        resultKeys_.push_back(key + u':');
        first = false;
    }
}

bool BatchJob::run(std::FILE* file, const QString& name)
{
    return format_ == Format::Csv ? runCsv(file, name) : runJsonLines(file, name);
}

// Every reported problem marks the job as failed, which gives exit status 1.
void BatchJob::report(const QString& where, const QString& reason)
{
    allComputed_ = false;
    const QByteArray text = (QStringLiteral("oee: ") + where + QStringLiteral(": ") + reason + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), err_);
}

void BatchJob::reportUnreadable(const QString& name, const QString& reason)
{
    report(name == standardInput ? QStringLiteral("(standard input)") : name, reason);
}

void BatchJob::writeLine(const QString& line)
{
    // Encoded into a buffer kept from line to line: at most three bytes a UTF-16 unit.
    bytes_.resize(line.size() * 3 + 1);
    // appendToBuffer returns the end of what it wrote, so the length written is that end minus the
    // buffer's start.
    char* end = utf8_.appendToBuffer(bytes_.data(), line);
    *end++ = '\n';
    std::fwrite(bytes_.constData(), 1, static_cast<std::size_t>(end - bytes_.constData()), out_);
    anyOutput_ = true;
}

// Both a failed flush and an error flag left by an earlier write count as output that could not be
// written.
bool BatchJob::finish()
{
    if (std::fflush(out_) == 0 && !std::ferror(out_))
        return true;
    std::fputs("oee: the results could not be written\n", err_);
    allComputed_ = false;
    return false;
}

// error is taken by value because compute may fill it from the calculation. The results get the
// read error only for a run that was not read; compute has already stored a calculation error.
bool BatchJob::finishRun(runs::Run& run, QString error, const QString& name, std::int64_t line)
{
    const bool read = error.isEmpty();
    compute(run, name, line, error);
    if (!read)
        run.results.error = error;
    return read;
}

// A clean end returns true; ending on a failed read is reported with the last line reached.
bool BatchJob::endOfFile(const runs::LineReader& lines, const QString& name)
{
    if (!lines.readFailed())
        return true;
    reportUnreadable(name, QStringLiteral("a read failed after line %1").arg(lines.lineNumber()));
    return false;
}

// A read error is only reported; the calculation is skipped. Otherwise exceptions from the
// calculation become the run's error text, and an incomplete result is reported with
// "breakdown_count: " before its error.
void BatchJob::compute(runs::Run& run, const QString& name, std::int64_t line, QString& error)
{
    if (!error.isEmpty()) {
        report(location(name, line), error);
        return;
    }
    try {
        run.results = runs::compute(run.inputs);
    } catch (const platform::Error& e) {
        run.results.error = e.message();
    } catch (const std::exception& e) {
        run.results.error = QString::fromLocal8Bit(e.what());
    }
    if (!run.results.complete()) {
        error = run.results.error;
        report(location(name, line), QStringLiteral("breakdown_count: ") + error);
    }
}

// Returns false when the header is unusable, a read failed, or some record did not compute. A bad
// header stops the file before any output for it.
bool BatchJob::runCsv(std::FILE* file, const QString& name)
{
    runs::LineReader lines(file);
    runs::CsvRecordReader records(lines);
    QString record;
    QString problem;
    if (!records.next(record, problem)) {
        reportUnreadable(
            name, lines.readFailed() ? QStringLiteral("cannot be read") : QStringLiteral("no header line"));
        return false;
    }
    runs::CsvFormat format;
    // The separator comes from the header alone; a header with ";" makes every record split at
    // ";".
    format.separator = runs::separatorOfHeader(record);

    runs::CsvCells cells;
    // A problem the reader found in the header record wins over the split's own result.
    const QString headerError = problem.isEmpty() ? cells.split(record, format.separator) : problem;
    if (!headerError.isEmpty()) {
        report(location(name, 1), headerError);
        return false;
    }
    // The file's columns; a result column is recomputed, so it is neither read nor echoed.
    std::vector<const Column*> fileColumns;
    QString header;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QStringView cellName = cells.at(i).trimmed();
        const Column* column = runs::findColumn(cellName);
        if (!column) {
            report(location(name, 1), QStringLiteral("unknown column \"%1\"").arg(cellName));
            return false;
        }
        if (std::find(fileColumns.begin(), fileColumns.end(), column) != fileColumns.end()) {
            report(location(name, 1), QStringLiteral("column \"%1\" appears twice").arg(cellName));
            return false;
        }
        fileColumns.push_back(column);
        // Result columns stay in fileColumns so cell positions still line up, but they leave the
        // header; all result columns follow the inputs instead.
        if (column->part != Part::Result) {
            runs::appendCsvCell(header, QString(column->name), CellKind::Text, format);
            header.append(format.separator);
        }
    }
    for (const Column& column : runs::columnsOf(Part::Result)) {
        runs::appendCsvCell(header, QString(column.name), CellKind::Text, format);
        header.append(format.separator);
    }
    // Drops the separator after the last cell.
    header.chop(1);
    // One header for files of the same columns, a new one where the columns change.
    if (!anyOutput_ && lines.hadByteOrderMark())
        std::fputs("\xEF\xBB\xBF", out_);
    // Two files share one header only when their input columns come in the same order; any other
    // order writes a new header.
    if (header != lastHeader_) {
        writeLine(header);
        lastHeader_ = header;
    }

    runs::Utf8CsvLine out(format);
    // The lines go to the stream a block at a time: when the block is full and before the
    // file is read again, so that no line waits here while the program waits for input. A
    // terminal still gets each line as it is made.
    const bool lineByLine = isatty(fileno(out_)) != 0;
    // Sends the gathered bytes and empties the buffer; the reader also calls it before it reads
    // more.
    auto writeOut = [&] {
        if (out.size() > 0)
            std::fwrite(out.data(), 1, out.size(), out_);
        out.clear();
    };
    lines.setBeforeRead(writeOut);
    const runs::NumberStyle style = format.numberStyle();
    const char separator = static_cast<char>(format.separator.unicode()); // ";" or ","
    runs::AsciiCells asciiCells;
    // A plain record's input cells, with no result cell among them, are written back as
    // they stand unless the format quotes or protects cells: the record is its own echo.
    const bool recordEchoes = !format.quoteAll && !format.formulaSafe
        && std::none_of(
            fileColumns.begin(), fileColumns.end(), [](const Column* c) { return c->part == Part::Result; });
    bool allComputed = true;
    // read returns false at the end. A record with no bytes and no problem is a blank line and
    // gives no output.
    while (records.read(problem)) {
        if (records.bytes().isEmpty() && problem.isEmpty())
            continue;
        // Each record starts from the initial values, so a column the file lacks keeps the
        // window's value.
        runs::Run run = initialRun_;
        QString error = problem;
        // Most records are plain ASCII: their cells are read and echoed from their bytes.
        const bool ascii = error.isEmpty() && records.plainAscii();
        qsizetype cellCount = 0;
        if (ascii) {
            asciiCells.split(records.bytes(), separator);
            cellCount = asciiCells.size();
        } else {
            // A record with a read problem is decoded but not split, so its line holds empty input
            // cells and the error.
            records.decode(record);
            if (error.isEmpty())
                error = cells.split(record, format.separator);
            else
                cells.clear();
            cellCount = cells.size();
        }
        // For example, a record of 5 fields under a header of 6 gives "5 fields where the header
        // has 6".
        if (error.isEmpty() && cellCount != static_cast<qsizetype>(fileColumns.size()))
            error = QStringLiteral("%1 fields where the header has %2").arg(cellCount).arg(fileColumns.size());
        out.startRecord();
        // The raw bytes are reused only when every cell is present and none holds a carriage
        // return; the cells are still read below for the calculation.
        const bool echoed = ascii && recordEchoes && cellCount == static_cast<qsizetype>(fileColumns.size())
            && cellCount > 0 && !asciiCells.anyCarriageReturn();
        if (echoed)
            out.appendWritten(std::string_view(records.bytes().constData(), records.bytes().size()), cellCount);
        for (qsizetype i = 0; i < static_cast<qsizetype>(fileColumns.size()); ++i) {
            const Column& column = *fileColumns[static_cast<std::size_t>(i)];
            if (column.part == Part::Result)
                continue;
            const bool present = i < cellCount;
            const QStringView cell = !present ? QStringView() : ascii ? asciiCells.text(i) : cells.at(i);
            // Plain digits, as most whole numbers stand, are read from their bytes.
            if (error.isEmpty() && !(ascii && present && runs::readPlainWhole(column, asciiCells.bytes(i), run))) {
                if (const QString reason = column.read(cell, run); !reason.isEmpty())
                    error = columnError(column, reason);
            }
            if (echoed)
                continue;
            if (ascii && present)
                out.appendAsciiCell(cell, asciiCells.bytes(i), column.kind);
            else
                out.appendCell(cell, column.kind);
        }
        // The record's first line numbers the message, so a quoted field that spans lines still
        // points to where the record starts.
        const bool read = finishRun(run, error, name, records.firstLine());
        allComputed = run.results.complete() && allComputed;
        if (read) {
            runs::appendResultCells(out, run, style);
        } else { // no results, only the error (the last column)
            const std::span<const Column> results = runs::columnsOf(Part::Result);
            for (const Column& column : results.first(results.size() - 1))
                out.appendCell({}, column.kind);
            out.appendColumn(results.back(), run, style);
        }
        out.append('\n');
        anyOutput_ = true;
        // A terminal gets each line at once; otherwise lines gather until the 64 KiB block is
        // reached.
        if (lineByLine || out.size() >= outputBlock)
            writeOut();
    }
    writeOut();
    lines.setBeforeRead({});
    // A failed read makes the file fail even when every record computed.
    return endOfFile(lines, name) && allComputed;
}

// Appends each result column after its prepared key: numbers bare, texts quoted, and a value not
// written as null.
void BatchJob::appendJsonResults(QString& line, const runs::Run& run, bool read)
{
    const std::span<const Column> results = runs::columnsOf(Part::Result);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Column& column = results[i];
        // A run that was not read has no results, only its error (the last column).
        const bool written = read || i + 1 == results.size();
        cell_.resize(0);
        if (written)
            column.write(run, runs::NumberStyle {}, cell_);
        line.append(resultKeys_[i]);
        if (!written || (column.kind == CellKind::Number && (cell_.endsWith(u"inf") || cell_ == u"nan")))
            line.append(u"null"); // also for the values a JSON number cannot hold
        else if (column.kind == CellKind::Number)
            line.append(cell_);
        else
            runs::appendJsonString(line, cell_);
    }
    line.append(u'}');
}

// Each non-blank line is one JSON object. Its members are echoed, except those naming a result
// column, and then the results are appended. A line cut at the reader's limit, or one that is not
// an object, is an error that echoes no members.
bool BatchJob::runJsonLines(std::FILE* file, const QString& name)
{
    runs::LineReader lines(file);
    QByteArray bytes;
    std::vector<runs::JsonMember> members;
    bool allComputed = true;
    while (lines.next(bytes)) {
        const QString text = QString::fromUtf8(bytes);
        if (text.trimmed().isEmpty())
            continue;
        runs::Run run = initialRun_;
        QString error = lines.lastLineCut()
            ? QStringLiteral("longer than %1 bytes").arg(runs::LineReader::defaultMaxLine)
            : runs::readJsonObject(text, members);
        if (!error.isEmpty())
            members.clear();
        line_ = QStringLiteral("{");
        std::vector<const Column*> seen;
        for (const runs::JsonMember& m : members) {
            const Column* column = runs::findColumn(m.key);
            if (column && column->part == Part::Result)
                continue;
            runs::appendJsonString(line_, m.key);
            line_.append(u':');
            runs::appendJsonValue(line_, m);
            line_.append(u',');
            // After the first error, members are still echoed but no longer read, so the line
            // keeps its inputs and carries one error.
            if (!error.isEmpty())
                continue;
            if (!column) {
                error = QStringLiteral("unknown column \"") + m.key + u'"';
            } else if (std::find(seen.begin(), seen.end(), column) != seen.end()) {
                error = columnError(*column, QStringLiteral("appears twice"));
            } else if (m.type == runs::JsonMember::Type::True || m.type == runs::JsonMember::Type::False) {
                seen.push_back(column);
                const QString flag = m.type == runs::JsonMember::Type::True ? QStringLiteral("1") : QStringLiteral("0");
                if (const QString reason = column->read(flag, run); !reason.isEmpty())
                    error = columnError(*column, reason);
            } else if (m.type != runs::JsonMember::Type::Null) {
                seen.push_back(column);
                if (const QString reason = column->read(m.text, run); !reason.isEmpty())
                    error = columnError(*column, reason);
            }
        }
        // lineNumber is the line just read, the position the message names.
        const bool read = finishRun(run, error, name, lines.lineNumber());
        allComputed = run.results.complete() && allComputed;
        appendJsonResults(line_, run, read);
        writeLine(line_);
    }
    return endOfFile(lines, name) && allComputed;
}

// Writes the initial run's input columns. For CSV the separator follows the user's decimal
// separator, ";" with a decimal comma and "," otherwise, and numbers take that format's style. For
// JSON the numbers use the default style and go in as column.write gives them.
QString templateText(Format format)
{
    const runs::Run run = runs::initialRun();
    const bool comma = platform::FormatSettings::current().decimalSeparator == u',';
    runs::CsvFormat csv;
    csv.separator = comma ? u';' : u',';
    const runs::NumberStyle style = format == Format::Csv ? csv.numberStyle() : runs::NumberStyle {};
    QString header;
    QString values;
    QString cell;
    for (const Column& column : runs::columnsOf(Part::Input)) {
        cell.resize(0);
        column.write(run, style, cell);
        if (format == Format::Csv) {
            if (!header.isEmpty()) {
                header.append(csv.separator);
                values.append(csv.separator);
            }
            runs::appendCsvCell(header, QString(column.name), CellKind::Text, csv);
            runs::appendCsvCell(values, cell, column.kind, csv);
        } else {
            values.append(values.isEmpty() ? u'{' : u',');
            runs::appendJsonString(values, QString(column.name));
            values.append(u':');
            values.append(cell);
        }
    }
    return format == Format::Csv ? header + u'\n' + values + u'\n' : values + QStringLiteral("}\n");
}

} // namespace batch
