#include "platform/NumberFormat.h"

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstdio>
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

namespace {

struct Token {
    enum Kind { Literal, IntDigit, FracDigit, Decimal, Thousands } kind;
    QString text;
};

struct Pattern {
    std::vector<Token> tokens;
    int minInt = 0;
    int maxFrac = 0;
    int minFrac = 0;
    bool thousands = false;
    bool hasDigits = false;
};

Pattern parse(const QString& pattern)
{
    Pattern p;
    bool afterDecimal = false;
    int intCount = 0;
    int firstIntZero = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        if (ch == u'\'' || ch == u'"') {
            const qsizetype end = pattern.indexOf(ch, i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            p.tokens.push_back({ Token::Literal, pattern.mid(i + 1, stop - i - 1) });
            i = stop;
        } else if (ch == u'0' || ch == u'#') {
            p.hasDigits = true;
            if (afterDecimal) {
                ++p.maxFrac;
                if (ch == u'0')
                    p.minFrac = p.maxFrac;
                p.tokens.push_back({ Token::FracDigit, {} });
            } else {
                if (ch == u'0' && firstIntZero < 0)
                    firstIntZero = intCount;
                ++intCount;
                p.tokens.push_back({ Token::IntDigit, {} });
            }
        } else if (ch == u'.' && !afterDecimal) {
            afterDecimal = true;
            p.tokens.push_back({ Token::Decimal, {} });
        } else if (ch == u',' && !afterDecimal) {
            p.thousands = true;
            p.tokens.push_back({ Token::Thousands, {} });
        } else if (ch != u'.' && ch != u',') {
            p.tokens.push_back({ Token::Literal, QString(ch) });
        }
    }
    p.minInt = firstIntZero < 0 ? 0 : intCount - firstIntZero;
    return p;
}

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
    static_assert(std::numeric_limits<extended>::digits == 64, "the mantissa is read as 64 bits");
    constexpr int maxDecimals = 18; // 10^18 < 2^60, so mantissa x 10^18 < 2^124
    if (decimals > maxDecimals)
        return false;
    int exponent = 0;
    const extended fraction = std::frexp(std::fabs(value), &exponent);
    if (fraction == 0) {
        result = 0;
        return true;
    }
    // |value| = mantissa x 2^shift exactly.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const int shift = exponent - 64;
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

// Decimal digits, held without allocating for every number a pattern can write.
using Digits = QVarLengthArray<QChar, 48>;

// The integer digits of |value| rounded to `decimals` places (no leading zeros, none at all
// for 0) and exactly `decimals` fraction digits.
void splitDigits(extended value, int decimals, Digits& intPart, Digits& fracPart)
{
    Wide scaled = 0;
    if (!scaledMagnitude(value, decimals, scaled)) {
        QString printedInt, printedFrac;
        splitDigitsPrinted(value, decimals, printedInt, printedFrac);
        intPart.append(printedInt.constData(), printedInt.size());
        fracPart.append(printedFrac.constData(), printedFrac.size());
        return;
    }
    char16_t digits[64];
    int n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + static_cast<int>(scaled % 10));
        scaled /= 10;
    } while (scaled != 0);
    while (n < decimals)
        digits[n++] = u'0';
    // Written least significant first; once reversed, the last `decimals` are the fraction.
    std::reverse(digits, digits + n);
    int lead = 0;
    while (lead < n - decimals && digits[lead] == u'0')
        ++lead;
    intPart.append(reinterpret_cast<const QChar*>(digits + lead), n - decimals - lead);
    fracPart.append(reinterpret_cast<const QChar*>(digits + n - decimals), decimals);
}

// Callers format with a handful of fixed patterns, so each thread keeps the ones it has
// parsed, up to a bound for callers that build patterns on the fly.
const Pattern& parsed(const QString& pattern)
{
    thread_local QHash<QString, Pattern> cache;
    const auto found = cache.constFind(pattern);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() >= 64)
        cache.clear();
    return *cache.insert(pattern, parse(pattern));
}

} // namespace

QString FormatFloat(const QString& pattern, extended value, const FormatSettings& settings)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    const Pattern& p = parsed(pattern);
    Digits intPart, fracPart;
    splitDigits(value, p.maxFrac, intPart, fracPart);
    const bool isZero
        = intPart.isEmpty() && std::all_of(fracPart.begin(), fracPart.end(), [](QChar c) { return c == u'0'; });
    qsizetype fracSize = fracPart.size();
    while (fracSize > p.minFrac && fracPart[fracSize - 1] == u'0')
        --fracSize;
    const qsizetype zeros = std::max<qsizetype>(0, p.minInt - intPart.size());
    const qsizetype intSize = zeros + intPart.size();
    const bool negative = value < 0 && !isZero;

    QString out;
    out.reserve(pattern.size() + intSize + intSize / 3 + fracSize + 2);
    bool numberWritten = false;
    // The integer digits, padded to the pattern's least count, with separators every three.
    const auto writeNumber = [&] {
        if (negative)
            out += u'-';
        for (qsizetype i = 0; i < intSize; ++i) {
            if (p.thousands && i > 0 && (intSize - i) % 3 == 0)
                out += settings.thousandSeparator;
            out += i < zeros ? QChar(u'0') : intPart[i - zeros];
        }
        numberWritten = true;
    };
    for (const Token& t : p.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::IntDigit:
            if (!numberWritten)
                writeNumber();
            break;
        case Token::Thousands:
            break;
        case Token::Decimal:
            if (!numberWritten && p.hasDigits)
                writeNumber();
            if (fracSize > 0) {
                out += settings.decimalSeparator;
                out.append(fracPart.constData(), fracSize);
            }
            break;
        case Token::FracDigit:
            break;
        }
    }
    return out;
}

QString fixedDecimalsPattern(int decimals)
{
    return decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");
}

} // namespace platform
