#include "runs/Columns.h"

#include "platform/NumberFormat.h"
#include "platform/NumberText.h"
#include "ui/Unit1Layout.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>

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

// Lines of a multi-line text on one line, so that every run stays one line of its file.
void appendOneLine(const QString& text, QString& out)
{
    if (!text.contains(u'\n')) {
        out.append(text);
        return;
    }
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("; "));
    line.replace(u'\n', QStringLiteral("; "));
    out.append(line);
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

// A whole number as the window's whole-number fields read it, within 32 bits and, for a
// choice, within [minimum, maximum].
QString readWholeInto(QStringView cell, std::int32_t& field, std::int32_t minimum, std::int32_t maximum)
{
    const std::optional<platform::WholeNumber> n = platform::readWholeNumberChecked(cell);
    if (!n)
        return (cell.trimmed().isEmpty() ? QStringLiteral("empty, not a whole number:")
                                         : QStringLiteral("not a whole number:"))
            + quoted(cell);
    if (n->beyond32Bits)
        return QStringLiteral("beyond the 32-bit range:") + quoted(cell);
    if (n->value < minimum || n->value > maximum)
        return QStringLiteral("not a whole number from %1 to %2:").arg(minimum).arg(maximum) + quoted(cell);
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

QString readChangeoverMode(QStringView cell, Run& run)
{
    return readWholeInto(cell, run.inputs.changeoverMode, 0, 2);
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

template <float Results::*Field> void writePercent(const Run& run, NumberStyle style, QString& out)
{
    appendShortestFloat(run.results.*Field, style.decimalSeparator, out);
}

template <QString Results::*Field> void writeResultText(const Run& run, NumberStyle, QString& out)
{
    out.append(run.results.*Field);
}

template <QString Results::*Field> void writeResultLines(const Run& run, NumberStyle, QString& out)
{
    appendOneLine(run.results.*Field, out);
}

using L = QLatin1String;
constexpr Part D = Part::Description, I = Part::Input, R = Part::Result;
constexpr CellKind N = CellKind::Number, T = CellKind::Text;

const Column table[] = {
    { L("date"), D, T, readDate, writeDate },
    { L("start"), D, T, readStart, writeStart },
    { L("line"), D, T, readText<&Description::line>, writeText<&Description::line> },
    { L("shift"), D, T, readText<&Description::shift>, writeText<&Description::shift> },
    { L("order"), D, T, readText<&Description::order>, writeText<&Description::order> },
    { L("note"), D, T, readText<&Description::note>, writeText<&Description::note> },
    { L("saved_at"), D, T, readSavedAt, writeSavedAt },
    { L("saved_by"), D, T, readText<&Description::savedBy>, writeText<&Description::savedBy> },

    { L("ordered_min"), I, N, readWhole<&Inputs::orderedMinutes>, writeWhole<&Inputs::orderedMinutes> },
    { L("planned_stops_min"), I, N, readWhole<&Inputs::plannedMinutes>, writeWhole<&Inputs::plannedMinutes> },
    { L("changeover_min"), I, N, readWhole<&Inputs::changeoverMinutes>, writeWhole<&Inputs::changeoverMinutes> },
    { L("unplanned_stops_min"), I, N, readWhole<&Inputs::unplannedMinutes>, writeWhole<&Inputs::unplannedMinutes> },
    { L("breakdowns_min"), I, N, readWhole<&Inputs::breakdownMinutes>, writeWhole<&Inputs::breakdownMinutes> },
    { L("working_min"), I, N, readWhole<&Inputs::workingMinutes>, writeWhole<&Inputs::workingMinutes> },
    { L("normative_changeover_min"), I, N, readWhole<&Inputs::normativeMinutes>,
        writeWhole<&Inputs::normativeMinutes> },
    { L("rejects"), I, N, readWhole<&Inputs::rejects>, writeWhole<&Inputs::rejects> },
    { L("quantity"), I, N, readWhole<&Inputs::quantity>, writeWhole<&Inputs::quantity> },
    { L("pieces_per_cycle"), I, N, readWhole<&Inputs::piecesPerCycle>, writeWhole<&Inputs::piecesPerCycle> },
    { L("breakdown_count"), I, N, readWhole<&Inputs::breakdownCount>, writeWhole<&Inputs::breakdownCount> },
    { L("cycle_s"), I, N, readCycle, writeCycle },
    { L("changeover_mode"), I, N, readChangeoverMode, writeWhole<&Inputs::changeoverMode> },
    { L("omit_time_base"), I, N, readOmitTimeBase, writeOmitTimeBase },

    { L("operating_s"), R, N, nullptr, writeSeconds<&Results::operatingSeconds> },
    { L("available_s"), R, N, nullptr, writeSeconds<&Results::availableSeconds> },
    { L("utilised_s"), R, N, nullptr, writeSeconds<&Results::utilisedSeconds> },
    { L("utilisation_loss_s"), R, N, nullptr, writeSeconds<&Results::utilisationLossSeconds> },
    { L("operating_pct"), R, N, nullptr, writePercent<&Results::operatingPercent> },
    { L("availability_pct"), R, N, nullptr, writePercent<&Results::availabilityPercent> },
    { L("utilisation_pct"), R, N, nullptr, writePercent<&Results::utilisationPercent> },
    { L("quality_pct"), R, N, nullptr, writePercent<&Results::qualityPercent> },
    { L("oee_pct"), R, N, nullptr, writePercent<&Results::oeePercent> },
    { L("operating_text"), R, T, nullptr, writeResultText<&Results::operatingText> },
    { L("availability_text"), R, T, nullptr, writeResultText<&Results::availabilityText> },
    { L("utilisation_text"), R, T, nullptr, writeResultText<&Results::utilisationText> },
    { L("quality_text"), R, T, nullptr, writeResultText<&Results::qualityText> },
    { L("oee_text"), R, T, nullptr, writeResultText<&Results::oeeText> },
    { L("mttr"), R, T, nullptr, writeResultText<&Results::mttr> },
    { L("mtbf"), R, T, nullptr, writeResultText<&Results::mtbf> },
    { L("reserve"), R, T, nullptr, writeResultText<&Results::reserve> },
    { L("availability_loss"), R, T, nullptr, writeResultText<&Results::availabilityLoss> },
    { L("utilisation_loss"), R, T, nullptr, writeResultText<&Results::utilisationLoss> },
    { L("reject_recovery"), R, T, nullptr, writeResultText<&Results::rejectRecovery> },
    { L("consistency"), R, T, nullptr, writeResultLines<&Results::consistency> },
    { L("warnings"), R, T, nullptr, writeResultLines<&Results::warnings> },
    { L("error"), R, T, nullptr, writeResultLines<&Results::error> },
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

} // namespace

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

void appendShortestFloat(float value, QChar decimalSeparator, QString& out)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed);
    const qsizetype start = out.size();
    out.append(QLatin1String(buffer, error == std::errc() ? end - buffer : 0));
    if (decimalSeparator != u'.') {
        const qsizetype point = out.indexOf(u'.', start);
        if (point >= 0)
            out[point] = decimalSeparator;
    }
}

} // namespace runs
