#include "runs/Columns.h"

#include "runs/Csv.h"

#include "platform/NumberFormat.h"
#include "platform/NumberText.h"
#include "ui/Unit1Layout.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace runs {

namespace {

using recalculation::Inputs;

QString quoted(QStringView cell)
{
    QString text = QStringLiteral(" \"");
    text.append(cell);
    text.append(u'"');
    return text;
}

void appendInt(std::int64_t value, QString& out)
{
    char buffer[24];
    const auto [end, error] = std::to_chars(std::begin(buffer), std::end(buffer), value);
    out.append(QLatin1String(buffer, end - buffer));
}

// Lines of a multi-line text on one line, so that every run stays one line of its file:
// each "\r\n" or "\n" becomes "; ".
void appendOneLine(QStringView text, QString& out)
{
    qsizetype from = 0;
    for (qsizetype i; (i = text.indexOf(u'\n', from)) >= 0; from = i + 1) {
        const qsizetype lineEnd = i > from && text[i - 1] == u'\r' ? i - 1 : i;
        out.append(text.mid(from, lineEnd - from));
        out.append(u"; ");
    }
    out.append(text.mid(from));
}

template <QString Description::*Field> QString readText(QStringView cell, Run& run)
{
    run.description.*Field = cell.toString();
    return {};
}

template <QString Description::*Field> void writeText(const Run& run, NumberStyle, QString& out)
{
    out.append(run.description.*Field);
}

template <QString Description::*Field> CellValue textOf(const Run& run)
{
    return { CellValue::Type::Text, run.description.*Field };
}

QString readDate(QStringView cell, Run& run)
{
    run.description.date = QDate::fromString(cell.toString(), Qt::ISODate);
    if (cell.isEmpty() || (cell.size() == 10 && run.description.date.isValid()))
        return {};
    return QStringLiteral("not a date (YYYY-MM-DD):") + quoted(cell);
}

void writeDate(const Run& run, NumberStyle, QString& out)
{
    out.append(run.description.date.toString(Qt::ISODate));
}

QString readStart(QStringView cell, Run& run)
{
    run.description.start = QTime::fromString(cell.toString(), QStringLiteral("HH:mm"));
    if (cell.isEmpty() || run.description.start.isValid())
        return {};
    return QStringLiteral("not a time (HH:MM):") + quoted(cell);
}

void writeStart(const Run& run, NumberStyle, QString& out)
{
    out.append(run.description.start.toString(QStringLiteral("HH:mm")));
}

QString readSavedAt(QStringView cell, Run& run)
{
    run.description.savedAt = QDateTime::fromString(cell.toString(), Qt::ISODate);
    if (cell.isEmpty() || run.description.savedAt.isValid())
        return {};
    return QStringLiteral("not a date and time (ISO 8601):") + quoted(cell);
}

// Milliseconds only when there are some, so that a journal's export reads back to the same time.
void writeSavedAt(const Run& run, NumberStyle, QString& out)
{
    const QDateTime& t = run.description.savedAt;
    out.append(t.toString(t.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate));
}

// Why `cell` is not a whole number from `minimum` to `maximum`, as read into `n`.
QString wholeError(
    QStringView cell, const std::optional<platform::WholeNumber>& n, std::int32_t minimum, std::int32_t maximum)
{
    if (!n)
        return (cell.trimmed().isEmpty() ? QStringLiteral("empty, not a whole number:")
                                         : QStringLiteral("not a whole number:"))
            + quoted(cell);
    if (n->beyond32Bits)
        return QStringLiteral("beyond the 32-bit range:") + quoted(cell);
    return QStringLiteral("not a whole number from %1 to %2:").arg(minimum).arg(maximum) + quoted(cell);
}

// A whole number as the window's whole-number fields read it, within 32 bits and, for a
// choice, within [minimum, maximum]. Inline, so that a number that reads costs no call.
inline QString readWholeInto(QStringView cell, std::int32_t& field, std::int32_t minimum, std::int32_t maximum)
{
    const std::optional<platform::WholeNumber> n = platform::readWholeNumberChecked(cell);
    if (!n || n->beyond32Bits || n->value < minimum || n->value > maximum)
        return wholeError(cell, n, minimum, maximum);
    field = n->value;
    return {};
}

template <std::int32_t Inputs::*Field> QString readWhole(QStringView cell, Run& run)
{
    return readWholeInto(cell, run.inputs.*Field, INT32_MIN, INT32_MAX);
}

template <std::int32_t Inputs::*Field> void writeWhole(const Run& run, NumberStyle, QString& out)
{
    appendInt(run.inputs.*Field, out);
}

template <std::int32_t Inputs::*Field> CellValue wholeOf(const Run& run)
{
    return { CellValue::Type::Whole, {}, run.inputs.*Field };
}

constexpr std::pair<std::int32_t, std::int32_t> changeoverModes { 0, 2 };

QString readChangeoverMode(QStringView cell, Run& run)
{
    return readWholeInto(cell, run.inputs.changeoverMode, changeoverModes.first, changeoverModes.second);
}

QString readOmitTimeBase(QStringView cell, Run& run)
{
    std::int32_t flag = 0;
    QString error = readWholeInto(cell, flag, 0, 1);
    run.inputs.omitTimeBase = flag != 0;
    return error;
}

void writeOmitTimeBase(const Run& run, NumberStyle, QString& out)
{
    out.append(run.inputs.omitTimeBase ? u'1' : u'0');
}

CellValue omitTimeBaseOf(const Run& run)
{
    return { CellValue::Type::Whole, {}, run.inputs.omitTimeBase ? 1 : 0 };
}

// The cycle time as the window's decimal field reads the same text.
QString readCycle(QStringView cell, Run& run)
{
    const std::optional<double> v = platform::readDecimalField(cell, unit1layout::cycleDecimals, u'.');
    if (!v)
        return QStringLiteral("not a decimal number:") + quoted(cell);
    run.inputs.cycleSeconds = *v;
    run.inputs.cycleText = cell.toString();
    return {};
}

void writeCycle(const Run& run, NumberStyle style, QString& out)
{
    platform::FormatSettings settings;
    settings.decimalSeparator = style.decimalSeparator;
    out.append(platform::FormatFloat(
        platform::fixedDecimalsPattern(unit1layout::cycleDecimals), run.inputs.cycleSeconds, settings));
}

template <std::int32_t Results::*Field> void writeSeconds(const Run& run, NumberStyle, QString& out)
{
    appendInt(run.results.*Field, out);
}

template <std::int32_t Results::*Field> CellValue secondsOf(const Run& run)
{
    return { CellValue::Type::Whole, {}, run.results.*Field };
}

template <float Results::*Field> void writePercent(const Run& run, NumberStyle style, QString& out)
{
    appendShortestFloat(run.results.*Field, style.decimalSeparator, out);
}

template <float Results::*Field> CellValue percentOf(const Run& run)
{
    return { CellValue::Type::Percent, {}, 0, run.results.*Field };
}

template <QString Results::*Field> void writeResultText(const Run& run, NumberStyle, QString& out)
{
    out.append(run.results.*Field);
}

template <QString Results::*Field> CellValue resultTextOf(const Run& run)
{
    return { CellValue::Type::Text, run.results.*Field };
}

template <QString Results::*Field> void writeResultLines(const Run& run, NumberStyle, QString& out)
{
    appendOneLine(run.results.*Field, out);
}

template <QString Results::*Field> CellValue resultLinesOf(const Run& run)
{
    return { CellValue::Type::Lines, run.results.*Field };
}

using L = QLatin1String;
constexpr Part D = Part::Description, I = Part::Input, R = Part::Result;
constexpr CellKind N = CellKind::Number, T = CellKind::Text;

template <QString Description::*Field> constexpr Column descriptionText(L name)
{
    return { name, D, T, readText<Field>, writeText<Field>, textOf<Field> };
}

template <std::int32_t Inputs::*Field> constexpr Column wholeInput(L name)
{
    return { name, I, N, readWhole<Field>, writeWhole<Field>, wholeOf<Field>, Field, INT32_MIN, INT32_MAX };
}

template <std::int32_t Results::*Field> constexpr Column secondsResult(L name)
{
    return { name, R, N, nullptr, writeSeconds<Field>, secondsOf<Field> };
}

template <float Results::*Field> constexpr Column percentResult(L name)
{
    return { name, R, N, nullptr, writePercent<Field>, percentOf<Field> };
}

template <QString Results::*Field> constexpr Column textResult(L name)
{
    return { name, R, T, nullptr, writeResultText<Field>, resultTextOf<Field> };
}

template <QString Results::*Field> constexpr Column linesResult(L name)
{
    return { name, R, T, nullptr, writeResultLines<Field>, resultLinesOf<Field> };
}

constexpr Column table[] = {
    { L("date"), D, T, readDate, writeDate, nullptr },
    { L("start"), D, T, readStart, writeStart, nullptr },
    descriptionText<&Description::line>(L("line")),
    descriptionText<&Description::shift>(L("shift")),
    descriptionText<&Description::order>(L("order")),
    descriptionText<&Description::note>(L("note")),
    { L("saved_at"), D, T, readSavedAt, writeSavedAt, nullptr },
    descriptionText<&Description::savedBy>(L("saved_by")),

    wholeInput<&Inputs::orderedMinutes>(L("ordered_min")),
    wholeInput<&Inputs::plannedMinutes>(L("planned_stops_min")),
    wholeInput<&Inputs::changeoverMinutes>(L("changeover_min")),
    wholeInput<&Inputs::unplannedMinutes>(L("unplanned_stops_min")),
    wholeInput<&Inputs::breakdownMinutes>(L("breakdowns_min")),
    wholeInput<&Inputs::workingMinutes>(L("working_min")),
    wholeInput<&Inputs::normativeMinutes>(L("normative_changeover_min")),
    wholeInput<&Inputs::rejects>(L("rejects")),
    wholeInput<&Inputs::quantity>(L("quantity")),
    wholeInput<&Inputs::piecesPerCycle>(L("pieces_per_cycle")),
    wholeInput<&Inputs::breakdownCount>(L("breakdown_count")),
    { L("cycle_s"), I, N, readCycle, writeCycle, nullptr },
    { L("changeover_mode"), I, N, readChangeoverMode, writeWhole<&Inputs::changeoverMode>,
        wholeOf<&Inputs::changeoverMode>, &Inputs::changeoverMode, changeoverModes.first, changeoverModes.second },
    { L("omit_time_base"), I, N, readOmitTimeBase, writeOmitTimeBase, omitTimeBaseOf },

    secondsResult<&Results::operatingSeconds>(L("operating_s")),
    secondsResult<&Results::availableSeconds>(L("available_s")),
    secondsResult<&Results::utilisedSeconds>(L("utilised_s")),
    secondsResult<&Results::utilisationLossSeconds>(L("utilisation_loss_s")),
    percentResult<&Results::operatingPercent>(L("operating_pct")),
    percentResult<&Results::availabilityPercent>(L("availability_pct")),
    percentResult<&Results::utilisationPercent>(L("utilisation_pct")),
    percentResult<&Results::qualityPercent>(L("quality_pct")),
    percentResult<&Results::oeePercent>(L("oee_pct")),
    textResult<&Results::operatingText>(L("operating_text")),
    textResult<&Results::availabilityText>(L("availability_text")),
    textResult<&Results::utilisationText>(L("utilisation_text")),
    textResult<&Results::qualityText>(L("quality_text")),
    textResult<&Results::oeeText>(L("oee_text")),
    textResult<&Results::mttr>(L("mttr")),
    textResult<&Results::mtbf>(L("mtbf")),
    textResult<&Results::reserve>(L("reserve")),
    textResult<&Results::availabilityLoss>(L("availability_loss")),
    textResult<&Results::utilisationLoss>(L("utilisation_loss")),
    textResult<&Results::rejectRecovery>(L("reject_recovery")),
    linesResult<&Results::consistency>(L("consistency")),
    linesResult<&Results::warnings>(L("warnings")),
    linesResult<&Results::error>(L("error")),
};

constexpr std::size_t descriptionCount = 8;
constexpr std::size_t inputCount = 14;

std::int32_t initialSpinValue(const char* name)
{
    for (const auto& row : unit1layout::spinRows) {
        if (std::strcmp(row.name, name) == 0)
            return row.value;
    }
    return 0;
}

// The cell of the column table[K]: its value function called directly, so that it is
// inlined and the kind of its value known.
template <std::size_t K> void appendResultCell(Utf8CsvLine& line, const Run& run, NumberStyle style)
{
    constexpr const Column& column = table[K];
    constexpr auto value = column.value;
    if constexpr (value != nullptr)
        line.appendValue(column, value(run), run, style);
    else
        line.appendColumn(column, run, style);
}

template <std::size_t... K>
void appendResultCellsOf(Utf8CsvLine& line, const Run& run, NumberStyle style, std::index_sequence<K...>)
{
    constexpr std::size_t first = descriptionCount + inputCount;
    (appendResultCell<first + K>(line, run, style), ...);
}

} // namespace

void appendResultCells(Utf8CsvLine& line, const Run& run, NumberStyle style)
{
    appendResultCellsOf(line, run, style, std::make_index_sequence<std::size(table) - descriptionCount - inputCount>());
}

std::span<const Column> columns()
{
    return table;
}

std::span<const Column> columnsOf(Part part)
{
    const std::span<const Column> all = table;
    switch (part) {
    case Part::Description:
        return all.first(descriptionCount);
    case Part::Input:
        return all.subspan(descriptionCount, inputCount);
    case Part::Result:
        return all.subspan(descriptionCount + inputCount);
    }
    return {};
}

const Column* findColumn(QStringView name)
{
    for (const Column& c : table) {
        if (name == c.name)
            return &c;
    }
    return nullptr;
}

recalculation::Inputs initialInputs()
{
    static const Inputs initial = [] {
        Inputs in;
        in.orderedMinutes = initialSpinValue("SpinEdit1");
        in.plannedMinutes = initialSpinValue("SpinEdit2");
        in.changeoverMinutes = initialSpinValue("SpinEdit3");
        in.quantity = initialSpinValue("SpinEdit4");
        in.unplannedMinutes = initialSpinValue("SpinEdit5");
        in.breakdownMinutes = initialSpinValue("SpinEdit6");
        in.workingMinutes = initialSpinValue("SpinEdit7");
        in.rejects = initialSpinValue("SpinEdit8");
        in.normativeMinutes = initialSpinValue("SpinEdit9");
        in.piecesPerCycle = initialSpinValue("SpinEdit10");
        in.breakdownCount = initialSpinValue("SpinEdit11");
        in.changeoverMode = unit1layout::changeoverModeInitial;
        in.omitTimeBase = false;
        in.cycleSeconds = unit1layout::cycleSecondsInitial;
        return in;
    }();
    Inputs in = initial;
    // As the field shows it: in the user's decimal separator.
    in.cycleText = platform::FormatFloat(
        platform::fixedDecimalsPattern(unit1layout::cycleDecimals), unit1layout::cycleSecondsInitial);
    return in;
}

Run initialRun()
{
    Run run;
    run.inputs = initialInputs();
    return run;
}

QString cellText(const Column& column, const Run& run, NumberStyle style)
{
    QString out;
    column.write(run, style, out);
    return out;
}

namespace {

// The number of decimal digits of `n` (none for 0).
int decimalDigitCount(std::uint64_t n)
{
    static constexpr std::uint64_t powers[] = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
        1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000,
        10000000000000000, 100000000000000000, 1000000000000000000, 10000000000000000000u };
    // log10(2) is about 1233 / 4096: a first guess from the bits, short by one at most.
    const int guess = static_cast<int>((std::bit_width(n) * 1233) >> 12);
    return guess + (n >= powers[guess] ? 1 : 0);
}

// The eight decimal digits of `n` (below 10^8, zero-padded) as ASCII, the first in the
// lowest byte: split into halves, quarters and single digits in the lanes of one word, each
// quotient by a multiplication exact for the lane's range.
std::uint64_t eightDigits(std::uint32_t n)
{
    std::uint64_t v = (n / 10000) | (static_cast<std::uint64_t>(n % 10000) << 32);
    std::uint64_t q = ((v * 10486) >> 20) & 0x0000007F0000007Fu; // v / 100 for v < 10^4
    v = q | ((v - q * 100) << 16);
    q = ((v * 103) >> 10) & 0x000F000F000F000Fu; // v / 10 for v < 100
    v = q | ((v - q * 10) << 8);
    v += 0x3030303030303030u;
    // Stored as bytes, the word must hold the first digit at the lowest address.
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// The shortest text of `magnitude` (from 1e-3 up to 1e7, the range of every percentage) in
// plain decimal notation, as std::to_chars writes it: the fewest decimals d for which a whole
// number lies in the interval of reals that read back as `magnitude`, scaled by 10^d, and of
// those the nearest to magnitude x 10^d. Every product is exact in a double: the float has 24
// significant bits, an end of its interval 25, and 10^d = 2^d x 5^d with 5^d of at most 28
// bits for d <= 12. Returns nullptr where no d up to 12 reads back, which this range never gives.
// Writes up to 26 bytes at `out`, past the text's end too.
char* writeShortestInRange(float magnitude, char point, char* out)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
    const std::uint32_t field = bits & 0x7fffffu;
    const int exponent = static_cast<int>(bits >> 23) - 150; // magnitude = significand x 2^exponent
    const double x = magnitude;
    const double halfUlp = std::bit_cast<double>(static_cast<std::uint64_t>(exponent - 1 + 1023) << 52);
    // Below a power of two the floats lie twice as close.
    const double below = x - (field == 0 && (bits >> 23) > 1 ? halfUlp / 2 : halfUlp);
    const double above = x + halfUlp;
    // A decimal exactly halfway reads as the float with the even significand.
    const bool endsRead = (field & 1u) == 0;
    static constexpr double powers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12 };
    constexpr int most = static_cast<int>(std::size(powers)) - 1;
    constexpr double twoTo52 = 4503599627370496.0; // from here on every double is whole
    // The whole number of the interval scaled by 10^d, nearest to the scaled value, or -1.
    auto wholeAt = [&](int d) -> double {
        const double p = powers[d];
        const double scaled = x * p;
        const double low = below * p;
        const double high = above * p;
        if (scaled >= twoTo52)
            return -1;
        auto reads = [&](double n) { return endsRead ? n >= low && n <= high : n > low && n < high; };
        // The nearest whole number, halfway between two the even one, as to_chars picks.
        const double n = (scaled + twoTo52) - twoTo52;
        if (reads(n))
            return n;
        const double other = n < scaled ? n + 1 : n - 1;
        return reads(other) ? other : -1;
    };
    // If some d has a whole number in its interval, every larger d has. With an ulp of 2^e
    // the interval holds one from about d = -e log10(2) on: start just below that.
    int d = std::clamp(-((exponent * 1233) >> 12) - 1, 0, most);
    double n = wholeAt(d);
    if (n >= 0) {
        for (double fewer; d > 0 && (fewer = wholeAt(d - 1)) >= 0; --d)
            n = fewer;
    } else {
        while (d < most && (n = wholeAt(++d)) < 0) { }
        if (n < 0)
            return nullptr;
    }
    // n has at most nine digits (a float's shortest text has no more), so its digits stand
    // right-aligned in sixteen, zero-padded: the whole part and the decimals are then copied
    // out of them in fixed-size moves, with no loop over the digits.
    if (n >= 1e9)
        return nullptr;
    const auto digits = static_cast<std::uint32_t>(n);
    char padded[32] = {};
    std::memset(padded, '0', 7);
    padded[7] = static_cast<char>('0' + digits / 100000000);
    const std::uint64_t low = eightDigits(digits % 100000000);
    std::memcpy(padded + 8, &low, 8);
    const int wholeDigits = std::max(decimalDigitCount(digits) - d, 1);
    const char* const whole = padded + 16 - d - wholeDigits;
    std::memcpy(out, whole, 16);
    if (d == 0)
        return out + wholeDigits;
    out[wholeDigits] = point;
    std::memcpy(out + wholeDigits + 1, padded + 16 - d, 16);
    return out + wholeDigits + 1 + d;
}

} // namespace

char* writeShortestFloat(float value, char* out, char point)
{
    const float magnitude = std::fabs(value);
    if (magnitude >= 1e-3f && magnitude < 1e7f) {
        char* const begin = out;
        if (value < 0)
            *out++ = '-';
        if (char* const end = writeShortestInRange(magnitude, point, out))
            return end;
        out = begin;
    }
    const auto [end, error] = std::to_chars(out, out + 48, value, std::chars_format::fixed);
    if (error != std::errc())
        return out;
    std::replace(out, end, '.', point);
    return end;
}

void appendShortestFloat(float value, QChar decimalSeparator, QString& out)
{
    char buffer[48];
    const char* const end = writeShortestFloat(value, buffer);
    const qsizetype start = out.size();
    out.append(QLatin1String(buffer, end - buffer));
    if (decimalSeparator != u'.') {
        const qsizetype point = out.indexOf(u'.', start);
        if (point >= 0)
            out[point] = decimalSeparator;
    }
}

} // namespace runs
