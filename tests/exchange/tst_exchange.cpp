/*
 * Tests the journal's CSV and XLSX export and import end to end. initTestCase fills a source
 * journal with 10,000 generated runs, and roundTrip exports it in each format and imports the file
 * into an empty journal, comparing sorted per-run records. Other slots write CSV files by hand
 * with csvHeader and csvLine to probe quoting, hostile cells, header mapping, result mismatches
 * and the all-or-nothing import, and commandLine runs the real program without a display. The
 * fixture owns every file and journal. source_ and sourceRecords_ are built once and only read by
 * later slots, and cleanupTestCase closes the store before the fixture goes.
 */
#include "ChildEnvironment.h"
#include "journal/Export.h"
#include "journal/Import.h"
#include "journal/JournalFixture.h"
#include "journal/Settings.h"
#include "platform/NumberFormat.h"
#include "runs/Columns.h"
#include "runs/Csv.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimeZone>
#include <algorithm>

using journal::FileFormat;
using journal::ImportOptions;
using journal::ImportReport;

namespace {

// everyRun reads in pages of 1000, so these 10,000 runs take ten full pages and one empty page.
constexpr int generatedRuns = 10000;

// Gives the seconds as a text with two decimal places, used as the run's cycleText.
QString fixedCycle(double seconds)
{
    return platform::FormatFloat(platform::fixedDecimalsPattern(2), seconds);
}

// Texts a spreadsheet would run, quote or break, carried by the generated runs.
QStringList hostileTexts()
{
    // Covers leading =, +, - and @, a leading tab, one and two leading apostrophes, quotes with
    // separators, a line break, 10,000 non-ASCII characters and an empty text. generated picks one
    // by (i / 10) % 11.
    return { QStringLiteral("=SUM(A1:A9)"), QStringLiteral("+48 600 100 200"), QStringLiteral("-1"),
        QStringLiteral("@user"), QStringLiteral("\tx"), QStringLiteral("'=x"), QStringLiteral("''-2"),
        QStringLiteral("say \"hi\"; then, go"), QStringLiteral("two\nlines"), QString(10000, u'ą'), QString() };
}

// A random run the window can hold: its changeover list has three entries.
runs::Run windowRun(RandomRuns& random)
{
    // The mode is folded into three values, and the results are recomputed because the inputs
    // changed.
    runs::Run r = random.next();
    r.inputs.changeoverMode %= 3;
    r.results = runs::compute(r.inputs);
    return r;
}

// Runs as an import gives them back: saved at whole seconds by someone, the cycle as the
// window's field shows it; every tenth run with a hostile note or order.
std::vector<runs::Run> generated(int count)
{
    // Each run's savedAt varies by day (i % 300), hour, minute and second; savedBy cycles through
    // five names.
    RandomRuns random(7, 5, 400);
    const QStringList hostile = hostileTexts();
    std::vector<runs::Run> out;
    for (int i = 0; i < count; ++i) {
        runs::Run r = windowRun(random);
        r.inputs.cycleText = fixedCycle(r.inputs.cycleSeconds);
        r.description.savedAt
            = QDateTime(QDate(2026, 1, 1).addDays(i % 300), QTime(i % 24, i % 60, i % 59), QTimeZone::utc());
        r.description.savedBy = QStringLiteral("planista %1").arg(i % 5);
        // Run 3 gets hostile text 0 as its note, run 13 gets text 1, and so on.
        if (i % 10 == 3)
            r.description.note = hostile.at((i / 10) % hostile.size());
        // Orders take only hostile texts under 200 characters; at i = 97 the index (9) % 11 = 9
        // selects the 10,000-character text, so that order is left as generated.
        if (i % 10 == 7 && hostile.at((i / 10) % hostile.size()).size() < 200)
            r.description.order = hostile.at((i / 10) % hostile.size());
        out.push_back(r);
    }
    return out;
}

// Every column of the run and its cycle text, to compare runs whatever their ids and order.
QString recordOf(const runs::Run& r)
{
    // Each column's written text is followed by the \x1f character so neighbouring cells cannot
    // run together; cycleText is appended last.
    QString out;
    for (const runs::Column& column : runs::columns()) {
        column.write(r, {}, out);
        out.append(u'\x1f');
    }
    return out + r.inputs.cycleText;
}

// Pages are chained through positionOf of each page's last row, and a page shorter than 1000 ends
// the loop. An empty journal returns after one empty page.
std::vector<journal::StoredRun> everyRun(journal::Store& store)
{
    std::vector<journal::StoredRun> all;
    std::optional<journal::PagePosition> after;
    for (;;) {
        const auto page = store.page({}, {}, after, 1000);
        all.insert(all.end(), page.begin(), page.end());
        if (page.size() < 1000u)
            return all;
        // The next page starts after the last row's position, so no row is read twice.
        after = store.positionOf(page.back(), {});
    }
}

QStringList sortedRecords(journal::Store& store)
{
    QStringList out;
    for (const journal::StoredRun& row : everyRun(store))
        out << recordOf(row.run);
    // Sorting makes the comparison independent of storage order; duplicate records are kept.
    out.sort();
    return out;
}

void saveAll(journal::Store& store, const std::vector<runs::Run>& all)
{
    std::size_t next = 0;
    // saveEach calls the callback to fill each run and stops at the first false, after all.size()
    // runs.
    store.saveEach([&](runs::Run& run) {
        if (next == all.size())
            return false;
        run = all[next++];
        return true;
    });
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so the checks on its content fail instead of
    // crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A CSV line of the run's description and inputs, separated by ",", with `replace` giving
// some columns' raw cells instead.
QByteArray csvLine(const runs::Run& r, const std::map<QString, QByteArray>& replace = {}, bool results = false)
{
    // Cells are quoted and formula-protected like an export, result columns are skipped unless
    // results is set, and a replace entry is appended raw. For example, {"quantity", "\"12x\""}
    // puts the quoted 12x into the quantity cell.
    QByteArray line;
    for (const runs::Column& column : runs::columns()) {
        if (column.part == runs::Part::Result && !results)
            continue;
        if (!line.isEmpty())
            line.append(',');
        // Entries are looked up by the column's name, so a key naming no column has no effect.
        const auto it = replace.find(QString(column.name));
        if (it != replace.end()) {
            line.append(it->second);
            continue;
        }
        QString cell;
        runs::CsvFormat format;
        format.quoteAll = true;
        format.formulaSafe = true;
        runs::appendCsvCell(cell, runs::cellText(column, r, format.numberStyle()), column.kind, format);
        line.append(cell.toUtf8());
    }
    return line + "\r\n";
}

QByteArray csvHeader(bool results = false)
{
    // Writes the same columns in the same order as csvLine with the same results flag, so header
    // and fields line up; names are not quoted.
    QByteArray line;
    for (const runs::Column& column : runs::columns()) {
        if (column.part == runs::Part::Result && !results)
            continue;
        line.append(line.isEmpty() ? "" : ",").append(QString(column.name).toUtf8());
    }
    return line + "\r\n";
}

ImportOptions fixedOptions()
{
    // Every import uses the same clock and user, so repeated runs of a test store the same
    // metadata.
    ImportOptions o;
    o.now = QDateTime(QDate(2026, 12, 13), QTime(12, 0), QTimeZone::utc());
    o.user = QStringLiteral("import");
    return o;
}

struct Outcome {
    // -2 means the program did not start or did not finish within five minutes, -1 means it did
    // not exit normally, and any other value is its exit code.
    int status = -2;
    QString out;
    QString err;
};

// The program as a nightly job starts it: no display, and a window-system platform named
// that could not be loaded.
Outcome runProgram(const QStringList& args)
{
    // DISPLAY and WAYLAND_DISPLAY are removed while xcb is named, so the program cannot reach a
    // window system and must do its work without one.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    withoutLeakChecker(env); // the exchange code's leaks are checked in this process
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(OEE_PROGRAM), args);
    // 300000 ms is five minutes; a hang returns the default Outcome.
    if (!p.waitForStarted() || !p.waitForFinished(300000))
        return {};
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
        QString::fromUtf8(p.readAllStandardError()) };
}

} // namespace

class TestExchange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void roundTrip_data();
    void roundTrip();
    void exportedCsvIsQuotedAndFormulaSafe();
    void workbookHoldsRunsAndRollUp();
    void failureOnLine9999LeavesJournalUnchanged();
    void hostileCells_data();
    void hostileCells();
    void headerIsMappedOrRefused();
    void disagreeingResultsAreReported();
    void commandLine();

private:
    // Owns the files and journals that every slot creates through fresh() and path().
    std::unique_ptr<JournalFixture> fixture_;
    std::unique_ptr<journal::Store> source_; // the generated runs
    // The sorted records of source_, which each roundTrip import is compared with.
    QStringList sourceRecords_;
};

void TestExchange::initTestCase()
{
    fixture_ = std::make_unique<JournalFixture>();
    // A fixture problem fails the whole case here, before any slot uses the fixture.
    if (!fixture_->problem().isEmpty())
        QFAIL(qPrintable(fixture_->problem()));
    source_ = journal::Store::open(fixture_->fresh(QStringLiteral("source.fdb")), true);
    saveAll(*source_, generated(generatedRuns));
    sourceRecords_ = sortedRecords(*source_);
    // Confirms that all 10,000 runs were saved and can be read back through paging.
    QCOMPARE(sourceRecords_.size(), generatedRuns);
}

void TestExchange::cleanupTestCase()
{
    source_.reset();
    fixture_.reset();
}

void TestExchange::roundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("file");
    // The format is stored as an int in the table and cast back in roundTrip.
    QTest::newRow("CSV ;") << static_cast<int>(FileFormat::CsvSemicolon) << QStringLiteral("semicolon.csv");
    QTest::newRow("CSV ,") << static_cast<int>(FileFormat::CsvComma) << QStringLiteral("comma.csv");
    QTest::newRow("XLSX") << static_cast<int>(FileFormat::Xlsx) << QStringLiteral("workbook.xlsx");
}

// The export of a journal imported into an empty journal gives back the same runs, hostile
// texts included, and its result columns agree with the recalculation.
void TestExchange::roundTrip()
{
    // The same file name per format is reused for the import journal, with ".fdb" appended.
    QFETCH(int, format);
    QFETCH(QString, file);
    const QString path = fixture_->path(file);
    journal::ExportOptions options;
    options.format = static_cast<FileFormat>(format);
    QCOMPARE(journal::exportRuns(*source_, path, options), generatedRuns);

    const auto target = journal::Store::open(fixture_->fresh(file + QStringLiteral(".fdb")), true);
    const ImportReport report = journal::importRuns(*target, path, fixedOptions());
    QVERIFY2(report.ok(), report.problems.empty() ? "" : qPrintable(report.problems.front().reason));
    QCOMPARE(report.stored, std::int64_t(generatedRuns));
    // Zero mismatches means the exported result columns agree with the importer's own
    // recalculation.
    QCOMPARE(report.mismatchCount, std::int64_t(0));
    QCOMPARE(sortedRecords(*target), sourceRecords_);
}

void TestExchange::exportedCsvIsQuotedAndFormulaSafe()
{
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("safe.fdb")), true);
    runs::Run r = generated(1).front();
    // The cycle and results are set so the export must print the cycle as "2,50".
    r.inputs.cycleSeconds = 2.5;
    r.inputs.cycleText = fixedCycle(2.5);
    r.results = runs::compute(r.inputs);
    // An order starting with = and a note starting with an apostrophe: the export must add one
    // apostrophe in front of each, giving '=cmd... and ''@x.
    r.description.order = QStringLiteral("=cmd|' /C calc'!A0");
    r.description.note = QStringLiteral("'@x");
    store->save(r);
    const QString path = fixture_->path(QStringLiteral("safe.csv"));
    journal::ExportOptions options;
    options.format = FileFormat::CsvSemicolon;
    journal::exportRuns(*store, path, options);
    const QByteArray bytes = contentOf(path);
    // The file begins with three bytes before the quoted header names, which are separated by
    // semicolons.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"date\";\"start\";\"line\";"));
    QVERIFY(bytes.contains(";\"'=cmd|' /C calc'!A0\";\"''@x\";"));
    QVERIFY(bytes.contains(";\"2,50\";")); // the cycle with a decimal comma
    // Every field in quotes: as many quotes as twice the fields, none doubled here.
    const QList<QByteArray> records = bytes.mid(3).split('\n');
    // The header and the first run each have two quotes per column, since no field in them
    // contains a quote character.
    for (const QByteArray& record : records.mid(0, 2))
        QCOMPARE(record.count('"'), 2 * static_cast<qsizetype>(runs::columns().size()));
}

// The workbook opens in a spreadsheet library: its runs sheet, typed, and the roll-up by
// line with a total row.
void TestExchange::workbookHoldsRunsAndRollUp()
{
    const QString path = fixture_->path(QStringLiteral("rollup.xlsx"));
    journal::ExportOptions options;
    options.format = FileFormat::Xlsx;
    // Grouping by line with a filter on one line, so the summary sheet has a single line row and a
    // total row.
    options.grouping = journal::Grouping::Line;
    options.filter.line = QStringLiteral("Linia 2");
    const std::int64_t count = journal::exportRuns(*source_, path, options);
    QProcess python;
    // Debian's interpreter, which has Debian's openpyxl, before any other on the path.
    const QString system = QStringLiteral("/usr/bin/python3");
    python.start(QFile::exists(system) ? system : QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import openpyxl, sys\n"
                           "wb = openpyxl.load_workbook(sys.argv[1])\n"
                           "print(wb.sheetnames)\n"
                           "runs = wb['Przebiegi']\n"
                           "print(runs.max_row, runs['A2'].is_date, runs['I2'].data_type)\n"
                           "for row in wb['Podsumowanie'].iter_rows(values_only=True): print(row[0], row[1])\n"),
            path });
    QVERIFY(python.waitForFinished(60000));
    const QString err = QString::fromUtf8(python.readAllStandardError());
    // Without openpyxl the slot is skipped, not failed.
    if (err.contains(QStringLiteral("No module named")))
        QSKIP("python3-openpyxl is not installed (scripts/setup installs it)");
    QCOMPARE(python.exitCode(), 0);
    // The runs sheet has count + 1 rows counting its header, A2 holds a date and I2 a number; the
    // summary's line row and its total row both show count.
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()),
        QStringLiteral("['Przebiegi', 'Podsumowanie']\n%1 True n\nLinia Liczba przebiegów\nLinia 2 %2\nRazem %2\n")
            .arg(count + 1)
            .arg(count));
}

// A file failing on its line 9,999 stores none of the lines before it.
void TestExchange::failureOnLine9999LeavesJournalUnchanged()
{
    // Three runs are stored first, so the test can check that a failed import leaves them exactly
    // as they were.
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("unchanged.fdb")), true);
    const std::vector<runs::Run> before = generated(3);
    saveAll(*store, before);
    const QStringList kept = sortedRecords(*store);

    RandomRuns random(11);
    QByteArray file = csvHeader();
    for (int line = 2; line <= 10001; ++line) {
        const runs::Run r = windowRun(random);
        file += line == 9999 ? csvLine(r, { { QStringLiteral("quantity"), "\"12x\"" } }) : csvLine(r);
    }
    const QString path = fixture_->path(QStringLiteral("line9999.csv"));
    writeFile(path, file);
    const ImportReport report = journal::importRuns(*store, path, fixedOptions());
    // The import reads every line, reports the single bad one and stores none of the 10,000.
    QVERIFY(!report.ok());
    QCOMPARE(report.problemCount, std::int64_t(1));
    QCOMPARE(report.problems.front().line, std::int64_t(9999));
    QCOMPARE(report.problems.front().column, QStringLiteral("quantity"));
    QCOMPARE(report.runs, std::int64_t(10000));
    QCOMPARE(report.stored, std::int64_t(0));
    QCOMPARE(sortedRecords(*store), kept);
}

void TestExchange::hostileCells_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QByteArray>("cell");
    // A null stored means a problem is expected. An empty problemColumn is a fault of the line
    // rather than of a column, and an empty reason matches any reason, since contains("") is true.
    QTest::addColumn<QString>("stored"); // the note or line stored, when the line is good
    QTest::addColumn<QString>("problemColumn"); // when it is not
    QTest::addColumn<QString>("reason");
    const QString none;
    QTest::newRow("formula as written") << "note" << QByteArray("\"=HYPERLINK(\"\"x\"\")\"") << "=HYPERLINK(\"x\")"
                                        << none << none;
    // The apostrophe protecting a formula is taken off on import.
    QTest::newRow("protected formula") << "note" << QByteArray("\"'=1+2\"") << "=1+2" << none << none;
    // Of two leading apostrophes only one is taken off.
    QTest::newRow("own quote") << "note" << QByteArray("\"''-1\"") << "'-1" << none << none;
    // An apostrophe before a character that starts no formula is kept as written.
    QTest::newRow("plain quote") << "note" << QByteArray("\"'abc\"") << "'abc" << none << none;
    QTest::newRow("line breaks") << "note" << QByteArray("\"a\nb\n\"\"c\"\"\"") << "a\nb\n\"c\"" << none << none;
    // An unquoted 10,000-character cell is accepted.
    QTest::newRow("10,000 characters") << "note" << QByteArray(10000, 'x') << QString(10000, u'x') << none << none;
    QTest::newRow("formula in a number") << "quantity" << QByteArray("\"=1+2\"") << none << "quantity"
                                         << "not a whole number";
    QTest::newRow("invalid UTF-8") << "note" << QByteArray("\"a\xff\xfe b\"") << none << ""
                                   << "not UTF-8";
    QTest::newRow("overlong UTF-8") << "line" << QByteArray("\"\xc0\xaf\"") << none << ""
                                    << "not UTF-8";
    QTest::newRow("quote left open") << "note" << QByteArray("\"abc") << none << ""
                                     << "not closed";
    QTest::newRow("text after a quote") << "note" << QByteArray("\"a\"b") << none << ""
                                        << "";
    QTest::newRow("line name too long") << "line" << QByteArray(101, 'L') << none << ""
                                        << "100";
    QTest::newRow("no date") << "date" << QByteArray("\"\"") << none << "date"
                             << "required";
    QTest::newRow("no breakdowns") << "breakdown_count" << QByteArray("0") << none << "breakdown_count"
                                   << "";
    // A cell of just over a megabyte exceeds the longest record the reader takes.
    QTest::newRow("beyond a record") << "note" << QByteArray((1 << 20) + 10, 'n') << none << ""
                                     << "longer than";
}

// A hostile cell is either stored exactly as the text it stands for, or named as the
// problem of its line and column; nothing of a bad file is stored.
void TestExchange::hostileCells()
{
    QFETCH(QString, column);
    QFETCH(QByteArray, cell);
    QFETCH(QString, stored);
    QFETCH(QString, problemColumn);
    QFETCH(QString, reason);
    const runs::Run r = generated(1).front();
    const QString path = fixture_->path(QStringLiteral("hostile.csv"));
    writeFile(path, csvHeader() + csvLine(r, { { column, cell } }));
    const auto store
        = journal::Store::open(fixture_->fresh(QStringLiteral("hostile-%1.fdb").arg(QTest::currentDataTag())), true);
    const ImportReport report = journal::importRuns(*store, path, fixedOptions());
    const std::vector<journal::StoredRun> all = everyRun(*store);
    if (!stored.isNull()) {
        QVERIFY2(report.ok(), report.problems.empty() ? "" : qPrintable(report.problems.front().reason));
        QCOMPARE(all.size(), std::size_t(1));
        // Only the line or note columns are checked for their stored text.
        QCOMPARE(column == u"line" ? all.front().run.description.line : all.front().run.description.note, stored);
        return;
    }
    QCOMPARE(report.problemCount, std::int64_t(1));
    QCOMPARE(report.problems.front().line, std::int64_t(2));
    QCOMPARE(report.problems.front().column, problemColumn);
    QVERIFY2(report.problems.front().reason.contains(reason), qPrintable(report.problems.front().reason));
    // A bad line leaves the new journal empty.
    QCOMPARE(all.size(), std::size_t(0));
}

// Unknown names are refused until mapped; a mapping is kept for the file's layout.
void TestExchange::headerIsMappedOrRefused()
{
    // The header renames date to an unknown name and adds an unknown komentarz column, with "x"
    // under it.
    const runs::Run r = generated(1).front();
    QByteArray header = csvHeader();
    header.replace("date,", "Data zmiany,");
    header.replace("\r\n", ",komentarz\r\n");
    QByteArray line = csvLine(r);
    line.replace("\r\n", ",\"x\"\r\n");
    const QString path = fixture_->path(QStringLiteral("mapped.csv"));
    writeFile(path, header + line);

    ImportReport report = journal::checkImport(path, fixedOptions());
    // Two problems name the unknown columns in header order, and a third names the date column as
    // missing.
    QCOMPARE(report.problemCount, std::int64_t(3));
    QCOMPARE(report.problems[0].column, QStringLiteral("Data zmiany"));
    QCOMPARE(report.problems[1].column, QStringLiteral("komentarz"));
    QCOMPARE(report.problems[2].column, QStringLiteral("date"));
    QVERIFY(report.problems[2].reason.contains(QStringLiteral("missing")));

    QStringList names;
    // An empty error text means the header was read; names then holds the file's column names.
    QCOMPARE(journal::readImportHeader(path, names), QString());
    // Known names map to themselves; the renamed first column has no match and stays empty.
    QStringList mapping = journal::mappingByName(names);
    QCOMPARE(mapping.front(), QString());
    mapping.front() = QStringLiteral("date");
    journal::saveImportMapping(names, mapping);
    QCOMPARE(journal::loadImportMapping(names), mapping);
    // A saved mapping is found only for the same list of names; dropping the first name finds
    // nothing.
    QVERIFY(journal::loadImportMapping(names.mid(1)).isEmpty());

    ImportOptions options = fixedOptions();
    options.mapping = mapping;
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("mapped.fdb")), true);
    report = journal::importRuns(*store, path, options);
    QVERIFY(report.ok());
    QCOMPARE(everyRun(*store).front().run.description.date, r.description.date);

    // Mapping the second column to date as well makes date appear twice, which checkImport
    // refuses.
    options.mapping[1] = QStringLiteral("date"); // twice
    QCOMPARE(
        journal::checkImport(path, options).problems.front().reason, QStringLiteral("column \"date\" appears twice"));
}

// Results in the file are compared, never stored: each disagreement is named by line and
// column, and the runs go in with their own computed results.
void TestExchange::disagreeingResultsAreReported()
{
    const std::vector<runs::Run> two = generated(2);
    // The oee_pct and mttr cells of the second run are replaced with values that disagree with its
    // computed results.
    QByteArray bad
        = csvLine(two[1], { { QStringLiteral("oee_pct"), "\"12.5\"" }, { QStringLiteral("mttr"), "\"0:00\"" } }, true);
    const QString path = fixture_->path(QStringLiteral("results.csv"));
    writeFile(path, csvHeader(true) + csvLine(two[0], {}, true) + bad);
    const auto store = journal::Store::open(fixture_->fresh(QStringLiteral("results.fdb")), true);
    const ImportReport report = journal::importRuns(*store, path, fixedOptions());
    QVERIFY2(report.ok(),
        report.problems.empty() ? "" : qPrintable(report.problems.front().column + report.problems.front().reason));
    QCOMPARE(report.stored, std::int64_t(2));
    QCOMPARE(report.mismatchCount, std::int64_t(2));
    QCOMPARE(report.mismatches[0].line, std::int64_t(3));
    QCOMPARE(report.mismatches[0].column, QStringLiteral("oee_pct"));
    QCOMPARE(report.mismatches[0].inFile, QStringLiteral("12.5"));
    // The computed side is the cell text in the default format, not the file's text.
    QCOMPARE(report.mismatches[0].computed, runs::cellText(*runs::findColumn(u"oee_pct"), two[1], {}));
    QCOMPARE(report.mismatches[1].column, QStringLiteral("mttr"));
    QStringList expected { recordOf(two[0]), recordOf(two[1]) };
    expected.sort();
    // The stored records equal the generated runs, so the stored results are computed ones, not
    // the file's.
    QCOMPARE(sortedRecords(*store), expected);
}

// The real program without a display, on the journal of the user's settings.
void TestExchange::commandLine()
{
    const QString good = fixture_->path(QStringLiteral("cli-good.csv"));
    const QString bad = fixture_->path(QStringLiteral("cli-bad.csv"));
    const std::vector<runs::Run> two = generated(2);
    writeFile(good, csvHeader() + csvLine(two[0]) + csvLine(two[1]));
    writeFile(
        bad, csvHeader() + csvLine(two[0]) + csvLine(two[1], { { QStringLiteral("quantity"), "\"x\"" } }) + "1,2\r\n");

    Outcome o = runProgram({ QStringLiteral("--journal-export"), fixture_->path(QStringLiteral("out.txt")) });
    // Status 2 marks a usage error: an export file ending in neither .xlsx nor .csv, or the ":"
    // separator.
    QCOMPARE(o.status, 2);
    QVERIFY(o.err.contains(QStringLiteral(".xlsx or .csv")));
    o = runProgram({ QStringLiteral("--journal-import"), good, QStringLiteral("--separator"), QStringLiteral(":") });
    QCOMPARE(o.status, 2);

    o = runProgram({ QStringLiteral("--journal-import"), bad });
    // Status 1 marks an import that stored nothing; every problem is printed, followed by a
    // summary line.
    QCOMPARE(o.status, 1);
    QCOMPARE(o.err,
        QStringLiteral("oee: %1:3: quantity: not a whole number: \"x\"\n"
                       "oee: %1:4: 2 fields where the header has 22\n"
                       "oee: %1: nothing imported: 2 problems in 3 lines\n")
            .arg(bad));
    // A missing file also gives status 1 with an error prefixed by the program's name.
    o = runProgram({ QStringLiteral("--journal-import"), fixture_->path(QStringLiteral("none.csv")) });
    QCOMPARE(o.status, 1);
    QVERIFY(o.err.startsWith(QStringLiteral("oee: ")));

    o = runProgram({ QStringLiteral("--journal-import"), good });
    QCOMPARE(o.status, 0);
    QCOMPARE(o.err, QString());
    QCOMPARE(o.out, QStringLiteral("%1: 2 runs imported\n").arg(good));

    const QString out = fixture_->path(QStringLiteral("out.csv"));
    o = runProgram({ QStringLiteral("--journal-export"), out, QStringLiteral("--separator"), QStringLiteral(",") });
    QCOMPARE(o.status, 0);
    QCOMPARE(o.out, QStringLiteral("%1: 2 runs exported\n").arg(out));
    const QByteArray exported = contentOf(out);
    QVERIFY(exported.startsWith("\xEF\xBB\xBF\"date\",\"start\","));
    // Three line ends mean a header and two runs: the settings' journal holds only the good file's
    // runs, so the failed import stored nothing.
    QCOMPARE(exported.count("\r\n"), 3);
    // The journal of the settings holds the two runs the good file brought, and no others.
    const auto store = journal::Store::open(journal::loadSettings().connection, false);
    QCOMPARE(everyRun(*store).size(), std::size_t(2));
}

// The tests themselves need no GUI application.
QTEST_GUILESS_MAIN(TestExchange)
#include "tst_exchange.moc"
