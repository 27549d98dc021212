/*
 * Runs calculate on the inputs and copies its figures and texts into Results. It then adds the
 * reserve and loss texts, the consistency line and the warnings. MTTR and MTBF come last, inside a
 * try, so a platform::Error there leaves every other field filled and puts its message in error.
 */
#include "runs/Run.h"

#include "model/UEfektOEE.h"
#include "platform/Errors.h"

namespace runs {

Results compute(const recalculation::Inputs& in)
{
    using namespace recalculation;
    const Times t = in.times();
    TEfektOEE oee;
    calculate(oee, in);
    const Tefekt_wy& r = oee.dWy;

    Results out;
    out.operatingSeconds = r.CzasOperacyjny;
    out.availableSeconds = r.DostepnoscCzas;
    out.utilisedSeconds = r.Wykorzystanie;
    out.utilisationLossSeconds = r.WykorzystanieStrata;
    out.operatingPercent = r.CzasOperacyjnyProcent;
    out.availabilityPercent = r.DostepnoscProcent;
    out.utilisationPercent = r.WykorzystanieProcent;
    out.qualityPercent = r.JakoscProcent;
    out.oeePercent = r.OEE;
    out.operatingText = r.CzasOperacyjnyProcentTXT;
    out.availabilityText = r.DostepnoscProcentTXT;
    out.utilisationText = r.WykorzystanieProcentTXT;
    out.qualityText = r.JakoscProcentStr;
    out.oeeText = r.OEETXT;

    const ReserveAndLoss times = reserveAndLoss(oee, t.ordered, in.cycleSeconds, in.rejects);
    out.reserve = times.reserve;
    out.availabilityLoss = times.availabilityLoss;
    out.utilisationLoss = times.utilisationLoss;
    out.rejectRecovery = times.rejectRecovery;
    out.consistency = consistencyLine(t);
    // Turned into "\n" line breaks, as the Results field states.
    out.consistency.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.warnings = plainWarnings(oee);

    // The window shows everything above before MTTR and MTBF raise the division error.
    try {
        const Breakdowns b = breakdowns(t.breakdowns, t.ordered, in.breakdownCount);
        out.mttr = b.mttr;
        out.mtbf = b.mtbf;
    } catch (const platform::Error& e) {
        out.error = e.message();
    }
    return out;
}

} // namespace runs
