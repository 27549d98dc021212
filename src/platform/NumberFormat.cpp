#include "platform/NumberFormat.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

FormatSettings FormatSettings::fromLocale(const QLocale& locale)
{
    FormatSettings s;
    const QString dec = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    if (!dec.isEmpty())
        s.decimalSeparator = dec.front();
    if (!group.isEmpty())
        s.thousandSeparator = group.front();
    return s;
}

FormatSettings FormatSettings::current()
{
    return fromLocale(QLocale());
}

NumberPattern::NumberPattern(const QString& pattern)
    : text_(pattern)
{
    bool afterDecimal = false;
    bool hasDigits = false;
    bool numberPlaced = false;
    int intCount = 0;
    int firstIntZero = -1;
    const auto literal = [this](qsizetype from, qsizetype size) {
        if (size > 0)
            tokens_.append({ Token::Literal, static_cast<std::int32_t>(from), static_cast<std::int32_t>(size) });
    };
    for (qsizetype i = 0; i < text_.size(); ++i) {
        const QChar ch = text_.at(i);
        if (ch == u'\'' || ch == u'"') {
            const qsizetype end = text_.indexOf(ch, i + 1);
            const qsizetype stop = end < 0 ? text_.size() : end;
            literal(i + 1, stop - i - 1);
            i = stop;
        } else if (ch == u'0' || ch == u'#') {
            hasDigits = true;
            if (afterDecimal) {
                ++maxFrac_;
                if (ch == u'0')
                    minFrac_ = maxFrac_;
            } else {
                if (ch == u'0' && firstIntZero < 0)
                    firstIntZero = intCount;
                ++intCount;
                // The integer part is written where its first digit stands.
                if (!numberPlaced)
                    tokens_.append({ Token::Number, 0, 0 });
                numberPlaced = true;
            }
        } else if (ch == u'.' && !afterDecimal) {
            afterDecimal = true;
            // Without digits before the point, the integer part is written at the point.
            if (!numberPlaced)
                tokens_.append({ Token::Number, 0, 0 });
            numberPlaced = true;
            tokens_.append({ Token::Decimal, 0, 0 });
        } else if (ch == u',' && !afterDecimal) {
            thousands_ = true;
        } else if (ch != u'.' && ch != u',') {
            literal(i, 1);
        }
    }
    // A pattern without any digit writes no number at all.
    if (!hasDigits)
        tokens_.removeIf([](const Token& t) { return t.kind == Token::Number; });
    minInt_ = firstIntZero < 0 ? 0 : intCount - firstIntZero;
}

namespace {

// Decimal digits of |value| rounded half away from zero to `decimals` places, by printing
// its exact binary expansion. Slow; serves the values the integer path below cannot hold.
void splitDigitsPrinted(extended value, int decimals, QString& intPart, QString& fracPart)
{
    // Enough digits to hold the exact binary expansion of every value that can round to
    // a non-zero result, so the tie test below sees the true digits.
    const int precision = decimals + 80;
    const extended a = std::fabs(value);
    const int size = std::snprintf(nullptr, 0, "%.*Lf", precision, a);
    std::vector<char> buf(static_cast<size_t>(size > 0 ? size : 0) + 1);
    const int written = std::snprintf(buf.data(), buf.size(), "%.*Lf", precision, a);
    QString s = QString::fromLatin1(buf.data(), written == size ? size : 0);
    if (!s.contains(u'.'))
        s = QStringLiteral("0.") + QString(precision, u'0');
    const qsizetype dot = s.indexOf(u'.');
    QString digits = s.left(dot) + s.mid(dot + 1, decimals);
    const bool roundUp = s.at(dot + 1 + decimals) >= u'5';
    if (roundUp) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(u'1');
    }
    intPart = digits.left(digits.size() - decimals);
    fracPart = digits.right(decimals);
    qsizetype lead = 0;
    while (lead < intPart.size() && intPart[lead] == u'0')
        ++lead;
    intPart.remove(0, lead);
}

__extension__ typedef unsigned __int128 Wide;

// |value| x 10^decimals rounded half away from zero, computed exactly in integers from the
// value's 64-bit mantissa; false when the result may not fit in 128 bits.
bool scaledMagnitude(extended value, int decimals, Wide& result)
{
    static_assert(std::numeric_limits<extended>::digits == 64 && std::numeric_limits<extended>::max_exponent == 16384,
        "the value is read as the x87 80-bit format");
    constexpr int maxDecimals = 18; // 10^18 < 2^60, so mantissa x 10^18 < 2^124
    if (decimals > maxDecimals)
        return false;
    // |value| = mantissa x 2^shift exactly, read from the 80-bit format's fields: the
    // significand with its explicit integer bit, and the biased exponent beside the sign.
    // (Subnormals, with the field 0, take the minimum exponent; they round to 0 below.)
    unsigned char bytes[sizeof(extended)];
    std::memcpy(bytes, &value, sizeof bytes);
    std::uint64_t mantissa = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&mantissa, bytes, sizeof mantissa);
    std::memcpy(&signAndExponent, bytes + sizeof mantissa, sizeof signAndExponent);
    if (mantissa == 0) {
        result = 0;
        return true;
    }
    const int biased = signAndExponent & 0x7fff;
    const int shift = (biased == 0 ? 1 : biased) - 16383 - 63;
    Wide scaled = mantissa;
    for (int i = 0; i < decimals; ++i)
        scaled *= 10;
    if (shift >= 0) {
        // An exact whole number; it must stay below 2^127.
        if (shift >= 64 || (scaled >> (127 - shift)) != 0)
            return false;
        result = scaled << shift;
        return true;
    }
    const int drop = -shift;
    if (drop >= 128) {
        result = 0; // below half a unit of the last decimal, since scaled < 2^124
        return true;
    }
    const Wide kept = scaled >> drop;
    const Wide rest = scaled - (kept << drop);
    const Wide half = Wide { 1 } << (drop - 1);
    result = rest >= half ? kept + 1 : kept;
    return true;
}

// |value| rounded half away from zero to `decimals` places, as decimal digits: the integer
// digits without leading zeros (none at all for 0), then exactly `decimals` fraction digits.
// Held without allocating for every number a pattern can write.
class RoundedDigits {
public:
    RoundedDigits(extended value, int decimals)
    {
        Wide scaled = 0;
        if (!scaledMagnitude(value, decimals, scaled)) {
            QString printedInt, printedFrac;
            splitDigitsPrinted(value, decimals, printedInt, printedFrac);
            digits_.append(printedInt.constData(), printedInt.size());
            digits_.append(printedFrac.constData(), printedFrac.size());
            point_ = printedInt.size();
            return;
        }
        // Written from the end, least significant first: at most 39 digits below 2^127,
        // and at least `decimals` of them.
        digits_.resize(maxDigits);
        QChar* const end = digits_.data() + maxDigits;
        QChar* at = end;
        // Division of 128 bits is a library call; below 2^64 a machine word divides by 10 at once.
        constexpr Wide wordMax = std::numeric_limits<std::uint64_t>::max();
        for (; scaled > wordMax; scaled /= 10)
            *--at = QChar(static_cast<char16_t>(u'0' + static_cast<int>(scaled % 10)));
        auto word = static_cast<std::uint64_t>(scaled);
        do {
            *--at = QChar(static_cast<char16_t>(u'0' + static_cast<int>(word % 10)));
            word /= 10;
        } while (word != 0);
        while (end - at < decimals)
            *--at = QChar(u'0');
        point_ = maxDigits - decimals;
        first_ = at - digits_.data();
        while (first_ < point_ && digits_[first_] == u'0')
            ++first_;
    }

    const QChar* integral() const { return digits_.constData() + first_; }
    qsizetype integralSize() const { return point_ - first_; }
    const QChar* fraction() const { return digits_.constData() + point_; }
    qsizetype fractionSize() const { return digits_.size() - point_; }

private:
    static constexpr qsizetype maxDigits = 48;

    QVarLengthArray<QChar, maxDigits> digits_;
    qsizetype first_ = 0;
    qsizetype point_ = 0;
};

} // namespace

void AppendFormatFloat(QString& out, const NumberPattern& pattern, extended value, const FormatSettings& settings)
{
    if (std::isnan(value)) {
        out.append(QStringLiteral("NAN"));
        return;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF"));
        return;
    }

    const RoundedDigits digits(value, pattern.maxFrac_);
    const QChar* const intPart = digits.integral();
    const QChar* const fracPart = digits.fraction();
    const bool isZero = digits.integralSize() == 0
        && std::all_of(fracPart, fracPart + digits.fractionSize(), [](QChar c) { return c == u'0'; });
    qsizetype fracSize = digits.fractionSize();
    while (fracSize > pattern.minFrac_ && fracPart[fracSize - 1] == u'0')
        --fracSize;
    const qsizetype zeros = std::max<qsizetype>(0, pattern.minInt_ - digits.integralSize());
    const qsizetype intSize = zeros + digits.integralSize();
    const bool negative = value < 0 && !isZero;

    // Written in place into room for the longest result, then cut to its length.
    const qsizetype longest = pattern.text_.size() + 1 + intSize + intSize / 3 + 1 + fracSize;
    const qsizetype start = out.size();
    if (out.isNull())
        out = QString(longest, Qt::Uninitialized);
    else
        out.resize(start + longest);
    QChar* at = out.data() + start;
    const QChar* text = pattern.text_.constData();
    for (const NumberPattern::Token& t : pattern.tokens_) {
        switch (t.kind) {
        case NumberPattern::Token::Literal:
            at = std::copy_n(text + t.from, t.size, at);
            break;
        case NumberPattern::Token::Number:
            // The integer digits, padded to the pattern's least count, with separators every three.
            if (negative)
                *at++ = u'-';
            for (qsizetype i = 0; i < intSize; ++i) {
                if (pattern.thousands_ && i > 0 && (intSize - i) % 3 == 0)
                    *at++ = settings.thousandSeparator;
                *at++ = i < zeros ? QChar(u'0') : intPart[i - zeros];
            }
            break;
        case NumberPattern::Token::Decimal:
            if (fracSize > 0) {
                *at++ = settings.decimalSeparator;
                at = std::copy_n(fracPart, fracSize, at);
            }
            break;
        }
    }
    out.truncate(at - out.constData());
}

QString FormatFloat(const NumberPattern& pattern, extended value, const FormatSettings& settings)
{
    QString out;
    AppendFormatFloat(out, pattern, value, settings);
    return out;
}

QString FormatFloat(const QString& pattern, extended value, const FormatSettings& settings)
{
    return FormatFloat(NumberPattern(pattern), value, settings);
}

const NumberPattern& fixedDecimalsPattern(int decimals)
{
    static const std::array<NumberPattern, 10> patterns = [] {
        const auto of = [](int n) {
            return NumberPattern(n > 0 ? QStringLiteral("0.") + QString(n, u'0') : QStringLiteral("0"));
        };
        return std::array<NumberPattern, 10> { of(0), of(1), of(2), of(3), of(4), of(5), of(6), of(7), of(8), of(9) };
    }();
    return patterns[static_cast<std::size_t>(std::clamp(decimals, 0, 9))];
}

} // namespace platform
