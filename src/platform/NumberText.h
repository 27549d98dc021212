#pragma once

#include <QChar>
#include <QStringView>

#include <cstdint>
#include <optional>

// How the number fields read the text they show. Only ASCII digits make a number: a field
// must never read a value the user cannot see in the digits typed.
namespace platform {

// Blanks around it, an optional sign and ASCII digits. A number beyond 32 bits saturates at
// the 32-bit range; anything else is not a number.
std::optional<std::int32_t> readWholeNumber(QStringView text);

// The same reading that also tells a number beyond 32 bits from one within: `value` is
// the saturated number readWholeNumber gives.
struct WholeNumber {
    std::int32_t value = 0;
    bool beyond32Bits = false;
};
std::optional<WholeNumber> readWholeNumberChecked(QStringView text);

// Blanks around it, an optional sign, ASCII digits with at most one decimal separator ("."
// , "," or `decimalSeparator`) and an optional exponent ("e" or "E", a sign and digits).
// A number beyond the range of double saturates at the largest double of its sign; one too
// small to represent reads as 0. Anything else is not a number.
std::optional<double> readDecimalNumber(QStringView text, QChar decimalSeparator);

// What a decimal field with `decimals` decimals (0 to 9) reads from its text: readDecimalNumber,
// rounded to those decimals as the number-format patterns round, so that no read sees
// more decimals than the field keeps once the typing is done.
std::optional<double> readDecimalField(QStringView text, int decimals, QChar decimalSeparator);

namespace numbertext {

inline bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

inline bool isBlank(QChar c)
{
    return c.unicode() <= u' ' || c.isSpace();
}

// The text without the blanks around it, and its sign taken off.
struct Signed {
    QStringView body;
    bool negative = false;
};

inline Signed takeSign(QStringView text)
{
    // Most fields hold no blanks around their text: no call to look for them.
    if (!text.isEmpty() && (isBlank(text.front()) || isBlank(text.back())))
        text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    return { text, negative };
}

} // namespace numbertext

// Inline, so that the batch mode's reading of every number keeps its result in registers.
inline std::optional<WholeNumber> readWholeNumberChecked(QStringView text)
{
    const auto [digits, negative] = numbertext::takeSign(text);
    if (digits.isEmpty())
        return std::nullopt;
    std::int64_t magnitude = 0;
    constexpr std::int64_t beyond32 = std::int64_t { INT32_MAX } + 2; // past both ends of the range
    for (const QChar c : digits) {
        if (!numbertext::isAsciiDigit(c))
            return std::nullopt;
        if (magnitude < beyond32)
            magnitude = magnitude * 10 + (c.unicode() - u'0');
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v > INT32_MAX)
        return WholeNumber { INT32_MAX, true };
    if (v < INT32_MIN)
        return WholeNumber { INT32_MIN, true };
    return WholeNumber { static_cast<std::int32_t>(v), false };
}

} // namespace platform
