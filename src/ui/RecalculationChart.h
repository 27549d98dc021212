#pragma once

#include "chart/UOEEChart.h"

#include <cstdint>

class TEfektOEE;

namespace recalculation {

// The chart of a computed calculation with the window's layout.
TOEEChart chartOf(const TEfektOEE& oee, std::int32_t orderedSeconds, bool omitTimeBase);

} // namespace recalculation
