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

} // namespace platform
