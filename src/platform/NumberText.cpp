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

std::optional<double> readDecimalNumber(QStringView text, QChar decimalSeparator)
{
    const auto [body, negative] = numbertext::takeSign(text);
    // The number in the form std::from_chars reads, and the power of ten of its first
    // significant digit, to tell an overflow from an underflow.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(body.size()));
    qsizetype i = 0;
    qsizetype mantissaDigits = 0;
    std::int64_t leadingPower = 0; // digits before the point from the first nonzero one, or minus the zeros after it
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
            if (c != u'0')
                significant = true;
            if (!afterPoint && significant)
                ++leadingPower;
            else if (afterPoint && !significant)
                --leadingPower;
            ascii += static_cast<char>(c.unicode());
        } else if ((c == u'.' || c == u',' || c == decimalSeparator) && !afterPoint) {
            afterPoint = true;
            ascii += '.';
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    // At most 15 digits and no exponent: the digits and the power of ten are both exact
    // doubles, so their quotient, rounded once, is the nearest double, as from_chars reads.
    if (i == body.size() && mantissaDigits <= 15) {
        static constexpr double powers[]
            = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
        const double v = significant ? static_cast<double>(mantissa) / powers[decimals] : 0.0;
        return negative ? -v : v;
    }
    std::int64_t exponent = 0;
    if (i < body.size()) {
        if (body.at(i) != u'e' && body.at(i) != u'E')
            return std::nullopt;
        ascii += 'e';
        ++i;
        bool negativeExponent = false;
        if (i < body.size() && (body.at(i) == u'-' || body.at(i) == u'+')) {
            negativeExponent = body.at(i) == u'-';
            ascii += static_cast<char>(body.at(i).unicode());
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
            ascii += static_cast<char>(c.unicode());
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (!significant)
        return negative ? -0.0 : 0.0;

    double v = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (error == std::errc::result_out_of_range)
        v = leadingPower + exponent > 0 ? std::numeric_limits<double>::max() : 0.0;
    else if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return negative ? -v : v;
}

namespace {

// Whether a number read from `text` already has at most `decimals` decimals as written, so
// that rounding it to them gives the same number: no exponent, and at most that many
// digits after the separator.
bool writtenWithin(QStringView text, int decimals, QChar decimalSeparator)
{
    text = text.trimmed();
    qsizetype point = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'e' || c == u'E')
            return false;
        if (point < 0 && (c == u'.' || c == u',' || c == decimalSeparator))
            point = i;
    }
    return point < 0 || text.size() - point - 1 <= decimals;
}

} // namespace

std::optional<double> readDecimalField(QStringView text, int decimals, QChar decimalSeparator)
{
    const std::optional<double> v = readDecimalNumber(text, decimalSeparator);
    if (!v || !std::isfinite(*v))
        return v;
    // The nearest double to a number of at most `decimals` decimals rounds to that number
    // and reads back as itself; only a zero loses its sign in the rounding.
    if (*v != 0 && writtenWithin(text, decimals, decimalSeparator))
        return v;
    return QLocale::c().toDouble(FormatFloat(fixedDecimalsPattern(decimals), *v, FormatSettings::c()));
}

} // namespace platform
