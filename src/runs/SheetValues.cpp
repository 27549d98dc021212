/*
 * Converts between the texts of cells and the numbers a spreadsheet stores: plain decimals, serial
 * day counts for dates, times and durations, and the _xHHHH_ escapes of cell strings. Serial
 * conversions pass through dateOfDay and dayOfDate, which map day numbers of the 1900 system
 * (stepping over its nonexistent day 60) or of the 1904 system onto calendar dates, and through
 * the fixed-width digit and clock helpers. The text forms are strict and fixed-width, so serialOf
 * accepts only the shapes serialText writes, and isShortestText tests for the form numberText
 * produces. escapedText escapes an underscore that begins a valid escape, so that unescapedText
 * can give the original text back.
 */
#include "runs/SheetValues.h"

#include <QDate>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace runs::sheet {

namespace {

constexpr std::int64_t secondsPerDay = 86400;
// 9999-12-31, the last day a spreadsheet's calendar holds.
constexpr std::int64_t lastSerialDay = 2958465;
// Serial values past this many days are no dates, times nor durations a run takes, and
// their seconds still fit in 64 bits.
constexpr double largestSerial = 1e10;

// Day zero of each system: in the 1900 system day 1 is 1900-01-01, so day 0 is the day before it;
// the 1904 system counts 1904-01-01 itself as day 0.
QDate dayOne(bool date1904)
{
    return date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 31);
}

// Worked example in the 1900 system: day 59 is 1899-12-31 plus 59 days, 1900-02-28; day 61 is
// moved back to 60 days on, 1900-03-01.
std::optional<QDate> dateOfDay(std::int64_t day, bool date1904)
{
    // The 1904 system has no false leap day, so day N is simply N days after its day zero, with an
    // upper bound 1462 below lastSerialDay.
    if (date1904)
        return day >= 0 && day <= lastSerialDay - 1462 ? std::optional(dayOne(true).addDays(day)) : std::nullopt;
    // Day 60 is the 29th of February 1900 the first spreadsheets counted by mistake; the
    // days after it are one day further on.
    if (day < 1 || day == 60 || day > lastSerialDay)
        return std::nullopt;
    return dayOne(false).addDays(day < 60 ? day : day - 1);
}

// Gives 1900-system day numbers only. Dates from 1900-03-01 on get one added to step over day 60:
// 1900-03-01 is 60 days after day zero and becomes 61, the inverse of dateOfDay.
std::optional<std::int64_t> dayOfDate(QDate date)
{
    if (!date.isValid() || date < QDate(1900, 1, 1) || date > QDate(9999, 12, 31))
        return std::nullopt;
    const std::int64_t day = dayOne(false).daysTo(date);
    return day < 60 ? day : day + 1;
}

// Zeros are added in front of whatever to_chars wrote until `width` characters are reached; a
// longer number is written in full, so width is a minimum.
void appendDigits(QString& out, std::int64_t value, int width)
{
    std::array<char, 24> buffer {};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    for (auto n = end - buffer.data(); n < width; ++n)
        out.append(u'0');
    out.append(QLatin1String(buffer.data(), end - buffer.data()));
}

// Each field is padded to its width, so year 904 gives "0904" and the text always has the
// YYYY-MM-DD shape dayOfText reads.
QString dateText(QDate date)
{
    QString out;
    out.reserve(20);
    appendDigits(out, date.year(), 4);
    out.append(u'-');
    appendDigits(out, date.month(), 2);
    out.append(u'-');
    appendDigits(out, date.day(), 2);
    return out;
}

// Hours are not wrapped at 24: 90000 seconds gives "25:00:00", which is what a duration needs;
// hourWidth is only a minimum.
void appendClock(QString& out, std::int64_t seconds, bool withSeconds, int hourWidth = 2)
{
    appendDigits(out, seconds / 3600, hourWidth);
    out.append(u':');
    appendDigits(out, seconds / 60 % 60, 2);
    if (withSeconds) {
        out.append(u':');
        appendDigits(out, seconds % 60, 2);
    }
}

// Reads `count` digits at `at`, or nothing.
std::optional<std::int64_t> digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    // A field that runs past the end is refused before any character is read, so callers may index
    // inside a field once it has parsed.
    if (at + count > text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "HH:MM" or "HH:MM:SS" from `at` to the end of `text`, as seconds of the day.
std::optional<std::int64_t> clockOf(QStringView text, qsizetype at)
{
    const auto h = digitsAt(text, at, 2);
    const auto m = digitsAt(text, at + 3, 2);
    // Both fields are parsed first: a parsed minute field proves the text reaches at + 5, so
    // text[at + 2] is in range here.
    if (!h || !m || text[at + 2] != u':' || *h > 23 || *m > 59)
        return std::nullopt;
    const std::int64_t seconds = *h * 3600 + *m * 60;
    // Exactly five characters means no seconds; otherwise the text must be ":SS" and then end, so
    // "07:05:09" gives 25200 + 300 + 9 = 25509.
    if (text.size() == at + 5)
        return seconds;
    const auto s = digitsAt(text, at + 6, 2);
    if (!s || text[at + 5] != u':' || *s > 59 || text.size() != at + 8)
        return std::nullopt;
    return seconds + *s;
}

std::optional<std::int64_t> dayOfText(QStringView text)
{
    const auto y = digitsAt(text, 0, 4);
    const auto m = digitsAt(text, 5, 2);
    const auto d = digitsAt(text, 8, 2);
    // The digits at 8 and 9 prove the text has ten characters, so indexes 4 and 7 are in range. An
    // impossible day such as 2023-02-30 makes an invalid QDate, which dayOfDate refuses.
    if (!y || !m || !d || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    return dayOfDate(QDate(*y, *m, *d));
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The character of an escape _xHHHH_ at `at`, or nothing.
std::optional<char16_t> escapeAt(QStringView text, qsizetype at)
{
    if (at + 7 > text.size() || text[at] != u'_' || text[at + 1] != u'x' || text[at + 6] != u'_')
        return std::nullopt;
    char16_t value = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const char16_t c = text[i].unicode();
        if (!isHex(c))
            return std::nullopt;
        // `c | 0x20` folds A–F onto a–f before the letter is turned into 10–15; "_x00E9_" gives
        // 0xE9.
        value = static_cast<char16_t>(value * 16 + (c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10));
    }
    return value;
}

bool needsEscape(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    const char16_t u = c.unicode();
    // Characters XML cannot hold are escaped: controls other than tab and newline (carriage return
    // included), U+FFFE and U+FFFF.
    if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF)
        return true;
    // A surrogate is escaped only when its partner is missing; a well-formed pair passes through
    // as two characters.
    if (c.isHighSurrogate())
        return i + 1 == text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    // A literal "_x0041_" would read back as "A", so its underscore is escaped instead.
    return u == u'_' && escapeAt(text, i).has_value();
}

// Four upper-case hex digits, highest nibble first: an underscore becomes "_x005F_".
void appendEscape(QString& out, char16_t c)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    out.append(QLatin1String("_x"));
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(QLatin1Char(hex[(c >> shift) & 0xF]));
    out.append(u'_');
}

} // namespace

// to_chars in fixed format writes the shortest digits that read back to value, with no exponent;
// 400 characters cover any finite double in that form, and a failed conversion leaves the text
// empty. Padding then adds a point and zeros up to `decimals`: 2.5 with 2 gives "2.50", 3 with 2
// gives "3.00". Infinities and NaN are left as to_chars wrote them.
QString numberText(double value, int decimals)
{
    std::array<char, 400> buffer {};
    const auto [end, error]
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    QString out = QLatin1String(buffer.data(), error == std::errc() ? end - buffer.data() : 0);
    if (decimals > 0 && std::isfinite(value)) {
        const qsizetype point = out.indexOf(u'.');
        const qsizetype have = point < 0 ? 0 : out.size() - point - 1;
        if (point < 0)
            out.append(u'.');
        for (qsizetype n = have; n < decimals; ++n)
            out.append(u'0');
    }
    return out;
}

bool isShortestText(QStringView text, int decimals)
{
    // Significant digits are counted from the first nonzero digit on, so "0.05" has one and "100"
    // has three.
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype integer = i;
    int significant = 0;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
        if (significant > 0 || text[i] != u'0')
            ++significant;
    }
    const qsizetype integerDigits = i - integer;
    // No digits, or a leading zero that the shortest form leaves out.
    if (integerDigits == 0 || (integerDigits > 1 && text[integer] == u'0'))
        return false;
    // A text without a point is only shortest when no decimals are required.
    if (i == text.size())
        return decimals == 0 && significant <= 15;
    if (text[i] != u'.')
        return false;
    const qsizetype point = i++;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
        if (significant > 0 || text[i] != u'0')
            ++significant;
    }
    const qsizetype fraction = i - point - 1;
    // With decimals 2, "1.50" passes, "1.5" has too few decimals and "1.500" fails below for its
    // trailing zero beyond the required two. Up to 15 significant digits, a decimal text reads
    // back from its double unchanged, which is why that bound is checked.
    if (i != text.size() || fraction == 0 || fraction < decimals || significant > 15)
        return false;
    return fraction == decimals || text.back() != u'0';
}

std::optional<double> numberOf(QStringView text)
{
    std::array<char, 64> buffer {};
    // from_chars takes chars, so the UTF-16 text is copied into a 64-character buffer; longer
    // texts are refused.
    if (text.isEmpty() || text.size() > qsizetype(buffer.size()))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
        buffer[std::size_t(i)] = char(c);
    }
    const char* end = buffer.data() + text.size();
    double value = 0;
    // from_chars accepts no leading "+", so a "+" only passes inside an exponent; the whole buffer
    // must be consumed, and infinities are refused.
    const auto [stop, error] = std::from_chars(buffer.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Rounds through a 16-significant-digit text: 0.1 + 0.2 (0.30000000000000004) becomes 0.3. If the
// read fails, from_chars leaves `stored` at value.
double asStored(double value)
{
    std::array<char, 64> buffer {};
    const auto [end, error]
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 16);
    double stored = value;
    std::from_chars(buffer.data(), end, stored);
    return stored;
}

std::optional<QString> serialText(double serial, SerialKind kind, bool utc, bool date1904)
{
    // Serials above largestSerial are refused, so the seconds below fit in 64 bits.
    if (!std::isfinite(serial) || serial < 0 || serial > largestSerial)
        return std::nullopt;
    // Rounded to whole seconds once for all kinds: 0.5 gives 43200.
    const auto seconds = std::llround(serial * double(secondsPerDay));
    switch (kind) {
    case SerialKind::Date: {
        // Date takes the floor of the serial itself, not the rounded seconds, so 1.99999999 stays
        // on day 1, whereas DateTime rounds it to 172800 seconds and day 2.
        const auto date = dateOfDay(std::int64_t(std::floor(serial)), date1904);
        return date ? std::optional(dateText(*date)) : std::nullopt;
    }
    case SerialKind::TimeOfDay: {
        QString out;
        const std::int64_t ofDay = seconds % secondsPerDay;
        // Whole days are dropped, and seconds are shown only when present: 0.75 gives "18:00",
        // 0.7500116 rounds to 64801 seconds and gives "18:00:01".
        appendClock(out, ofDay, ofDay % 60 != 0);
        return out;
    }
    case SerialKind::DateTime: {
        const auto date = dateOfDay(seconds / secondsPerDay, date1904);
        if (!date)
            return std::nullopt;
        QString out = dateText(*date);
        out.append(u'T');
        appendClock(out, seconds % secondsPerDay, true);
        if (utc)
            out.append(u'Z');
        return out;
    }
    case SerialKind::Duration: {
        QString out;
        // Hours run on past 24: 1.25 gives 108000 seconds, "30:00:00".
        appendClock(out, seconds, true);
        return out;
    }
    }
    return std::nullopt;
}

std::optional<double> serialOf(QStringView text, SerialKind kind, bool* utc)
{
    constexpr double day = secondsPerDay;
    switch (kind) {
    case SerialKind::Date: {
        // Only exactly ten characters are read. A date is always returned as a 1900-system serial,
        // since dayOfDate has no 1904 variant.
        const auto d = text.size() == 10 ? dayOfText(text) : std::nullopt;
        return d ? std::optional(double(*d)) : std::nullopt;
    }
    case SerialKind::TimeOfDay: {
        const auto s = clockOf(text, 0);
        return s ? std::optional(double(*s) / day) : std::nullopt;
    }
    case SerialKind::DateTime: {
        const bool inUtc = text.endsWith(u'Z');
        // An optional trailing "Z" marks UTC; the rest must be exactly YYYY-MM-DDTHH:MM:SS.
        const QStringView body = inUtc ? text.chopped(1) : text;
        if (body.size() != 19 || body[10] != u'T')
            return std::nullopt;
        const auto d = dayOfText(body.first(10));
        const auto s = clockOf(body, 11);
        if (!d || !s)
            return std::nullopt;
        // `utc` is written only when the whole text parsed.
        if (utc)
            *utc = inUtc;
        return double(*d) + double(*s) / day;
    }
    case SerialKind::Duration: {
        const qsizetype colon = text.indexOf(u':');
        // The hours take one to twelve digits before the first colon, followed by exactly
        // ":MM:SS"; the fixed total length puts text[colon + 3] in range. "30:00:00" gives 108000
        // / 86400 = 1.25.
        if (colon < 1 || colon > 12 || text.size() != colon + 6 || text[colon + 3] != u':')
            return std::nullopt;
        const auto h = digitsAt(text, 0, colon);
        const auto m = digitsAt(text, colon + 1, 2);
        const auto s = digitsAt(text, colon + 4, 2);
        if (!h || !m || !s || *m > 59 || *s > 59)
            return std::nullopt;
        return (double(*h) * 3600 + *m * 60 + *s) / day;
    }
    }
    return std::nullopt;
}

QString escapedText(QStringView text)
{
    qsizetype i = 0;
    // Texts needing no escape, the common case, are returned as one copy without a
    // character-by-character rebuild.
    while (i < text.size() && !needsEscape(text, i))
        ++i;
    if (i == text.size())
        return text.toString();
    QString out = text.first(i).toString();
    for (; i < text.size(); ++i) {
        // Each character is judged against the original text, so a surrogate's partner is looked
        // up in the input, not in the escaped output.
        if (needsEscape(text, i))
            appendEscape(out, text[i].unicode());
        else
            out.append(text[i]);
    }
    return out;
}

QString unescapedText(QStringView text)
{
    // Without "_x" no escape can be present.
    if (!text.contains(QLatin1String("_x")))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid escape becomes one character and i skips its other six. "_x005F_x0041_" gives
        // "_x0041_": the first escape yields "_", and the rest no longer starts with "_".
        if (const auto c = escapeAt(text, i)) {
            out.append(QChar(*c));
            i += 6;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

} // namespace runs::sheet
