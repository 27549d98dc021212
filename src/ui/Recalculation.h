#pragma once

#include <QString>
#include <cstdint>

class TEfektOEE;

// The text-building steps of the main window's recalculation, free of widgets so they
// can be tested directly and used without a display (Qt Core only; the chart is in
// RecalculationChart.h). The window reads its fields, calls these in order and shows
// the results.
namespace recalculation {

// Minutes of a field as seconds. A field being typed beyond its range can hold any
// 32-bit number; the product saturates at the 32-bit range instead of wrapping, so a
// time is never shown wrapped or negative.
std::int32_t minutesToSeconds(std::int32_t minutes);

// The duration text for a 64-bit count of seconds, in the one duration form of the
// library (sums of several fields can leave the 32-bit range).
QString duration(std::int64_t seconds);

// The times entered, in seconds.
struct Times {
    std::int32_t ordered = 0; // O
    std::int32_t planned = 0; // P
    std::int32_t changeover = 0; // Z
    std::int32_t unplanned = 0; // N
    std::int32_t breakdowns = 0; // A
    std::int32_t working = 0; // W

    // S = P + N + A + Z + W in 64 bits.
    std::int64_t sumOfLossesAndWork() const;
};

// Everything one recalculation reads from the window: minutes, pieces and counts as the
// fields read, the changeover classification's item index and the cycle time as displayed.
struct Inputs {
    std::int32_t orderedMinutes = 0;
    std::int32_t plannedMinutes = 0;
    std::int32_t changeoverMinutes = 0;
    std::int32_t unplannedMinutes = 0;
    std::int32_t breakdownMinutes = 0;
    std::int32_t workingMinutes = 0;
    std::int32_t normativeMinutes = 0;
    std::int32_t rejects = 0;
    std::int32_t quantity = 0;
    std::int32_t breakdownCount = 0;
    std::int32_t changeoverMode = 0;
    bool omitTimeBase = false;
    double cycleSeconds = 0;
    QString cycleText; // the cycle time as its field shows it
    std::int32_t piecesPerCycle = 0; // shown with the inputs; no result depends on it

    Times times() const;
    bool operator==(const Inputs&) const = default;
};

// Fills the calculation's inputs as the window does and runs it.
void calculate(TEfektOEE& oee, const Inputs& in);

// Whether the times add up to the ordered time, as the red line under the inputs says it.
QString consistencyLine(const Times& t);

// Operating time, availability and utilisation formulas of a computed calculation.
QString formulasText(const TEfektOEE& oee);

// MTTR and MTBF as duration texts.
struct Breakdowns {
    QString mttr;
    QString mtbf;
};

// MTTR and MTBF for `count` breakdowns. A count of 0 raises the platform's division
// error (EZeroDivide, or EInvalidOp when the breakdown time is 0 as well).
Breakdowns breakdowns(std::int32_t breakdownSeconds, std::int32_t orderedSeconds, std::int32_t count);
QString breakdownText(std::int32_t breakdownSeconds, std::int32_t orderedSeconds, std::int32_t count);

// The times of the reserve and losses text, as duration texts.
struct ReserveAndLoss {
    QString operating;
    QString reserve;
    QString available;
    QString availabilityLoss;
    QString utilised;
    QString utilisationLoss;
    QString rejectRecovery;
};

// The time needed to remake the rejects in whole seconds: cycle time (as displayed) times
// rejects, rounded into 64 bits and saturated there.
std::int64_t rejectRecoverySeconds(double cycleSeconds, std::int32_t rejects);

// Reserve and loss times and the time needed to remake the rejects: cycle time
// (as displayed) times rejects, rounded into 64 bits and saturated there, so any value a
// cycle-time field can read gives a duration and never an error.
ReserveAndLoss reserveAndLoss(
    const TEfektOEE& oee, std::int32_t orderedSeconds, double cycleSeconds, std::int32_t rejects);
QString reserveAndLossText(
    const TEfektOEE& oee, std::int32_t orderedSeconds, double cycleSeconds, std::int32_t rejects);

} // namespace recalculation
