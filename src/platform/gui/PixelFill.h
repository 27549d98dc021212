#pragma once

#include <QRgb>

#include <cstddef>
#include <cwchar>

namespace platform {

// Sets the pixels [first, last) to `pixel`. A long span goes to the C library's fill of
// 32-bit units, which picks the widest stores the processor has when the program starts;
// a loop of ours is built for the baseline instruction set (16-byte stores at best).
inline void fillPixels(QRgb* first, QRgb* last, QRgb pixel)
{
    static_assert(sizeof(wchar_t) == sizeof(QRgb));
    constexpr std::ptrdiff_t longSpan = 32;
    if (last - first >= longSpan) {
        std::wmemset(
            reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(pixel), static_cast<std::size_t>(last - first));
        return;
    }
    for (; first < last; ++first)
        *first = pixel;
}

} // namespace platform
