/*
 * Checks the single-channel stack blur on 8-bit buffers. The tests cover its per-radius
 * multiply-and-shift constants and stackBlurSingleChannel, which blurs a width-by-height area in
 * place at a given row stride. The cases are a uniform area, a single bright point, radius 0, an
 * oversized radius and empty input.
 */
#include "common/juce/StackBlur.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using zorv::stackBlurSingleChannel;

// (sum * multiplier) >> shift stands in for division by the kernel weight (r + 1)^2. For radius 1,
// 512 / 2^11 = 1/4; for radius 2, 456 / 2^12 ≈ 0.111 ≈ 1/9.
TEST (StackBlur, DividesByTheKernelWeightWithThePublishedMultiplyAndShiftPairs)
{
    struct Case
    {
        int radius;
        std::uint32_t multiplier;
        int shift;
    };
    const Case cases[] = {
        { 0, 512, 9 },   { 1, 512, 11 },  { 2, 456, 12 },  { 4, 328, 13 },   { 6, 335, 14 },
        { 12, 388, 16 }, { 22, 496, 18 }, { 240, 289, 24 }, { 254, 259, 24 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (zorv::stackBlurMultiplier (c.radius), c.multiplier) << "radius " << c.radius;
        EXPECT_EQ (zorv::stackBlurShift (c.radius), c.shift) << "radius " << c.radius;
    }
}

TEST (StackBlur, AnEvenAreaStaysExactlyTheSame)
{
    for (int radius : { 1, 2, 5, 17, 254 })
    {
        std::vector<std::uint8_t> pixels (20 * 10, 200);
        stackBlurSingleChannel (pixels.data(), 20, 10, 20, radius);
        for (auto value : pixels)
            ASSERT_EQ (value, 200) << "radius " << radius;
    }
}

TEST (StackBlur, ASinglePointSpreadsAsATriangleOnBothAxes)
{
    // Radius 2: weights 1 2 3 2 1 over 9 on each axis.
    constexpr int size = 9, stride = 12;
    // Each row is 12 bytes, but only the first 9 are image, so the last 3 bytes of every row check
    // that the stride is honoured.
    std::vector<std::uint8_t> pixels (stride * size, 0);
    pixels[4 * stride + 4] = 255;
    stackBlurSingleChannel (pixels.data(), size, size, stride, 2);

    auto at = [&] (int x, int y) { return static_cast<int> (pixels[static_cast<std::size_t> (y * stride + x)]); };
    // The centre keeps weight 3 of 9 on each axis, with integer division after each pass: 255 * 3
    // / 9 = 85, then 85 * 3 / 9 = 28.
    EXPECT_EQ (at (4, 4), 255 * 3 / 9 * 3 / 9);
    EXPECT_EQ (at (4, 4 - 1), at (4, 4 + 1));
    EXPECT_EQ (at (4 - 2, 4), at (4 + 2, 4));
    EXPECT_GT (at (4, 4), at (5, 4));
    EXPECT_GT (at (5, 4), at (6, 4));
    // Column 7 is 3 px from the centre, beyond radius 2.
    EXPECT_EQ (at (7, 4), 0);
    EXPECT_EQ (at (4, 1), 0);
    for (int y = 0; y < size; ++y)
        for (int x = size; x < stride; ++x)
            EXPECT_EQ (at (x, y), 0) << "the padding past each row stays untouched";
}

TEST (StackBlur, RadiusZeroBlursAsRadiusOne)
{
    std::vector<std::uint8_t> zero (5 * 5, 0), one (5 * 5, 0);
    zero[12] = one[12] = 255;
    stackBlurSingleChannel (zero.data(), 5, 5, 5, 0);
    stackBlurSingleChannel (one.data(), 5, 5, 5, 1);
    // Radius 0 must give the same result as radius 1, and it must still spread the point.
    EXPECT_EQ (zero, one);
    EXPECT_LT (zero[12], 255);
}

TEST (StackBlur, HugeRadiiAreLimitedAndEmptyImagesIgnored)
{
    std::vector<std::uint8_t> pixels (4 * 4, 100);
    // The huge radius is limited and a uniform area stays uniform. The calls with a null buffer
    // and with zero width must simply return.
    stackBlurSingleChannel (pixels.data(), 4, 4, 4, 100000);
    for (auto value : pixels)
        EXPECT_EQ (value, 100);
    stackBlurSingleChannel (nullptr, 4, 4, 4, 3);
    stackBlurSingleChannel (pixels.data(), 0, 4, 4, 3);
}

} // namespace
