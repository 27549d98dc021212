// The readers of the number fields: whole numbers and decimals.
#include "FuzzText.h"
#include "platform/NumberFormat.h"
#include "platform/NumberText.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using platform::readDecimalNumber;
using platform::readWholeNumber;

namespace {

// Optional sign and ASCII digits, blanks around: the whole numbers a field reads.
std::optional<std::int32_t> referenceWhole(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("\\A\\s*([+-]?)0*([0-9]+)\\s*\\z"), QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const bool negative = m.captured(1) == u"-";
    const QString digits = m.captured(2);
    if (digits.size() > 10)
        return negative ? INT32_MIN : INT32_MAX;
    const qlonglong v = digits.toLongLong() * (negative ? -1 : 1);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList in = fuzz::pieces(data, size, 2);
    const QString& text = in[0];
    const QChar separator = in[1].isEmpty() ? QChar(u',') : in[1].at(0);

    FUZZ_CHECK(readWholeNumber(text) == referenceWhole(text));

    const std::optional<double> d = readDecimalNumber(text, separator);
    if (d)
        FUZZ_CHECK(std::isfinite(*d));
    // A whole number is a decimal too, with the same value while it fits 32 bits.
    if (const std::optional<std::int32_t> w = readWholeNumber(text)) {
        FUZZ_CHECK(d.has_value());
        if (*w != INT32_MAX && *w != INT32_MIN)
            FUZZ_CHECK(*d == *w);
        else
            FUZZ_CHECK(std::fabs(*d) >= 2147483647.0);
    }

    // What the decimal field writes it reads back: any value of the range, two decimals.
    if (d && std::fabs(*d) <= 999999.0) {
        const QString shown = platform::FormatFloat(QStringLiteral("0.00"), *d, platform::FormatSettings::c());
        const std::optional<double> back = readDecimalNumber(shown, u'.');
        FUZZ_CHECK(back && std::fabs(*back - *d) <= 0.005 + 1e-9);
    }
    return 0;
}
