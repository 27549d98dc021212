#pragma once

#include "runs/Run.h"

// What a stored description may hold: each text within its column's length and made of
// whole characters. Raises journal::Error with a message naming the field otherwise.
namespace journal {

void checkDescription(const runs::Description& d);

} // namespace journal
