/*
 * Works out, for each row of an ellipse inscribed in a box, how many columns stay empty on each
 * side, by testing pixel centres against the ellipse equation.
 */
#include "platform/gui/EllipseRows.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::int64_t EllipseRowGap(std::int64_t i, std::int64_t w, std::int64_t h)
{
    if (i < 0 || i >= h)
        return w;
    const long double a = static_cast<long double>(w) / 2;
    const long double b = static_cast<long double>(h) / 2;
    const long double u = std::fabs(static_cast<long double>(i) + 0.5L - b) / b;
    if (u > 1)
        return w;
    const long double half = a * std::sqrt(1 - u * u);
    // First column whose centre fits inside the half-width; e.g. w = h = 4, i = 0: u = 0.75, half
    // ≈ 1.32, ceil(0.18) gives gap 1, so the columns are [1, 3).
    auto j = static_cast<std::int64_t>(std::ceil(a - half - 0.5L));
    j = std::max<std::int64_t>(j, 0);
    return 2 * j > w - 1 ? w : j;
}

} // namespace platform
