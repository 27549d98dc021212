// Workbooks of runs: what the writer stores reads back as the cells of a CSV file, other
// spreadsheet readers open it without complaint, and damaged files give a reason.
#include "platform/Errors.h"
#include "runs/Columns.h"
#include "runs/Xlsx.h"
#include "runs/ZipReader.h"
#include "runs/ZipWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <csignal>
#include <sys/resource.h>
#include <vector>

using namespace runs;

namespace {

// Collects the address of each column that columns() yields, in its order, so the writer, the
// header check and the cell comparison all use one column order.
std::vector<const Column*> allColumns()
{
    std::vector<const Column*> out;
    for (const Column& c : columns())
        out.push_back(&c);
    return out;
}

// Texts that break naive writers: formulas, quotes, line breaks, control and non-BMP
// characters, the escape form of the file itself, and a long text.
QStringList hostileTexts()
{
    // The list is indexed by run number modulo its size in generatedRuns, so adding or removing
    // entries changes which runs get which text but not the checks. It includes a NUL, a lone high
    // surrogate, non-characters and a 10000-character text.
    return { QStringLiteral("=1+1"), QStringLiteral("+48 600"), QStringLiteral("-5"), QStringLiteral("@SUM(A1)"),
        QStringLiteral("\"cytat\" i 'apostrof'"), QStringLiteral("linia 1\nlinia 2\r\nlinia 3\rkoniec"),
        QStringLiteral("\ttab na początku"),
        QStringLiteral("ctrl \u0001\u0008\u001f end") + QChar(0) + QStringLiteral("nul"),
        QStringLiteral("_x0041_ i _x005F_ i _x00"), QStringLiteral("emoji \U0001F600 i 𝄞"),
        QStringLiteral("\uFFFE\uFFFF"), QStringLiteral("samotny ") + QChar(0xD800) + QStringLiteral(" surogat"),
        QStringLiteral("  spacje  "), QStringLiteral("<b>&amp;</b>"), QString(10000, u'ż'), QStringLiteral("12.50"),
        QStringLiteral("2026-12-13") };
}

// Runs with inputs and descriptions across their ranges and results computed from them.
std::vector<Run> generatedRuns(int count)
{
    // The fixed seed makes every call with the same count produce the same runs, so a failing run
    // number points to the same data on each test execution.
    QRandomGenerator random(2612);
    const QStringList hostile = hostileTexts();
    std::vector<Run> runs;
    for (int i = 0; i < count; ++i) {
        Run run = initialRun();
        auto& in = run.inputs;
        // bounded(low, high) excludes its upper end, so high + 1 makes the range inclusive; for
        // example pick(1, 8) yields 1 to 8.
        const auto pick = [&](int low, int high) { return std::int32_t(random.bounded(low, high + 1)); };
        in.orderedMinutes = pick(0, 1000);
        in.plannedMinutes = pick(0, 60);
        in.changeoverMinutes = pick(0, 60);
        in.unplannedMinutes = pick(0, 60);
        in.breakdownMinutes = pick(0, 120);
        in.workingMinutes = pick(0, 900);
        in.normativeMinutes = pick(0, 60);
        in.quantity = pick(0, 100000);
        // Rejects are drawn from 0 up to the quantity already picked, so they never exceed it.
        in.rejects = pick(0, in.quantity);
        in.piecesPerCycle = pick(1, 8);
        in.breakdownCount = pick(0, 5);
        // Integers 1 to 99999 divided by 100 give cycle times from 0.01 to 999.99 seconds with at
        // most two decimals.
        in.cycleSeconds = pick(1, 99999) / 100.0;
        in.changeoverMode = pick(0, 2);
        in.omitTimeBase = pick(0, 1) == 1;
        // Runs 7, 57, 107 and so on get extreme inputs, so compute() and the writer also meet the
        // int32 limits and a huge cycle time.
        if (i % 50 == 7) {
            in.orderedMinutes = INT32_MAX;
            in.quantity = INT32_MIN;
            in.cycleSeconds = 1e15;
        }
        // Results are recomputed after the inputs are set, including after the extreme overrides,
        // so they always match the inputs stored with them.
        run.results = compute(in);
        auto& d = run.description;
        // Runs with i % 40 == 3 get an invalid date, runs with i % 40 == 5 get 1899-12-31, and
        // runs with i % 40 == 4 get a null start time below; the others get dates over about 41
        // years from 1990.
        d.date = i % 40 == 3 ? QDate() : QDate(1990, 1, 1).addDays(pick(0, 15000));
        if (i % 40 == 5)
            d.date = QDate(1899, 12, 31);
        d.start = i % 40 == 4 ? QTime() : QTime(0, 0).addSecs(pick(0, 1439) * 60);
        d.line = QStringLiteral("L%1").arg(pick(1, 9));
        d.shift = QString::number(pick(1, 3));
        // Every third run has an empty order, and the others cycle through the hostile texts; note
        // and savedBy use different strides, so one run mixes different texts.
        d.order = i % 3 == 0 ? QString() : hostile[i % hostile.size()];
        d.note = hostile[(i * 7 + 3) % hostile.size()];
        const QDateTime at(QDate(2020, 1, 1).addDays(pick(0, 3000)), QTime(0, 0).addSecs(pick(0, 86399)));
        // Save times rotate between local time, a fixed +1 hour offset and UTC, so each time form
        // is written and compared.
        d.savedAt = i % 4 == 0 ? at : i % 4 == 1 ? at.toOffsetFromUtc(3600) : at.toUTC();
        d.savedBy = hostile[(i * 3 + 1) % hostile.size()];
        runs.push_back(run);
    }
    return runs;
}

// Stops at the first problem: an open() failure skips the loop, and a row problem is reported with
// the reader's row number, after which the row is still kept but no further rows are read.
std::vector<std::vector<QString>> readAll(const QString& path, QString& problem)
{
    XlsxReader reader;
    std::vector<std::vector<QString>> rows;
    problem = reader.open(path);
    std::vector<QString> cells;
    QString rowProblem;
    while (problem.isEmpty() && reader.next(cells, rowProblem)) {
        if (!rowProblem.isEmpty())
            problem = QStringLiteral("row %1: %2").arg(reader.rowNumber()).arg(rowProblem);
        rows.push_back(cells);
    }
    return rows;
}

// The first cell read that differs from the CSV cell of its run, or an empty text.
QString mismatch(const std::vector<std::vector<QString>>& rows, const std::vector<Run>& runs)
{
    // One extra row is the header. With 400 runs, 401 rows are expected; any other count reports
    // both numbers.
    if (rows.size() != runs.size() + 1)
        return QStringLiteral("%1 rows for %2 runs").arg(rows.size()).arg(runs.size());
    const std::vector<const Column*> all = allColumns();
    for (std::size_t c = 0; c < all.size(); ++c) {
        // The header must name the columns in the order allColumns() gives; at() throws if the
        // header row has fewer cells than there are columns.
        if (rows[0].at(c) != QString(all[c]->name))
            return QStringLiteral("header %1: %2").arg(c).arg(rows[0][c]);
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::vector<QString>& row = rows[r + 1];
        // A row may be shorter than the column list, since missing cells are taken as empty below,
        // but never longer.
        if (row.size() > all.size())
            return QStringLiteral("run %1: %2 cells").arg(r).arg(row.size());
        for (std::size_t c = 0; c < all.size(); ++c) {
            // The expected text is the column's CSV cell with a decimal point, so the reader's
            // output must match the CSV form character by character. Only the first 80 characters
            // of each side are shown in the message, so the 10000-character text stays readable.
            const QString expected = cellText(*all[c], runs[r], NumberStyle { u'.' });
            const QString got = c < row.size() ? row[c] : QString();
            if (got != expected)
                return QStringLiteral("run %1, column %2: %3 instead of %4")
                    .arg(r)
                    .arg(QString(all[c]->name), got.left(80), expected.left(80));
        }
    }
    return {};
}

QString writeRuns(const QString& path, const std::vector<Run>& runs)
{
    const std::vector<const Column*> all = allColumns();
    // The writer is closed explicitly; errors raised while closing, such as a failed write, reach
    // the caller as exceptions.
    XlsxWriter writer(path);
    writer.beginRunsSheet(QStringLiteral("Przebiegi"), all);
    for (const Run& run : runs)
        writer.addRun(run);
    writer.close();
    return path;
}

// The system's Python, which has the packages the project installs.
QString pythonProgram()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    // Falls back to whatever python3 is on PATH when the system path is absent.
    return QFile::exists(system) ? system : QStringLiteral("python3");
}

// The problem or the first difference of the runs written to `path` and read back.
QString roundTrip(const std::vector<Run>& runs, const QString& path)
{
    writeRuns(path, runs);
    QString problem;
    const auto rows = readAll(path, problem);
    // A reading problem takes priority over a cell comparison; an empty result means the workbook
    // read back equals the CSV cells.
    return problem.isEmpty() ? mismatch(rows, runs) : problem;
}

// Runs a Python program with `argument`; its standard output.
QByteArray python(const QString& program, const QString& argument, QByteArray* errors = nullptr)
{
    QProcess p;
    p.start(pythonProgram(), { QStringLiteral("-c"), program, argument });
    // Waits up to 120 seconds. On timeout or a non-zero exit, standard error is printed and an
    // empty array is returned, which callers see as an empty or unparsable result.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return {};
    }
    // Standard error is handed back only for a successful run; on failure it has already been
    // printed.
    if (errors)
        *errors = p.readAllStandardError();
    return p.readAllStandardOutput();
}

// A workbook from its parts' texts, as another program would write it.
void writeZip(const QString& path, const QMap<QString, QByteArray>& parts)
{
    // Each part is written under a temporary directory, and Python's zipfile then adds the files
    // with their keys as member names. The directory is removed when the function returns.
    QTemporaryDir dir;
    QStringList names;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        const QString file = dir.filePath(it.key());
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        // QVERIFY and QCOMPARE in a void helper return from the helper only; the calling test goes
        // on and fails later when reading the file.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(it.value());
        names << it.key();
    }
    const QString program = QStringLiteral("import sys, zipfile\n"
                                           "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                           "    for n in sys.argv[3:]: z.write(sys.argv[2] + '/' + n, n)\n");
    QProcess p;
    // Arguments are the archive path, the source directory, and then each member name, which the
    // script reads from sys.argv[3:].
    p.start(pythonProgram(), QStringList { QStringLiteral("-c"), program, path, dir.path() } + names);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
}

// The content types part declares only a default for the xml extension, which is the least a
// package needs here.
const QByteArray contentTypes = R"(<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)";
const QByteArray rootRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// The workbook relationships point at a sheet file named dane.xml, not the usual sheetN name, and
// give the styles part as an absolute target, while the sheet and shared strings use relative
// ones. A reader that assumes fixed part names or only relative targets would fail on these
// workbooks.
const QByteArray workbookRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/dane.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="/xl/styles.xml"/></Relationships>)";

// Builds a workbook with one sheet named Dane; the date1904 flag switches the workbook's date
// base, which the "1904 dates" row of foreignWorkbook checks.
QByteArray workbookXml(bool date1904)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr)")
        + (date1904 ? " date1904=\"1\"" : "")
        + R"(/><sheets><sheet name="Dane" sheetId="1" r:id="rId1"/></sheets></workbook>)";
}

} // namespace

class TestRuns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripIsTextIdentical();
    void otherReadersOpenIt();
    void tooLongTextFails();
    void failedWriteLeavesNothing();
    void typedSheet();
    void decimalCommaLocale();
    void foreignWorkbook_data();
    void foreignWorkbook();
    void damagedFiles_data();
    void damagedFiles();
    void zipArchive_data();
    void zipArchive();

private:
    // The directory lasts for the whole test object, so files written by one test function or data
    // row, such as good.xlsx, remain for later ones.
    QTemporaryDir dir_;
};

void TestRuns::roundTripIsTextIdentical()
{
    // 400 generated runs cover every 40- and 50-run pattern of generatedRuns several times; an
    // empty text means no difference.
    QCOMPARE(roundTrip(generatedRuns(400), dir_.filePath(QStringLiteral("runs.xlsx"))), QString());
}

void TestRuns::otherReadersOpenIt()
{
    // The fields changed here give known values for openpyxl's checks. The results are recomputed
    // after the inputs change so they stay consistent.
    Run run = generatedRuns(1).front();
    run.inputs.breakdownCount = 2;
    run.inputs.cycleSeconds = 1.5;
    run.results = compute(run.inputs);
    run.description.date = QDate(2026, 12, 13);
    run.description.start = QTime(6, 30);
    run.description.savedAt = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9), Qt::UTC);
    // A formula-like note checks that text starting with "=" is stored as a plain string, which
    // openpyxl reports as str:s, not as a formula.
    run.description.note = QStringLiteral("=HYPERLINK(\"http://x\")");
    const QString path = writeRuns(dir_.filePath(QStringLiteral("other.xlsx")), { run });

    // Any warning of the reader fails the load.
    const QString program
        = QStringLiteral("import sys, json, warnings, datetime\n"
                         "warnings.simplefilter('error')\n"
                         "import openpyxl\n"
                         "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                         "head = [c.value for c in ws[1]]\n"
                         "row = {h: c for h, c in zip(head, ws[2])}\n"
                         "kind = lambda c: type(c.value).__name__ + ':' + c.data_type\n"
                         "print(json.dumps({h: kind(c) for h, c in row.items()} | {\n"
                         "  'date=': str(row['date'].value), 'start=': str(row['start'].value),\n"
                         "  'saved_at=': str(row['saved_at'].value), 'mttr=': str(row['mttr'].value),\n"
                         "  'cycle_s=': row['cycle_s'].number_format, 'oee_pct=': row['oee_pct'].number_format,\n"
                         "  'frozen': ws.freeze_panes}))\n");
    // The script prints, for each header, the Python type name and openpyxl data type of the row's
    // cell, plus the values, number formats and frozen panes added under keys ending in "=". An
    // empty object means it failed, often because a warning was turned into an error.
    const QJsonObject seen = QJsonDocument::fromJson(python(program, path)).object();
    QVERIFY2(!seen.isEmpty(), "openpyxl did not load the workbook without warnings");
    QCOMPARE(seen[u"date"].toString(), QStringLiteral("datetime:d"));
    QCOMPARE(seen[u"date="].toString(), QStringLiteral("2026-12-13 00:00:00"));
    QCOMPARE(seen[u"start"].toString(), QStringLiteral("time:d"));
    QCOMPARE(seen[u"start="].toString(), QStringLiteral("06:30:00"));
    QCOMPARE(seen[u"saved_at="].toString(), QStringLiteral("2026-12-13 14:05:09"));
    QCOMPARE(seen[u"mttr"].toString(), QStringLiteral("timedelta:d"));
    // The regex removes one leading zero from the CSV text; for example, a CSV duration of
    // "00:45:00" becomes "0:45:00", the form Python prints for a timedelta under an hour.
    QCOMPARE(seen[u"mttr="].toString(), cellText(*findColumn(u"mttr"), run, {}).remove(QRegularExpression("^0")));
    QCOMPARE(seen[u"ordered_min"].toString(), QStringLiteral("int:n"));
    QCOMPARE(seen[u"oee_pct"].toString().section(u':', 1), QStringLiteral("n"));
    QCOMPARE(seen[u"cycle_s="].toString(), QStringLiteral("0.00"));
    QCOMPARE(seen[u"oee_pct="].toString(), QStringLiteral("0.00\"%\""));
    QCOMPARE(seen[u"note"].toString(), QStringLiteral("str:s"));
    // Freezing at A2 keeps the header row visible.
    QCOMPARE(seen[u"frozen"].toString(), QStringLiteral("A2"));

    QProcess x;
    // A second independent reader. It must exit cleanly with nothing on standard error; its second
    // line is the first run, which starts with the ISO date and carries the formula text
    // literally.
    x.start(QStringLiteral("xlsx2csv"), { path });
    QVERIFY(x.waitForFinished(60000));
    QCOMPARE(x.exitCode(), 0);
    QCOMPARE(x.readAllStandardError(), QByteArray());
    const QList<QByteArray> lines = x.readAllStandardOutput().split('\n');
    QVERIFY(lines.size() >= 2);
    QVERIFY2(lines[1].startsWith("2026-12-13,"), lines[1].constData());
    QVERIFY2(lines[1].contains("=HYPERLINK"), lines[1].constData());
}

void TestRuns::tooLongTextFails()
{
    Run run = generatedRuns(1).front();
    run.description.date = QDate(2026, 12, 13);
    run.description.line = QStringLiteral("Linia 4");
    // 32767 characters is the most a cell may hold; this note must be written and read back
    // unchanged in column 5 of the first data row.
    run.description.note = QString(32767, u'a');
    const QString fits = dir_.filePath(QStringLiteral("fits.xlsx"));
    writeRuns(fits, { run });
    QString problem;
    QCOMPARE(readAll(fits, problem).at(1).at(5), run.description.note);

    // One more character, 32768, must make the export fail rather than cut the text.
    run.description.note += u'b';
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.xlsx"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier export");
    }
    try {
        writeRuns(path, { run });
        QFAIL("a text beyond a cell's limit was written");
    } catch (const platform::Error& e) {
        // The message must name the column, the run's date and line, the length formatted with
        // Polish digit grouping, and CSV.
        const QStringList parts { QStringLiteral("„note”"), QStringLiteral("2026-12-13"), QStringLiteral("Linia 4"),
            QLocale(QLocale::Polish).toString(32768), QStringLiteral("CSV") };
        for (const QString& part : parts)
            QVERIFY2(e.message().contains(part), qPrintable(e.message()));
    }
    // The earlier file stays as it was, and nothing else is left behind.
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("an earlier export"));
    // Hidden files are listed too, so a temporary file left by the writer would show up next to
    // long.xlsx.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "long.xlsx" });

    // A missing parent folder is reported only when the writer is closed, as a platform::Error.
    XlsxWriter nowhere(folder.filePath(QStringLiteral("no such folder/runs.xlsx")));
    nowhere.beginRunsSheet(QStringLiteral("Przebiegi"), allColumns());
    QVERIFY_THROWS_EXCEPTION(platform::Error, nowhere.close());
}

// A file that cannot grow (here past a size limit, as on a full disk) fails the export on
// the writing thread: the error reaches the caller, the earlier file stays, nothing is left.
void TestRuns::failedWriteLeavesNothing()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("full.xlsx"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier export");
    }
    const std::vector<Run> runs = generatedRuns(400);
    // The previous limit is saved so the process can get back its own file size limit after the
    // write.
    rlimit previous {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Without ignoring SIGXFSZ, writing past the limit would kill the test process; ignored, the
    // write fails with an error instead.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // 64 << 10 is 65536 bytes, smaller than a workbook of 400 generated runs, so the write must
    // hit the limit partway.
    small.rlim_cur = 64 << 10;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        writeRuns(path, runs);
    } catch (const platform::Error& e) {
        message = e.message();
    }
    // The limit and the signal handler are restored before any check, because a failing QVERIFY
    // returns at once and would otherwise leave them changed for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
    // The message must begin with the fixed Polish prefix followed by the target path and a colon.
    QVERIFY2(message.startsWith(QStringLiteral("Nie można zapisać skoroszytu %1: ").arg(path)), qPrintable(message));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("an earlier export"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "full.xlsx" });
}

void TestRuns::typedSheet()
{
    const QString path = dir_.filePath(QStringLiteral("typed.xlsx"));
    // One column of each sheet cell type, so a single sheet shows how the writer formats each type
    // when read back.
    const SheetColumn columns[] = { { QStringLiteral("Dzień"), SheetCellType::Date },
        { QStringLiteral("Linia"), SheetCellType::Text }, { QStringLiteral("Przebiegi"), SheetCellType::Integer },
        { QStringLiteral("Średnia"), SheetCellType::Decimal }, { QStringLiteral("OEE"), SheetCellType::Percent },
        { QStringLiteral("Przestoje"), SheetCellType::Duration } };
    XlsxWriter writer(path);
    writer.beginSheet(QStringLiteral("Zestawienie"), columns);
    const auto number = [](double n) {
        SheetCell c;
        c.number = n;
        return c;
    };
    const auto date = [](QDate d) {
        SheetCell c;
        c.date = d;
        return c;
    };
    const auto text = [](const QString& t) {
        SheetCell c;
        c.text = t;
        return c;
    };
    const auto seconds = [](std::int64_t s) {
        SheetCell c;
        c.seconds = s;
        return c;
    };
    // A blank cell is written as nothing; it reads back as an empty text, like the invalid date
    // beside it.
    SheetCell blank;
    blank.blank = true;
    const SheetCell row1[] = { date(QDate(2026, 12, 13)), text(QStringLiteral("=L1")), number(12), number(1.5),
        number(83.33), seconds(90061) };
    // A negative duration of -5 seconds reads back as "-00:00:05", and the decimal 2.125 keeps its
    // third decimal while 1.5 is shown as "1.50".
    const SheetCell row2[] = { date(QDate()), blank, number(0), number(2.125), number(100), seconds(-5) };
    writer.addRow(row1);
    writer.addRow(row2);
    writer.close();

    QString problem;
    const auto rows = readAll(path, problem);
    QCOMPARE(problem, QString());
    // One header row and two data rows.
    QCOMPARE(rows.size(), 3u);
    QCOMPARE(rows[0], (std::vector<QString> { "Dzień", "Linia", "Przebiegi", "Średnia", "OEE", "Przestoje" }));
    QCOMPARE(rows[1], (std::vector<QString> { "2026-12-13", "=L1", "12", "1.50", "83.33", "25:01:01" }));
    QCOMPARE(rows[2], (std::vector<QString> { "", "", "0", "2.125", "100", "-00:00:05" }));
}

// The C library prints numbers in the process's locale; a Polish one must not put decimal
// commas into the file.
void TestRuns::decimalCommaLocale()
{
    // A Polish locale is compiled into the test directory, and LOCPATH makes the C library look
    // for locales there, so the test needs no locale installed on the system.
    const QString locales = dir_.filePath(QStringLiteral("locales"));
    QDir().mkpath(locales);
    QProcess def;
    def.start(QStringLiteral("localedef"),
        { QStringLiteral("-i"), QStringLiteral("pl_PL"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
            locales + QStringLiteral("/pl_PL.UTF-8") });
    // The exit status is ignored; whether the locale works is decided by setlocale below, and the
    // test is skipped if it does not.
    def.waitForFinished(120000);
    qputenv("LOCPATH", QFile::encodeName(locales));
    if (!std::setlocale(LC_ALL, "pl_PL.UTF-8"))
        QSKIP("no Polish locale could be made here (localedef)");
    // The destructor puts back the C locale and removes LOCPATH on every exit from this function,
    // including a failed comparison that returns early.
    struct Restore {
        ~Restore()
        {
            std::setlocale(LC_ALL, "C");
            qunsetenv("LOCPATH");
        }
    } restore;
    char printed[32];
    // This confirms that the locale really prints a decimal comma before the round trip relies on
    // it.
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    QCOMPARE(QByteArray(printed), QByteArray("1,50"));

    // With decimal commas active in the C library, the written workbook must still read back with
    // decimal points, equal to the CSV cells.
    QCOMPARE(roundTrip(generatedRuns(20), dir_.filePath(QStringLiteral("pl.xlsx"))), QString());
}

void TestRuns::foreignWorkbook_data()
{
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QStringList>("expected");

    // The expected list starts with the reader's row number, followed by the row's cells. Shared
    // string 0 turns "_x005F_" into one underscore; string 1 decodes "_x0001_" but keeps the text
    // after the escaped underscore as written. Columns B and E have no cells and read as empty,
    // and rich text runs are joined with the preserved trailing space.
    QTest::newRow("shared and inline strings, gaps, booleans")
        << false
        << QByteArray(R"(<row r="2"><c r="A2" t="s"><v>0</v></c><c r="C2" t="s"><v>1</v></c>)"
                      R"(<c r="D2" t="inlineStr"><is><r><t>ri</t></r><r><t xml:space="preserve">ch </t></r></is></c>)"
                      R"(<c r="F2" t="b"><v>1</v></c><c r="G2" t="b"><v>0</v></c><c r="H2" t="e"><v>#DIV/0!</v></c>)"
                      R"(<c r="I2" t="str"><f>A1</f><v>wynik</v></c></row>)")
        << QStringList { "2", "a_b", "", "\u0001x_x0041_", "rich ", "", "1", "0", "#DIV/0!", "wynik" };
    // Cells without a reference take consecutive columns and the row is numbered 1. The third
    // cell's shared string skips its phonetic run, giving "pho" + "netic".
    QTest::newRow("cells without positions")
        << false << QByteArray(R"(<row><c><v>1</v></c><c><v>2.5</v></c><c t="s"><v>2</v></c></row>)")
        << QStringList { "1", "1", "2.5", "phonetic" };
    // Styles 1 to 9 map to the numFmt ids in the styles part of foreignWorkbook. Date, time,
    // date-time and elapsed-hour formats turn serial numbers into ISO text; a format with "UTC"
    // adds a Z; plain number and percent formats keep the stored number. For example, 0.2708333 of
    // a day is 6.5 hours, so "06:30", and 1.04237 days is 25 hours 1 minute 1 second. A negative
    // serial, 60 and a style index missing from the table stay as plain numbers.
    QTest::newRow("built-in and custom formats")
        << false
        << QByteArray(
               R"(<row r="7"><c r="A7" s="1"><v>46369</v></c><c r="B7" s="2"><v>0.2708333333333333</v></c>)"
               R"(<c r="C7" s="3"><v>46369.5</v></c><c r="D7" s="4"><v>1.0423726851851851</v></c>)"
               R"(<c r="E7" s="5"><v>1.5</v></c><c r="F7" s="6"><v>0.8333</v></c><c r="G7" s="7"><v>46369.75</v></c>)"
               R"(<c r="H7" s="8"><v>0.5</v></c><c r="I7" s="9"><v>1.5E+20</v></c><c r="J7" s="1"><v>-3</v></c>)"
               R"(<c r="K7" s="1"><v>60</v></c><c r="L7" s="99"><v>7</v></c></row>)")
        << QStringList { "7", "2026-12-13", "06:30", "2026-12-13T12:00:00", "25:01:01", "1.50", "0.8333",
               "2026-12-13T18:00:00Z", "12:00", "150000000000000000000", "-3", "60", "7" };
    // With the 1904 date base, serial 0 is the first of January 1904.
    QTest::newRow("1904 dates") << true << QByteArray(R"(<row r="1"><c r="A1" s="1"><v>0</v></c></row>)")
                                << QStringList { "1", "1904-01-01" };
}

void TestRuns::foreignWorkbook()
{
    QFETCH(bool, date1904);
    QFETCH(QByteArray, rows);
    QFETCH(QStringList, expected);
    const QByteArray styles = R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="4">
<numFmt numFmtId="164" formatCode="dd/mm/yyyy\ hh:mm"/><numFmt numFmtId="165" formatCode="[hh]:mm:ss"/>
<numFmt numFmtId="166" formatCode="yyyy-mm-dd hh:mm:ss &quot;UTC&quot;"/><numFmt numFmtId="167" formatCode="[Red]h:mm AM/PM"/>
<numFmt numFmtId="168" formatCode="#,##0.00 &quot;d h s&quot;"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
<cellXfs count="10"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="20"/><xf numFmtId="164"/><xf numFmtId="165"/>
<xf numFmtId="2"/><xf numFmtId="10"/><xf numFmtId="166"/><xf numFmtId="167"/><xf numFmtId="168"/></cellXfs></styleSheet>)";
    const QByteArray shared = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">
<si><t>a_x005F_b</t></si><si><t>_x0001_x_x005F_x0041_</t></si><si><t>pho</t><rPh sb="0" eb="1"><t>xx</t></rPh><t>netic</t></si></sst>)";
    const QByteArray sheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        + rows + "</sheetData></worksheet>";
    const QString path = dir_.filePath(QStringLiteral("foreign.xlsx"));
    // The file is removed first so that each data row writes its own archive, and a failed
    // writeZip cannot leave the previous row's workbook to be read.
    QFile::remove(path);
    writeZip(path,
        { { "[Content_Types].xml", contentTypes }, { "_rels/.rels", rootRels },
            { "xl/workbook.xml", workbookXml(date1904) }, { "xl/_rels/workbook.xml.rels", workbookRels },
            { "xl/worksheets/dane.xml", sheet }, { "xl/sharedStrings.xml", shared }, { "xl/styles.xml", styles } });

    XlsxReader reader;
    QCOMPARE(reader.open(path), QString());
    std::vector<QString> cells;
    QString problem;
    QVERIFY(reader.next(cells, problem));
    QCOMPARE(problem, QString());
    QStringList got { QString::number(reader.rowNumber()) };
    got += QStringList(cells.begin(), cells.end());
    QCOMPARE(got, expected);
    // Each data set holds one row, so a second next() must report the end.
    QVERIFY(!reader.next(cells, problem));
}

void TestRuns::damagedFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    // Each reason is a fragment that the reader's Polish problem text must contain; the "ZIP" rows
    // accept any message that mentions ZIP.
    QTest::newRow("empty") << "empty"
                           << "nie jest archiwum ZIP";
    QTest::newRow("text") << "text"
                          << "nie jest archiwum ZIP";
    QTest::newRow("cut in half") << "half"
                                 << "ZIP";
    QTest::newRow("cut before its directory's end") << "tail"
                                                    << "ZIP";
    QTest::newRow("sheet's data garbled") << "garbled"
                                          << "uszkodzony";
    QTest::newRow("a zip of something else") << "other"
                                             << "brak części xl/workbook.xml";
    QTest::newRow("sheet not XML") << "notxml"
                                   << "uszkodzony";
    QTest::newRow("cell beyond the last column") << "column"
                                                 << "poza kolumnami";
    QTest::newRow("missing shared string") << "shared"
                                           << "nieistniejącego tekstu";
    QTest::newRow("sheet declared beyond the bound") << "huge"
                                                     << "za duża";
    QTest::newRow("sheet longer than declared") << "longer"
                                                << "uszkodzony";
}

void TestRuns::damagedFiles()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    const QString good = dir_.filePath(QStringLiteral("good.xlsx"));
    // The valid workbook is written by the first data row and reused by the later ones, since dir_
    // lives for the whole test object.
    if (!QFile::exists(good))
        writeRuns(good, generatedRuns(300));
    QFile in(good);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    const QString path = dir_.filePath(QStringLiteral("damaged.xlsx"));
    QFile::remove(path);
    // Builds a small workbook around a given sheet text, without content types, styles or shared
    // strings, so damage in the sheet itself is what the reader meets.
    const auto sheetWith = [&](const QByteArray& rows) {
        writeZip(path,
            { { "_rels/.rels", rootRels }, { "xl/workbook.xml", workbookXml(false) },
                { "xl/_rels/workbook.xml.rels", workbookRels }, { "xl/worksheets/dane.xml", rows } });
    };
    // The first group damages the bytes of the valid workbook; the second builds new archives. A
    // damage that matches none of the second group writes the bytes as they are, changed or not.
    if (damage == u"empty")
        bytes.clear();
    else if (damage == u"text")
        bytes = "date,start\n2026-12-13,06:00\n";
    else if (damage == u"half")
        bytes.truncate(bytes.size() / 2);
    else if (damage == u"tail")
        bytes.chop(10);
    else if (damage == u"garbled")
        for (qsizetype i = 2000; i < 2400; ++i)
            bytes[i] = char(bytes[i] ^ 0x5A);
    if (damage == u"other")
        writeZip(path, { { "readme.txt", "nothing" } });
    else if (damage == u"notxml")
        sheetWith("<worksheet><sheetData><row r=\"1\"><c><v>1</v></c></row><row>");
    else if (damage == u"column")
        sheetWith("<worksheet><sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row></sheetData></worksheet>");
    else if (damage == u"shared")
        sheetWith("<worksheet><sheetData><row r=\"1\"><c t=\"s\"><v>4</v></c></row></sheetData></worksheet>");
    else {
        if (damage == u"huge" || damage == u"longer") {
            // The sheet's uncompressed size in its entry of the ZIP directory.
            const QByteArray name = "xl/worksheets/sheet1.xml";
            qsizetype entry = -1;
            // In a ZIP central directory entry, the name follows a 46-byte fixed header that
            // starts with the signature PK\x01\x02. So a name preceded 46 bytes earlier by that
            // signature marks the entry rather than the local header.
            for (qsizetype at = bytes.indexOf(name, 46); at >= 0 && entry < 0; at = bytes.indexOf(name, at + 1)) {
                if (bytes.mid(at - 46, 4) == "PK\x01\x02")
                    entry = at - 46;
            }
            QVERIFY(entry > 0);
            // 0xF0000000 declares a sheet of about 3.75 GiB, larger than the reader allows, while
            // 100 bytes is less than the sheet really holds.
            const quint32 size = damage == u"huge" ? 0xF0000000u : 100u;
            // The uncompressed size is stored little-endian, 24 bytes into the central directory
            // entry.
            for (int i = 0; i < 4; ++i)
                bytes[entry + 24 + i] = char(size >> (8 * i));
        }
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QString problem;
    // The rows are discarded; only the problem text matters.
    readAll(path, problem);
    QVERIFY2(problem.contains(reason), qPrintable(problem));
}

void TestRuns::zipArchive_data()
{
    QTest::addColumn<quint64>("zip64From");
    // With the threshold at zip::overflow32, the archive is written with ordinary 32-bit size and
    // offset records.
    QTest::newRow("32-bit records") << quint64(zip::overflow32);
    // Every size and offset but the first member's in ZIP64 records, as past 4 GiB.
    QTest::newRow("ZIP64 records") << quint64(16);
}

// Members written whole and in chunks, several output buffers long, read back by this
// reader and by Python's.
void TestRuns::zipArchive()
{
    QFETCH(quint64, zip64From);
    QByteArray big;
    // 3 << 20 is 3145728 bytes of random numbers, several times larger than one 700000-byte chunk,
    // with content that does not compress to almost nothing.
    for (int i = 0; big.size() < (3 << 20); ++i)
        big += QByteArray::number(QRandomGenerator::global()->generate() % (i + 1)) + ',';
    // QMap orders keys, so iteration gives a.txt, dir/big.csv and empty, the same order as
    // Python's sorted file names.
    const QMap<QString, QByteArray> members { { "a.txt", "abc" }, { "dir/big.csv", big }, { "empty", "" } };
    const QString path = dir_.filePath(QStringLiteral("members.zip"));
    {
        // The writer is kept in its own block, so it is destroyed before the archive is opened for
        // reading.
        zip::Writer writer(path, zip64From);
        writer.add(QStringLiteral("a.txt"), members["a.txt"]);
        writer.begin(QStringLiteral("dir/big.csv"));
        std::string chunk;
        for (qsizetype at = 0; at < big.size(); at += 700000) {
            chunk.append(big.constData() + at, std::size_t(std::min<qsizetype>(700000, big.size() - at)));
            // write() takes all of the chunk and leaves it empty, so each pass appends only the
            // next 700000 bytes, and the last pass appends the remainder.
            writer.write(chunk);
            QVERIFY(chunk.empty());
        }
        // The streamed member is closed with end() before the next member is added, and finish()
        // writes the directory that ends the archive.
        writer.end();
        writer.add(QStringLiteral("empty"), members["empty"]);
        writer.finish();
    }

    zip::Archive archive;
    QCOMPARE(archive.open(path), QString());
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        const zip::Entry* entry = archive.find(it.key());
        QVERIFY2(entry, qPrintable(it.key()));
        QString problem;
        // 64 << 20 is a 64 MiB limit on a member's size; a failed read gives no value, which
        // becomes "?" and fails the comparison.
        QCOMPARE(zip::readAll(archive, *entry, 64 << 20, problem).value_or("?"), it.value());
        QCOMPARE(problem, QString());
    }
    // testzip() checks every member's stored checksum; the script then prints each name, size and
    // SHA-1 digest, compared line by line with the expected text.
    const QString program = QStringLiteral("import sys, zipfile, hashlib\n"
                                           "z = zipfile.ZipFile(sys.argv[1])\n"
                                           "assert z.testzip() is None\n"
                                           "for i in sorted(z.infolist(), key=lambda i: i.filename):\n"
                                           "    print(i.filename, i.file_size, hashlib.sha1(z.read(i)).hexdigest())\n");
    QByteArray expected;
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        expected += it.key().toUtf8() + ' ' + QByteArray::number(it.value().size()) + ' '
            + QCryptographicHash::hash(it.value(), QCryptographicHash::Sha1).toHex() + '\n';
    QCOMPARE(python(program, path), expected);
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestRuns)
#include "tst_runs.moc"
