// The column layout, CSV and JSON Lines of runs, without the program around them.
#include "batch/BatchJob.h"
#include "platform/NumberFormat.h"
#include "platform/NumberText.h"
#include "runs/Columns.h"
#include "runs/Csv.h"
#include "runs/JsonLines.h"
#include "runs/LineReader.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QStringEncoder>
#include <QTest>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

using namespace runs;

namespace {

// Deleter for the File handle below, so each temporary file is closed when its File goes out of
// scope; std::tmpfile files are also removed when closed.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A file holding `bytes`, read from its start.
File fileOf(const QByteArray& bytes)
{
    // std::tmpfile opens a new temporary file for update in binary mode, so the same handle can be
    // written and then read.
    File f(std::tmpfile());
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), f.get());
    // Without the rewind the position stays after the written bytes and the first read would see
    // the end of the file at once.
    std::rewind(f.get());
    return f;
}

// What was written to `f`, read from its start.
QByteArray wholeFile(std::FILE* f)
{
    // Sizes the buffer from ftell, which is the byte count only while the position is still at the
    // end of what was written, so this must come before any read or seek on `f`.
    QByteArray bytes(static_cast<qsizetype>(std::ftell(f)), '\0');
    std::rewind(f);
    // Shrinks the buffer to what fread actually returned, so a short read leaves no trailing zero
    // bytes in the result.
    bytes.resize(static_cast<qsizetype>(std::fread(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), f)));
    return bytes;
}

// What a batch job writes for the CSV file `input`.
QByteArray batchOutput(const QByteArray& input)
{
    // Runs a whole CSV job over `input` and returns only its standard output; whatever the job
    // writes to its error file is dropped.
    const File in = fileOf(input);
    const File out(std::tmpfile());
    const File err(std::tmpfile());
    batch::BatchJob job(batch::Format::Csv, out.get(), err.get());
    // The name given here is the one the job puts into its error lines, as in "oee: runs.csv:4:
    // ..." in jobKeepsLines.
    job.run(in.get(), QStringLiteral("runs.csv"));
    job.finish();
    // The output is read back only after finish, and only from the current position, which
    // wholeFile takes as the length.
    return wholeFile(out.get());
}

// Reads one cell into a fresh initial run and returns the reader's message, empty when the cell is
// taken; `name` must be a description or input column, since layout shows result columns have no
// read.
QString readError(const char* name, const QString& cell)
{
    Run run = initialRun();
    return findColumn(QString::fromLatin1(name))->read(cell, run);
}

} // namespace

// Qt Test runs each private slot as a test, initTestCase first, and each slot ending in _data
// supplies the rows for the slot of the same name.
class TestBatchFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sets the default locale to Polish, which writes a decimal comma, before any test runs, so
    // results that follow the default locale don't change with the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void layout();
    void inputsWrittenReadBack();
    void decimalFieldReading();
    void cellReading_data();
    void cellReading();
    void shortestFloat_data();
    void shortestFloat();
    void shortestFloatAsToChars();
    void plainWholeAsRead();
    void separatorOfHeader_data();
    void separatorOfHeader();
    void splitRecord_data();
    void splitRecord();
    void cellWriting_data();
    void cellWriting();
    void utf8LineMatchesTextCells();
    void columnsWrittenAsBytes();
    void plainRecordsAsBytes();
    void recordsOverLines();
    void cutSequenceAtRecordEnd();
    void longLineIsCut();
    void jsonObject_data();
    void jsonObject();
    void jobKeepsLines();
    void jobWritesEveryLineInOrder();
};

// Checks the fixed order of all columns: 8 description columns, then 14 inputs, then 23 results,
// 45 in all, with no name twice.
void TestBatchFiles::layout()
{
    QStringList names;
    for (const Column& c : columns())
        names << QString(c.name);
    // The set drops duplicates, so equal sizes mean every column name is unique.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    QCOMPARE(names.mid(0, 8).join(u','), QStringLiteral("date,start,line,shift,order,note,saved_at,saved_by"));
    QCOMPARE(names.mid(8, 14).join(u','),
        QStringLiteral("ordered_min,planned_stops_min,changeover_min,unplanned_stops_min,breakdowns_min,working_min,"
                       "normative_changeover_min,rejects,quantity,pieces_per_cycle,breakdown_count,cycle_s,"
                       "changeover_mode,omit_time_base"));
    QCOMPARE(names.mid(22).join(u','),
        QStringLiteral("operating_s,available_s,utilised_s,utilisation_loss_s,operating_pct,availability_pct,"
                       "utilisation_pct,quality_pct,oee_pct,operating_text,availability_text,utilisation_text,"
                       "quality_text,oee_text,mttr,mtbf,reserve,availability_loss,utilisation_loss,reject_recovery,"
                       "consistency,warnings,error"));
    // For every part, each column records that part, only result columns lack a read, and
    // findColumn returns the very same Column object, compared by address, not a copy.
    for (const Part part : { Part::Description, Part::Input, Part::Result }) {
        for (const Column& c : columnsOf(part)) {
            QCOMPARE(c.part, part);
            QCOMPARE(c.read == nullptr, part == Part::Result);
            QCOMPARE(findColumn(QString(c.name)), &c);
        }
    }
    // "ordered" is a prefix of "ordered_min" but is not found, so a lookup must match the whole
    // name.
    QVERIFY(!findColumn(u"ordered"));

    // The initial inputs are the window's.
    const recalculation::Inputs in = initialInputs();
    QCOMPARE(in.orderedMinutes, 480);
    QCOMPARE(in.breakdownCount, 2);
    QCOMPARE(in.changeoverMode, 2);
    QCOMPARE(in.cycleSeconds, 2.0);
    QCOMPARE(in.cycleText, QStringLiteral("2,00"));
}

// Every description and input column writes what it reads back to the same run, in both
// number styles.
void TestBatchFiles::inputsWrittenReadBack()
{
    // A fixed seed makes the 200 random runs, and any failure, the same on every run of the test.
    QRandomGenerator random(17);
    for (int i = 0; i < 200; ++i) {
        Run run;
        auto whole = [&] { return static_cast<std::int32_t>(random.generate()); };
        // Ten wholes anywhere in the 32-bit range, negatives included, then a value from 0 to 2
        // and a flag, the ranges that changeover_mode and omit_time_base accept, a decimal of at
        // most two places from 0 to 999.99, an empty text and one more whole.
        run.inputs = { whole(), whole(), whole(), whole(), whole(), whole(), whole(), whole(), whole(), whole(),
            static_cast<std::int32_t>(random.bounded(3)), random.bounded(2) == 1, random.bounded(100000) / 100.0, {},
            whole() };
        // The description texts hold a separator, a quote, a leading '=' and a line break, and the
        // saved time carries a +01:00 offset, so writing must quote and protect them and still
        // read them back unchanged.
        run.description = { QDate(2020, 1, 1).addDays(random.bounded(3000)),
            QTime(random.bounded(24), random.bounded(60)), QStringLiteral("L;1"), QStringLiteral("A"),
            QStringLiteral("=order \"x\""), QStringLiteral("two\nlines"),
            QDateTime(QDate(2026, 3, 29), QTime(2, 30, 15), Qt::OffsetFromUTC, 3600), QStringLiteral("anna") };
        // `{ decimal }` makes a number style from just its decimal character, so every cell is
        // written once with a point and once with a comma.
        for (const QChar decimal : { u'.', u',' }) {
            Run back;
            for (const Part part : { Part::Description, Part::Input }) {
                for (const Column& c : columnsOf(part))
                    QCOMPARE(c.read(cellText(c, run, { decimal }), back), QString());
            }
            // The source run's cycle text was left empty, so any text that reading cycle_s puts
            // into `back` is cleared before the whole inputs are compared.
            back.inputs.cycleText.clear();
            QCOMPARE(back.inputs, run.inputs);
            QCOMPARE(back.description, run.description);
        }
    }
}

// The decimal field's reading gives the number rounded to the field's decimals, also where
// it finds the text already within them and skips the rounding.
void TestBatchFiles::decimalFieldReading()
{
    // The fixed seed repeats the same 50000 random texts on every run.
    QRandomGenerator random(99);
    const QString digits = QStringLiteral("0123456789");
    // Builds up to `most` digits; a third of the picks are forced to '0', so runs of leading and
    // trailing zeros are common.
    auto some = [&](int most) {
        QString text;
        for (int n = static_cast<int>(random.bounded(most + 1)); n > 0; --n)
            text += digits.at(random.bounded(random.bounded(3) == 0 ? 1 : 10));
        return text;
    };
    for (int i = 0; i < 50000; ++i) {
        // A sign, a plus, a space or nothing, then an integer part that in one case of eight is up
        // to 330 digits long, more than any finite double holds.
        QString text = QStringList { "", "-", "+", " " }.at(random.bounded(4)) + some(random.bounded(8) == 0 ? 330 : 9);
        // Three texts in four get a fraction of up to five digits after a point or a comma; with
        // '.' as the decimal character, the comma cases test that both readers reject or accept
        // alike.
        if (random.bounded(4) != 0)
            text += QStringList { ".", "," }.at(random.bounded(2)) + some(5);
        // One text in twenty gets an exponent from -20 to 19.
        if (random.bounded(20) == 0)
            text += u'e' + QString::number(static_cast<int>(random.bounded(40)) - 20);
        for (const int decimals : { 0, 2, 3 }) {
            // Both readers use '.' as the decimal character, and the field reader must take
            // exactly the texts the plain reader takes.
            const std::optional<double> v = platform::readDecimalNumber(text, u'.');
            const std::optional<double> field = platform::readDecimalField(text, decimals, u'.');
            QCOMPARE(field.has_value(), v.has_value());
            if (!v)
                continue;
            // The reference: the plain value formatted with the field's fixed decimals in C
            // settings, then parsed back, so it is the text a user would see, as a number.
            const double rounded = QLocale::c().toDouble(
                platform::FormatFloat(platform::fixedDecimalsPattern(decimals), *v, platform::FormatSettings::c()));
            // Comparing the sign bit as well makes a negative value that rounds to zero keep the
            // sign the reference gives it, which == alone would not tell apart.
            QVERIFY2(*field == rounded && std::signbit(*field) == std::signbit(rounded),
                qPrintable(text + QStringLiteral(" -> ") + QString::number(*field, 'g', 17)));
        }
    }
}

// An empty error means the cell is read without complaint; any other text is the exact message the
// column's reader must return.
void TestBatchFiles::cellReading_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("error");
    const QString ok;
    QTest::newRow("whole") << "ordered_min"
                           << " +480 " << ok;
    // -2147483648 is the smallest 32-bit value and must read, while 2147483648 below is one beyond
    // the largest and must not.
    QTest::newRow("32-bit minimum") << "rejects"
                                    << "-2147483648" << ok;
    QTest::newRow("letter") << "ordered_min"
                            << "4x0"
                            << "not a whole number: \"4x0\"";
    QTest::newRow("decimal in a whole") << "quantity"
                                        << "1,5"
                                        << "not a whole number: \"1,5\"";
    // An empty whole cell is an error, unlike an empty date cell further down, which reads.
    QTest::newRow("empty") << "quantity"
                           << ""
                           << "empty, not a whole number: \"\"";
    QTest::newRow("beyond 32 bits") << "quantity"
                                    << "2147483648"
                                    << "beyond the 32-bit range: \"2147483648\"";
    // A value far beyond even 64 bits still gets the range message, not the one for a bad number.
    QTest::newRow("far beyond") << "working_min"
                                << "-99999999999999999999"
                                << "beyond the 32-bit range: \"-99999999999999999999\"";
    QTest::newRow("mode 2") << "changeover_mode"
                            << "2" << ok;
    QTest::newRow("mode 7") << "changeover_mode"
                            << "7"
                            << "not a whole number from 0 to 2: \"7\"";
    QTest::newRow("flag 2") << "omit_time_base"
                            << "2"
                            << "not a whole number from 0 to 1: \"2\"";
    QTest::newRow("count 0 reads") << "breakdown_count"
                                   << "0" << ok;
    // The decimal reader accepts a comma and an exponent, but not a trailing unit or a second
    // separator.
    QTest::newRow("cycle comma") << "cycle_s"
                                 << "2,5" << ok;
    QTest::newRow("cycle exponent") << "cycle_s"
                                    << "1e3" << ok;
    QTest::newRow("cycle letter") << "cycle_s"
                                  << "2,5s"
                                  << "not a decimal number: \"2,5s\"";
    QTest::newRow("cycle two separators") << "cycle_s"
                                          << "1.2.3"
                                          << "not a decimal number: \"1.2.3\"";
    QTest::newRow("date") << "date"
                          << "2026-12-13" << ok;
    QTest::newRow("date empty") << "date"
                                << "" << ok;
    QTest::newRow("date day first") << "date"
                                    << "13.12.2026"
                                    << "not a date (YYYY-MM-DD): \"13.12.2026\"";
    QTest::newRow("start") << "start"
                           << "25:00"
                           << "not a time (HH:MM): \"25:00\"";
    QTest::newRow("saved at") << "saved_at"
                              << "2026-12-13T08:47:21+01:00" << ok;
    QTest::newRow("saved at bad") << "saved_at"
                                  << "yesterday"
                                  << "not a date and time (ISO 8601): \"yesterday\"";
}

void TestBatchFiles::cellReading()
{
    QFETCH(QString, column);
    QFETCH(QString, cell);
    QFETCH(QString, error);
    // The column name from the data row is turned into Latin-1 bytes because readError takes a C
    // string.
    QCOMPARE(readError(column.toLatin1().constData(), cell), error);
}

void TestBatchFiles::shortestFloat_data()
{
    // Each float must come out as the fewest digits that read back as the same float, written with
    // a decimal comma.
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 100.0f << "100";
    QTest::newRow("fraction") << 87.5f << "87,5";
    // 68.22f is not exact in binary; the shortest text that maps back to it is still "68,22".
    QTest::newRow("shortest") << 68.22f << "68,22";
    QTest::newRow("small") << 1e-5f << "0,00001";
    QTest::newRow("negative") << -12.25f << "-12,25";
    // 3e10f is stored as 30000001024; "30000000000" would read back the same but is no shorter, so
    // the exact digits are written.
    QTest::newRow("large, exact where as short") << 3e10f << "30000001024";
}

void TestBatchFiles::shortestFloat()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    // Starting with "x" shows that appendShortestFloat appends to the string rather than replacing
    // it.
    QString out = QStringLiteral("x");
    appendShortestFloat(value, u',', out);
    QCOMPARE(out, u'x' + text);
    // The written text, with its comma turned back into a point, must parse to the very same
    // float.
    QCOMPARE(QLocale::c().toFloat(QString(out.mid(1)).replace(u',', u'.')), value);
}

// The text must be std::to_chars's, byte for byte, on both sides of every place where the
// writer changes its way: the ends of its range, powers of two (where the floats below lie
// closer) and of ten, and random floats across the whole range of bits.
void TestBatchFiles::shortestFloatAsToChars()
{
    std::vector<float> values;
    // Collects `v` itself (twice) and the 39 floats on each side of it, so every case just below
    // and just above a change of exponent or of digit count is covered.
    auto around = [&](float v) {
        float below = v, above = v;
        for (int i = 0; i < 40; ++i) {
            values.push_back(below);
            values.push_back(above);
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, HUGE_VALF);
        }
    };
    // Powers of two from 2^-12 to 2^26, where the gap between adjacent floats changes.
    for (int e = -12; e <= 26; ++e)
        around(std::ldexp(1.0f, e));
    // Powers of ten from 1e-4 up to about 1e7, where the number of digits before the point
    // changes.
    for (float p = 1e-4f; p < 1e8f; p *= 10)
        around(p);
    QRandomGenerator random(29);
    for (int i = 0; i < 300000; ++i) {
        // Random bit patterns reach every exponent, denormals included, while the second value
        // stays in the 0 to 100 range of percentages.
        values.push_back(std::bit_cast<float>(random.generate()));
        values.push_back(static_cast<float>(random.bounded(100.0)));
    }
    values.insert(values.end(), { 0.0f, -0.0f, HUGE_VALF, -HUGE_VALF, std::numeric_limits<float>::denorm_min() });
    // 48 bytes hold the longest fixed text of a float, the negative smallest denormal: a minus,
    // "0.", 44 zeros and a 1.
    char written[48];
    char expected[48];
    for (const float v : values) {
        // Every value is also tried with its sign flipped, so both signs of every case are
        // compared.
        for (const float x : { v, -v }) {
            const char* const end = writeShortestFloat(x, written);
            // std::chars_format::fixed without a precision gives the shortest text that reads back
            // exactly, in fixed notation, which is the reference the writer must match.
            const auto to = std::to_chars(expected, expected + sizeof expected, x, std::chars_format::fixed);
            const std::string_view got(written, static_cast<std::size_t>(end - written));
            const std::string_view want(expected, static_cast<std::size_t>(to.ptr - expected));
            // The failure message prints the float with 9 significant digits, enough to tell any
            // two floats apart.
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3")
                                     .arg(static_cast<double>(x), 0, 'g', 9)
                                     .arg(QLatin1StringView(got), QLatin1StringView(want))));
            // With a decimal comma, the same text with a comma for its point.
            std::replace(expected, to.ptr, '.', ',');
            // `want` is a view into `expected`, so after the replace above it already shows the
            // comma text, and the comma writer must produce it byte for byte.
            const char* const commaEnd = writeShortestFloat(x, written, ',');
            QCOMPARE(std::string_view(written, static_cast<std::size_t>(commaEnd - written)), want);
        }
    }
}

// A cell that the plain reading takes must leave the run as `read` leaves it, without an
// error; plain digits in range are the ones it must take.
void TestBatchFiles::plainWholeAsRead()
{
    // Cells in range and out of it, with leading zeros, a sign, spaces, a decimal, a letter and a
    // two-byte non-ASCII sequence.
    const std::string cells[] = { "0", "1", "2", "3", "007", "42", "999999999", "1000000000", "2147483648", "", "-1",
        "+1", " 1", "1 ", "1,0", "1.5", "12a", "\xd9\xa1" };
    for (const Column& column : columns()) {
        for (const std::string& cell : cells) {
            Run plain = initialRun();
            Run read = initialRun();
            // Result columns have no read; the "-" reason is non-empty, so the plain reading must
            // never take a cell for them.
            const QString reason = column.read ? column.read(QString::fromStdString(cell), read) : QStringLiteral("-");
            // Whenever the plain reading takes a cell, the full read must also succeed and leave
            // exactly the same inputs.
            if (readPlainWhole(column, cell, plain)) {
                QVERIFY2(reason.isEmpty(), qPrintable(column.name + u' ' + QString::fromStdString(cell)));
                QVERIFY(plain.inputs == read.inputs);
            } else {
                // At most nine ASCII digits give at most 999999999, which fits in 32 bits, so such
                // a cell can never overflow.
                const bool plainDigits = !cell.empty() && cell.size() <= 9
                    && std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; });
                // The plain reading may refuse such digits for a whole field only when the full
                // read refuses them too, as it does for "7" in changeover_mode, which allows 0 to
                // 2.
                QVERIFY2(!(column.wholeField && plainDigits && reason.isEmpty()),
                    qPrintable(column.name + u' ' + QString::fromStdString(cell)));
            }
        }
    }
}

// The header picks ';' only when a semicolon stands outside quotes; with no semicolon, one column
// included, it is ','.
void TestBatchFiles::separatorOfHeader_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QChar>("separator");
    QTest::newRow("comma") << "ordered_min,rejects" << QChar(u',');
    QTest::newRow("semicolon") << "ordered_min;rejects" << QChar(u';');
    QTest::newRow("one column") << "ordered_min" << QChar(u',');
    QTest::newRow("semicolon in quotes") << "\"a;b\",rejects" << QChar(u',');
}

void TestBatchFiles::separatorOfHeader()
{
    QFETCH(QString, header);
    QFETCH(QChar, separator);
    QCOMPARE(runs::separatorOfHeader(header), separator);
}

// An empty error means the record splits into exactly the listed cells; otherwise the error text
// must match and no cells are checked.
void TestBatchFiles::splitRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("error");
    QTest::newRow("plain") << "1;2,5;x" << QStringList { "1", "2,5", "x" } << QString();
    QTest::newRow("empty cells") << ";;" << QStringList { "", "", "" } << QString();
    // Inside quotes a doubled quote stands for one quote, and "" alone is an empty cell.
    QTest::newRow("quoted") << "\"a;b\";\"say \"\"hi\"\"\";\"\"" << QStringList { "a;b", "say \"hi\"", "" }
                            << QString();
    QTest::newRow("line break kept") << "\"two\nlines\";1" << QStringList { "two\nlines", "1" } << QString();
    // Field numbers in messages count from 1.
    QTest::newRow("text after quote") << "\"a\"b;1" << QStringList() << "text after the closing quote of field 1";
    QTest::newRow("open quote") << "1;\"abc" << QStringList() << "a quoted field is not closed";
}

void TestBatchFiles::splitRecord()
{
    QFETCH(QString, record);
    QFETCH(QStringList, cells);
    QFETCH(QString, error);
    // split returns its error text, empty on success, and the cells are then read through at(i).
    CsvCells split;
    QCOMPARE(split.split(record, u';'), error);
    if (!error.isEmpty())
        return;
    QStringList got;
    for (qsizetype i = 0; i < split.size(); ++i)
        got << split.at(i).toString();
    QCOMPARE(got, cells);
}

// Each row gives a text, whether it is written as a number, the two format flags and the exact
// cell expected in a ';' file.
void TestBatchFiles::cellWriting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<bool>("quoteAll");
    QTest::addColumn<bool>("formulaSafe");
    QTest::addColumn<QString>("cell");
    QTest::newRow("plain") << "abc" << false << false << false << "abc";
    QTest::newRow("separator") << "a;b" << false << false << false << "\"a;b\"";
    // The comma in "2,5" is not the separator of a ';' file, so the number needs no quotes.
    QTest::newRow("comma in a ; file") << "2,5" << true << false << false << "2,5";
    QTest::newRow("quote") << "say \"hi\"" << false << false << false << "\"say \"\"hi\"\"\"";
    QTest::newRow("line break") << "a\r\nb" << false << false << false << "\"a\r\nb\"";
    QTest::newRow("quote all") << "abc" << false << true << false << "\"abc\"";
    // With formulaSafe, a text starting with '=', '+', '-', '@', a tab or a carriage return gets a
    // leading apostrophe.
    QTest::newRow("formula") << "=SUM(A1)" << false << false << true << "'=SUM(A1)";
    QTest::newRow("plus") << "+48 600" << false << false << true << "'+48 600";
    QTest::newRow("minus quoted") << "-1;2" << false << true << true << "\"'-1;2\"";
    QTest::newRow("at") << "@x" << false << false << true << "'@x";
    QTest::newRow("tab") << "\tx" << false << false << true << "'\tx";
    // A carriage return both starts a formula and forces quotes, so the cell gets an apostrophe
    // and quotes around it.
    QTest::newRow("carriage return") << "\rx" << false << false << true << "\"'\rx\"";
    // A number cell is never protected, so "-5" stays as it is.
    QTest::newRow("negative number stays") << "-5" << true << false << true << "-5";
    QTest::newRow("safe text stays") << "a=b" << false << false << true << "a=b";
    // A text that already starts with apostrophes before a formula start gets one more, so taking
    // off one apostrophe when reading gives back the original text.
    QTest::newRow("own quote before a formula") << "'=x" << false << false << true << "''=x";
    QTest::newRow("own quotes before a formula") << "''-1" << false << false << true << "'''-1";
}

// Each cell reads back as written, the protecting quote taken off.
void TestBatchFiles::cellWriting()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(bool, quoteAll);
    QFETCH(bool, formulaSafe);
    QFETCH(QString, cell);
    CsvFormat format;
    format.separator = u';';
    format.quoteAll = quoteAll;
    format.formulaSafe = formulaSafe;
    QString line;
    appendCsvCell(line, text, number ? CellKind::Number : CellKind::Text, format);
    QCOMPARE(line, cell);
    CsvCells split;
    // Appending ";x" makes the split see a second cell, showing the written cell ends exactly at
    // its separator.
    QCOMPARE(split.split(line + QStringLiteral(";x"), u';'), QString());
    QCOMPARE(split.size(), 2);
    // With formulaSafe the protecting apostrophe is taken off before the comparison; without it
    // the cell must read back as the text itself.
    QCOMPARE(formulaSafe ? unprotectedText(split.at(0)).toString() : split.at(0).toString(), text);
    // An apostrophe not followed by a formula start, as in 'abc, is left as it is.
    QCOMPARE(unprotectedText(u"'abc"), QStringView(u"'abc"));
}

// The byte line writes each cell as the text line does, encoded as Qt encodes it: cells of
// every length around the eight units written at a time, with the units that make a cell
// quoted or protected, Polish letters, pairs and lone halves of surrogates, in every place.
void TestBatchFiles::utf8LineMatchesTextCells()
{
    // Units that need quoting or protection, a two-byte ł, a three-byte €, a surrogate pair, lone
    // high and low surrogates, and the code points on each side of the UTF-8 length steps at 0x80
    // and 0x800, up to 0xFFFF.
    const QString units[] = { QStringLiteral("a"), QStringLiteral("7"), QStringLiteral(";"), QStringLiteral(","),
        QStringLiteral("\""), QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("="), QStringLiteral("'"),
        QStringLiteral("ł"), QStringLiteral("€"), QString::fromUtf16(u"\U0001F600"), QString(QChar(0xD800)),
        QString(QChar(0xDC00)), QString(QChar(0x7F)), QString(QChar(0x80)), QString(QChar(0x7FF)),
        QString(QChar(0x800)), QString(QChar(0xFFFF)) };
    QRandomGenerator random(29);
    for (const QChar separator : { u';', u',', u'\t' }) {
        for (const bool quoteAll : { false, true }) {
            for (const bool formulaSafe : { false, true }) {
                CsvFormat format;
                format.separator = separator;
                format.quoteAll = quoteAll;
                format.formulaSafe = formulaSafe;
                for (int i = 0; i < 300; ++i) {
                    QStringList cells;
                    // One to four cells per line; every third line allows cells of up to 39 units,
                    // the others up to 11.
                    const int count = 1 + static_cast<int>(random.bounded(4));
                    for (int c = 0; c < count; ++c) {
                        QString cell;
                        const int length = static_cast<int>(random.bounded(i % 3 == 0 ? 40 : 12));
                        // Mostly plain letters, so that whole runs of eight occur.
                        for (int k = 0; k < length; ++k)
                            cell += random.bounded(4) == 0
                                ? units[random.bounded(static_cast<quint32>(std::size(units)))]
                                : QStringLiteral("x");
                        cells << cell;
                    }
                    QString text;
                    Utf8CsvLine bytes(format);
                    for (qsizetype c = 0; c < cells.size(); ++c) {
                        if (c > 0)
                            text += separator;
                        // Cells alternate between text and number kinds, so both paths of the
                        // writer are compared in every position.
                        const CellKind kind = c % 2 == 0 ? CellKind::Text : CellKind::Number;
                        appendCsvCell(text, cells[c], kind, format);
                        bytes.appendCell(cells[c], kind);
                    }
                    // Stateless: a lone half at the end is written, not held for a next call.
                    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
                    // The byte line must equal the UTF-8 encoding of the whole text line, lone
                    // surrogate halves included.
                    const QByteArray expected = utf8(text);
                    QCOMPARE(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), expected);
                }
            }
        }
    }
}

// Every column's cell written as bytes is its written text, in both number styles, for
// runs with results and texts of every kind.
void TestBatchFiles::columnsWrittenAsBytes()
{
    // The fixed seed repeats the same 300 runs on every test run.
    QRandomGenerator random(31);
    for (int i = 0; i < 300; ++i) {
        Run run = initialRun();
        run.inputs.quantity = static_cast<std::int32_t>(random.generate());
        run.inputs.omitTimeBase = i % 2 == 1;
        // Every third run has a line text that starts a formula and holds a separator, a quote and
        // a non-ASCII letter, so quoting, protection and multi-byte output all occur.
        run.description.line = i % 3 == 0 ? QStringLiteral("=L;1 \"ł\"") : QStringLiteral("L1");
        run.description.note = QStringLiteral("two\r\nlines");
        run.results = compute(run.inputs);
        // The results are computed first and then partly overwritten with random bits, so floats
        // of any exponent and any 32-bit loss reach the writers, not only values compute gives.
        run.results.utilisationPercent = std::bit_cast<float>(random.generate());
        run.results.utilisationLossSeconds = static_cast<std::int32_t>(random.generate());
        run.results.warnings = QStringLiteral("a\r\nb\nc\r");
        for (const QChar separator : { u';', u',' }) {
            CsvFormat format;
            format.separator = separator;
            // quoteAll is on for one run in four and formulaSafe for one in five, so all four
            // combinations occur over the 300 runs.
            format.quoteAll = i % 4 == 0;
            format.formulaSafe = i % 5 == 0;
            Utf8CsvLine bytes(format);
            QString text;
            bool first = true;
            for (const Column& c : columns()) {
                if (!first)
                    text += separator;
                first = false;
                appendCsvCell(text, cellText(c, run, format.numberStyle()), c.kind, format);
                bytes.appendColumn(c, run, format.numberStyle());
            }
            QStringEncoder utf8(QStringEncoder::Utf8);
            const QByteArray expected = utf8(text);
            QCOMPARE(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), expected);
            // The batch's result cells, written without the table's calls, are the same.
            Utf8CsvLine results(format);
            Utf8CsvLine oneByOne(format);
            // appendResultCells writes all result cells in one call and must give the same bytes
            // as writing each result column with appendColumn.
            appendResultCells(results, run, format.numberStyle());
            for (const Column& c : columnsOf(Part::Result))
                oneByOne.appendColumn(c, run, format.numberStyle());
            QCOMPARE(QByteArray(results.data(), static_cast<qsizetype>(results.size())),
                QByteArray(oneByOne.data(), static_cast<qsizetype>(oneByOne.size())));
        }
    }
    // The lines of a multi-line result go on one line.
    Run run;
    run.results.warnings = QStringLiteral("a\r\nb\nc\r\r\n\nd");
    // CRLF and LF both end a line and each break becomes "; "; a carriage return not followed by
    // LF stays, and an empty line gives an empty piece, so "c\r\r\n\nd" becomes "c\r; ; d".
    QCOMPARE(cellText(*findColumn(u"warnings"), run, {}), QStringLiteral("a; b; c\r; ; d"));
}

// A plain ASCII record's cells, split from its bytes and written from them, are those of
// its text: cells of every length around the groups of sixteen, separators, carriage
// returns, formula-like starts, in every format.
void TestBatchFiles::plainRecordsAsBytes()
{
    // The character set has no double quote, so no generated record has a quoted field and
    // splitting never fails.
    const char characters[] = { 'x', '7', ' ', '\t', '\r', '=', '-', '+', '@', '\'', ';', ',', '.', '\x7F', '\x01' };
    QRandomGenerator random(37);
    for (int i = 0; i < 3000; ++i) {
        QByteArray record;
        // Every fourth record may be up to 79 bytes long, the others up to 39.
        const int length = static_cast<int>(random.bounded(i % 4 == 0 ? 80 : 40));
        for (int k = 0; k < length; ++k)
            record += random.bounded(3) == 0 ? characters[random.bounded(static_cast<quint32>(std::size(characters)))]
                                             : 'a' + static_cast<char>(random.bounded(26));
        // The record is all ASCII, so its Latin-1 text is the same characters as its bytes.
        const QString text = QString::fromLatin1(record);
        for (const char separator : { ';', ',' }) {
            AsciiCells ascii;
            ascii.split(record, separator);
            CsvCells cells;
            QVERIFY(cells.split(text, QChar::fromLatin1(separator)).isEmpty());
            QCOMPARE(ascii.size(), cells.size());
            // anyCarriageReturn must be true exactly when the record holds a carriage return
            // anywhere.
            QCOMPARE(ascii.anyCarriageReturn(), record.contains('\r'));
            for (qsizetype c = 0; c < cells.size(); ++c) {
                // Each cell's text and bytes from the ASCII splitter must both equal the cell from
                // the general splitter.
                QCOMPARE(ascii.text(c), cells.at(c));
                QCOMPARE(QLatin1StringView(ascii.bytes(c)), cells.at(c));
            }
            // The four values of `f` give every combination: bit 0 turns on quoteAll and bit 1
            // formulaSafe.
            for (int f = 0; f < 4; ++f) {
                CsvFormat format;
                format.separator = QChar::fromLatin1(separator);
                format.quoteAll = f & 1;
                format.formulaSafe = f & 2;
                Utf8CsvLine fromBytes(format);
                Utf8CsvLine fromText(format);
                for (qsizetype c = 0; c < cells.size(); ++c) {
                    const CellKind kind = c % 2 == 0 ? CellKind::Text : CellKind::Number;
                    // Writing a cell from its ASCII bytes must give the same output as writing it
                    // from its text.
                    fromBytes.appendAsciiCell(ascii.text(c), ascii.bytes(c), kind);
                    fromText.appendCell(cells.at(c), kind);
                }
                const QByteArray expected(fromText.data(), static_cast<qsizetype>(fromText.size()));
                QCOMPARE(QByteArray(fromBytes.data(), static_cast<qsizetype>(fromBytes.size())), expected);
                // A record the plain format writes back as it stands, with one more cell after it.
                if (f == 0 && !ascii.anyCarriageReturn()) {
                    Utf8CsvLine whole(format);
                    // The record goes in as already written text together with its cell count, and
                    // a cell appended after it must follow a separator exactly as in the line
                    // built cell by cell.
                    whole.appendWritten(std::string_view(record.constData(), record.size()), ascii.size());
                    whole.appendCell(u"end", CellKind::Text);
                    fromText.appendCell(u"end", CellKind::Text);
                    QCOMPARE(QByteArray(whole.data(), static_cast<qsizetype>(whole.size())),
                        QByteArray(fromText.data(), static_cast<qsizetype>(fromText.size())));
                }
            }
        }
    }
}

void TestBatchFiles::recordsOverLines()
{
    // A byte order mark, CRLF ends, a quoted field over two lines, an empty line, doubled quotes
    // and a quote left open until the end of the file.
    const File f = fileOf("\xEF\xBB\xBF"
                          "a;b\r\n"
                          "1;\"x\r\n"
                          "y\"\r\n"
                          "\n"
                          "2;\"\"\"q\"\"\"\n"
                          "3;\"open\n"
                          "4;5");
    LineReader lines(f.get());
    CsvRecordReader records(lines);
    QString record, problem;
    QStringList got;
    QList<std::int64_t> starts;
    QList<bool> plain;
    // Each record is kept together with its problem text, if any, the line it started on and
    // whether it was plain ASCII.
    while (records.next(record, problem)) {
        got << record + (problem.isEmpty() ? QString() : QStringLiteral(" | ") + problem);
        starts << records.firstLine();
        plain << records.plainAscii();
    }
    QVERIFY(lines.hadByteOrderMark());
    // A break inside a quoted field comes back as a single "\n" whatever its line end, an empty
    // line is an empty record, and an unclosed quote takes in the rest of the file and reports the
    // problem.
    QCOMPARE(got,
        QStringList({ "a;b", "1;\"x\ny\"", "", "2;\"\"\"q\"\"\"",
            "3;\"open\n4;5 | a quoted field is not closed before the end of the file" }));
    QCOMPARE(starts, QList<std::int64_t>({ 1, 2, 4, 5, 6 }));
    // Only the records with no quotes count as plain, the empty one included.
    QCOMPARE(plain, QList<bool>({ true, false, true, false, false }));
}

// A UTF-8 sequence cut off at the end of a record makes the record invalid, and is not
// carried into the next one.
void TestBatchFiles::cutSequenceAtRecordEnd()
{
    // The last byte of the first record starts a two-byte sequence whose continuation byte begins
    // the next record.
    const File f = fileOf("a;\xC5\n"
                          "\x82;b\n"
                          "c;\xC5\x82\n");
    LineReader lines(f.get());
    CsvRecordReader records(lines);
    QString record, problem;
    QVERIFY(records.next(record, problem));
    // The cut sequence becomes one U+FFFD and flags this record as invalid.
    QCOMPARE(record, QStringLiteral("a;\uFFFD"));
    QVERIFY(records.invalidUtf8());
    QVERIFY(records.next(record, problem));
    // The stray continuation byte is decoded on its own as U+FFFD, not joined to the byte before
    // the break.
    QCOMPARE(record, QStringLiteral("\uFFFD;b"));
    QVERIFY(records.invalidUtf8());
    QVERIFY(records.next(record, problem));
    QCOMPARE(record, QStringLiteral("c;ł"));
    // The invalid flag is set per record and is clear again for a record with whole sequences.
    QVERIFY(!records.invalidUtf8());
}

void TestBatchFiles::longLineIsCut()
{
    // A 100000-byte line read with a 1000-byte limit.
    const File f = fileOf(QByteArray(100000, 'x') + "\nnext\n");
    LineReader lines(f.get(), 1000);
    QByteArray line;
    QVERIFY(lines.next(line));
    // Only the first 1000 bytes are returned, and the rest of the line up to its newline is
    // dropped, not handed out as further lines.
    QCOMPARE(line.size(), 1000);
    QVERIFY(lines.lastLineCut());
    QVERIFY(lines.next(line));
    QCOMPARE(line, QByteArray("next"));
    QVERIFY(!lines.lastLineCut());
    QCOMPARE(lines.lineNumber(), 2);
    // next returns false once the file is used up.
    QVERIFY(!lines.next(line));
}

// The echo is each member written back as key, colon, value and a comma; an empty error means the
// line parses.
void TestBatchFiles::jsonObject_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("echo");
    QTest::addColumn<QString>("error");
    QTest::newRow("values") << R"( {"a": 480, "b":"x\"\u0105\n", "c":true,"d":false,"e":null,"f":-1.5e3} )"
                            << R"("a":480,"b":"x\"ą\n","c":true,"d":false,"e":null,"f":-1.5e3,)" << QString();
    QTest::newRow("empty") << "{}"
                           << "" << QString();
    QTest::newRow("array") << "[1]"
                           << ""
                           << "not a JSON object";
    // Character positions count from 1: the inner '{' is character 6, and nested values are not
    // accepted.
    QTest::newRow("nested") << R"({"a":{}})"
                            << ""
                            << "not a JSON value at character 6";
    // After the 0 at character 6 the number ends, so the 1 at character 7 is where a comma or
    // brace was expected.
    QTest::newRow("leading zero") << R"({"a":01})"
                                  << ""
                                  << "\",\" or \"}\" expected at character 7";
    QTest::newRow("open string") << R"({"a":"x)"
                                 << ""
                                 << "a string from character 6 is not closed";
    QTest::newRow("trailing") << R"({"a":1} x)"
                              << ""
                              << "text after the object at character 9";
    // The space at character 5 is skipped, and the error points at the 1 at character 6.
    QTest::newRow("missing colon") << R"({"a" 1})"
                                   << ""
                                   << "\":\" expected at character 6";
}

void TestBatchFiles::jsonObject()
{
    QFETCH(QString, line);
    QFETCH(QString, echo);
    QFETCH(QString, error);
    // Members come back in the order they appear in the line.
    std::vector<JsonMember> members;
    QCOMPARE(readJsonObject(line, members), error);
    if (!error.isEmpty())
        return;
    QString out;
    for (const JsonMember& m : members) {
        appendJsonString(out, m.key);
        out.append(u':');
        appendJsonValue(out, m);
        // A comma follows every member, so a non-empty echo ends with one and "{}" echoes as
        // nothing.
        out.append(u',');
    }
    QCOMPARE(out, echo);
}

// A job over a file with a byte order mark, quoted names, a note over two lines and bad
// lines: one output line per run, the mark kept, the note echoed whole.
void TestBatchFiles::jobKeepsLines()
{
    // The quoted header names, a note with a CRLF inside its quotes, an empty quantity, a quantity
    // with an exponent, and a record holding a bare CR before its LF end.
    const File in = fileOf("\xEF\xBB\xBF\"note\";quantity\r\n"
                           "\"first\r\nsecond\";9000\r\n"
                           "x;\r\n"
                           "y;1e3\r\n"
                           "a\rb;1\n");
    const File out(std::tmpfile());
    const File err(std::tmpfile());
    batch::BatchJob job(batch::Format::Csv, out.get(), err.get());
    // run reports false for this file with its bad records, finish still succeeds, and allComputed
    // tells that not every run was computed.
    QVERIFY(!job.run(in.get(), QStringLiteral("runs.csv")));
    QVERIFY(job.finish());
    QVERIFY(!job.allComputed());
    const QByteArray output = wholeFile(out.get());
    // The output keeps the mark, writes the header names without quotes and adds the result
    // columns after the input columns, starting with operating_s.
    QVERIFY(output.startsWith("\xEF\xBB\xBFnote;quantity;operating_s;"));
    const QStringList lines = QString::fromUtf8(output).split(u'\n');
    // Seven pieces: the header, the note's two lines, the three other records and the empty piece
    // after the final newline.
    QCOMPARE(lines.size(), 7);
    // The note's line break comes out as a bare "\n" inside its quotes, so the record spans two
    // output lines.
    QCOMPARE(lines.at(1), QStringLiteral("\"first"));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("second\";9000;25800;")));
    // The message in the error cell has its two quotes doubled to four, then the closing quote of
    // the cell follows.
    QVERIFY(lines.at(3).endsWith(QStringLiteral(";\"quantity: empty, not a whole number: \"\"\"\"\"")));
    // A carriage return inside a cell of a plain record is quoted on its way out.
    QVERIFY(lines.at(5).startsWith(QStringLiteral("\"a\rb\";1;")));
    QCOMPARE(QString::fromUtf8(wholeFile(err.get())),
        QStringLiteral("oee: runs.csv:4: quantity: empty, not a whole number: \"\"\n"
                       "oee: runs.csv:5: quantity: not a whole number: \"1e3\"\n"));
}

// A file whose records and results span many of the reader's and the writer's blocks: every
// record gives its line, in order, as it does alone.
void TestBatchFiles::jobWritesEveryLineInOrder()
{
    const QByteArray header = "ordered_min;rejects;quantity\n";
    QByteArray input = header;
    QList<QByteArray> records;
    for (int i = 0; i < 12000; ++i) {
        // Each record is an ordered time, a reject count from 0 to 96 and a quantity, different on
        // every line, so any reordering or loss shows.
        records << "480;" + QByteArray::number(i % 97) + ';' + QByteArray::number(1000 + i);
        input += records.last() + '\n';
    }
    // The input is more than twice 65536 bytes long, so reading and writing cross block ends many
    // times.
    QVERIFY(input.size() > 2 * 65536);
    const QList<QByteArray> lines = batchOutput(input).split('\n');
    // One header line, one line per record and an empty piece after the last newline.
    QCOMPARE(lines.size(), records.size() + 2);
    QVERIFY(lines.last().isEmpty());
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Each output line must begin with its own record and a separator, so the inputs are
        // echoed in order.
        if (!lines.at(i + 1).startsWith(records.at(i) + ';'))
            QFAIL(qPrintable(QStringLiteral("line %1: %2").arg(i + 2).arg(QString::fromUtf8(lines.at(i + 1)))));
    }
    // Every 499th record, run alone, must give the same line, so a record's output does not depend
    // on its neighbours or where blocks end; mid skips that run's header line and its newline.
    for (qsizetype i = 0; i < records.size(); i += 499)
        QCOMPARE(lines.at(i + 1) + '\n', batchOutput(header + records.at(i) + '\n').mid(lines.at(0).size() + 1));
}

// Makes main with a non-GUI application object; the moc file included after it holds the code Qt
// needs for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestBatchFiles)
#include "tst_batch_files.moc"
