/*
 * Feeds a unit impulse through a fresh 20 Hz high-pass and then a 20 kHz low-pass state-variable
 * filter, one sample at a time on channel 0, and returns the first numSamples outputs as doubles.
 */
#include "DefaultFilterResponse.h"

#include <juce_dsp/juce_dsp.h>

namespace quivet::test
{

std::vector<double> defaultFilterResponse (double sampleRate, int numSamples)
{
    juce::dsp::StateVariableTPTFilter<float> highPass, lowPass;
    // The block size of 512 only sizes preparation; samples are fed one by one.
    const juce::dsp::ProcessSpec spec { sampleRate, 512, 1 };
    highPass.prepare (spec);
    lowPass.prepare (spec);
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    highPass.setCutoffFrequency (20.0f);
    lowPass.setCutoffFrequency (20000.0f);

    std::vector<double> response;
    for (int i = 0; i < numSamples; ++i)
        response.push_back (lowPass.processSample (0, highPass.processSample (0, i == 0 ? 1.0f : 0.0f)));
    return response;
}

} // namespace quivet::test
