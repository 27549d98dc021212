#pragma once

#include "journal/Store.h"

namespace journal {

// Fills the percentages and their texts of `sums` from its summed times and counts, each
// as the calculation forms the percentage of one run from that run's times, so that a
// roll-up of a single run shows that run's own figures.
void formPercentages(RollUp& sums);

// The Polish name of a grouping, as the window offers it and the exports head its column.
QString groupingName(Grouping grouping);

} // namespace journal
