/*
 * Turns the window's minute fields into seconds, feeds them to the OEE calculation and formats its
 * results as texts: times() converts each field with saturation, calculate copies the values into
 * the calculation's inputs and runs it, and the text builders read the computed outputs back,
 * doing sums and products in 64 bits so that no value wraps.
 */
#include "ui/Recalculation.h"

#include "model/UEfektOEE.h"
#include "platform/Numbers.h"
#include "util/Tmytime.h"

namespace recalculation {

using platform::extended;

std::int32_t minutesToSeconds(std::int32_t minutes)
{
    // Widened to 64 bits before multiplying, so 40,000,000 minutes (2.4e9 s) is clamped to
    // 2,147,483,647 instead of wrapping negative.
    return platform::saturate32(std::int64_t { minutes } * 60);
}

QString duration(std::int64_t seconds)
{
    return Tmytime::SecTcDGM64(seconds);
}

std::int64_t Times::sumOfLossesAndWork() const
{
    // The first term is widened so each addition happens in 64 bits; five 32-bit maxima, about
    // 1.07e10, still fit.
    return std::int64_t { planned } + unplanned + breakdowns + changeover + working;
}

Times Inputs::times() const
{
    return Times { minutesToSeconds(orderedMinutes), minutesToSeconds(plannedMinutes),
        minutesToSeconds(changeoverMinutes), minutesToSeconds(unplannedMinutes), minutesToSeconds(breakdownMinutes),
        minutesToSeconds(workingMinutes) };
}

void calculate(TEfektOEE& oee, const Inputs& in)
{
    const Times t = in.times();
    oee.dWe.CzasZamowiony = t.ordered;
    oee.dWe.CPracy = t.working;
    oee.dWe.CSPostojuP = t.planned;
    oee.dWe.CSPostojuNP = t.unplanned;
    oee.dWe.CSAwarii = t.breakdowns;
    oee.dWe.CSPrzezbrajania = t.changeover;
    oee.dWe.OptymalnyCzas_P = minutesToSeconds(in.normativeMinutes);
    oee.TrybStratyPrzezbrajania = in.changeoverMode;
    // Setup time has no field and is always zero.
    oee.dWe.CSUstawiania = 0;
    oee.dWe.Braki = static_cast<float>(in.rejects);
    oee.dWe.Wykonane = static_cast<float>(in.quantity);
    // Runs last, once every input above is in place; the text builders below read its results from
    // dWy and info.
    oee.policz();
}

QString consistencyLine(const Times& t)
{
    const std::int64_t o = t.ordered;
    const std::int64_t s = t.sumOfLossesAndWork();
    // Example: 480 ordered minutes (28,800 s) with losses and work summing to 29,400 s gives the
    // inconsistency line, while a sum of 27,000 s leaves 1,800 s unaccounted.
    if (o < s)
        return QStringLiteral("Niespójność danych\r\nsuma czasów [ ") + duration(s)
            + QStringLiteral(" ] > czasu zamówionego [ ") + duration(o) + QStringLiteral(" ] !");
    if (o == s)
        return QStringLiteral("----");
    return QStringLiteral("Czas nieozanczony (czas zamówiony - pozostałe czasy) :  ") + duration(o - s);
}

QString formulasText(const TEfektOEE& oee)
{
    const QString br = QStringLiteral("<br>");
    return oee.info.CzasOperacyjnySkladnikiHTML + br + oee.info.DostepnoscSkladnikiHTML + br
        + oee.info.WykorzystanieSkladnikiHTML + br;
}

Breakdowns breakdowns(std::int32_t breakdownSeconds, std::int32_t orderedSeconds, std::int32_t count)
{
    // For 3 breakdowns totalling 900 s within 28,800 s ordered, MTTR is 300 s and MTBF 9,600 s.
    const std::int64_t mttr = platform::Round(platform::floatDiv(breakdownSeconds, count));
    const std::int64_t mtbf = platform::Round(platform::floatDiv(orderedSeconds, count));
    return { duration(mttr), duration(mtbf) };
}

QString breakdownText(std::int32_t breakdownSeconds, std::int32_t orderedSeconds, std::int32_t count)
{
    const Breakdowns b = breakdowns(breakdownSeconds, orderedSeconds, count);
    return QStringLiteral("średni czas awarii:<br>") + QStringLiteral("  <b>MTTR:</b> ") + b.mttr
        + QStringLiteral("<br><br>średni czas między awariami:<br>") + QStringLiteral("  <b>MTBF:</b> ") + b.mtbf;
}

std::int64_t rejectRecoverySeconds(double cycleSeconds, std::int32_t rejects)
{
    // Multiplied in extended precision, so a fractional cycle time, say 2.4 s × 3 rejects = 7.2 s,
    // is rounded once at the end, to 7 s.
    return platform::RoundSaturated(extended { cycleSeconds } * rejects);
}

ReserveAndLoss reserveAndLoss(
    const TEfektOEE& oee, std::int32_t orderedSeconds, double cycleSeconds, std::int32_t rejects)
{
    using platform::sub32;
    const Tefekt_wy& r = oee.dWy;
    const std::int64_t recovery = rejectRecoverySeconds(cycleSeconds, rejects);
    // Reserve is ordered minus operating time, and availability loss is operating minus available
    // time; utilisation and its loss are taken from the calculation as they are.
    return { duration(r.CzasOperacyjny), duration(sub32(orderedSeconds, r.CzasOperacyjny)), duration(r.DostepnoscCzas),
        duration(sub32(r.CzasOperacyjny, r.DostepnoscCzas)), duration(r.Wykorzystanie), duration(r.WykorzystanieStrata),
        duration(recovery) };
}

QString reserveAndLossText(const TEfektOEE& oee, std::int32_t orderedSeconds, double cycleSeconds, std::int32_t rejects)
{
    const ReserveAndLoss t = reserveAndLoss(oee, orderedSeconds, cycleSeconds, rejects);
    const QString ind150 = QStringLiteral("<ind=\"150\">");
    const QString ind250 = QStringLiteral("<ind=\"250\">");
    const QString endBr = QStringLiteral("</font><br>");
    return QStringLiteral("Czas Operacyjny:") + ind150 + t.operating + ind250
        + QStringLiteral("<font color=\"clGreen\">Rezerwa:") + t.reserve + endBr + QStringLiteral("Czas Dostępny:")
        + ind150 + t.available + ind250 + QStringLiteral("<font color=\"clRed\">Strata:") + t.availabilityLoss + endBr
        + QStringLiteral("Czas Wykorzystania:") + ind150 + t.utilised + ind250
        + QStringLiteral("<font color=\"clRed\">Strata:") + t.utilisationLoss + endBr
        + QStringLiteral("Czas odtworzenia braków:") + ind250 + QStringLiteral("<font color=\"clred\">")
        + t.rejectRecovery;
}

} // namespace recalculation
