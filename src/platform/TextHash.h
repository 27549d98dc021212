#pragma once

#include <QStringView>
#include <cstddef>

namespace platform {

// A cheap hash of a text's UTF-16 code units, for caches that compare the whole key on a
// match anyway: it reads eight bytes a step and calls nothing, where Qt's string hash costs
// far more on some processors and leaves their vector unit in a slow state.
std::size_t textHash(QStringView text, std::size_t seed = 0);

// Mixes a further value into a hash.
std::size_t hashCombine(std::size_t hash, std::size_t value);

} // namespace platform
