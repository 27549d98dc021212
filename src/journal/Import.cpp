/*
 * Imports runs from a CSV file or an XLSX workbook, chosen by the file's first four bytes. A
 * Source yields each record as cell texts. Importer maps the header onto the run columns and then
 * turns each later record into a run. Each run starts from the initial run, gets the import's time
 * and user where the file gives none, has its description checked, and has its results recomputed
 * and compared with the file's result cells. Problems and mismatches are counted in the report,
 * listed up to maxListed and passed to the callbacks. header must succeed before next is called.
 * checkImport only reads, while importRuns hands good runs to the store.
 */
#include "journal/Import.h"

#include "journal/Description.h"
#include "platform/Errors.h"
#include "platform/NumberFormat.h"
#include "platform/NumberText.h"
#include "runs/Csv.h"
#include "runs/LineReader.h"
#include "runs/Xlsx.h"
#include "ui/Unit1Layout.h"
#include "util/Tmysystem.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>

namespace journal {

namespace {

using runs::Column;
using runs::Part;

// The records of a file, the header first, each as its cells' texts.
class Source {
public:
    virtual ~Source() = default;
    // The next record; false at the end. A record that cannot be read comes with `problem`.
    virtual bool next(std::vector<QString>& cells, QString& problem) = 0;
    // The line (CSV) or row (workbook) the last record began on, from 1.
    virtual std::int64_t line() const = 0;
    // Why the file could not be read to its end; empty when it was.
    virtual QString failure() const = 0;
    // Numbers with a decimal comma (CSV separated by ";") or point.
    virtual runs::NumberStyle numberStyle() const = 0;
    // Whether texts may carry the "'" that protects a formula-like text.
    virtual bool protectsFormulas() const = 0;
};

// Deleter for the unique_ptr, so the FILE is closed when the CsvSource is destroyed, including
// when its constructor throws after fopen succeeded.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class CsvSource final : public Source {
public:
    // A failed fopen throws platform::Error with the path and the errno text. The line and record
    // readers are built on the open file only after that check.
    explicit CsvSource(const QString& path)
        : file_(std::fopen(QFile::encodeName(path).constData(), "rb"))
    {
        if (!file_)
            throw platform::Error(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        lines_ = std::make_unique<runs::LineReader>(file_.get());
        records_ = std::make_unique<runs::CsvRecordReader>(*lines_);
    }

    // Returns true with empty cells and a problem for a record that is not UTF-8 or cannot be
    // split, so the caller reports that line and reads on. Blank lines without a problem are
    // skipped.
    bool next(std::vector<QString>& cells, QString& problem) override
    {
        cells.clear();
        do {
            if (!records_->next(record_, problem))
                return false;
        } while (record_.isEmpty() && problem.isEmpty()); // blank lines
        // The first non-blank record is the header, and the separator guessed from it is kept for
        // every later record.
        if (!separator_)
            separator_ = runs::separatorOfHeader(record_);
        if (problem.isEmpty() && records_->invalidUtf8())
            problem = QStringLiteral("not UTF-8 text");
        if (problem.isEmpty())
            problem = split_.split(record_, *separator_);
        if (!problem.isEmpty())
            return true;
        // The split cells are views into split_, which the next record overwrites, so each one is
        // copied into its own QString.
        cells.reserve(static_cast<std::size_t>(split_.size()));
        for (qsizetype i = 0; i < split_.size(); ++i)
            cells.push_back(split_.at(i).toString());
        return true;
    }
    std::int64_t line() const override { return records_->firstLine(); }
    QString failure() const override
    {
        return lines_->readFailed() ? QStringLiteral("a read failed after line %1").arg(lines_->lineNumber())
                                    : QString();
    }
    // Before any header is read, the separator falls back to ',', giving the number style of
    // comma-separated CSV.
    runs::NumberStyle numberStyle() const override
    {
        runs::CsvFormat format;
        format.separator = separator_.value_or(u',');
        return format.numberStyle();
    }
    bool protectsFormulas() const override { return true; }

private:
    // The members are destroyed in reverse order, so records_ goes before lines_ and lines_ before
    // file_; each reader outlives nothing it reads from.
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::unique_ptr<runs::LineReader> lines_;
    std::unique_ptr<runs::CsvRecordReader> records_;
    std::optional<QChar> separator_;
    QString record_;
    runs::CsvCells split_;
};

// The first sheet of a workbook. Rows come as wide as the header: a spreadsheet leaves
// out the empty cells at a row's end.
class XlsxSource final : public Source {
public:
    explicit XlsxSource(const QString& path)
    {
        if (const QString problem = reader_.open(path); !problem.isEmpty())
            throw platform::Error(QStringLiteral("%1: %2").arg(path, problem));
    }

    // Trailing empty cells are trimmed from the header, and its width fixes every row's width.
    // With header cells "a","b","","": width_ becomes 2. A later row "x" is padded to 2, and
    // "x","y","","" is trimmed to 2. "x","y","z" stays at 3, and the Importer then reports its
    // field count.
    bool next(std::vector<QString>& cells, QString& problem) override
    {
        problem.clear();
        do {
            if (!reader_.next(cells, problem))
                return false;
        } while (problem.isEmpty() && blank(cells));
        if (width_ == 0) {
            while (!cells.empty() && cells.back().isEmpty())
                cells.pop_back();
            width_ = cells.size();
        } else if (cells.size() < width_) {
            cells.resize(width_);
        } else {
            while (cells.size() > width_ && cells.back().isEmpty())
                cells.pop_back();
        }
        return true;
    }
    std::int64_t line() const override { return reader_.rowNumber(); }
    QString failure() const override { return {}; }
    // Workbook numbers come as the reader gives them, so the default style is used, and workbook
    // texts are not unprotected.
    runs::NumberStyle numberStyle() const override { return {}; }
    bool protectsFormulas() const override { return false; }

private:
    static bool blank(const std::vector<QString>& cells)
    {
        return std::all_of(cells.begin(), cells.end(), [](const QString& c) { return c.isEmpty(); });
    }

    runs::XlsxReader reader_;
    std::size_t width_ = 0;
};

// A workbook is a ZIP archive: it starts with a local file header.
bool isWorkbook(const QString& path)
{
    // A file that cannot be opened here is not a workbook, so it goes to CsvSource, whose fopen
    // then reports the error.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

std::unique_ptr<Source> openSource(const QString& path)
{
    if (isWorkbook(path))
        return std::make_unique<XlsxSource>(path);
    return std::make_unique<CsvSource>(path);
}

QString userName(const ImportOptions& options)
{
    return options.user.isEmpty() ? Tmysystem::GetNetUser() : options.user;
}

// Options with a valid now win. Otherwise the current UTC time is cut to whole seconds, e.g.
// 12:00:05.734 becomes 12:00:05.000.
QDateTime importTime(const ImportOptions& options)
{
    if (options.now.isValid())
        return options.now;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return now.addMSecs(-now.time().msec());
}

// A duration text "[-]H:MM[:SS]" in seconds.
std::optional<std::int64_t> durationSeconds(QStringView text)
{
    // Each part must be 1 to 9 digits, which keeps seconds within int64, and there must be 2 or 3
    // parts. "1:30" gives 1*60+30 = 90, then times 60 for H:MM, which is 5400. "-0:01:05" gives
    // -65. "5" and "1:2:3:4" give nullopt.
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.mid(1);
    std::int64_t seconds = 0;
    int parts = 0;
    for (const QStringView part : text.split(u':')) {
        if (part.isEmpty() || part.size() > 9 || ++parts > 3)
            return std::nullopt;
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        seconds = seconds * 60 + part.toLongLong();
    }
    if (parts < 2)
        return std::nullopt;
    if (parts == 2)
        seconds *= 60;
    return negative ? -seconds : seconds;
}

// Whether a result the file gives says what the computation says: the same text, the same
// number in another notation (a workbook's number, a float's digits), or the same duration.
bool sameResult(QStringView inFile, QStringView computed)
{
    // Texts that both read as numbers are compared as doubles, then as floats, e.g. "0.1" and
    // "0.100000001" are equal floats. The float-range check keeps the casts inside float's range.
    // Texts that are not numbers are compared as durations.
    if (inFile == computed)
        return true;
    const std::optional<double> a = platform::readDecimalNumber(inFile, u'.');
    const std::optional<double> b = platform::readDecimalNumber(computed, u'.');
    if (a && b) {
        // A percentage is a float: its digits and a workbook's double of it are one value.
        constexpr double floatMax = std::numeric_limits<float>::max();
        const bool floats = std::fabs(*a) <= floatMax && std::fabs(*b) <= floatMax;
        return *a == *b || (floats && static_cast<float>(*a) == static_cast<float>(*b));
    }
    const std::optional<std::int64_t> da = durationSeconds(inFile);
    const std::optional<std::int64_t> db = durationSeconds(computed);
    return da && db && *da == *db;
}

// Reads records into runs: the header mapped onto the layout, then one run a line, with
// every problem and disagreement kept in the report.
class Importer {
public:
    // now_ and user_ are fixed once, so every run of one import gets the same savedAt and savedBy
    // when its file leaves them out.
    Importer(const ImportOptions& options, ImportReport& report)
        : options_(options)
        , report_(report)
        , now_(importTime(options))
        , user_(userName(options))
    {
        // The template each run is reset to, so columns absent from the file keep their initial
        // values.
        base_ = runs::initialRun();
    }

    // Maps the header; false (with the problems reported) when the file cannot be imported.
    bool header(Source& source)
    {
        std::vector<QString> cells;
        QString problem;
        if (!source.next(cells, problem)) {
            addProblem(1, {}, source.failure().isEmpty() ? QStringLiteral("no header line") : source.failure());
            return false;
        }
        if (!problem.isEmpty()) {
            addProblem(source.line(), {}, problem);
            return false;
        }
        QStringList names;
        for (const QString& cell : cells)
            names << cell.trimmed();
        // Without a mapping in the options, each header name maps onto the column of that name,
        // and unknown names map onto nothing.
        const bool byName = options_.mapping.isEmpty();
        const QStringList mapping = byName ? mappingByName(names) : options_.mapping;
        const std::int64_t line = source.line();
        if (mapping.size() != names.size()) {
            addProblem(line, {},
                QStringLiteral("the mapping names %1 columns where the header has %2")
                    .arg(mapping.size())
                    .arg(names.size()));
            return false;
        }
        // columns_ gets exactly one entry per header cell, nullptr for a cell that is skipped.
        // Entries are pushed even when reported, so index i of a record's cells always matches
        // columns_[i]. An empty target in an explicit mapping just skips the cell without a
        // problem.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString& target = mapping.at(i);
            const Column* column = target.isEmpty() ? nullptr : runs::findColumn(target);
            if (!target.isEmpty() && !column)
                addProblem(line, names.at(i), QStringLiteral("mapped onto \"%1\", which is not a column").arg(target));
            else if (!column && byName)
                addProblem(line, names.at(i), QStringLiteral("unknown column"));
            else if (column && std::find(columns_.begin(), columns_.end(), column) != columns_.end())
                addProblem(line, names.at(i), QStringLiteral("column \"%1\" appears twice").arg(target));
            columns_.push_back(column);
        }
        const auto has = [this](const QString& name) {
            return std::any_of(
                columns_.begin(), columns_.end(), [&name](const Column* c) { return c && c->name == name; });
        };
        // The date and every Input column must be mapped. Result columns are optional because they
        // are only compared.
        QStringList required { QStringLiteral("date") };
        for (const Column& column : runs::columnsOf(Part::Input))
            required << QString(column.name);
        for (const QString& name : required)
            if (!has(name))
                addProblem(line, name, QStringLiteral("required column missing"));
        style_ = source.numberStyle();
        unprotect_ = source.protectsFormulas();
        // report_ is new for each import, so a zero count means no header problem was found.
        return report_.problemCount == 0;
    }

    // The next good run; false at the end of the file. Lines with problems are reported and
    // passed over.
    bool next(Source& source, runs::Run& run)
    {
        QString problem;
        while (source.next(cells_, problem)) {
            // Each record after the header counts as a run, whether or not it is good.
            ++report_.runs;
            if (read(source.line(), problem, run))
                return true;
        }
        // A read that stopped early is reported once, after the last record.
        if (const QString failure = source.failure(); !failure.isEmpty())
            addProblem(source.line(), {}, failure);
        return false;
    }

private:
    QStringView cellAt(std::size_t i, const Column& column) const
    {
        const QStringView cell = cells_[i];
        // Only text cells of a CSV lose their formula-protecting "'"; numbers and workbook cells
        // are taken as they are.
        return unprotect_ && column.kind == runs::CellKind::Text ? runs::unprotectedText(cell) : cell;
    }

    bool read(std::int64_t line, const QString& problem, runs::Run& run)
    {
        if (!problem.isEmpty()) {
            addProblem(line, {}, problem);
            return false;
        }
        if (cells_.size() != columns_.size()) {
            addProblem(
                line, {}, QStringLiteral("%1 fields where the header has %2").arg(cells_.size()).arg(columns_.size()));
            return false;
        }
        // Resets the run so that nothing from the previous line leaks into this one.
        run = base_;
        bool good = true;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Column* column = columns_[i];
            // Result cells are not read into the run; compare checks them after the computation.
            if (!column || column->part == Part::Result)
                continue;
            const QStringView cell = cellAt(i, *column);
            QString reason;
            // An empty date gets its own reason, so it is not left to the column's reader.
            if (column->name == QLatin1StringView("date") && cell.trimmed().isEmpty())
                reason = QStringLiteral("empty, a date is required");
            else
                reason = column->read(cell, run);
            if (!reason.isEmpty()) {
                addProblem(line, QString(column->name), reason);
                good = false;
            }
        }
        if (!good)
            return false;
        runs::Description& d = run.description;
        if (!d.savedAt.isValid())
            d.savedAt = now_;
        if (d.savedBy.isEmpty())
            d.savedBy = user_;
        // An invalid description rejects only this line, with the exception's message as its
        // problem.
        try {
            checkDescription(d);
        } catch (const Error& e) {
            addProblem(line, {}, e.message());
            return false;
        }
        // The cycle as the window's field shows it, whatever the file's notation.
        run.inputs.cycleText = platform::FormatFloat(
            platform::fixedDecimalsPattern(unit1layout::cycleDecimals), run.inputs.cycleSeconds);
        // Any exception from the computation becomes the results' error text. Incomplete results
        // reject the line, reported against the breakdown_count column.
        try {
            run.results = runs::compute(run.inputs);
        } catch (const platform::Error& e) {
            run.results.error = e.message();
        } catch (const std::exception& e) {
            run.results.error = QString::fromLocal8Bit(e.what());
        }
        if (!run.results.complete()) {
            addProblem(line, QStringLiteral("breakdown_count"), run.results.error);
            return false;
        }
        // Mismatches are reported but do not reject the run.
        compare(line, run);
        return true;
    }

    void compare(std::int64_t line, const runs::Run& run)
    {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Column* column = columns_[i];
            if (!column || column->part != Part::Result)
                continue;
            // resize(0) empties the buffer but keeps its capacity for the next column.
            computed_.resize(0);
            column->write(run, style_, computed_);
            const QStringView inFile = cellAt(i, *column);
            if (sameResult(inFile, computed_))
                continue;
            const ImportMismatch mismatch { line, QString(column->name), inFile.toString(), computed_ };
            if (options_.onMismatch)
                options_.onMismatch(mismatch);
            // The list stops at maxListed, but the callback and the count still see every
            // mismatch.
            if (report_.mismatches.size() < options_.maxListed)
                report_.mismatches.push_back(mismatch);
            ++report_.mismatchCount;
        }
    }

    void addProblem(std::int64_t line, const QString& column, const QString& reason)
    {
        const ImportProblem problem { line, column, reason };
        if (options_.onProblem)
            options_.onProblem(problem);
        // As with mismatches, problemCount keeps counting past the listed maximum.
        if (report_.problems.size() < options_.maxListed)
            report_.problems.push_back(problem);
        ++report_.problemCount;
    }

    const ImportOptions& options_;
    ImportReport& report_;
    const QDateTime now_;
    const QString user_;
    runs::Run base_;
    std::vector<const Column*> columns_;
    runs::NumberStyle style_;
    bool unprotect_ = false;
    std::vector<QString> cells_;
    QString computed_;
};

// Leaves the store's transaction when a line had a problem, so that nothing is kept.
struct Refused { };

} // namespace

// Returns the trimmed header names, or the reason they could not be read. A platform::Error thrown
// while opening becomes that reason, and an empty return means success.
QString readImportHeader(const QString& path, QStringList& header)
{
    header.clear();
    try {
        const std::unique_ptr<Source> source = openSource(path);
        std::vector<QString> cells;
        QString problem;
        if (!source->next(cells, problem))
            return source->failure().isEmpty() ? QStringLiteral("no header line") : source->failure();
        if (!problem.isEmpty())
            return problem;
        for (const QString& cell : cells)
            header << cell.trimmed();
    } catch (const platform::Error& e) {
        return e.message();
    }
    return {};
}

// Keeps one entry per header name, the name itself when a column has it and empty otherwise.
// Header uses the same result when no mapping is given.
QStringList mappingByName(const QStringList& header)
{
    QStringList out;
    for (const QString& name : header)
        out << (runs::findColumn(name) ? name : QString());
    return out;
}

// Reads the whole file and reports on it without storing anything. A file that cannot be opened
// throws from openSource.
ImportReport checkImport(const QString& path, const ImportOptions& options)
{
    ImportReport report;
    const std::unique_ptr<Source> source = openSource(path);
    Importer importer(options, report);
    if (!importer.header(*source))
        return report;
    runs::Run run;
    // Importer::next fills the report; the runs themselves are thrown away.
    while (importer.next(*source, run)) { }
    return report;
}

ImportReport importRuns(Store& store, const QString& path, const ImportOptions& options)
{
    ImportReport report;
    const std::unique_ptr<Source> source = openSource(path);
    Importer importer(options, report);
    if (!importer.header(*source))
        return report;
    try {
        // Lines go on being read after a problem, so that every problem is reported; the
        // runs read before it are then taken back with the transaction.
        report.stored = store.saveEach([&](runs::Run& run) {
            // Once report.ok() turns false, the loop keeps reading to the end so that later
            // problems are reported too, but it gives the store no further run.
            while (importer.next(*source, run)) {
                if (report.ok())
                    return true;
            }
            // Throwing out of saveEach is how the callback refuses the whole import. Returning
            // false ends a clean one.
            if (!report.ok())
                throw Refused {};
            return false;
        });
    } catch (const Refused&) {
        // The store kept nothing, so no runs are reported as stored even though some were read.
        report.stored = 0;
    }
    return report;
}

} // namespace journal
