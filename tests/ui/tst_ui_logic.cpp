/*
 * Checks the window's calculation helpers with no widgets: minute-to-second conversion and
 * duration text that saturate instead of wrapping, the consistency, breakdown and reserve/loss
 * texts, the three cycle solvers and the days/hours/minutes split. Most rows give inputs in
 * minutes or seconds and compare exact formatted text. Division cases check which error type is
 * thrown, telling a zero divisor apart from 0 / 0. initTestCase sets the Polish locale before any
 * formatting.
 */
#include "model/UEfektOEE.h"
#include "platform/Errors.h"
#include "ui/CycleSolvers.h"
#include "ui/Recalculation.h"
#include "ui/TimeSplit.h"

#include <QLocale>
#include <QTest>
#include <cstring>
#include <limits>

using namespace recalculation;

namespace {

// The main window's defaults in seconds.
Times defaults()
{
    // Besides the ordered time these add up to 35 + 30 + 10 + 45 + 300 = 420 minutes, an hour
    // under the 480 ordered, which the consistency rows build on.
    Times t;
    t.ordered = 480 * 60;
    t.planned = 35 * 60;
    t.changeover = 30 * 60;
    t.unplanned = 10 * 60;
    t.breakdowns = 45 * 60;
    t.working = 300 * 60;
    return t;
}

} // namespace

class TestUiLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void minutesSaturate();
    void durationsBeyond32Bits();
    void consistency_data();
    void consistency();
    void breakdowns_data();
    void breakdowns();
    void breakdownCountZeroRaises();
    void reserveAndLoss();
    void workingTimeSolver_data();
    void workingTimeSolver();
    void quantitySolver_data();
    void quantitySolver();
    void cycleTimeSolver_data();
    void cycleTimeSolver();
    void solversRaiseOnZeroDivisors();
    void timeSplit_data();
    void timeSplit();
    void timeSumSaturates();
};

void TestUiLogic::minutesSaturate()
{
    // 35791394 × 60 = 2147483640 still fits; one more minute is 2147483700, past INT32_MAX, so it
    // saturates, and large negatives stop at INT32_MIN while small ones convert normally.
    QCOMPARE(minutesToSeconds(480), 28800);
    QCOMPARE(minutesToSeconds(35791394), 2147483640);
    QCOMPARE(minutesToSeconds(35791395), INT32_MAX);
    QCOMPARE(minutesToSeconds(INT32_MAX), INT32_MAX);
    QCOMPARE(minutesToSeconds(-35791395), INT32_MIN);
    QCOMPARE(minutesToSeconds(-5), -300);
}

void TestUiLogic::durationsBeyond32Bits()
{
    // Negative durations, down to INT64_MIN, show as zero.
    QCOMPARE(duration(-1), QStringLiteral("00:00:00"));
    QCOMPARE(duration(INT64_MIN), QStringLiteral("00:00:00"));
    QCOMPARE(duration(86401), QStringLiteral("1D 00:00:01"));
    // INT32_MAX seconds are 24855 days and 11647 s = 03:14:07; one second more is still formatted,
    // since the argument is 64-bit.
    QCOMPARE(duration(INT32_MAX), QStringLiteral("24855D 03:14:07"));
    QCOMPARE(duration(std::int64_t { INT32_MAX } + 1), QStringLiteral("24855D 03:14:08"));
    // 2999999700 s = 34722 days and 18900 s, which is 05:15:00.
    QCOMPARE(duration(std::int64_t { 5 } * 599999940), QStringLiteral("34722D 05:15:00"));
}

void TestUiLogic::consistency_data()
{
    QTest::addColumn<int>("workingMinutes");
    QTest::addColumn<QString>("line");
    QTest::newRow("defaults leave an hour")
        << 300 << "Czas nieozanczony (czas zamówiony - pozostałe czasy) :  01:00:00";
    // 300 + 60 more working minutes make the parts sum to exactly 480, which shows as "----".
    QTest::newRow("360 adds up") << 360 << "----";
    QTest::newRow("361 is too much")
        << 361 << "Niespójność danych\r\nsuma czasów [ 08:01:00 ] > czasu zamówionego [ 08:00:00 ] !";
}

void TestUiLogic::consistency()
{
    QFETCH(int, workingMinutes);
    Times t = defaults();
    t.working = minutesToSeconds(workingMinutes);
    QTEST(consistencyLine(t), "line");
}

void TestUiLogic::breakdowns_data()
{
    QTest::addColumn<int>("breakdownMinutes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("mttr");
    QTest::addColumn<QString>("mtbf");
    // MTTR is breakdown seconds over count, MTBF 28800 over count: 2700 / 2 = 1350 s = 00:22:30
    // and 14400 s = 04:00:00.
    QTest::newRow("defaults") << 45 << 2 << "00:22:30"
                              << "04:00:00";
    QTest::newRow("one breakdown") << 45 << 1 << "00:45:00"
                                   << "08:00:00";
    // 60 / 8 = 7.5 s shows 8 and 60 / 120 = 0.5 s shows 0: halves go to the even second.
    QTest::newRow("7.5 s ties to 8") << 1 << 8 << "00:00:08"
                                     << "01:00:00";
    QTest::newRow("0.5 s ties to 0") << 1 << 120 << "00:00:00"
                                     << "00:04:00";
}

void TestUiLogic::breakdowns()
{
    QFETCH(int, breakdownMinutes);
    QFETCH(int, count);
    QFETCH(QString, mttr);
    QFETCH(QString, mtbf);
    QCOMPARE(breakdownText(breakdownMinutes * 60, 28800, count),
        QStringLiteral("średni czas awarii:<br>  <b>MTTR:</b> ") + mttr
            + QStringLiteral("<br><br>średni czas między awariami:<br>  <b>MTBF:</b> ") + mtbf);
}

void TestUiLogic::breakdownCountZeroRaises()
{
    // A nonzero breakdown time over a count of 0 throws EZeroDivide; 0 over 0 throws EInvalidOp.
    QVERIFY_THROWS_EXCEPTION(platform::EZeroDivide, breakdownText(2700, 28800, 0));
    QVERIFY_THROWS_EXCEPTION(platform::EInvalidOp, breakdownText(0, 28800, 0));
}

void TestUiLogic::reserveAndLoss()
{
    TEfektOEE oee;
    const Times t = defaults();
    oee.dWe.CzasZamowiony = t.ordered;
    oee.dWe.CSPostojuP = t.planned;
    oee.dWe.CSPrzezbrajania = t.changeover;
    oee.dWe.CSPostojuNP = t.unplanned;
    oee.dWe.CSAwarii = t.breakdowns;
    oee.dWe.CPracy = t.working;
    oee.dWe.OptymalnyCzas_P = 15 * 60;
    oee.dWe.Braki = 200;
    oee.dWe.Wykonane = 9000;
    oee.TrybStratyPrzezbrajania = 2;
    oee.policz();
    // The last line is 200 rejects × 2.0 s = 400 s = 00:06:40.
    QCOMPARE(reserveAndLossText(oee, t.ordered, 2.0, 200),
        QStringLiteral(
            "Czas Operacyjny:<ind=\"150\">07:10:00<ind=\"250\"><font color=\"clGreen\">Rezerwa:00:50:00</font><br>"
            "Czas Dostępny:<ind=\"150\">06:00:00<ind=\"250\"><font color=\"clRed\">Strata:01:10:00</font><br>"
            "Czas Wykorzystania:<ind=\"150\">05:00:00<ind=\"250\"><font color=\"clRed\">Strata:01:00:00</font><br>"
            "Czas odtworzenia braków:<ind=\"250\"><font color=\"clred\">00:06:40"));
    // Very long cycles times many rejects leave 32 bits and are still shown as a duration.
    QVERIFY(reserveAndLossText(oee, t.ordered, 999999.0, 9999999).endsWith(QStringLiteral("115740613D 10:13:21")));
    // Any cycle time the field can read gives a duration, saturated where 64 bits end.
    const QString longest = QStringLiteral("106751991167300D 15:30:07");
    // 1e20 s lies beyond 64-bit seconds and shows the INT64_MAX duration, 106751991167300 days
    // 15:30:07.
    QVERIFY(reserveAndLossText(oee, t.ordered, 1e20, 200).endsWith(longest));
    QVERIFY(reserveAndLossText(oee, t.ordered, std::numeric_limits<double>::max(), INT32_MAX).endsWith(longest));
    // A negative cycle time gives a zero duration.
    QVERIFY(
        reserveAndLossText(oee, t.ordered, -std::numeric_limits<double>::max(), INT32_MAX).endsWith(u">00:00:00"_qs));
    // The formulas text is the three component fragments from oee.info, each followed by <br>.
    QCOMPARE(formulasText(oee),
        oee.info.CzasOperacyjnySkladnikiHTML + "<br>" + oee.info.DostepnoscSkladnikiHTML + "<br>"
            + oee.info.WykorzystanieSkladnikiHTML + "<br>");
}

void TestUiLogic::workingTimeSolver_data()
{
    QTest::addColumn<int>("q");
    QTest::addColumn<int>("k");
    QTest::addColumn<double>("c");
    QTest::addColumn<qint64>("minutes");
    QTest::newRow("defaults reproduce 300") << 9000 << 1 << 2.0 << qint64(300);
    QTest::newRow("four per cycle") << 9000 << 4 << 2.0 << qint64(75);
    // Same tie rule as the dialog rows: 4500.5 cycles go to 4500, 4501.5 to 4502, and both give
    // 150 minutes.
    QTest::newRow("4500.5 cycles to 4500") << 9001 << 2 << 2.0 << qint64(150);
    QTest::newRow("4501.5 cycles to 4502") << 9003 << 2 << 2.0 << qint64(150);
    QTest::newRow("2.5 minutes to 2") << 150 << 1 << 1.0 << qint64(2);
    QTest::newRow("1.5 minutes to 2") << 90 << 1 << 1.0 << qint64(2);
    QTest::newRow("0 minutes become 1") << 10 << 1 << 1.0 << qint64(1);
}

void TestUiLogic::workingTimeSolver()
{
    QFETCH(int, q);
    QFETCH(int, k);
    QFETCH(double, c);
    QFETCH(qint64, minutes);
    QCOMPARE(qint64(cyclesolvers::workingTimeMinutes(q, k, c)), minutes);
}

void TestUiLogic::quantitySolver_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<double>("c");
    QTest::addColumn<int>("w");
    QTest::addColumn<qint64>("q");
    // 300 min × 60 / 2 s = 9000 pieces at one per cycle; three per cycle give 27000.
    QTest::newRow("defaults reproduce 9000") << 1 << 2.0 << 300 << qint64(9000);
    QTest::newRow("single 2/3 gives 27000") << 3 << 2.0 << 300 << qint64(27000);
}

void TestUiLogic::quantitySolver()
{
    QFETCH(int, k);
    QFETCH(double, c);
    QFETCH(int, w);
    QFETCH(qint64, q);
    QCOMPARE(qint64(cyclesolvers::quantity(k, c, w)), q);
}

void TestUiLogic::cycleTimeSolver_data()
{
    QTest::addColumn<int>("q");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("w");
    QTest::addColumn<double>("c");
    QTest::newRow("defaults reproduce 2") << 9000 << 1 << 300 << 2.0;
    // 300 × 60 × 7 / 9000 = 14, but the expected value is one single-precision step above 14,
    // compared exactly.
    QTest::newRow("seven per cycle") << 9000 << 7 << 300 << 14.000000953674316;
    // 60 / 9000 is computed in long double and then rounded to float, the precision the solver
    // result is compared at.
    QTest::newRow("one minute") << 9000 << 1 << 1 << double(float(60.0L / 9000));
}

void TestUiLogic::cycleTimeSolver()
{
    QFETCH(int, q);
    QFETCH(int, k);
    QFETCH(int, w);
    QFETCH(double, c);
    QCOMPARE(double(cyclesolvers::cycleTimeSeconds(q, k, w)), c);
}

void TestUiLogic::solversRaiseOnZeroDivisors()
{
    // Each zero divisor, whether pieces per cycle, quantity or cycle time, throws some
    // platform::Error.
    QVERIFY_THROWS_EXCEPTION(platform::Error, cyclesolvers::workingTimeMinutes(9000, 0, 2.0));
    QVERIFY_THROWS_EXCEPTION(platform::Error, cyclesolvers::quantity(0, 2.0, 300));
    QVERIFY_THROWS_EXCEPTION(platform::Error, cyclesolvers::cycleTimeSeconds(9000, 0, 300));
    QVERIFY_THROWS_EXCEPTION(platform::Error, cyclesolvers::cycleTimeSeconds(0, 1, 300));
    QVERIFY_THROWS_EXCEPTION(platform::Error, cyclesolvers::quantity(1, 0.0, 300));
}

void TestUiLogic::timeSplit_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("mins");
    QTest::newRow("480") << 480 << 0 << 8 << 0;
    QTest::newRow("1440") << 1440 << 1 << 0 << 0;
    QTest::newRow("1439") << 1439 << 0 << 23 << 59;
    QTest::newRow("0") << 0 << 0 << 0 << 0;
    QTest::newRow("9999999") << 9999999 << 6944 << 10 << 39;
}

void TestUiLogic::timeSplit()
{
    QFETCH(int, minutes);
    // Whole-minute inputs must survive the trip to a split and back unchanged.
    const TimeSplit t = TimeSplit::fromSeconds(minutes * 60);
    QTEST(t.days, "days");
    QTEST(t.hours, "hours");
    QTEST(t.minutes, "mins");
    QCOMPARE(t.toSeconds(), minutes * 60);
}

void TestUiLogic::timeSumSaturates()
{
    // Parts are summed, not normalized: 1 d 2 h 3 min = 1563 min and 30 h 90 min = 1890 min.
    QCOMPARE((TimeSplit { 1, 2, 3 }.toSeconds()), 1563 * 60);
    QCOMPARE((TimeSplit { 0, 30, 90 }.toSeconds()), 1890 * 60);
    // 24855 d 3 h 14 min = 2147483640 s still fits; 24856 days and the largest entry saturate at
    // INT32_MAX.
    QCOMPARE((TimeSplit { 24855, 3, 14 }.toSeconds()), 2147483640);
    QCOMPARE((TimeSplit { 24856, 0, 0 }.toSeconds()), INT32_MAX);
    QCOMPARE((TimeSplit { 99999, 9999, 9999 }.toSeconds()), INT32_MAX);
    // A partial minute is dropped, and a negative input gives 0 hours.
    QCOMPARE(TimeSplit::fromSeconds(59).minutes, 0);
    QCOMPARE(TimeSplit::fromSeconds(-60).hours, 0);
}

// The GUI-less main is enough, since none of these cases creates a widget.
QTEST_GUILESS_MAIN(TestUiLogic)
#include "tst_ui_logic.moc"
