#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** A high-pass followed by a low-pass on a few channels: two 12 dB/octave state-variable
    filters in topology-preserving-transform form with a resonance of 1/sqrt(2). Gives the same
    samples as two `juce::dsp::StateVariableTPTFilter<float>` in series, within float rounding
    (the coefficients are the JUCE filter's own). It runs both filters and up to four channels
    in one pass over the block, the channels side by side in one vector, and its state update is
    rearranged so that each sample waits for three arithmetic steps of the previous one instead
    of seven: the filters cost a fraction of the JUCE pair.

    Cut-offs are kept within 0..0.49 x the sample rate: at or above half the sample rate the
    filter's coefficients turn negative and it blows up.

    Life: construct -> prepare (allocates) -> setCutoffFrequencies / process / reset on the
    audio thread (no allocation, no lock) -> destroy. One thread at a time.
*/
class HighLowPassFilter
{
public:
    /** The highest cut-off, as a share of the sample rate. */
    static constexpr double maximumCutoffRatio = 0.49;

    /** For the given channels and sample rate. Clears the filters' state and sets the cut-offs
        to 20 Hz and 20 kHz. Not real-time safe. */
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    /** Hz. Values that are not numbers count as 0; both are limited to 0..0.49 x the sample
        rate. The coefficients are worked out again only when a cut-off changes. Audio thread. */
    void setCutoffFrequencies (float highPassHz, float lowPassHz) noexcept;

    float getHighPassCutoff() const noexcept { return highPass.cutoffHz; }
    float getLowPassCutoff() const noexcept { return lowPass.cutoffHz; }

    /** Filters the first min(block, prepared) channels of the block in place. A channel whose
        state is no longer finite after the block (a NaN or an infinity came in) starts the
        next block from silence. Audio thread; allocates nothing. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Zeroes the filters' state. Audio thread. */
    void reset() noexcept;

    /** Limits a cut-off as setCutoffFrequencies does. */
    static float limitCutoff (float cutoffHz, double sampleRate) noexcept;

private:
    /** One filter's coefficients. With d = x - s2, the JUCE filter's step is
            yHP = h d - h k s1                       (k = g + R2)
            s1' = s1 + 2 g yHP = (s1 - a1 s1) + b1 d (a1 = 2 g h k, b1 = 2 g h)
            s2' = s2 + 2 g yBP = (s2 + a2 s1) + b2 d (a2 = 2 g (1 - g h k), b2 = 2 g^2 h)
            yLP = (s2 + s2') / 2
        The products are worked out in double from the JUCE filter's float g, h and R2. */
    struct Coefficients
    {
        float cutoffHz = -1.0f;
        float g = 0.0f, h = 0.0f, R2 = 0.0f;
        float hk = 0.0f, a1 = 0.0f, b1 = 0.0f, a2 = 0.0f, b2 = 0.0f;

        void update (float newCutoffHz, double sampleRate) noexcept;
    };

    template <int numLanes>
    void processLanes (float* const* channels, int numSamples, int firstChannel) noexcept;

    double sampleRate = 44100.0;
    int numChannels = 0;
    Coefficients highPass, lowPass;
    // Per channel: the two integrator states of each filter.
    std::vector<float> highS1, highS2, lowS1, lowS2;
};
