/*
 * Checks TEfektOEE::policz, which reads the inputs in dWe and the changeover mode
 * TrybStratyPrzezbrajania, then fills the numbers and percent texts in dWy and the plain and
 * mark-up explanation texts in info. Each test starts from the workedExample inputs, changes one
 * or two of them, calls policz and compares the results. Float results are compared by exact bits,
 * and texts either exactly or by their endings. The Polish default locale set before any test is
 * why the percent texts use a decimal comma. The edge cases covered are zero inputs, negative and
 * 32-bit-wrapping times, working time above the available time, rejects above output, and repeated
 * calls.
 */
#include "model/UEfektOEE.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <cstring>

namespace {

// The main window's default inputs in seconds, changeover above the norm.
TEfektOEE workedExample()
{
    TEfektOEE e;
    e.dWe.CzasZamowiony = 28800;
    e.dWe.CSPostojuP = 2100;
    e.dWe.CSPrzezbrajania = 1800;
    e.dWe.CSPostojuNP = 600;
    e.dWe.CSAwarii = 2700;
    e.dWe.CPracy = 18000;
    // OptymalnyCzas_P of 900 is the norm the 1800 changeover is measured against. In
    // ChangeoverAboveNorm the 900 up to the norm reduces the operating time, and the 900 above it
    // reduces the available time.
    e.dWe.OptymalnyCzas_P = 900;
    e.dWe.Braki = 200;
    e.dWe.Wykonane = 9000;
    e.TrybStratyPrzezbrajania = TEfektOEE::ChangeoverAboveNorm;
    return e;
}

// Returns the float's raw bit pattern, so two floats match only when identical to the last bit.
// QCOMPARE on floats alone uses a fuzzy comparison that would let a one-ulp difference pass.
quint32 bits(float f)
{
    quint32 u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Used for every float whose exact value a test fixes, such as 89.583336f for 25800 / 28800 × 100.
#define QCOMPARE_BITS(actual, expected) QCOMPARE(bits(actual), bits(expected))

} // namespace

class TestEfektOEE : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Percent texts follow the default locale, so every expected percent in these tests, such as
    // "89,58%", carries the Polish decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void newObjectIsEmpty();
    void workedExampleValues();
    void workedExampleTexts();
    void changeoverModes_data();
    void changeoverModes();
    void workingTimeAboveAvailable();
    void rejectsAboveProduced();
    void fractionalQuantitiesRoundToEven();
    void allZero();
    void negativeOperatingTime();
    void oeeIsWorkingOverOperatingTimesQuality();
    void repeatedCallsAreIdentical();
    void sumsBeyond32BitsWrap();
};

void TestEfektOEE::newObjectIsEmpty()
{
    // Before policz is ever called, a default-constructed object has zero inputs, mode 0 and empty
    // texts.
    const TEfektOEE e;
    QCOMPARE(e.TrybStratyPrzezbrajania, 0);
    QCOMPARE(e.dWe.CzasZamowiony, 0);
    QCOMPARE(e.dWy.OEE, 0.0f);
    QVERIFY(e.info.LegendaTXT.isEmpty());
    QVERIFY(e.dWy.OEETXT.isEmpty());
}

void TestEfektOEE::workedExampleValues()
{
    TEfektOEE e = workedExample();
    // Traced: operating is 28800 − 2100 − 900 (the part of the 1800 changeover up to the norm) =
    // 25800. Available is 25800 − 2700 − 600 − 900 (the part above the norm) = 21600. The loss is
    // 21600 − 18000 = 3600, quality is 9000 − 200 = 8800, and OEE is 18000 / 25800 × 97.78 ≈
    // 68.22.
    e.policz();
    QCOMPARE(e.dWy.CzasOperacyjny, 25800);
    QCOMPARE_BITS(e.dWy.CzasOperacyjnyProcent, 89.583336f);
    QCOMPARE(e.dWy.DostepnoscCzas, 21600);
    QCOMPARE_BITS(e.dWy.DostepnoscProcent, 83.72093f);
    QCOMPARE(e.dWy.WykorzystanieStrata, 3600);
    QCOMPARE(e.dWy.Wykorzystanie, 18000);
    QCOMPARE_BITS(e.dWy.WykorzystanieProcent, 83.333336f);
    QCOMPARE_BITS(e.dWy.Jakosc, 8800.0f);
    QCOMPARE_BITS(e.dWy.JakoscProcent, 97.77778f);
    QCOMPARE_BITS(e.dWy.OEE, 68.217056f);

    // Times are written as hh:mm:ss of seconds: 25800 s is 7 h 10 min.
    QCOMPARE(e.dWy.CzasOperacyjnyAsTxt, QStringLiteral("07:10:00"));
    QCOMPARE(e.dWy.CzasOperacyjnyProcentTXT, QStringLiteral("89,58%"));
    QCOMPARE(e.dWy.DostepnoscProcentTXT, QStringLiteral("83,72%"));
    QCOMPARE(e.dWy.WykorzystanieProcentTXT, QStringLiteral("83,33%"));
    QCOMPARE(e.dWy.JakoscProcentStr, QStringLiteral("97,78%"));
    QCOMPARE(e.dWy.OEETXT, QStringLiteral("68,22%"));
    // Inputs are not changed.
    QCOMPARE(e.dWe.CSPrzezbrajania, 1800);
}

void TestEfektOEE::workedExampleTexts()
{
    TEfektOEE e = workedExample();
    e.policz();
    // 28800 s is 08:00:00. The bracketed components below are 2100 s = 00:35:00, 900 s = 00:15:00,
    // 2700 s = 00:45:00 and 600 s = 00:10:00.
    QCOMPARE(e.info.CzasZamowionyAsTxt, QStringLiteral("08:00:00"));
    QCOMPARE(e.info.CzasOperacyjnySkladniki,
        QStringLiteral("Cz.Operacyjny  =$$i Cz.Zamówiony - Cz.Postoju Planowanego [00:35:00] - NCzPzb [00:15:00]"));
    // The mark-up texts colour the result and the counted components clblue and the losses clred,
    // and write a time after every name. In the operating and availability plain texts only the
    // subtracted components carry a bracketed time.
    QCOMPARE(e.info.CzasOperacyjnySkladnikiHTML,
        QStringLiteral("<font color=\"clblue\" ><b>Cz.Operacyjny</b></font> [07:10:00] =<ind=\"170\"> "
                       "<font color=\"clblue\" ><b>Cz.Zamówiony</b></font> [08:00:00] - "
                       "<font color=\"clred\" ><b>Cz.P. Planowanego</b></font> [00:35:00] - "
                       "<font color=\"clblue\" ><b>Normatywny Cz. Przezbr.</b></font> [00:15:00]"));
    QCOMPARE(e.info.DostepnoscSkladniki,
        QStringLiteral("CzDost = CzOp - CzAw [00:45:00] - CzPNp [00:10:00] - PnCzPzb [00:15:00]"));
    QCOMPARE(e.info.DostepnoscSkladnikiHTML,
        QStringLiteral("<font color=\"clblue\" ><b>Cz.Dostępny</b></font> [06:00:00] =<ind=\"170\"> "
                       "<font color=\"clblue\" ><b>Cz.Operacyjny</b></font> [07:10:00] - "
                       "<font color=\"clred\" ><b>Cz.Awarii</b></font> [00:45:00] - "
                       "<font color=\"clred\" ><b>Cz.P.NiePlanowego</b></font> [00:10:00] - "
                       "<font color=\"clblue\" ><b>PonadNormatywny Cz.Przezbr.</b></font> [00:15:00]"));
    QCOMPARE(e.info.WykorzystanieSkladnikiHTML,
        QStringLiteral("<font color=\"clblue\" ><b>Cz.Wykorzystania</b></font> =<ind=\"170\"> "
                       "<b><font color=\"clblue\" >Cz.Efektywnej Pracy</b></font> [05:00:00]"));
    QCOMPARE(e.info.WykorzystanieSkladniki, QStringLiteral("CzWK = CzPracy[05:00:00]"));
    QCOMPARE(e.info.JakoscSkladnikiHtml,
        QStringLiteral(
            "<font color=\"clblue\" ><b>Jakość</b></font> =  <b><font color=\"clblue\" >Produkt </b></font>[9000]"
            " - <font color=\"clred\" ><b>Braki</b></font> [200]"));
    // The lines of the legend are separated by "\n\r", in that order.
    QCOMPARE(e.info.LegendaTXT,
        QStringLiteral("CZam - czas zamówiony\n\rCOp - Czas operacyjny\n\rPPn - Postój planowany\n\r"
                       "PNPn - Postój nie planowany\n\rOptCP - Optymalny czas przezbrajania"));
}

void TestEfektOEE::changeoverModes_data()
{
    // Each row fixes one mode and one changeover time on top of workedExample. It lists the
    // expected times, percents and OEE, plus the text endings that show where the changeover item
    // appears.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("changeover");
    QTest::addColumn<int>("operating");
    QTest::addColumn<QString>("operatingPct");
    QTest::addColumn<int>("available");
    QTest::addColumn<QString>("availablePct");
    QTest::addColumn<QString>("oee");
    QTest::addColumn<QString>("plainOperatingEnd"); // what the plain operating text ends with
    QTest::addColumn<QString>("plainAvailableEnd"); // likewise for the plain availability text
    QTest::addColumn<QString>("markupAvailableEnd"); // likewise for the mark-up availability text

    const QString noItemOp = QStringLiteral("Planowanego [00:35:00]");
    const QString noItemAv = QStringLiteral("CzPNp [00:10:00]");
    const QString noItemAvHtml = QStringLiteral("<b>Cz.P.NiePlanowego</b></font> [00:10:00]");
    // Mode 0 takes the whole 1800 from the operating time: 28800 − 2100 − 1800 = 24900. Available
    // is 24900 − 2700 − 600 = 21600, which is 86.75%.
    QTest::newRow("0 not a loss") << int { TEfektOEE::ChangeoverNotLoss } << 1800 << 24900 << "86,46%" << 21600
                                  << "86,75%"
                                  << "70,68%"
                                  << "Planowanego [00:35:00] - CzPzb [00:30:00]" << noItemAv << noItemAvHtml;
    // Mode 1 leaves the 1800 in the operating time (28800 − 2100 = 26700) and takes all of it from
    // the available time: 26700 − 3300 − 1800 = 21600, which is 80.90%.
    QTest::newRow("1 a loss") << int { TEfektOEE::ChangeoverLoss } << 1800 << 26700 << "92,71%" << 21600 << "80,90%"
                              << "65,92%" << noItemOp << "CzPNp [00:10:00] - CzPzb [00:30:00]"
                              << "<b>Cz.Przezbr.</b></font> [00:30:00]";
    QTest::newRow("2 above norm") << int { TEfektOEE::ChangeoverAboveNorm } << 1800 << 25800 << "89,58%" << 21600
                                  << "83,72%"
                                  << "68,22%"
                                  << "NCzPzb [00:15:00]"
                                  << "PnCzPzb [00:15:00]"
                                  << "<b>PonadNormatywny Cz.Przezbr.</b></font> [00:15:00]";
    // Mode 3 gives exactly the results of mode 2.
    QTest::newRow("3 as 2") << int { TEfektOEE::ChangeoverAboveNormToo } << 1800 << 25800 << "89,58%" << 21600
                            << "83,72%"
                            << "68,22%"
                            << "NCzPzb [00:15:00]"
                            << "PnCzPzb [00:15:00]"
                            << "<b>PonadNormatywny Cz.Przezbr.</b></font> [00:15:00]";
    // Values outside the modes drop the changeover from both times: operating is 26700, and
    // available is 26700 − 3300 = 23400, which is 87.64%.
    QTest::newRow("-1 ignored") << -1 << 1800 << 26700 << "92,71%" << 23400 << "87,64%"
                                << "65,92%" << noItemOp << noItemAv << noItemAvHtml;
    QTest::newRow("4 ignored") << 4 << 1800 << 26700 << "92,71%" << 23400 << "87,64%"
                               << "65,92%" << noItemOp << noItemAv << noItemAvHtml;
    // With 2400, operating stays at 25800 because only the 900 norm is taken from it. The 1500
    // above the norm takes the available time down to 21000.
    QTest::newRow("2 with 2400") << int { TEfektOEE::ChangeoverAboveNorm } << 2400 << 25800 << "89,58%" << 21000
                                 << "81,40%"
                                 << "68,22%"
                                 << "NCzPzb [00:15:00]"
                                 << "PnCzPzb [00:25:00]"
                                 << "<b>PonadNormatywny Cz.Przezbr.</b></font> [00:25:00]";
    // Below the norm, only the 600 itself is taken from the operating time, giving 26100. The
    // above-norm item is left out of the availability texts altogether.
    QTest::newRow("2 with 600") << int { TEfektOEE::ChangeoverAboveNorm } << 600 << 26100 << "90,63%" << 22800
                                << "87,36%"
                                << "67,43%"
                                << "NCzPzb [00:10:00]" << noItemAv << noItemAvHtml;
    // At exactly the norm, the above-norm item stays in the texts showing 00:00:00, unlike the row
    // below the norm.
    QTest::newRow("2 equal to norm") << int { TEfektOEE::ChangeoverAboveNorm } << 900 << 25800 << "89,58%" << 22500
                                     << "87,21%"
                                     << "68,22%"
                                     << "NCzPzb [00:15:00]"
                                     << "PnCzPzb [00:00:00]"
                                     << "<b>PonadNormatywny Cz.Przezbr.</b></font> [00:00:00]";
}

void TestEfektOEE::changeoverModes()
{
    QFETCH(int, mode);
    QFETCH(int, changeover);
    // Every input other than mode and changeover is the worked example's, so differences between
    // rows come from these two values alone.
    TEfektOEE e = workedExample();
    e.TrybStratyPrzezbrajania = mode;
    e.dWe.CSPrzezbrajania = changeover;
    e.policz();
    QTEST(e.dWy.CzasOperacyjny, "operating");
    QTEST(e.dWy.CzasOperacyjnyProcentTXT, "operatingPct");
    QTEST(e.dWy.DostepnoscCzas, "available");
    QTEST(e.dWy.DostepnoscProcentTXT, "availablePct");
    QTEST(e.dWy.OEETXT, "oee");
    QFETCH(QString, plainOperatingEnd);
    QFETCH(QString, plainAvailableEnd);
    QFETCH(QString, markupAvailableEnd);
    // The failure message prints the whole text, so a mismatched ending shows what was produced.
    QVERIFY2(e.info.CzasOperacyjnySkladniki.endsWith(plainOperatingEnd), qPrintable(e.info.CzasOperacyjnySkladniki));
    QVERIFY2(e.info.DostepnoscSkladniki.endsWith(plainAvailableEnd), qPrintable(e.info.DostepnoscSkladniki));
    QVERIFY2(e.info.DostepnoscSkladnikiHTML.endsWith(markupAvailableEnd), qPrintable(e.info.DostepnoscSkladnikiHTML));
    // The changeover item stands in the mark-up texts exactly where it stands in the plain ones.
    QCOMPARE(e.info.CzasOperacyjnySkladnikiHTML.contains(QStringLiteral("Przezbr.")),
        e.info.CzasOperacyjnySkladniki.contains(QStringLiteral("Pzb")));
    QCOMPARE(e.info.DostepnoscSkladnikiHTML.contains(QStringLiteral("Przezbr.")),
        e.info.DostepnoscSkladniki.contains(QStringLiteral("Pzb")));
    // For mode −1, WykorzystanieProcentTXT is also pinned: 18000 / 23400 = 76.92%.
    if (mode == -1)
        QCOMPARE(e.dWy.WykorzystanieProcentTXT, QStringLiteral("76,92%"));
}

void TestEfektOEE::workingTimeAboveAvailable()
{
    TEfektOEE e = workedExample();
    // 24000 exceeds the 21600 available, so the percent goes above 100 and the loss turns negative
    // (21600 − 24000 = −2400). A warning line is also appended after the working time 06:40:00.
    e.dWe.CPracy = 24000;
    e.policz();
    // The expectation is 24000 × 100 / 21600 worked out in long double and rounded once to float.
    QCOMPARE_BITS(e.dWy.WykorzystanieProcent, float(2400000.0L / 21600)); // 111.11111
    QCOMPARE(e.dWy.WykorzystanieProcentTXT, QStringLiteral("111,11%"));
    QCOMPARE(e.dWy.WykorzystanieStrata, -2400);
    // OEE is not clamped either: 24000 / 25800 × 97.78 ≈ 90.96.
    QCOMPARE(e.dWy.OEETXT, QStringLiteral("90,96%"));
    QVERIFY(e.info.WykorzystanieSkladnikiHTML.endsWith(QStringLiteral(
        "[06:40:00]<br><font color=\"clred\" ><b> Uwaga Cz. Efektywnej Pracy > Cz. Dostępnosci </b></font> !!")));
}

void TestEfektOEE::rejectsAboveProduced()
{
    TEfektOEE e = workedExample();
    // Braki of 9500 exceeds Wykonane of 9000. Instead of a negative quality, the results are 0 and
    // the quality text gains a warning line.
    e.dWe.Braki = 9500;
    e.policz();
    QCOMPARE(e.dWy.Jakosc, 0.0f);
    QCOMPARE(e.dWy.JakoscProcent, 0.0f);
    QCOMPARE(e.dWy.JakoscProcentStr, QStringLiteral("0,00%"));
    QCOMPARE(e.dWy.OEE, 0.0f);
    QCOMPARE(e.dWy.OEETXT, QStringLiteral("0,00%"));
    QVERIFY(e.info.JakoscSkladnikiHtml.endsWith(
        QStringLiteral("[9500]<br>!! <font color=\"clred\" ><b>  Braki > Produkt </b></font> !!")));
}

void TestEfektOEE::fractionalQuantitiesRoundToEven()
{
    TEfektOEE e = workedExample();
    // Under half-to-even rounding, 2.5 and 1.5 both become 2, which agrees with the percent of 0.
    // Jakosc holds the plain difference 2.5 − 1.5 = 1.0.
    e.dWe.Wykonane = 2.5f;
    e.dWe.Braki = 1.5f;
    e.policz();
    QCOMPARE(e.dWy.JakoscProcent, 0.0f);
    QCOMPARE(e.dWy.Jakosc, 1.0f);
}

void TestEfektOEE::allZero()
{
    TEfektOEE e;
    // With every input 0, DostepnoscProcent and JakoscProcent come out as 100, while the other
    // percents and OEE come out as 0.
    e.policz();
    QCOMPARE(e.dWy.CzasOperacyjnyProcent, 0.0f);
    QCOMPARE(e.dWy.DostepnoscProcent, 100.0f);
    QCOMPARE(e.dWy.WykorzystanieProcent, 0.0f);
    QCOMPARE(e.dWy.JakoscProcent, 100.0f);
    QCOMPARE(e.dWy.OEE, 0.0f);
    // Zero prints with two integer digits, as "00,00%".
    QCOMPARE(e.dWy.CzasOperacyjnyProcentTXT, QStringLiteral("00,00%"));
    QCOMPARE(e.info.CzasZamowionyAsTxt, QStringLiteral("00:00:00"));
    QCOMPARE(e.dWy.CzasOperacyjnyAsTxt, QStringLiteral("00:00:00"));
    // The look-ahead matches any "[" not followed by "00:00:00]", so these checks require every
    // bracketed time in the mark-up texts to be zero.
    QVERIFY(!e.info.CzasOperacyjnySkladnikiHTML.contains(QRegularExpression(QStringLiteral("\\[(?!00:00:00\\])"))));
    QVERIFY(!e.info.DostepnoscSkladnikiHTML.contains(QRegularExpression(QStringLiteral("\\[(?!00:00:00\\])"))));
}

void TestEfektOEE::negativeOperatingTime()
{
    TEfektOEE e;
    // 3600 − 7200 gives an operating time of −3600, which is −100% of the ordered time. The time
    // texts show 00:00:00 for it rather than a negative time.
    e.dWe.CzasZamowiony = 3600;
    e.dWe.CSPostojuP = 7200;
    e.policz();
    QCOMPARE(e.dWy.CzasOperacyjny, -3600);
    QCOMPARE(e.dWy.CzasOperacyjnyProcent, -100.0f);
    QCOMPARE(e.dWy.CzasOperacyjnyProcentTXT, QStringLiteral("-100,00%"));
    // The available time is also −3600 here, and −3600 / −3600 gives the 100%.
    QCOMPARE(e.dWy.DostepnoscProcent, 100.0f);
    QCOMPARE(e.dWy.CzasOperacyjnyAsTxt, QStringLiteral("00:00:00"));
    QVERIFY(e.info.CzasOperacyjnySkladnikiHTML.startsWith(
        QStringLiteral("<font color=\"clblue\" ><b>Cz.Operacyjny</b></font> [00:00:00] =")));
}

void TestEfektOEE::oeeIsWorkingOverOperatingTimesQuality()
{
    // Checks that OEE equals working time over operating time times the quality percent. It does
    // so in three modes and at three working times, the last equal to the 21600 available, within
    // a relative 1e-6 to allow for float rounding.
    for (const auto mode :
        { TEfektOEE::ChangeoverNotLoss, TEfektOEE::ChangeoverLoss, TEfektOEE::ChangeoverAboveNorm }) {
        for (int working : { 6000, 18000, 21600 }) {
            TEfektOEE e = workedExample();
            e.TrybStratyPrzezbrajania = mode;
            e.dWe.CPracy = working;
            e.policz();
            const double expected = double(working) / e.dWy.CzasOperacyjny * e.dWy.JakoscProcent;
            QVERIFY2(qAbs(e.dWy.OEE - expected) <= expected * 1e-6, qPrintable(QString::number(e.dWy.OEE)));
        }
    }
}

void TestEfektOEE::repeatedCallsAreIdentical()
{
    TEfektOEE e = workedExample();
    e.dWe.CPracy = 24000; // with the warning line, which must not be appended twice
    e.policz();
    const QString html = e.info.WykorzystanieSkladnikiHTML;
    const QString avail = e.info.DostepnoscSkladnikiHTML;
    const float oee = e.dWy.OEE;
    // A second call on the same object must rebuild the texts rather than add to them, and must
    // reproduce OEE bit for bit.
    e.policz();
    QCOMPARE(e.info.WykorzystanieSkladnikiHTML, html);
    QCOMPARE(e.info.DostepnoscSkladnikiHTML, avail);
    QCOMPARE(bits(e.dWy.OEE), bits(oee));
}

void TestEfektOEE::sumsBeyond32BitsWrap()
{
    TEfektOEE e;
    // These extreme inputs push the sums and differences past the 32-bit range in all three modes,
    // and the results wrap as 32-bit arithmetic does.
    e.dWe.CzasZamowiony = INT32_MIN;
    e.dWe.CSPostojuP = INT32_MAX;
    e.dWe.CSAwarii = INT32_MAX;
    e.dWe.CSPostojuNP = INT32_MAX;
    e.dWe.CSPrzezbrajania = INT32_MAX;
    e.dWe.OptymalnyCzas_P = INT32_MIN;
    e.dWe.CPracy = INT32_MIN;
    for (const auto mode :
        { TEfektOEE::ChangeoverNotLoss, TEfektOEE::ChangeoverLoss, TEfektOEE::ChangeoverAboveNorm }) {
        e.TrybStratyPrzezbrajania = mode;
        e.policz(); // the sanitizer build traps any signed overflow here
    }
    QCOMPARE(e.dWy.CzasOperacyjny, INT32_MIN + 1); // above the norm: k = INT32_MIN, planned wraps to -1
    // The percent text is still produced after the wrapped arithmetic.
    QVERIFY(!e.dWy.OEETXT.isEmpty());
}

QTEST_GUILESS_MAIN(TestEfektOEE)
#include "tst_efektoee.moc"
