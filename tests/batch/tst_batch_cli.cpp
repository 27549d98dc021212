// The real program's batch mode, started without a display: its lines, its messages, its
// exit status, and a hundred thousand random runs against the window's recalculation.
#include "runs/Columns.h"
#include "runs/Csv.h"
#include "runs/JsonLines.h"

#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace runs;

namespace {

// The default status of -1 also marks a start failure, a timeout or an abnormal exit, with empty
// output.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// The program as a script starts it: no display, a window-system platform named that
// could not be loaded, and Qt's plugin loader reporting every plugin it touches.
Outcome runProgram(
    const QStringList& args, const QByteArray& input = {}, const QString& lang = QStringLiteral("pl_PL.UTF-8"))
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both display variables are removed while the xcb platform is named, so no window system can
    // be used and batch mode has to run without one.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With LANGUAGE removed, LC_ALL and LANG alone choose the locale. For pl_PL that means a
    // semicolon separator and a decimal comma, as templateLines shows.
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    env.insert(QStringLiteral("LC_ALL"), lang);
    env.insert(QStringLiteral("LANG"), lang);
    p.setProcessEnvironment(env);
    // OEE_PROGRAM is a string macro giving the program's path.
    p.start(QStringLiteral(OEE_PROGRAM), args);
    if (!p.waitForStarted())
        return {};
    // All input is written and the channel closed, so the program sees the end of its standard
    // input.
    p.write(input);
    p.closeWriteChannel();
    // Five minutes leave room for the hundred thousand lines of randomRuns.
    if (!p.waitForFinished(300000))
        return {};
    // A crash gives status -1 even if an exit code is available.
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
        QString::fromUtf8(p.readAllStandardError()) };
}

// Splits a line with the program's own CSV reader, so quotes are undone the same way. A non-empty
// result from split is taken as an error and returns an empty list, which then fails the
// comparison.
QStringList cellsOf(const QString& line, QChar separator)
{
    CsvCells cells;
    if (!cells.split(line, separator).isEmpty())
        return {};
    QStringList list;
    for (qsizetype i = 0; i < cells.size(); ++i)
        list << cells.at(i).toString();
    return list;
}

// The result column names, in the order the program writes them after the input columns.
QStringList resultNames()
{
    QStringList names;
    for (const Column& c : columnsOf(Part::Result))
        names << QString(c.name);
    return names;
}

// The result cells the window's recalculation gives for `in`, as a batch line writes them.
QStringList expectedResults(const recalculation::Inputs& in, NumberStyle style)
{
    Run run;
    run.inputs = in;
    run.results = compute(in);
    QStringList cells;
    for (const Column& c : columnsOf(Part::Result))
        cells << cellText(c, run, style);
    return cells;
}

// Every line, the last included, ends with a newline, encoded as UTF-8.
QByteArray file(const QStringList& lines)
{
    return (lines.join(u'\n') + u'\n').toUtf8();
}

} // namespace

class TestBatchCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void usage_data();
    void usage();
    void templateLines();
    void csvRuns_data();
    void csvRuns();
    void badLines();
    void files();
    void jsonLines();
    void randomRuns();
};

// Status 0 for help and 2 for bad usage, with the expected first line on standard error.
void TestBatchCli::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    QTest::newRow("help") << QStringList { "--help" } << 0 << QString();
    QTest::newRow("batch help") << QStringList { "--batch", "-h" } << 0 << QString();
    QTest::newRow("unknown option") << QStringList { "--batch", "--fast" } << 2 << "oee: unknown option \"--fast\"";
    QTest::newRow("unknown format") << QStringList { "--batch", "--format", "xml" } << 2
                                    << "oee: unknown format \"xml\": csv or jsonl";
    QTest::newRow("format without value")
        << QStringList { "--batch", "--format" } << 2 << "oee: --format needs a value: csv or jsonl";
    QTest::newRow("template with a file")
        << QStringList { "--batch", "--template", "x.csv" } << 2 << "oee: --template reads no files";
}

void TestBatchCli::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, err);
    const Outcome o = runProgram(args);
    QCOMPARE(o.status, status);
    if (status == 0) {
        QVERIFY(o.out.contains(QStringLiteral("oee --batch [--format csv|jsonl] [FILE...]")));
        QVERIFY(o.out.contains(
            QStringLiteral("Exit status: 0 when every run computed, 1 when some did not, 2 for bad usage.")));
        QCOMPARE(o.err, QString());
    } else {
        // Each usage error is followed by the hint line, and nothing goes to standard output.
        QCOMPARE(o.err, err + QStringLiteral("\nTry 'oee --help'.\n"));
        QCOMPARE(o.out, QString());
    }
}

void TestBatchCli::templateLines()
{
    // The fourteen input columns, in the order the template writes them.
    const QString header
        = QStringLiteral("ordered_min;planned_stops_min;changeover_min;unplanned_stops_min;breakdowns_min;"
                         "working_min;normative_changeover_min;rejects;quantity;pieces_per_cycle;"
                         "breakdown_count;cycle_s;changeover_mode;omit_time_base\n");
    // The initial inputs; the cycle time "2,00" uses the Polish decimal comma.
    const QString values = QStringLiteral("480;35;30;10;45;300;15;200;9000;1;2;2,00;2;0\n");
    Outcome o = runProgram({ "--batch", "--template" });
    QCOMPARE(o.status, 0);
    QCOMPARE(o.out, header + values);
    QCOMPARE(o.err, QString());

    // In the C locale, commas inside values first become points and then semicolons become commas.
    // In the reverse order every separator would end up as a point.
    o = runProgram({ "--batch", "--template" }, {}, QStringLiteral("C"));
    QCOMPARE(o.out, QString(header).replace(u';', u',') + QString(values).replace(u',', u'.').replace(u';', u','));

    // The template computes as the window's initial run.
    const Outcome computed = runProgram({ "--batch" }, (header + values).toUtf8());
    QCOMPARE(computed.status, 0);
    const QStringList lines = computed.out.split(u'\n');
    // mid(14) skips the fourteen echoed input cells.
    QCOMPARE(cellsOf(lines.at(1), u';').mid(14), expectedResults(initialInputs(), { u',' }));

    // JSON lines write numbers unquoted with a decimal point, as in 2.00.
    o = runProgram({ "--batch", "--template", "--format=jsonl" });
    QCOMPARE(o.out,
        QStringLiteral("{\"ordered_min\":480,\"planned_stops_min\":35,\"changeover_min\":30,\"unplanned_stops_min\":10,"
                       "\"breakdowns_min\":45,\"working_min\":300,\"normative_changeover_min\":15,\"rejects\":200,"
                       "\"quantity\":9000,\"pieces_per_cycle\":1,\"breakdown_count\":2,\"cycle_s\":2.00,"
                       "\"changeover_mode\":2,\"omit_time_base\":0}\n"));
}

void TestBatchCli::csvRuns_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::newRow("semicolon, decimal comma") << QChar(u';');
    QTest::newRow("comma, decimal point") << QChar(u',');
}

// Columns in any order, missing ones at their initial value, description columns echoed,
// result columns of the input computed again, quoted fields.
void TestBatchCli::csvRuns()
{
    QFETCH(QChar, separator);
    const QChar decimal = separator == u';' ? u',' : u'.';
    const QString s = separator;
    // The note column is echoed as a description. oee_pct is a result column in the input, dropped
    // from the echo and computed again. The quoted note holds both separators and doubled quotes.
    const QStringList input = {
        QStringList { "cycle_s", "quantity", "ordered_min", "note", "oee_pct", "breakdown_count" }.join(s),
        QStringList { "\"3" + QString(decimal) + "5\"", "12000", "600", "\"night, \"\"rush\"\"; A\"", "1", "3" }.join(
            s),
        QStringList { "1" + QString(decimal) + "238", "0", "0", "", "", "1" }.join(s),
    };
    const Outcome o = runProgram({ "--batch" }, file(input));
    QCOMPARE(o.err, QString());
    QCOMPARE(o.status, 0);
    const QStringList lines = o.out.split(u'\n');
    // A header, two runs, and an empty string after the final newline.
    QCOMPARE(lines.size(), 4);
    // The input columns in the given order without oee_pct, followed by every result column.
    QCOMPARE(lines.at(0),
        QStringList({ "cycle_s", "quantity", "ordered_min", "note", "breakdown_count" }).join(s) + s
            + resultNames().join(s));
    QCOMPARE(lines.at(3), QString());

    recalculation::Inputs in = initialInputs();
    in.cycleSeconds = 3.5;
    in.quantity = 12000;
    in.orderedMinutes = 600;
    in.breakdownCount = 3;
    const QStringList first = cellsOf(lines.at(1), separator);
    // The echoed cells come back with the quoting undone.
    QCOMPARE(first.mid(0, 5), QStringList({ "3" + QString(decimal) + "5", "12000", "600", "night, \"rush\"; A", "3" }));
    QCOMPARE(first.mid(5), expectedResults(in, { decimal }));

    in.cycleSeconds = 1.24; // as the window's field reads 1,238
    in.quantity = 0;
    in.orderedMinutes = 0;
    in.breakdownCount = 1;
    // Zero quantity and zero ordered time still compute to the window's results.
    QCOMPARE(cellsOf(lines.at(2), separator).mid(5), expectedResults(in, { decimal }));
}

void TestBatchCli::badLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("runs.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file({
        "ordered_min;rejects;changeover_mode;breakdown_count",
        "480;200;2;2",
        "4x0;200;2;2",
        "480;4294967296;2;2",
        "480;200;7;2",
        "480;200;2;0",
        "480;200",
        "\"480;200;2;2",
    }));
    f.close();
    // Passed as a file argument, so errors are prefixed with its path.
    const Outcome o = runProgram({ "--batch", path });
    // Status 1 because some runs failed, even though the others were written.
    QCOMPARE(o.status, 1);
    QCOMPARE(o.err.split(u'\n'),
        QStringList({
            "oee: " + path + ":3: ordered_min: not a whole number: \"4x0\"",
            "oee: " + path + ":4: rejects: beyond the 32-bit range: \"4294967296\"",
            "oee: " + path + ":5: changeover_mode: not a whole number from 0 to 2: \"7\"",
            "oee: " + path + ":6: breakdown_count: Dzielenie zmiennoprzecinkowe przez zero",
            "oee: " + path + ":7: 2 fields where the header has 4",
            "oee: " + path + ":8: a quoted field is not closed before the end of the file",
            "",
        }));
    const QStringList lines = o.out.split(u'\n');
    // The header, seven rows and an empty string after the final newline.
    QCOMPARE(lines.size(), 9);
    // A failed row has empty result cells and carries its error in the last result column, so one
    // separator fewer than there are result columns comes before the message.
    const QString noResults(resultNames().size() - 1, u';');
    QCOMPARE(lines.at(2), "4x0;200;2;2;" + noResults + "\"ordered_min: not a whole number: \"\"4x0\"\"\"");
    QCOMPARE(
        lines.at(4), "480;200;7;2;" + noResults + "\"changeover_mode: not a whole number from 0 to 2: \"\"7\"\"\"");
    // A short row is padded with empty input cells.
    QCOMPARE(lines.at(6), "480;200;;;" + noResults + "2 fields where the header has 4");
    // An unclosed quote takes in the rest of the file, so no input cell is echoed.
    QCOMPARE(lines.at(7), ";;;;" + noResults + "a quoted field is not closed before the end of the file");

    // A breakdown count of 0 computes everything else the window shows.
    recalculation::Inputs in = initialInputs();
    in.breakdownCount = 0;
    QStringList expected = expectedResults(in, { u',' });
    const QStringList names = resultNames();
    QVERIFY(expected.at(names.indexOf(QStringLiteral("mttr"))).isEmpty());
    QCOMPARE(expected.last(), QStringLiteral("Dzielenie zmiennoprzecinkowe przez zero"));
    QCOMPARE(cellsOf(lines.at(5), u';').mid(4), expected);
    QCOMPARE(cellsOf(lines.at(1), u';').mid(4), expectedResults(initialInputs(), { u',' }));
}

void TestBatchCli::files()
{
    QTemporaryDir dir;
    // A failing QVERIFY returns only from this lambda, not from the test.
    auto write = [&](const char* name, const QStringList& lines) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file(lines));
    };
    write("a.csv", { "ordered_min,quantity", "480,9000" });
    write("b.csv", { "ordered_min,quantity", "500,9000" });
    write("c.csv", { "ordered_min,bogus", "480,1" });
    write("d.csv", { "quantity", "100" });
    // Files, standard input given as "-", a bad file and a missing one, processed in argument
    // order.
    const Outcome o = runProgram({ "--batch", dir.filePath("a.csv"), "-", dir.filePath("b.csv"), dir.filePath("c.csv"),
                                     dir.filePath("missing.csv"), dir.filePath("d.csv") },
        file({ "ordered_min,quantity", "600,9000" }));
    QCOMPARE(o.status, 1);
    // The bad header and the missing file are reported, and the remaining inputs are still
    // processed.
    QCOMPARE(o.err.split(u'\n'),
        QStringList({ "oee: " + dir.filePath("c.csv") + ":1: unknown column \"bogus\"",
            "oee: " + dir.filePath("missing.csv") + ": No such file or directory", "" }));
    QStringList firstCells;
    // The first cell of each output line shows where headers were written. a.csv, standard input
    // and b.csv share a header, so they get one; d.csv has other columns and gets its own.
    for (const QString& line : o.out.split(u'\n'))
        firstCells << line.section(u',', 0, 0);
    // One header for the files of the same columns, another where they change.
    QCOMPARE(firstCells, QStringList({ "ordered_min", "480", "600", "500", "quantity", "100", "" }));

    // With no input, no header line is found and the status is 1.
    const Outcome empty = runProgram({ "--batch" });
    QCOMPARE(empty.status, 1);
    QCOMPARE(empty.err, QStringLiteral("oee: (standard input): no header line\n"));
}

void TestBatchCli::jsonLines()
{
    // A quoted number, true, null and an extra note member are accepted. The blank second line
    // produces no output, so four lines plus the trailing empty string come out.
    const Outcome o = runProgram({ "--batch", "--format", "jsonl" },
        file({ R"({"quantity":"12000","omit_time_base":true,"cycle_s":2.5,"note":"a\"b","rejects":null})", "",
            R"({"quantity":1.5})", R"({"ordered":1})", R"([1])" }));
    QCOMPARE(o.status, 1);
    QCOMPARE(o.err.split(u'\n'),
        QStringList({ "oee: (standard input):3: quantity: not a whole number: \"1.5\"",
            "oee: (standard input):4: unknown column \"ordered\"", "oee: (standard input):5: not a JSON object", "" }));
    const QStringList lines = o.out.split(u'\n');
    QCOMPARE(lines.size(), 5);
    std::vector<JsonMember> members;
    // An empty return means the line parsed as a JSON object.
    QCOMPARE(readJsonObject(lines.at(0), members), QString());
    QString echo;
    QStringList results;
    // The first five members echo the input keys in their given order; the rest are results.
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i < 5)
            echo += members[i].key + u'=' + members[i].text + u' ';
        else
            results << members[i].text;
    }
    QCOMPARE(echo, QStringLiteral("quantity=12000 omit_time_base= cycle_s=2.5 note=a\"b rejects= "));
    recalculation::Inputs in = initialInputs();
    in.quantity = 12000;
    in.omitTimeBase = true;
    in.cycleSeconds = 2.5;
    QCOMPARE(results, expectedResults(in, {}));
    // A failed line echoes its input, then gives null results and the error text.
    QVERIFY(lines.at(1).startsWith(QStringLiteral("{\"quantity\":1.5,\"operating_s\":null,")));
    QVERIFY(lines.at(1).endsWith(QStringLiteral("\"error\":\"quantity: not a whole number: \\\"1.5\\\"\"}")));
    // A line that is not an object echoes nothing, so it begins with the first result.
    QVERIFY(lines.at(3).startsWith(QStringLiteral("{\"operating_s\":null,")));
}

// Random runs over the whole range of every field, written as a script would, computed by
// the program and compared cell by cell with the window's recalculation.
void TestBatchCli::randomRuns()
{
    constexpr int count = 100000;
    // A fixed seed produces the same runs each time, so a failure can be repeated.
    QRandomGenerator random(20261213);
    // Kind 0 gives 0 to 999, kind 1 up to ten million, kind 2 any 32-bit value including
    // negatives, and kind 3 gives -1, 0 or 1.
    auto whole = [&](int kind) -> std::int32_t {
        switch (kind) {
        case 0:
            return static_cast<std::int32_t>(random.bounded(1000));
        case 1:
            return static_cast<std::int32_t>(random.bounded(10000000));
        case 2:
            return static_cast<std::int32_t>(random.generate());
        default:
            return static_cast<std::int32_t>(random.bounded(3)) - 1;
        }
    };
    std::vector<recalculation::Inputs> runs;
    runs.reserve(count);
    QByteArray input = "ordered_min,planned_stops_min,changeover_min,unplanned_stops_min,breakdowns_min,working_min,"
                       "normative_changeover_min,rejects,quantity,pieces_per_cycle,breakdown_count,cycle_s,"
                       "changeover_mode,omit_time_base\n";
    for (int i = 0; i < count; ++i) {
        recalculation::Inputs in;
        // One run in eight draws a kind at random, which can still be 0; the other runs use kind
        // 0.
        const int kind = random.bounded(8) == 0 ? static_cast<int>(random.bounded(4)) : 0;
        // In kind 0 runs, ordered time is 200 to 1199 while each other time is 0 to 199, so
        // ordered time exceeds any single stop.
        in.orderedMinutes = kind == 0 ? 200 + whole(0) : whole(kind);
        for (std::int32_t* f : { &in.plannedMinutes, &in.changeoverMinutes, &in.unplannedMinutes, &in.breakdownMinutes,
                 &in.workingMinutes, &in.normativeMinutes })
            *f = kind == 0 ? whole(0) / 5 : whole(kind);
        in.rejects = whole(kind == 0 ? 0 : kind);
        // whole(1) / 100 keeps quantities of kind 0 runs from 0 to 99999.
        in.quantity = kind == 0 ? whole(1) / 100 : whole(kind);
        in.piecesPerCycle = whole(kind);
        // One run in fifty has a zero breakdown count, which gives the division error lines
        // counted at the end.
        in.breakdownCount = random.bounded(50) == 0 ? 0 : whole(kind == 0 ? 0 : kind);
        // Half the cycle times are below 10 s, the rest up to 999999.99 s.
        const std::int64_t hundredths = random.bounded(2) ? random.bounded(1000) : random.bounded(100000000);
        in.changeoverMode = static_cast<std::int32_t>(random.bounded(3));
        in.omitTimeBase = random.bounded(2) == 1;
        // For example, 1234 hundredths write "12.34" and 5 write "0.05". One time in four a third
        // digit 7 is added, as in "12.347", so the program's rounding is exercised.
        const QByteArray cycle = QByteArray::number(hundredths / 100) + '.'
            + QByteArray::number(hundredths % 100).rightJustified(2, '0') + (random.bounded(4) == 0 ? "7" : "");
        input += QByteArray::number(in.orderedMinutes) + ',' + QByteArray::number(in.plannedMinutes) + ','
            + QByteArray::number(in.changeoverMinutes) + ',' + QByteArray::number(in.unplannedMinutes) + ','
            + QByteArray::number(in.breakdownMinutes) + ',' + QByteArray::number(in.workingMinutes) + ','
            + QByteArray::number(in.normativeMinutes) + ',' + QByteArray::number(in.rejects) + ','
            + QByteArray::number(in.quantity) + ',' + QByteArray::number(in.piecesPerCycle) + ','
            + QByteArray::number(in.breakdownCount) + ',' + cycle + ',' + QByteArray::number(in.changeoverMode) + ','
            + (in.omitTimeBase ? '1' : '0') + '\n';
        Run read;
        // Read through the program's own cycle_s column, so the expected run gets the same
        // rounding; an empty string means the read succeeded.
        QCOMPARE(findColumn(u"cycle_s")->read(QString::fromLatin1(cycle), read), QString());
        in.cycleSeconds = read.inputs.cycleSeconds;
        runs.push_back(in);
    }
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("runs.csv")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(input);
    f.close();
    const Outcome o = runProgram({ "--batch", f.fileName() });
    // Only the zero breakdown counts fail, which makes the status 1.
    QCOMPARE(o.status, 1); // the breakdown counts of 0
    const QStringList lines = o.out.split(u'\n');
    // The header, one line per run, and an empty string after the final newline.
    QCOMPARE(lines.size(), count + 2);
    int divisionErrors = 0;
    for (int i = 0; i < count; ++i) {
        const QStringList cells = cellsOf(lines.at(i + 1), u',');
        const QStringList expected = expectedResults(runs[static_cast<std::size_t>(i)], {});
        // Compared only on a mismatch, and then as whole joined rows, so a failure shows the full
        // row while matching rows stay cheap.
        if (cells.mid(14) != expected) {
            QCOMPARE(cells.mid(14).join(u'|'), expected.join(u'|'));
        }
        // The boolean adds 1 for each run with a zero breakdown count.
        divisionErrors += runs[static_cast<std::size_t>(i)].breakdownCount == 0;
    }
    // Each such run writes exactly one line to standard error, so the newline count equals the
    // number of zero-count runs.
    QCOMPARE(o.err.count(u'\n'), divisionErrors);
}

QTEST_GUILESS_MAIN(TestBatchCli)
#include "tst_batch_cli.moc"
