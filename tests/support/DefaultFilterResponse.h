#pragma once

#include <vector>

namespace quivet::test
{

/** The first samples of a unit sample through a point's filters at their defaults: a 20 Hz
    high-pass, then a 20 kHz low-pass, JUCE's state-variable filters. The reference the
    end-to-end tests compare each tap with. */
std::vector<double> defaultFilterResponse (double sampleRate, int numSamples);

} // namespace quivet::test
