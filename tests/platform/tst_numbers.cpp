/*
 * Tests the platform numeric helpers: Round, Trunc and their 32-bit and saturating variants, and
 * parsing of whole and decimal numbers from text. It also covers wrapping 32- and 64-bit
 * arithmetic, integer and float division with their exceptions, MulDiv, FormatFloat with
 * NumberPattern and FormatSettings, and Windows-1250 code page conversion. Table-driven slots fix
 * exact results at the edges. Three randomised slots with fixed seeds compare against a reference:
 * std::from_chars for parsing, nearbyintl for rounding, and snprintf's exact decimal expansion for
 * formatting. Each failure reports the input that produced it.
 */
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/NumberFormat.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"

#include <QRandomGenerator>
#include <QTest>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>

using namespace platform;

class TestRuntime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundHalfEven_data();
    void roundHalfEven();
    void roundAndTruncRejectNonNumbers();
    void roundSaturates();
    void roundAgreesWithX87OnRandomValues();
    void readWholeNumber_data();
    void readWholeNumber();
    void readDecimalNumber_data();
    void readDecimalNumber();
    void readDecimalNumberAsFromChars();
    void wrapping32();
    void integerDivision();
    void floatDivision();
    void mulDiv_data();
    void mulDiv();
    void formatFloat_data();
    void formatFloat();
    void formatFloatUsesLocaleSeparators();
    void formatFloatAgreesWithPrintedDigits();
    void appendFormatFloat();
    void codePageRoundTrip();
};

void TestRuntime::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("rounded");
    QTest::addColumn<qint64>("truncated");
    // Round sends exact halves to the even neighbour (2.5 → 2, 3.5 → 4, −2.5 → −2). Trunc drops
    // the fraction toward zero (−3.7 → −3).
    QTest::newRow("2.5 to even 2") << 2.5 << qint64(2) << qint64(2);
    QTest::newRow("3.5 to even 4") << 3.5 << qint64(4) << qint64(3);
    QTest::newRow("0.5 to 0") << 0.5 << qint64(0) << qint64(0);
    QTest::newRow("-2.5 to -2") << -2.5 << qint64(-2) << qint64(-2);
    QTest::newRow("-3.7") << -3.7 << qint64(-4) << qint64(-3);
    QTest::newRow("100.5 to 100") << 100.5 << qint64(100) << qint64(100);
    QTest::newRow("33.5 to 34") << 33.5 << qint64(34) << qint64(33);
}

void TestRuntime::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(qint64, rounded);
    QFETCH(qint64, truncated);
    QCOMPARE(Round(value), rounded);
    QCOMPARE(Trunc(value), truncated);
}

void TestRuntime::roundAndTruncRejectNonNumbers()
{
    // NaN, ±infinity and values beyond the 64-bit range such as 1e19 raise EInvalidOp rather than
    // giving a result.
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Round(NAN));
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Round(1e19L));
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, Trunc(-INFINITY));
    // −2^63 is exactly INT64_MIN, so it is still in range.
    QCOMPARE(Round(-9223372036854775808.0L), INT64_MIN);
    // Values a double cannot tell from the next integer still truncate toward zero.
    QCOMPARE(Trunc(2.99999999999999999L), 2);
    QCOMPARE(Trunc(-2.99999999999999999L), -2);
    // In a double, 4503599627370495.75 is a tie between 4503599627370495.5 and 2^52, so it would
    // become 4503599627370496. The expected 4503599627370495 shows the fraction is dropped from
    // the full value.
    QCOMPARE(Trunc(4503599627370495.75L), 4503599627370495);
    // The 32-bit variant wraps the way a 32-bit assignment does.
    QCOMPARE(Round32(2147483648.0L), INT32_MIN);
}

void TestRuntime::roundSaturates()
{
    // RoundSaturated clamps instead of throwing: values past either end give INT64_MAX or
    // INT64_MIN, and NaN gives 0. Halves still go to even.
    QCOMPARE(RoundSaturated(2.5L), 2);
    QCOMPARE(RoundSaturated(1e19L), INT64_MAX);
    QCOMPARE(RoundSaturated(-1e300L), INT64_MIN);
    QCOMPARE(RoundSaturated(INFINITY), INT64_MAX);
    QCOMPARE(RoundSaturated(NAN), 0);
    QCOMPARE(RoundSaturated(-9223372036854775808.0L), INT64_MIN);
}

void TestRuntime::readWholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<std::int32_t>>("value");
    const std::optional<std::int32_t> none;
    // Blanks around the number, including U+3000, are trimmed, and one sign is allowed before the
    // digits.
    QTest::newRow("digits") << u"480"_qs << std::optional<std::int32_t>(480);
    QTest::newRow("sign and blanks") << u" -07 "_qs << std::optional<std::int32_t>(-7);
    QTest::newRow("other blanks") << u"\u30001\u3000"_qs << std::optional<std::int32_t>(1);
    // Overflow saturates: 2147483648 is one past INT32_MAX and reads as INT32_MAX, and a minus
    // with forty nines reads as INT32_MIN.
    QTest::newRow("just past 32 bits") << u"2147483648"_qs << std::optional<std::int32_t>(INT32_MAX);
    QTest::newRow("40 digits below") << u"-"_qs + QString(40, u'9') << std::optional<std::int32_t>(INT32_MIN);
    // Zeros before the first nonzero digit do not count toward overflow, so forty of them followed
    // by 12 read as 12.
    QTest::newRow("leading zeros do not saturate") << QString(40, u'0') + u"12"_qs << std::optional<std::int32_t>(12);
    // Only ASCII digits count. Other digit scripts, an embedded NUL, a repeated or lone sign, or a
    // blank inside the digits give no value.
    QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662"_qs << none;
    QTest::newRow("full-width digits") << u"\uFF11"_qs << none;
    QTest::newRow("NUL ends nothing") << QStringLiteral("3") + QChar(0) << none;
    QTest::newRow("two signs") << u"+-1"_qs << none;
    QTest::newRow("lone sign") << u"-"_qs << none;
    QTest::newRow("blank inside") << u"1 2"_qs << none;
}

void TestRuntime::readWholeNumber()
{
    QFETCH(QString, text);
    QFETCH(std::optional<std::int32_t>, value);
    QCOMPARE(platform::readWholeNumber(text), value);
}

void TestRuntime::readDecimalNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("value");
    const std::optional<double> none;
    const double largest = std::numeric_limits<double>::max();
    // The second argument adds a decimal separator: with ';' passed, "2;5" reads 2.5. "." and ","
    // are still accepted, but only one separator may appear in all.
    QTest::newRow("locale separator") << u"2;5"_qs << std::optional<double>(2.5);
    QTest::newRow("point and comma too") << u"-0,25"_qs << std::optional<double>(-0.25);
    QTest::newRow("exponent") << u"1.5e3"_qs << std::optional<double>(1500.0);
    // Out-of-range input saturates rather than failing. 400 nines, or 0.001e400, give the largest
    // double with the input's sign. Values below the smallest double, such as 1e-400 or a 1 after
    // 400 zeros, read as 0.
    QTest::newRow("400 digits") << QString(400, u'9') << std::optional<double>(largest);
    QTest::newRow("400 digits negative") << u"-"_qs + QString(400, u'9') + u",5"_qs << std::optional<double>(-largest);
    QTest::newRow("exponent beyond double") << u"0.001e400"_qs << std::optional<double>(largest);
    QTest::newRow("too small reads 0") << u"1e-400"_qs << std::optional<double>(0.0);
    QTest::newRow("zeros then digits") << u"0."_qs + QString(400, u'0') + u"1"_qs << std::optional<double>(0.0);
    QTest::newRow("two separators") << u"1,2.3"_qs << none;
    QTest::newRow("other digit scripts") << u"\u0662,\u0665"_qs << none;
    // "inf", an exponent without digits, and a separator without digits give no value.
    QTest::newRow("infinity is not a number") << u"inf"_qs << none;
    QTest::newRow("bare exponent") << u"1e"_qs << none;
    QTest::newRow("separator alone") << u","_qs << none;
}

void TestRuntime::readDecimalNumber()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, value);
    QCOMPARE(platform::readDecimalNumber(text, u';'), value);
}

// Numbers of up to 17 digits with the separator anywhere read as from_chars reads them,
// to the last bit: those of at most 15 digits take a shorter way.
void TestRuntime::readDecimalNumberAsFromChars()
{
    // The fixed seed 41 makes every run check the same 200000 strings.
    QRandomGenerator random(41);
    for (int i = 0; i < 200000; ++i) {
        // Each string has 1 to 17 digits. Three in four get a point at one of the digits + 1
        // positions, ends included. ',' is passed as the extra separator, so the point must still
        // be accepted.
        const int digits = 1 + static_cast<int>(random.bounded(17));
        std::string text;
        for (int d = 0; d < digits; ++d)
            text += static_cast<char>('0' + random.bounded(10));
        if (random.bounded(4) != 0)
            text.insert(random.bounded(static_cast<quint32>(digits + 1)), 1, '.');
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const std::optional<double> read = platform::readDecimalNumber(QString::fromStdString(text), u',');
        // Compared by bit pattern, so a one-ulp difference fails; the message prints the string.
        QVERIFY2(read && std::bit_cast<std::uint64_t>(*read) == std::bit_cast<std::uint64_t>(expected), text.c_str());
    }
}

void TestRuntime::wrapping32()
{
    // add32 and sub32 wrap past either end, while saturate32 clamps a 64-bit value into 32 bits
    // instead.
    QCOMPARE(add32(INT32_MAX, 1), INT32_MIN);
    QCOMPARE(sub32(INT32_MIN, 1), INT32_MAX);
    // Worked: 2147483700 − 2^32 = −2147483596. With 35791394 the product 2147483640 fits.
    QCOMPARE(mul32(35791395, 60), -2147483596); // 2147483700 wraps
    QCOMPARE(mul32(35791394, 60), 2147483640);
    QCOMPARE(saturate32(std::int64_t { INT32_MAX } + 5), INT32_MAX);
    QCOMPARE(saturate32(std::int64_t { INT32_MIN } - 5), INT32_MIN);
    // INT64_MAX × 2 is 2^64 − 2, which wraps to −2.
    QCOMPARE(mul64(INT64_MAX, 2), std::int64_t { -2 });
}

void TestRuntime::integerDivision()
{
    // Division truncates toward zero and the remainder takes the dividend's sign: −7 / 2 = −3
    // remainder −1. INT32_MIN / −1, whose true result 2^31 does not fit, wraps back to INT32_MIN.
    // A zero divisor raises EDivByZero.
    QCOMPARE(div32(-7, 2), -3);
    QCOMPARE(mod32(-7, 2), -1);
    QCOMPARE(div32(INT32_MIN, -1), INT32_MIN);
    QVERIFY_THROWS_EXCEPTION(EDivByZero, div32(1, 0));
    QVERIFY_THROWS_EXCEPTION(EDivByZero, mod32(1, 0));
}

void TestRuntime::floatDivision()
{
    // Nonzero over zero raises EZeroDivide whatever the sign, while 0 / 0 raises EInvalidOp.
    QCOMPARE(double(floatDiv(3, 2)), 1.5);
    QVERIFY_THROWS_EXCEPTION(EZeroDivide, floatDiv(1, 0));
    QVERIFY_THROWS_EXCEPTION(EZeroDivide, floatDiv(-1, 0));
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, floatDiv(0, 0));
    // The exception is caught through the Error base, and its message is compared with the
    // expected text.
    try {
        floatDiv(1, 0);
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Dzielenie zmiennoprzecinkowe przez zero"));
    }
}

void TestRuntime::mulDiv_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("expected");
    // MulDiv computes a × b / c and rounds halves away from zero: 255 × 30 / 100 = 76.5 → 77, and
    // 255 × 10 / 100 = 25.5 → 26. The sign of any operand carries through.
    QTest::newRow("76.5 away from zero") << 255 << 30 << 100 << 77;
    QTest::newRow("25.5 away from zero") << 255 << 10 << 100 << 26;
    QTest::newRow("57.6") << 192 << 30 << 100 << 58;
    QTest::newRow("negative half") << -255 << 30 << 100 << -77;
    QTest::newRow("negative divisor") << 255 << 30 << -100 << -77;
    // The product 4 × 10^18 exceeds 32 bits while the result fits, so the intermediate must be
    // held wider.
    QTest::newRow("large intermediate") << 2000000000 << 2000000000 << 2000000000 << 2000000000;
    // A zero divisor, or a result outside 32 bits such as INT32_MAX × 2, gives −1.
    QTest::newRow("divisor 0") << 1 << 1 << 0 << -1;
    QTest::newRow("result overflows") << INT32_MAX << 2 << 1 << -1;
}

void TestRuntime::mulDiv()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, expected);
    QCOMPARE(MulDiv(a, b, c), expected);
}

namespace {

// An extended value made of a random 64-bit significand (integer bit set) and an exponent
// in [minExponent, maxExponent], with a random sign: values with more bits than a double holds.
extended randomExtended(std::mt19937_64& random, int minExponent, int maxExponent)
{
    // Setting the top bit puts the significand in [2^63, 2^64), so scaling by 2^(exponent − 63)
    // gives a magnitude in [2^exponent, 2^(exponent+1)). For example, exponent 0 gives a value in
    // [1, 2).
    const std::uint64_t significand = random() | (std::uint64_t { 1 } << 63);
    const int exponent
        = minExponent + static_cast<int>(random() % static_cast<unsigned>(maxExponent - minExponent + 1));
    const extended magnitude = std::ldexp(static_cast<extended>(significand), exponent - 63);
    return random() % 2 ? -magnitude : magnitude;
}

// A random double with an exponent in [minExponent, maxExponent], as extended.
extended randomDouble(std::mt19937_64& random, int minExponent, int maxExponent)
{
    // Passing through double rounds the significand to a double's precision.
    return static_cast<extended>(static_cast<double>(randomExtended(random, minExponent, maxExponent)));
}

} // namespace

void TestRuntime::roundAgreesWithX87OnRandomValues()
{
    // Values a double holds take a shorter way than the others; every kind must round
    // exactly as nearbyintl does, halves to even, near 2^52 and beyond it.
    std::mt19937_64 random(29);
    // Six kinds are used in turn by i % 6. They are doubles, full extended values and floats;
    // halves with a one-bit nudge either way or none; values within −8..+7.75 of 2^52 in quarter
    // steps; and values from −2^52 upward in eighths.
    const std::array<extended (*)(std::mt19937_64&), 6> kinds = {
        [](std::mt19937_64& r) { return randomDouble(r, -3, 62); },
        [](std::mt19937_64& r) { return randomExtended(r, -3, 62); },
        [](std::mt19937_64& r) { return static_cast<extended>(static_cast<float>(randomExtended(r, -3, 40))); },
        // Halves, and values a single bit beside a half.
        [](std::mt19937_64& r) {
            const extended half = std::floor(randomDouble(r, 0, 62)) + 0.5L;
            const int nudge = static_cast<int>(r() % 3) - 1;
            // ilogb(half) − 63 is the exponent of the last bit of a 64-bit significand at half's
            // magnitude. The nudge therefore moves the value by one such bit, or leaves it on the
            // half.
            return half + static_cast<extended>(nudge) * std::ldexp(1.0L, std::ilogb(half) - 63);
        },
        [](std::mt19937_64& r) {
            return std::ldexp(1.0L, 52) + static_cast<extended>(static_cast<std::int64_t>(r() % 64) - 32) / 4;
        },
        [](std::mt19937_64& r) { return -std::ldexp(1.0L, 52) + static_cast<extended>(r() % 64) / 8; },
    };
    for (int i = 0; i < 600000; ++i) {
        const extended x = kinds[static_cast<std::size_t>(i) % kinds.size()](random);
        // Every kind stays below 2^63 in magnitude, so the conversion of the reference result to
        // int64 is in range.
        const auto expected = static_cast<std::int64_t>(std::nearbyintl(x));
        if (Round(x) != expected) {
            char printed[64];
            // %.25Lg prints enough digits to tell neighbouring extended values apart in the
            // failure message.
            std::snprintf(printed, sizeof printed, "%.25Lg", x);
            QFAIL(qPrintable(QStringLiteral("Round(%1) gave %2, not %3").arg(printed).arg(Round(x)).arg(expected)));
        }
    }
}

void TestRuntime::formatFloatAgreesWithPrintedDigits()
{
    // The digits are worked out from the value's bits; the C library's printing of the
    // exact binary expansion, rounded here half away from zero, must give the same text.
    std::mt19937_64 random(31);
    for (int i = 0; i < 300000; ++i) {
        // Between 0 and 9 decimals are used. i % 4 cycles through extended values, doubles, floats
        // and near-ties at the last decimal.
        const int decimals = static_cast<int>(random() % 10);
        extended value = 0;
        switch (i % 4) {
        case 0:
            value = randomExtended(random, -20, 70);
            break;
        case 1:
            value = randomDouble(random, -20, 70);
            break;
        case 2:
            value = static_cast<float>(randomExtended(random, -20, 30));
            break;
        default: // a tie or a value beside one at the last decimal
            // The value ends in 5 just past the last decimal and is shifted by −2^−60, 0 or
            // +2^−60, so rounding is tested on both sides of a tie.
            value = (std::floor(randomDouble(random, -1, 40)) + 0.5L) / std::pow(10.0L, decimals)
                + static_cast<extended>(static_cast<int>(random() % 3) - 1) * std::ldexp(1.0L, -60);
            break;
        }
        // At most 83 fraction digits for these values: printed exactly at 100.
        char printed[200];
        // The absolute value is printed. The sign is added back below only when the rounded digits
        // are not all zero, so −0.001 at two decimals gives "0.00".
        const int size = std::snprintf(printed, sizeof printed, "%.100Lf", std::fabs(value));
        QVERIFY(size > 0 && size < static_cast<int>(sizeof printed));
        const QByteArray text(printed, size);
        const qsizetype point = text.indexOf('.');
        // Keeps the integer digits and the first decimals fraction digits. The digit after them
        // decides rounding, half away from zero, because the printed expansion is exact.
        QByteArray digits = text.left(point) + text.mid(point + 1, decimals);
        if (text.at(point + 1 + decimals) >= '5') {
            // Carry: trailing nines become zeros and the next digit goes up, or a 1 is prepended
            // when all were nines. For example, 9.96 at one decimal takes "99" to "100", read as
            // 10.0.
            qsizetype d = digits.size() - 1;
            for (; d >= 0 && digits[d] == '9'; --d)
                digits[d] = '0';
            if (d < 0)
                digits.prepend('1');
            else
                ++digits[d];
        }
        // Leading zeros of the integer part are stripped down to one.
        QByteArray integral = digits.left(digits.size() - decimals);
        while (integral.size() > 1 && integral.front() == '0')
            integral.remove(0, 1);
        const QByteArray fraction = digits.right(decimals);
        const bool zero = digits.count('0') == digits.size();
        const QString expected = QString::fromLatin1(
            (value < 0 && !zero ? "-" : "") + integral + (decimals > 0 ? "." + fraction : QByteArray()));
        const QString actual = FormatFloat(fixedDecimalsPattern(decimals), value, FormatSettings::c());
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("%1 with %2 decimals: %3, not %4")
                                 .arg(QString::fromLatin1(printed))
                                 .arg(decimals)
                                 .arg(actual, expected)));
    }
}

void TestRuntime::appendFormatFloat()
{
    // Appending writes what FormatFloat returns, after the text already there, with room to
    // spare or without.
    const NumberPattern pattern(QStringLiteral("#,##0.00 zł"));
    const FormatSettings pl = FormatSettings::fromLocale(QLocale(QLocale::Polish, QLocale::Poland));
    // NaN and −infinity are among the values, so appending must match FormatFloat on those too.
    for (const extended v : { 1234567.891L, -0.004L, 5.0L, extended(NAN), extended(-INFINITY) }) {
        QString appended = QStringLiteral("Suma: ");
        AppendFormatFloat(appended, pattern, v, pl);
        QCOMPARE(appended, QStringLiteral("Suma: ") + FormatFloat(pattern, v, pl));
        QString roomy;
        roomy.reserve(100);
        AppendFormatFloat(roomy, pattern, v, pl);
        QCOMPARE(roomy, FormatFloat(pattern, v, pl));
        QString none;
        AppendFormatFloat(none, pattern, v, pl);
        QCOMPARE(none, FormatFloat(pattern, v, pl));
    }
}

void TestRuntime::formatFloat_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // '0' is a required digit and '#' an optional one. "#00.00%" pads 5.5 to "05.50%" but never
    // cuts digits, so 100 prints "100.00%". Text after the digits is copied.
    QTest::newRow("two integer digits") << "#00.00%" << 5.5 << "05.50%";
    QTest::newRow("three integer digits") << "#00.00%" << 100.0 << "100.00%";
    QTest::newRow("negative") << "#00.00%" << -5.5 << "-05.50%";
    QTest::newRow("negative hundred") << "#00.00%" << -100.0 << "-100.00%";
    QTest::newRow("one integer digit") << "0.00%" << 5.5 << "5.50%";
    QTest::newRow("hash hash zero") << "##0.00%" << 5.5 << "5.50%";
    QTest::newRow("zero") << "##0.00%" << 0.0 << "0.00%";
    QTest::newRow("float of 89.58") << "#00.00%" << double(89.583336f) << "89.58%";
    QTest::newRow("whole number") << "0" << 9000.0 << "9000";
    // Unlike Round, formatting rounds halves away from zero: 2.5 → "3", and 0.125, an exact binary
    // tie, → "0.13".
    QTest::newRow("whole half away") << "0" << 2.5 << "3";
    QTest::newRow("tie on exact binary") << "0.00" << 0.125 << "0.13";
    QTest::newRow("just below a tie") << "0.00" << 0.124999 << "0.12";
    // Rounding can carry into the integer part: 9.96 → "10.0%".
    QTest::newRow("carry into integer") << "#0.0%" << 9.96 << "10.0%";
    QTest::newRow("padded") << "00" << 7.0 << "07";
    QTest::newRow("three digits in 00") << "00" << 999.0 << "999";
    // A value that rounds to zero loses its minus sign.
    QTest::newRow("negative rounding to zero") << "0.00" << -0.001 << "0.00";
    // A ',' in the pattern turns on grouping by threes.
    QTest::newRow("thousands") << "#,##0.00" << 1234567.891 << "1,234,567.89";
    QTest::newRow("thousands small") << "#,##0.00" << 1.5 << "1.50";
    // Optional '#' decimals drop trailing zeros, and drop the point as well when nothing follows
    // it.
    QTest::newRow("optional decimals") << "#.##" << 5.0 << "5";
    // Letters are literal, including E, which is not read as an exponent. A quoted character is
    // literal, an unterminated quote runs to the end of the pattern, and a second point is
    // dropped.
    QTest::newRow("literal words") << "DOSTĘPNOŚĆ: #0.00%" << 92.31 << "DOSTĘPNOŚĆ: 92.31%";
    QTest::newRow("literal E is text") << "WYKORZYSTANIE: #0.00%" << 80.0 << "WYKORZYSTANIE: 80.00%";
    QTest::newRow("quoted literal") << "'#'0" << 4.0 << "#4";
    // A pattern with no digit placeholders prints itself without the value.
    QTest::newRow("no placeholders") << "Czas:%" << 3.0 << "Czas:%";
    // With no integer placeholder, the integer part 0 of −0.5 is left out, giving "-.50".
    QTest::newRow("digits after the point only") << ".00" << -0.5 << "-.50";
    QTest::newRow("unterminated quote") << "0'ab" << 4.0 << "4ab";
    QTest::newRow("second point is dropped") << "0.0.0" << 1.25 << "1.25";
}

void TestRuntime::formatFloat()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The C settings give '.' as decimal separator and ',' for grouping, as "1,234,567.89" shows.
    QCOMPARE(FormatFloat(pattern, value, FormatSettings::c()), expected);
    // A pattern parsed once writes the same, however often it is used.
    const NumberPattern kept(pattern);
    // The parsed pattern keeps its source text unchanged.
    QCOMPARE(kept.text(), pattern);
    QCOMPARE(FormatFloat(kept, value, FormatSettings::c()), expected);
    QCOMPARE(FormatFloat(kept, value, FormatSettings::c()), expected);
}

void TestRuntime::formatFloatUsesLocaleSeparators()
{
    const FormatSettings pl = FormatSettings::fromLocale(QLocale(QLocale::Polish, QLocale::Poland));
    // The thousands separator is taken from the locale rather than spelled out, so the check holds
    // for whatever character the locale data supplies.
    QCOMPARE(pl.decimalSeparator, QChar(u','));
    QCOMPARE(FormatFloat(QStringLiteral("#00.00%"), 89.583336f, pl), QStringLiteral("89,58%"));
    QCOMPARE(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, pl),
        QStringLiteral("1") + pl.thousandSeparator + QStringLiteral("234,50"));
    QCOMPARE(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, FormatSettings::fromLocale(QLocale::c())),
        QStringLiteral("1,234.50"));

    // The default follows the default locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QCOMPARE(FormatFloat(QStringLiteral("0.00%"), 5.5), QStringLiteral("5,50%"));
    QLocale::setDefault(saved);
}

void TestRuntime::codePageRoundTrip()
{
    const QString polish = QStringLiteral("Zażółć gęślą jaźń ĄĘŚĆŻŹŃÓŁ");
    // Text the code page covers converts one byte per character.
    const QByteArray ansi = toAnsi(polish);
    QCOMPARE(ansi.size(), polish.size());
    QCOMPARE(static_cast<unsigned char>(ansi.at(2)), 0xBFu); // ż in Windows-1250
    QCOMPARE(fromAnsi(ansi), polish);
    // Characters outside the code page become '?': € has byte 0x80 there, while the CJK character
    // has none.
    QCOMPARE(toAnsi(QStringLiteral("a€b中")),
        QByteArray("a\x80"
                   "b?"));

    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // toAnsiKeepingUndefinedBytes restores every byte from 0 to 255, even the five listed below
    // that plain toAnsi turns into '?'.
    QCOMPARE(toAnsiKeepingUndefinedBytes(fromAnsi(all)), all);
    // The code page has no place for U+0080..U+009F: its bytes 0x80..0x9F hold other characters.
    QByteArray substituted = all;
    for (const int undefined : { 0x81, 0x83, 0x88, 0x90, 0x98 })
        substituted[undefined] = '?';
    QCOMPARE(toAnsi(fromAnsi(all)), substituted);
    QString c1;
    for (char16_t c = 0x80; c <= 0x9F; ++c)
        c1 += QChar(c);
    // 0x20 is 32, one '?' for each character from U+0080 to U+009F.
    QCOMPARE(toAnsi(c1), QByteArray(0x20, '?'));
    // A surrogate pair gives one '?' for its one character, and a lone surrogate at the end gives
    // another, so the result has four bytes.
    QCOMPARE(toAnsi(QStringLiteral("a\U0001F600b") + QChar(0xD800)), QByteArray("a?b?"));

    // convertCodePage recodes between named code pages and writes '?' for characters missing from
    // the target. It returns an empty array for an unknown page name.
    QCOMPARE(convertCodePage(QByteArray("\xA5\xB9"), "CP1250", "ISO-8859-2"), QByteArray("\xA1\xB1")); // Ą ą
    QCOMPARE(convertCodePage(QByteArray("\x80"), "CP1250", "ISO-8859-2"), QByteArray("?")); // € has no place
    QVERIFY(convertCodePage(QByteArray("a"), "NO-SUCH-PAGE", "CP1250").isEmpty());
}

QTEST_GUILESS_MAIN(TestRuntime)
#include "tst_numbers.moc"
