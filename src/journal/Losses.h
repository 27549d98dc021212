#pragma once

#include "journal/Store.h"
#include "runs/Run.h"

#include <array>
#include <cstdint>

namespace journal {

constexpr std::size_t lossCauseCount = 6;

// The seconds one run lost by each cause, indexed by LossCause. A cause the inputs give a
// negative time (rest time entered as a loss, effective work above the available time) lost
// nothing: a negative value would hide the other runs' losses in a sum.
using LossSeconds = std::array<std::int64_t, lossCauseCount>;

// Computed once when the run is stored (and for the runs of an older journal when it is
// brought up to date), so that the losses of many runs are sums in the engine. Reads the
// inputs and the stored utilisation loss of the results.
LossSeconds lossesOf(const runs::Run& run);

} // namespace journal
