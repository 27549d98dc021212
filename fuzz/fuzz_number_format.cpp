// Number-format patterns: any pattern, any value, any separators.
#include "FuzzText.h"
#include "platform/NumberFormat.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A long double's ten bytes (any bit pattern, NaN and infinities included), two
    // separators, then the pattern.
    constexpr std::size_t valueBytes = 10;
    if (size < valueBytes + 4)
        return 0;
    platform::extended value = 0;
    std::memcpy(&value, data, valueBytes);
    platform::FormatSettings settings;
    settings.decimalSeparator = QChar(static_cast<char16_t>(data[valueBytes] | data[valueBytes + 1] << 8));
    settings.thousandSeparator = QChar(static_cast<char16_t>(data[valueBytes + 2] | data[valueBytes + 3] << 8));
    const QString pattern = fuzz::decode(data + valueBytes + 4, size - valueBytes - 4);

    const QString once = platform::FormatFloat(pattern, value, settings);
    FUZZ_CHECK(platform::FormatFloat(pattern, value, settings) == once);
    // Bounded: the pattern's own text, the digits of the largest long double (4933 before
    // the point), their thousands separators and a sign.
    FUZZ_CHECK(once.size() <= 2 * pattern.size() + 4933 * 2 + 16);
    return 0;
}
