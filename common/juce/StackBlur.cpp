/*
 * Blurs one 8-bit channel in place with the stack blur: one pass over every row, then one over
 * every column, both through the same line routine with different steps. Along a line the routine
 * keeps a weighted running sum, the sums of the pixels entering and leaving the kernel's two
 * halves, and a ring of 2 r + 1 recent pixels, so each output costs the same whatever the radius.
 * The division by (r + 1)² is a multiply and a shift taken from tables built at compile time.
 */
#include "StackBlur.h"

#include <algorithm>
#include <array>

namespace zorv
{
namespace
{
constexpr int maxRadius = 254;

// The algorithm's published tables: for the kernel weight d = (r + 1)², the shift is the
// smallest one with 2^shift > 256 d, and the multiplier is 2^shift / d rounded up.
struct Tables
{
    std::array<std::uint32_t, maxRadius + 1> multiplier {};
    std::array<int, maxRadius + 1> shift {};
};

// For radius 1 the divisor is 4, the shift is 11 (2048 > 1024) and the multiplier is 512, so a
// full sum of 255 × 4 = 1020 gives 1020 × 512 >> 11 = 255.
constexpr Tables makeTables()
{
    Tables tables;
    for (int r = 0; r <= maxRadius; ++r)
    {
        const std::uint64_t divisor = static_cast<std::uint64_t> (r + 1) * static_cast<std::uint64_t> (r + 1);
        int shift = 0;
        while ((std::uint64_t { 1 } << shift) <= 256 * divisor)
            ++shift;
        const std::uint64_t power = std::uint64_t { 1 } << shift;
        tables.multiplier[static_cast<std::size_t> (r)] = static_cast<std::uint32_t> ((power + divisor - 1) / divisor);
        tables.shift[static_cast<std::size_t> (r)] = shift;
    }
    return tables;
}

constexpr Tables tables = makeTables();

// Radius 0 becomes 1 for the blur, unlike the table lookups below, which accept 0.
int clampRadius (int radius)
{
    return std::clamp (radius, 1, maxRadius);
}

/** One pass over `count` lines of `length` pixels each; `step` moves along a line and
    `lineStep` to the next line, both in bytes. */
void blurLines (std::uint8_t* pixels, int length, int count, int step, int lineStep, int radius,
                std::uint8_t* stack)
{
    const int div = radius * 2 + 1;
    const int last = length - 1;
    const std::uint64_t multiplier = tables.multiplier[static_cast<std::size_t> (radius)];
    const int shift = tables.shift[static_cast<std::size_t> (radius)];

    for (int line = 0; line < count; ++line)
    {
        std::uint8_t* const start = pixels + static_cast<std::ptrdiff_t> (line) * lineStep;
        std::uint64_t sum = 0, sumIn = 0, sumOut = 0;

        // The line's first pixel stands in for the part before the edge: it is repeated r + 1
        // times, weighted 1 up to r + 1, and all of it counts as leaving.
        for (int i = 0; i <= radius; ++i)
        {
            stack[i] = start[0];
            sum += static_cast<std::uint64_t> (start[0]) * static_cast<std::uint64_t> (i + 1);
            sumOut += start[0];
        }

        const std::uint8_t* source = start;
        // The right half holds pixels 1 to r, weighted r down to 1; on lines shorter than r + 1
        // the last pixel repeats.
        for (int i = 1; i <= radius; ++i)
        {
            if (i <= last)
                source += step;
            stack[i + radius] = *source;
            sum += static_cast<std::uint64_t> (*source) * static_cast<std::uint64_t> (radius + 1 - i);
            sumIn += *source;
        }

        int stackPosition = radius;
        int sourcePosition = std::min (radius, last);
        source = start + static_cast<std::ptrdiff_t> (sourcePosition) * step;
        std::uint8_t* destination = start;

        for (int i = 0; i < length; ++i)
        {
            *destination = static_cast<std::uint8_t> ((sum * multiplier) >> shift);
            destination += step;
            sum -= sumOut;

            int stackStart = stackPosition + div - radius;
            if (stackStart >= div)
                stackStart -= div;
            std::uint8_t* slot = stack + stackStart;

            sumOut -= *slot;

            if (sourcePosition < last)
            {
                source += step;
                ++sourcePosition;
            }

            *slot = *source;
            sumIn += *source;
            sum += sumIn;

            if (++stackPosition >= div)
                stackPosition = 0;
            slot = stack + stackPosition;

            sumOut += *slot;
            sumIn -= *slot;
        }
    }
}
} // namespace

std::uint32_t stackBlurMultiplier (int radius)
{
    return tables.multiplier[static_cast<std::size_t> (std::clamp (radius, 0, maxRadius))];
}

int stackBlurShift (int radius)
{
    return tables.shift[static_cast<std::size_t> (std::clamp (radius, 0, maxRadius))];
}

void stackBlurSingleChannel (std::uint8_t* pixels, int width, int height, int lineStride, int radius)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;

    const int r = clampRadius (radius);
    std::array<std::uint8_t, maxRadius * 2 + 1> stack {};

    blurLines (pixels, width, height, 1, lineStride, r, stack.data());
    blurLines (pixels, height, width, lineStride, 1, r, stack.data());
}

} // namespace zorv
