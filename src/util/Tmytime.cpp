/*
 * Formats and parses dates, times and durations for Tmytime on top of the platform date-time,
 * number-format and clock helpers. Duration texts are written by ShortText into a stack buffer, so
 * SecToGMS, SecTcDGM64 and DurationText share appendGMS and positiveDuration and cost one
 * allocation at most, or none for DurationText. Calendar fields come from dateOf and timeOf, which
 * decode a TDateTime once into plain structs. CzasToStr builds its display styles from these
 * fields, the platform's date and time strings and the elapsed time to now. decode_date_time
 * checks each field of the twelve-digit code with readField before composing a date-time.
 */
#include "util/Tmytime.h"

#include "platform/Clock.h"
#include "platform/NumberFormat.h"
#include "platform/Numbers.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {

// positiveDuration switches to a day count only above this, so exactly 86400 seconds still prints
// "24:00:00".
constexpr std::int32_t secondsPerDay = 86400;
// The length of one second in days as this system counts it (slightly more than 1/86400).
constexpr platform::extended secondInDays = 0.000011574079L;

// Four zeros pad years below 1000, e.g. year 987 becomes "0987", so date_time_code always gives
// the twelve characters decode_date_time requires.
const platform::NumberPattern yearPattern(QStringLiteral("0000"));
// Thousands separator and two decimals: LhToLhStr(5400) divides to 1.5 hours and writes it with
// two decimals.
const platform::NumberPattern hoursPattern(QStringLiteral("#,##0.00"));

// Writes a short text into a buffer of the caller's, so that a duration costs at most one
// allocation. Room for "-9223372036854775808D -596523:-59:-59" is the most any text here needs.
class ShortText {
public:
    // put() has no bounds check, so every writer must stay within this; the sample text above is
    // 37 characters.
    static constexpr int room = 40;

    // The start is kept so size() and text() measure from it; the buffer must outlive the
    // ShortText and every text() call.
    explicit ShortText(char16_t* buffer)
        : begin_(buffer)
        , at_(buffer)
    {
    }

    // v in decimal with at least `width` digits, a minus sign before them when negative;
    // what the number-format pattern of `width` zeros writes for a whole number.
    ShortText& number(std::int64_t v, int width = 1)
    {
        // Negating in unsigned arithmetic gives INT64_MIN its magnitude 9223372036854775808, which
        // an int64 cannot hold.
        std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        // Twenty is the digit count of the largest 64-bit unsigned value; width must stay at most
        // 20, and callers here pass 1 or 2.
        char16_t digits[20];
        int n = 0;
        // Digits are gathered least significant first; the do-while makes zero write "0".
        do {
            digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        // Padding is added at the high end of the reversed digits, so the sign lands before it:
        // number(-5, 2) writes "-05".
        while (n < width)
            digits[n++] = u'0';
        if (v < 0)
            put(u'-');
        // Emptying the array backwards writes the most significant digit first.
        while (n > 0)
            put(digits[--n]);
        return *this;
    }

    ShortText& put(char16_t c)
    {
        *at_++ = c;
        return *this;
    }

    // v of 0..99 as two digits, as number(v, 2) writes it.
    ShortText& twoDigits(std::int32_t v)
    {
        // Precondition: v within 0..99, as positiveDuration guarantees for hours, minutes and
        // seconds inside one day.
        return put(static_cast<char16_t>(u'0' + v / 10)).put(static_cast<char16_t>(u'0' + v % 10));
    }

    qsizetype size() const { return at_ - begin_; }
    // Copies size() UTF-16 units into a new QString; this is the only allocation a duration text
    // makes.
    QString text() const { return QString(reinterpret_cast<const QChar*>(begin_), size()); }

private:
    char16_t* begin_;
    char16_t* at_;
};

// Goes through number, so values outside 0..99 still print whole: 2024 gives "2024", -3 gives
// "-03".
QString twoDigits(std::int64_t v)
{
    char16_t buffer[ShortText::room];
    return ShortText(buffer).number(v, 2).text();
}

// hh:mm:ss of s seconds, hours limited to 999.
ShortText& appendGMS(ShortText& out, std::int32_t s)
{
    // Division truncates toward zero, so a negative s gives negative fields: -61 splits into 0
    // hours, -1 minute, -1 second and prints "00:-01:-01".
    std::int64_t hours = s / 3600;
    const std::int32_t rest = s - static_cast<std::int32_t>(hours) * 3600;
    const std::int32_t minutes = rest / 60;
    const std::int32_t seconds = rest - minutes * 60;
    // The cap comes after the split, so minutes and seconds keep the true remainder: 3603661
    // seconds is 1001 h 1 m 1 s and prints "999:01:01".
    if (hours > 999)
        hours = 999;
    return out.number(hours, 2).put(u':').number(minutes, 2).put(u':').number(seconds, 2);
}

// Writes the text of a duration of SecTcDGM64 for s > 0.
ShortText& positiveDuration(ShortText& out, std::int64_t s)
{
    // Strictly greater: 86400 prints "24:00:00" while 86401 prints "1D 00:00:01".
    if (s > secondsPerDay) {
        const std::int64_t days = s / secondsPerDay;
        // The day count is written unpadded and unbounded, up to the full 64-bit range.
        out.number(days).put(u'D').put(u' ');
        s -= days * secondsPerDay;
    }
    // Here 0 <= s <= one day, so every field has two digits.
    const auto inDay = static_cast<std::int32_t>(s);
    const std::int32_t hours = inDay / 3600;
    const std::int32_t rest = inDay - hours * 3600;
    const std::int32_t minutes = rest / 60;
    return out.twoDigits(hours).put(u':').twoDigits(minutes).put(u':').twoDigits(rest - minutes * 60);
}

// Copied character by character into DurationText, so a non-positive duration there needs no
// QString.
constexpr QStringView noDuration = u"00:00:00";

// Decoded fields are gathered here so a caller decodes a date-time once and reads several fields.
struct DateParts {
    int y = 0, m = 0, d = 0;
};
struct TimeParts {
    int h = 0, mi = 0, s = 0, ms = 0;
};

DateParts dateOf(platform::TDateTime t)
{
    DateParts p;
    platform::DecodeDate(t, p.y, p.m, p.d);
    return p;
}

TimeParts timeOf(platform::TDateTime t)
{
    TimeParts p;
    platform::DecodeTime(t, p.h, p.mi, p.s, p.ms);
    return p;
}

// A field of a date-time code: only decimal digits convert.
bool readField(QStringView text, int& value)
{
    // Digits accumulate left to right, "0912" giving 912; any sign, space or other character makes
    // the whole field fail.
    value = 0;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return false;
        value = value * 10 + (ch.unicode() - u'0');
    }
    return true;
}

} // namespace

// 3725 seconds splits into 1 h 2 m 5 s and prints "01:02:05".
QString Tmytime::SecToGMS(std::int32_t s)
{
    char16_t buffer[ShortText::room];
    ShortText out(buffer);
    return appendGMS(out, s).text();
}

QString Tmytime::SecTcDGM(std::int32_t s)
{
    // Widening to 64 bits keeps one code path for both widths.
    return SecTcDGM64(s);
}

QString Tmytime::SecTcDGM64(std::int64_t s)
{
    if (s <= 0)
        return QStringLiteral("00:00:00");
    char16_t buffer[ShortText::room];
    ShortText out(buffer);
    return positiveDuration(out, s).text();
}

Tmytime::DurationText::DurationText(std::int64_t s)
{
    // std::size counts the terminating null of the literal, hence the minus one; the literal is
    // what positiveDuration writes for the largest 64-bit count.
    static_assert(sizeof chars_ / sizeof chars_[0] >= std::size(u"106751991167300D 15:30:07") - 1);
    if (s <= 0) {
        // chars_ is not null-terminated; view() relies on size_ alone.
        std::copy_n(noDuration.utf16(), noDuration.size(), chars_);
        size_ = noDuration.size();
        return;
    }
    // Writing straight into chars_ avoids any heap allocation.
    ShortText out(chars_);
    size_ = positiveDuration(out, s).size();
}

QString Tmytime::SecTcDGM2(std::int32_t s)
{
    return s <= 0 ? QStringLiteral("0") : SecTcDGM(s);
}

QString Tmytime::CzasToStr(TDateTime aDT, std::uint8_t Styl)
{
    // Lambdas defer the work to the styles that use it, so Now() is read only for styles 9 and 10.
    const auto D = [aDT] { return platform::ShortDateString(aDT); };
    const auto T = [aDT] { return platform::LongTimeString(aDT); };
    const auto Ws = [aDT] { return DzienTshort(static_cast<std::uint16_t>(platform::DayOfWeek(aDT))); };
    const auto E = [aDT] { return SecTcDGM(SekundOdDo(aDT, platform::Now())); };
    switch (Styl) {
    case 0:
        return D() + QStringLiteral("  ") + T();
    case 1:
        return DateToDM(aDT) + u'/' + TimeToGM(aDT);
    case 2:
        return DateToDM(aDT) + u' ' + TimeToGM(aDT);
    case 3:
        return DateToDM(aDT) + u'_' + TimeToGM(aDT);
    case 4:
        return D() + u'(' + Ws() + QStringLiteral(") ") + T();
    case 5:
        return DateToDM(aDT) + QStringLiteral(" [") + DateToDzienT(aDT) + QStringLiteral("] ") + TimeToGM(aDT);
    case 6:
        return MiesiacAsString(static_cast<std::uint8_t>(Mies(aDT))) + QStringLiteral("  ") + QString::number(Rok(aDT));
    case 7:
        return D() + u'(' + Ws() + u')';
    case 8:
        return DateToDM(aDT) + u'(' + Ws() + QStringLiteral(") ") + T();
    case 9:
        // Style 9 extends style 8 by recursion; E() counts from aDT to now, so a future aDT gives
        // a negative count, which SecTcDGM writes as "00:00:00".
        return CzasToStr(aDT, 8) + QStringLiteral("  [ ") + E() + QStringLiteral(" ]");
    case 10:
        return CzasToStr(aDT, 4) + QStringLiteral("  [ ") + E() + QStringLiteral(" ]");
    case 11:
        // A zero date-time is treated as no date and gives empty text instead of a formatted zero
        // date.
        return aDT == 0 ? QString() : CzasToStr(aDT, 4);
    default:
        return {};
    }
}

QString Tmytime::DateToDM(TDateTime t)
{
    const DateParts p = dateOf(t);
    return twoDigits(p.d) + u'-' + twoDigits(p.m);
}

QString Tmytime::TimeToGM(TDateTime t)
{
    const TimeParts p = timeOf(t);
    return twoDigits(p.h) + u':' + twoDigits(p.mi);
}

QString Tmytime::MiesiacAsString(std::uint8_t nr)
{
    static const std::array<QString, 12> names = {
        QStringLiteral("Styczeń"),
        QStringLiteral("Luty"),
        QStringLiteral("Marzec"),
        QStringLiteral("Kwiecień"),
        QStringLiteral("Maj"),
        QStringLiteral("Czerwiec"),
        QStringLiteral("Lipiec"),
        QStringLiteral("Sierpień"),
        QStringLiteral("Wrzesień"),
        QStringLiteral("Październik"),
        QStringLiteral("Listopad"),
        QStringLiteral("Grudzień"),
    };
    // Checked because any uint8 can arrive; names are indexed from zero, so month 1 is names[0].
    return nr >= 1 && nr <= 12 ? names[nr - 1] : QString();
}

QString Tmytime::DzienT(std::uint16_t d)
{
    static const std::array<QString, 7> names = {
        QStringLiteral("Niedziela"),
        QStringLiteral("Poniedziałek"),
        QStringLiteral("Wtorek"),
        QStringLiteral("Środa"),
        QStringLiteral("Czwartek"),
        QStringLiteral("Piątek"),
        QStringLiteral("Sobota"),
    };
    // DateToDzienT and style 4 pass platform::DayOfWeek straight in, so its numbering must start
    // with Sunday at 1.
    return d >= 1 && d <= 7 ? names[d - 1] : QString();
}

QString Tmytime::DzienTshort(std::uint16_t d)
{
    static const std::array<QString, 7> names = {
        QStringLiteral("Nd"),
        QStringLiteral("Pn"),
        QStringLiteral("Wt"),
        QStringLiteral("Śr"),
        QStringLiteral("Cz"),
        QStringLiteral("Pt"),
        QStringLiteral("So"),
    };
    return d >= 1 && d <= 7 ? names[d - 1] : QString();
}

QString Tmytime::DateToDzienT(TDate d)
{
    return DzienT(static_cast<std::uint16_t>(platform::DayOfWeek(d)));
}

std::uint8_t Tmytime::Dni_w_miesiacu(std::uint16_t mc, std::uint16_t rok)
{
    switch (mc) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        // Gregorian rule: 2024 and 2000 give 29, 1900 gives 28.
        return (rok % 4 == 0 && rok % 100 != 0) || rok % 400 == 0 ? 29 : 28;
    default:
        return 0;
    }
}

Tmytime::TDate Tmytime::EncodeDateEnd(std::uint16_t rok, std::uint16_t mc)
{
    // February is fixed at 28 whatever the year; a month outside 1..12 gets day 0 from
    // Dni_w_miesiacu, which EncodeDate rejects.
    const int last = mc == 2 ? 28 : Dni_w_miesiacu(mc, rok);
    return platform::EncodeDate(rok, mc, last);
}

Tmytime::TDate Tmytime::RokMcToDate(std::uint16_t rok, std::uint16_t mc)
{
    // Checked before EncodeDate so these inputs give the zero date value instead of raising.
    if (rok == 0 || mc == 0 || mc > 12)
        return 0;
    return platform::EncodeDate(rok, mc, 1);
}

QString Tmytime::date_time_code(TDateTime dt)
{
    const DateParts d = dateOf(dt);
    const TimeParts t = timeOf(dt);
    // The C number settings keep a group separator out of the year, and the fields add up to 4 + 2
    // + 2 + 2 + 2 = 12 characters.
    return platform::FormatFloat(yearPattern, d.y, platform::FormatSettings::c()) + twoDigits(d.m) + twoDigits(d.d)
        + twoDigits(t.h) + twoDigits(t.mi);
}

Tmytime::TDateTime Tmytime::decode_date_time(const QString& sx)
{
    // The length check comes first so every mid() below lies inside the text.
    if (sx.size() != 12)
        return 0;
    const QStringView code(sx);
    int y = 0, m = 0, d = 0, h = 0, mi = 0;
    // Short-circuit evaluation stops at the first field that is not all digits.
    if (!readField(code.mid(0, 4), y) || !readField(code.mid(4, 2), m) || !readField(code.mid(6, 2), d)
        || !readField(code.mid(8, 2), h) || !readField(code.mid(10, 2), mi))
        return 0;
    // Seconds are always 0, so a round trip through date_time_code drops them.
    return platform::ComposeDateTime(platform::EncodeDate(y, m, d), platform::EncodeTime(h, mi, 0, 0));
}

bool Tmytime::GMwZakresie(
    std::uint16_t G, std::uint16_t M, std::uint16_t OdG, std::uint16_t OdM, std::uint16_t DoG, std::uint16_t DoM)
{
    // Times become minutes since midnight: 22:00..02:00 gives 1320..120, a range nothing
    // satisfies.
    const std::int32_t tested = G * 60 + M;
    return OdG * 60 + OdM <= tested && tested <= DoG * 60 + DoM;
}

bool Tmytime::CzasWZakresie(TDateTime t, std::uint16_t OdG, std::uint16_t OdM, std::uint16_t DoG, std::uint16_t DoM)
{
    const TimeParts p = timeOf(t);
    return GMwZakresie(static_cast<std::uint16_t>(p.h), static_cast<std::uint16_t>(p.mi), OdG, OdM, DoG, DoM);
}

std::int32_t Tmytime::SekundOdDo(TDateTime t1, TDateTime t2)
{
    const platform::extended from = platform::toLinearDays(t1);
    const platform::extended to = platform::toLinearDays(t2);
    // The magnitude is rounded and the sign restored afterwards, so swapping t1 and t2 gives
    // exactly the negated count.
    const std::int64_t seconds = platform::Round(std::fabs(to - from) / secondInDays);
    return platform::saturate32(from > to ? -seconds : seconds);
}

std::int32_t Tmytime::DniOdDoTeraz(TDate D)
{
    const platform::extended today = platform::toLinearDays(platform::Date());
    // Trunc drops any fraction of a day in the difference before clamping to 32 bits.
    return platform::saturate32(platform::Trunc(today - platform::toLinearDays(D)));
}

std::int32_t Tmytime::DniOdTerazDo(TDate D)
{
    const platform::extended today = platform::toLinearDays(platform::Date());
    return platform::saturate32(platform::Trunc(platform::toLinearDays(D) - today));
}

std::uint16_t Tmytime::Rok(TDateTime t)
{
    return static_cast<std::uint16_t>(dateOf(t).y);
}

std::uint16_t Tmytime::Mies(TDateTime t)
{
    return static_cast<std::uint16_t>(dateOf(t).m);
}

std::uint16_t Tmytime::Dzien(TDateTime t)
{
    return static_cast<std::uint16_t>(dateOf(t).d);
}

std::uint16_t Tmytime::Godzina(TDateTime t)
{
    return static_cast<std::uint16_t>(timeOf(t).h);
}

std::uint16_t Tmytime::Minuta(TDateTime t)
{
    return static_cast<std::uint16_t>(timeOf(t).mi);
}

QString Tmytime::DateFileName(TDateTime t, bool sec)
{
    const DateParts d = dateOf(t);
    const TimeParts tp = timeOf(t);
    // The year comes from QString::number, so unlike date_time_code it is not padded to four
    // digits.
    QString name = QString::number(d.y) + u'_' + twoDigits(d.m) + u'_' + twoDigits(d.d) + u'_' + twoDigits(tp.h) + u'_'
        + twoDigits(tp.mi);
    if (sec)
        name += u'_' + twoDigits(tp.s);
    return name;
}

bool Tmytime::SetSystemTime(std::uint16_t Y, std::uint16_t M, std::uint16_t D, std::uint16_t G, std::uint16_t Mi)
{
    // The current second and millisecond are read first and reused, so only the date, hour and
    // minute change.
    const TimeParts now = timeOf(platform::Now());
    const QDate date(Y, M, D);
    const QTime time(G, Mi, now.s, now.ms);
    // QDate and QTime reject impossible values such as February 30 or hour 24 before the clock is
    // touched.
    if (!date.isValid() || !time.isValid())
        return false;
    return platform::Clock::setLocalTime(QDateTime(date, time));
}

float Tmytime::LhToLh(std::int32_t sec)
{
    // Division happens in extended precision before narrowing to float.
    return platform::single(static_cast<platform::extended>(sec) / 3600);
}

QString Tmytime::LhToLhStr(std::int32_t sec)
{
    return platform::FormatFloat(hoursPattern, static_cast<platform::extended>(sec) / 3600);
}
