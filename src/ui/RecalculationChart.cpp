/*
 * Builds the window's OEE chart from a computed calculation: it takes the layout for the time-base
 * choice, copies the five computed percentages, and labels the ordered time as a duration.
 */
#include "ui/RecalculationChart.h"

#include "model/UEfektOEE.h"
#include "ui/Recalculation.h"

namespace recalculation {

TOEEChart chartOf(const TEfektOEE& oee, std::int32_t orderedSeconds, bool omitTimeBase)
{
    TOEEChart chart = TOEEChart::windowLayout(!omitTimeBase);
    const Tefekt_wy& r = oee.dWy;
    chart.SetValues(r.CzasOperacyjnyProcent, r.DostepnoscProcent, r.WykorzystanieProcent, r.JakoscProcent, r.OEE);
    chart.z_label = QStringLiteral("czas zamówiony ") + duration(orderedSeconds);
    return chart;
}

} // namespace recalculation
