/*
 * Checks helpers from util/ValtorX.h: the global holder Vsys, the Tmytime conversions of a second
 * count into duration text, and the Tmysystem percentage and TmyStr case-ignoring replace
 * functions. Each data slot feeds rows to the test slot of the same name. The holder check rests
 * on a flag computed during static initialisation, before QTEST_GUILESS_MAIN builds the
 * application.
 */
#include "util/ValtorX.h"

#include <QCoreApplication>
#include <QTest>
#include <cstring>

// Vsys is used during this file's own dynamic initialisation, before main and before
// any QCoreApplication exists: the start-up step must already have created it.
static const bool holderReadyBeforeMain = Vsys != nullptr && Vsys->myFib != nullptr;

class TestHolderAndDurations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void holderIsCreatedAtStartUp();
    void secondsToText_data();
    void secondsToText();
    void percentages();
    void percentagesAreNearestSingles();
    void replaceIgnoringCase_data();
    void replaceIgnoringCase();
    void replaceKeepsPositionsWhenUpperCaseGrows();
};

void TestHolderAndDurations::holderIsCreatedAtStartUp()
{
    // The flag was read before main. If the holder were made only later, this check fails even
    // though the next line would pass.
    QVERIFY(holderReadyBeforeMain);
    QVERIFY(Vsys->myFib);
    QCOMPARE(Vsys->myFib->Hide_error, false);
    // Only myFib is created at start-up; every other member is still null at this point.
    QVERIFY(!Vsys->mySystem && !Vsys->myStr && !Vsys->myFile && !Vsys->myTime && !Vsys->myGraph && !Vsys->myLogic);
}

void TestHolderAndDurations::secondsToText_data()
{
    QTest::addColumn<int>("s");
    QTest::addColumn<QString>("gms");
    QTest::addColumn<QString>("dgm");
    QTest::addColumn<QString>("dgm2");
    // For negative input SecToGMS is left unchecked because gms is empty. SecTcDGM shows 00:00:00,
    // and SecTcDGM2 gives the same bare "0" it gives for zero.
    QTest::newRow("negative") << -5 << ""
                              << "00:00:00"
                              << "0";
    QTest::newRow("zero") << 0 << "00:00:00"
                          << "00:00:00"
                          << "0";
    QTest::newRow("59") << 59 << "00:00:59"
                        << "00:00:59"
                        << "00:00:59";
    QTest::newRow("3599") << 3599 << "00:59:59"
                          << "00:59:59"
                          << "00:59:59";
    // 25800 = 7 * 3600 + 10 * 60, so all three formats give 07:10:00.
    QTest::newRow("25800") << 25800 << "07:10:00"
                           << "07:10:00"
                           << "07:10:00";
    // Exactly one day stays 24:00:00 in every format; in these rows the D form first appears at
    // 86401.
    QTest::newRow("one day") << 86400 << "24:00:00"
                             << "24:00:00"
                             << "24:00:00";
    QTest::newRow("one day and a second") << 86401 << "24:00:01"
                                          << "1D 00:00:01"
                                          << "1D 00:00:01";
    // 100000 s is 27 h 46 min 40 s for SecToGMS, and 86400 + 13600 s, that is 1 day and 03:46:40,
    // for the day formats.
    QTest::newRow("100000") << 100000 << "27:46:40"
                            << "1D 03:46:40"
                            << "1D 03:46:40";
    QTest::newRow("two days") << 172800 << "48:00:00"
                              << "2D 00:00:00"
                              << "2D 00:00:00";
    QTest::newRow("hundreds of hours") << 360000 << "100:00:00"
                                       << "4D 04:00:00"
                                       << "4D 04:00:00";
    // 3600061 s is 1000 h 1 min 1 s. SecToGMS caps the hours at 999 but keeps the minutes and
    // seconds, while 41 whole days leave 57661 s, that is 16:01:01.
    QTest::newRow("hours capped") << 3600061 << "999:01:01"
                                  << "41D 16:01:01"
                                  << "41D 16:01:01";
    QTest::newRow("6944 days") << 599999940 << "999:39:00"
                               << "6944D 10:39:00"
                               << "6944D 10:39:00";
    QTest::newRow("32-bit maximum") << INT32_MAX << "999:14:07"
                                    << "24855D 03:14:07"
                                    << "24855D 03:14:07";
}

void TestHolderAndDurations::secondsToText()
{
    QFETCH(int, s);
    QFETCH(QString, gms);
    QFETCH(QString, dgm);
    QFETCH(QString, dgm2);
    if (!gms.isEmpty())
        QCOMPARE(Tmytime::SecToGMS(s), gms);
    QCOMPARE(Tmytime::SecTcDGM(s), dgm);
    QCOMPARE(Tmytime::SecTcDGM2(s), dgm2);
    // DurationText must give the same text as SecTcDGM for every row.
    QCOMPARE(Tmytime::DurationText(s).view(), dgm);
}

void TestHolderAndDurations::percentages()
{
    // procent(a, b) gives b as a percent of a: 300 of 200 is 150. A zero base gives 0 rather than
    // dividing.
    QCOMPARE(Tmysystem::procent(0, 5), 0.0f);
    QCOMPARE(Tmysystem::procent(200, 300), 150.0f);
    QCOMPARE(Tmysystem::procent(-200, 100), -50.0f);
    // The extreme pair only has to return without a trap; its value is not pinned down.
    QCOMPARE(Tmysystem::procent(INT64_MIN, INT64_MAX), Tmysystem::procent(INT64_MIN, INT64_MAX)); // no trap
    QCOMPARE(Tmysystem::procentf(0, 7), 0.0f);
    // procentf takes its arguments in the same order: 1 of 4 is 25.
    QCOMPARE(Tmysystem::procentf(4, 1), 25.0f);
    // 1e30 / 1e-30 * 100 does not fit a float, and the result is then 0.
    QCOMPARE(Tmysystem::procentf(1e-30f, 1e30f), 0.0f); // beyond the single range
    QCOMPARE(Tmysystem::procentp(0, 25), 0.0f);
    // procentp(a, b) is b percent of a: 25 % of 200 is 50. The overflowing product of two 3e38
    // values again gives 0.
    QCOMPARE(Tmysystem::procentp(200, 25), 50.0f);
    QCOMPARE(Tmysystem::procentp(3e38f, 3e38f), 0.0f);
}

void TestHolderAndDurations::percentagesAreNearestSingles()
{
    // QCOMPARE on floats allows a small relative error. Comparing bit patterns demands exactly the
    // nearest single.
    auto bits = [](float f) {
        quint32 u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    // 25800 / 28800 * 100 = 89.58333..., whose nearest float is 89.583336f.
    QCOMPARE(bits(Tmysystem::procent(28800, 25800)), bits(89.583336f));
    QCOMPARE(bits(Tmysystem::procent(9000, 200)), bits(2.2222223f));
    QCOMPARE(bits(Tmysystem::procent(25800, 4200)), bits(16.27907f));
}

void TestHolderAndDurations::replaceIgnoringCase_data()
{
    QTest::addColumn<QString>("str");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::newRow("markers") << "$$1 a $$1"
                             << "$$1"
                             << "[x]"
                             << "[x] a [x]";
    // Matches are found regardless of case, while the text around them keeps its own case.
    QTest::newRow("case ignored, kept") << "Abc aBC"
                                        << "bc"
                                        << "X"
                                        << "AX aX";
    // The search resumes after each inserted replacement, so "a" becoming "aa" doubles the string
    // once instead of looping.
    QTest::newRow("inserted text not searched") << "aa"
                                                << "a"
                                                << "aa"
                                                << "aaaa";
    QTest::newRow("empty old") << "abc"
                               << ""
                               << "X"
                               << "abc";
    QTest::newRow("empty str") << ""
                               << "a"
                               << "X"
                               << "";
    // Matches do not overlap: "aa" is taken at position 0, which leaves one "a" after it.
    QTest::newRow("no overlap") << "aaa"
                                << "aa"
                                << "b"
                                << "ba";
    // Case matching covers letters beyond ASCII, so the lower-case pattern matches both spellings.
    QTest::newRow("polish capitals") << "Żółć ŻÓŁĆ"
                                     << "żółć"
                                     << "x"
                                     << "x x";
    // The four UTF-8 bytes make one character stored as two UTF-16 units. The match after it must
    // land on "b", not inside the pair.
    QTest::newRow("surrogate pair") << QString::fromUtf8("a\xF0\x9D\x90\x80"
                                                         "b")
                                    << "b"
                                    << "c"
                                    << QString::fromUtf8("a\xF0\x9D\x90\x80"
                                                         "c");
}

void TestHolderAndDurations::replaceIgnoringCase()
{
    QFETCH(QString, str);
    QFETCH(QString, old);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QCOMPARE(TmyStr::MyStringReplace(str, old, replacement), result);
}

void TestHolderAndDurations::replaceKeepsPositionsWhenUpperCaseGrows()
{
    // "ß" upper-cases to "SS": a whole-string upper-casing would shift every later
    // position by one and cut the wrong characters.
    QCOMPARE(TmyStr::MyStringReplace(QStringLiteral("Straße $$1 x"), QStringLiteral("$$1"), QStringLiteral("[7]")),
        QStringLiteral("Straße [7] x"));
    // A pattern of "SS" matches the whole "ß", so that one character is cut out.
    QCOMPARE(TmyStr::MyStringReplace(QStringLiteral("aßb"), QStringLiteral("SS"), QStringLiteral("-")),
        QStringLiteral("a-b"));
    // A single "S" would match only half of the upper-cased form, so nothing is replaced.
    QCOMPARE(TmyStr::MyStringReplace(QStringLiteral("aßb"), QStringLiteral("S"), QStringLiteral("-")),
        QStringLiteral("aßb"));

    // A lone high surrogate is a character of its own, not half of a pair with what follows.
    const QString lone(QChar(0xD800));
    QCOMPARE(TmyStr::MyStringReplace(u"ß"_qs + lone + u"a"_qs, u"a"_qs, u"X"_qs), u"ß"_qs + lone + u"X"_qs);
    QCOMPARE(TmyStr::MyStringReplace(u"ß"_qs + lone + u"bc"_qs, u"c"_qs, u"X"_qs), u"ß"_qs + lone + u"bX"_qs);
    QCOMPARE(TmyStr::MyStringReplace(u"ß"_qs + lone, u"x"_qs, u"X"_qs), u"ß"_qs + lone);
}

QTEST_GUILESS_MAIN(TestHolderAndDurations)
#include "tst_holder_and_durations.moc"
