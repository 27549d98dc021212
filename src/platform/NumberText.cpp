#include "platform/NumberText.h"

#include "platform/NumberFormat.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include <charconv>
#include <limits>
#include <string>

namespace platform {

std::optional<std::int32_t> readWholeNumber(QStringView text)
{
    const std::optional<WholeNumber> n = readWholeNumberChecked(text);
    return n ? std::optional<std::int32_t>(n->value) : std::nullopt;
}

namespace {

// readDecimalNumber, which also gives the number of digits written after the separator, or
// -1 when the text has an exponent.
std::optional<double> readDecimal(QStringView text, QChar decimalSeparator, int& decimalsWritten)
{
    const auto [body, negative] = numbertext::takeSign(text);
    auto isSeparator = [&](QChar c) { return c == u'.' || c == u',' || c == decimalSeparator; };
    qsizetype i = 0;
    qsizetype mantissaDigits = 0;
    bool significant = false;
    bool afterPoint = false;
    std::uint64_t mantissa = 0; // while it has at most 15 digits
    int decimals = 0;
    for (; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (numbertext::isAsciiDigit(c)) {
            if (mantissaDigits < 15)
                mantissa = mantissa * 10 + (c.unicode() - u'0');
            decimals += afterPoint ? 1 : 0;
            ++mantissaDigits;
            significant = significant || c != u'0';
        } else if (isSeparator(c) && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    decimalsWritten = decimals;
    // At most 15 digits and no exponent: the digits and the power of ten are both exact
    // doubles, so their quotient, rounded once, is the nearest double, as from_chars reads.
    if (i == body.size() && mantissaDigits <= 15) {
        static constexpr double powers[]
            = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
        const double v = significant ? static_cast<double>(mantissa) / powers[decimals] : 0.0;
        return negative ? -v : v;
    }
    const qsizetype mantissaEnd = i;
    std::int64_t exponent = 0;
    if (i < body.size()) {
        if (body.at(i) != u'e' && body.at(i) != u'E')
            return std::nullopt;
        decimalsWritten = -1;
        ++i;
        bool negativeExponent = false;
        if (i < body.size() && (body.at(i) == u'-' || body.at(i) == u'+')) {
            negativeExponent = body.at(i) == u'-';
            ++i;
        }
        if (i == body.size())
            return std::nullopt;
        for (; i < body.size(); ++i) {
            const QChar c = body.at(i);
            if (!numbertext::isAsciiDigit(c))
                return std::nullopt;
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (c.unicode() - u'0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (!significant)
        return negative ? -0.0 : 0.0;

    // The number in the form std::from_chars reads, and the power of ten of its first
    // significant digit (digits before the point from the first nonzero one, or minus the
    // zeros after it), to tell an overflow from an underflow.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(body.size()));
    std::int64_t leadingPower = 0;
    bool seenSignificant = false;
    bool seenPoint = false;
    for (qsizetype j = 0; j < body.size(); ++j) {
        const QChar c = body.at(j);
        if (j >= mantissaEnd) {
            ascii += static_cast<char>(c.unicode());
        } else if (!numbertext::isAsciiDigit(c)) {
            seenPoint = true;
            ascii += '.';
        } else {
            seenSignificant = seenSignificant || c != u'0';
            if (!seenPoint && seenSignificant)
                ++leadingPower;
            else if (seenPoint && !seenSignificant)
                --leadingPower;
            ascii += static_cast<char>(c.unicode());
        }
    }
    double v = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (error == std::errc::result_out_of_range)
        v = leadingPower + exponent > 0 ? std::numeric_limits<double>::max() : 0.0;
    else if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return negative ? -v : v;
}

} // namespace

std::optional<double> readDecimalNumber(QStringView text, QChar decimalSeparator)
{
    int decimalsWritten = 0;
    return readDecimal(text, decimalSeparator, decimalsWritten);
}

std::optional<double> readDecimalField(QStringView text, int decimals, QChar decimalSeparator)
{
    int decimalsWritten = 0;
    const std::optional<double> v = readDecimal(text, decimalSeparator, decimalsWritten);
    if (!v || !std::isfinite(*v))
        return v;
    // The nearest double to a number written with at most `decimals` decimals and no
    // exponent rounds to that number and reads back as itself; only a zero loses its sign
    // in the rounding.
    if (*v != 0 && decimalsWritten >= 0 && decimalsWritten <= decimals)
        return v;
    return QLocale::c().toDouble(FormatFloat(fixedDecimalsPattern(decimals), *v, FormatSettings::c()));
}

} // namespace platform
