#pragma once

#include <cstdint>

namespace platform {

// The pixels an ellipse inscribed in a w x h box covers: in row i of the box (0 at the
// top), the columns [gap, w - gap); gap is w when the row has no pixel. A pixel is
// covered when its centre lies inside or on the ellipse. Rows are symmetric: row i and
// row h - 1 - i have the same gap.
std::int64_t EllipseRowGap(std::int64_t i, std::int64_t w, std::int64_t h);

} // namespace platform
