#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorv
{

/** True when two doubles are equal within rounding: both finite and their difference at most
    the smallest normal double or at most the double epsilon times the larger magnitude; values
    that are not both finite must be exactly equal (so NaN never equals anything). */
inline bool approximatelyEqual (double a, double b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<double>::min()
        || difference <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
}

} // namespace zorv
