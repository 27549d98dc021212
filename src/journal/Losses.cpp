/*
 * Turns one run's inputs and its stored utilisation loss into the seconds lost by each cause, one
 * slot per LossCause, for the store to keep with the run.
 */
#include "journal/Losses.h"

#include "model/UEfektOEE.h"

#include <algorithm>

namespace journal {

LossSeconds lossesOf(const runs::Run& run)
{
    const recalculation::Inputs& in = run.inputs;
    const recalculation::Times t = in.times();
    const std::int32_t normative = recalculation::minutesToSeconds(in.normativeMinutes);
    LossSeconds out {};
    const auto set = [&out](LossCause cause, std::int64_t seconds) {
        // The enum's value is the array index, so each cause fills its own slot; a negative time
        // such as -120 is stored as 0.
        out[static_cast<std::size_t>(cause)] = std::max<std::int64_t>(seconds, 0);
    };
    set(LossCause::PlannedStoppages, t.planned);
    set(LossCause::Changeover, changeoverLossSeconds(in.changeoverMode, t.changeover, normative));
    set(LossCause::UnplannedStoppages, t.unplanned);
    set(LossCause::Breakdowns, t.breakdowns);
    set(LossCause::UtilisationLoss, run.results.utilisationLossSeconds);
    set(LossCause::QualityLoss, recalculation::rejectRecoverySeconds(in.cycleSeconds, in.rejects));
    return out;
}

} // namespace journal
