#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <utility>
#include <vector>

/** Finds the delayed copies of a known input in a rendered output: plain functions of the
    samples, so they run the same in the host and in tests.

    The output is modelled as a sum of copies of the input, each with a lag and a gain per
    channel. With an impulse as input the output already is that sum; for any other input the
    input's spectrum is divided out of the output's (regularised deconvolution: a
    cross-correlation whitened by the input's own spectrum). Copies are then taken one by one,
    the strongest first, and each one's whole response to the input (main peak and sidelobes)
    is subtracted before the next is looked for, so a sidelobe is never reported as a copy.
    Last, the gains of all copies are fitted together (least squares of the output against the
    delayed input), so a copy cut off by the end of the output still shows its full gain. */
class TapFinder
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        /** Copies weaker than this (linear gain relative to the input, in every channel) are not reported. */
        float thresholdGain = 0.01f;
        /** A peak closer than this to a stronger copy belongs to that copy (filter ringing,
            interpolation between two samples); it is not a copy of its own. */
        double minimumSpacingMs = 5.0;
        int maximumCopies = 64;
    };

    struct Copy
    {
        int lagSamples = 0;
        /** Signed gain of the loudest channel, relative to the input. */
        float gain = 0.0f;
        /** Signed gain per output channel. */
        std::vector<float> channelGains;
    };

    /** How far the input resembles itself shifted: the largest value of its autocorrelation at
        least the minimum spacing away from lag 0, relative to lag 0. Near 1 (a steady tone) the
        output cannot tell a lag from one a period away. 0 for an impulse. */
    struct SelfSimilarity
    {
        float level = 0.0f;
        int lagSamples = 0;
    };

    /** The copies of `reference` (mono, e.g. the mix of the input channels) in `output`,
        ordered by lag. Lags run from 0 to the output's length; a silent reference gives none. */
    static std::vector<Copy> findCopies (const float* reference, int referenceLength,
                                         const juce::AudioBuffer<float>& output, const Settings& settings,
                                         SelfSimilarity* selfSimilarity = nullptr);

    /** Sample indices where the signal starts after at least `quietMs` below a tenth of its peak
        (the first sound counts as an onset too). */
    static std::vector<int> findOnsets (const float* samples, int numSamples, double sampleRate, double quietMs = 10.0);

    /** What the host prints for the copies found: the dry copy (the one at the reported latency)
        and the taps, one line each, in a fixed, machine-readable format:
            "dry: 0 samples, gain 0.707, channels 0.707 0.707"   (or "dry: none")
            "tap 1: 24000 samples, 500.000 ms, 0.2500 bars, gain 0.707, channels 0.707 0.707"
            "taps: 4"
        The bars field is left out when no tempo or time signature is known. */
    struct Tempo
    {
        double bpm = 120.0;
        int numerator = 4, denominator = 4;
    };
    static juce::StringArray describe (const std::vector<Copy>& copies, int latencySamples, double sampleRate,
                                       std::optional<Tempo> tempo);

    /** Length of one bar in seconds (quarter-note tempo, n/d time signature). */
    static double barSeconds (const Tempo& tempo);
};
