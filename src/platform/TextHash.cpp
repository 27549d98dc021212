/*
 * Hashes text by folding its UTF-16 bytes into a 64-bit state, eight bytes at a time, through mix;
 * hashCombine reuses the same mix to add further values to a hash.
 */
#include "platform/TextHash.h"

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15u;

std::uint64_t mix(std::uint64_t h, std::uint64_t word)
{
    h = (h ^ word) * multiplier;
    return h ^ (h >> 32);
}

} // namespace

std::size_t textHash(QStringView text, std::size_t seed)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.utf16());
    auto left = static_cast<std::size_t>(text.size()) * sizeof(char16_t);
    // The byte length goes in first, so texts that differ only by trailing zero units hash apart
    // even though their zero-filled tail words match.
    std::uint64_t h = mix(seed, left);
    for (; left >= sizeof(std::uint64_t); left -= sizeof(std::uint64_t), bytes += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        h = mix(h, word);
    }
    if (left > 0) {
        // The tail is zero-filled: 5 units are 10 bytes, one full word in the loop plus 2 bytes
        // here.
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, left);
        h = mix(h, word);
    }
    return static_cast<std::size_t>(h);
}

std::size_t hashCombine(std::size_t hash, std::size_t value)
{
    return static_cast<std::size_t>(mix(hash, value));
}

} // namespace platform
