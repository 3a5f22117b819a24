#pragma once

#include <cstdint>

namespace zorv
{

/** StackBlur on one 8-bit channel, in place: rows first, then columns.

    The blur weighs neighbours by a triangle of width 2 r + 1 and costs the same for every
    radius. The radius is limited to 1..254 (0 counts as 1); the division by the kernel's weight
    uses the algorithm's usual multiply-and-shift pairs, so results match other StackBlur
    implementations bit for bit. lineStride is in bytes. Any thread; no allocation beyond a
    small stack of 2 r + 1 bytes. */
void stackBlurSingleChannel (std::uint8_t* pixels, int width, int height, int lineStride, int radius);

/** The multiplier and the shift that divide by (r + 1)² for a radius r in 0..254. */
std::uint32_t stackBlurMultiplier (int radius);
int stackBlurShift (int radius);

} // namespace zorv
