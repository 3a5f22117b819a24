#pragma once

// A frozen copy of the delay voice's delay stage from when every point kept its own delay
// line: the reference the engine's output is compared with, sample by sample. Do not change it
// to follow the product.

#include <juce_dsp/juce_dsp.h>
#include <cstddef>
#include <vector>

namespace quivet::reference
{
/** A delay of a few channels by a fractional number of samples, reading between the two
    nearest samples with linear interpolation: out[n] = x[n - d] + f x (x[n - d - 1] - x[n - d])
    for a delay of d + f samples (0 <= f < 1). Gives the same samples as
    `juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>` with the same
    maximum delay, but works a block at a time (a few copies and one vectorised loop per channel
    instead of a push and a pop per sample), and forgets its history in constant time.

    Life: construct -> prepare (allocates the memory: channels x (maximum delay + 1) floats, and
    touches it so that the audio thread never meets a fresh page) -> setDelay / process / reset
    on the audio thread (no allocation, no lock) -> destroy. One thread at a time.
*/
class LinearDelay
{
public:
    /** Not real-time safe. All arguments are taken as at least 1 (maximumDelaySamples at least
        3, the smallest memory of the JUCE delay line); leaves the delay at 0 and the history
        silent. */
    void prepare (int numChannels, int maximumBlockSize, int maximumDelaySamples);

    /** Samples, limited to 0..the maximum; a value that is not a number gives 0. Takes effect
        for the next block. */
    void setDelay (float delaySamples) noexcept;

    float getDelay() const noexcept { return delay; }
    int getMaximumDelaySamples() const noexcept { return memorySize - 1; }

    /** Delays input into output (the first min(input, output, prepared) channels, the smaller
        sample count of the two; further output channels are left alone). The blocks must not
        overlap. Any block length works. Audio thread; allocates nothing. */
    void process (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output) noexcept;

    /** Forgets all history: what follows reads silence before the next sample. Constant time. */
    void reset() noexcept;

    int getNumChannels() const noexcept { return numChannels; }

    /** Bytes of delay memory held: channels x (maximum delay + 1) floats. */
    std::size_t getMemoryBytes() const noexcept { return memory.size() * sizeof (float); }

private:
    void processChunk (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output,
                       size_t channels, int start, int numSamples) noexcept;
    void fillFromHistory (const float* ring, float* destination, int oldestAge, int count) const noexcept;
    void write (float* ring, const float* source, int numSamples) const noexcept;

    std::vector<float> memory;  // channel c at c x memorySize: a ring the write index walks forwards
    std::vector<float> staging; // maximum block + 1: the samples one channel's block reads, in order
    int numChannels = 0;
    int memorySize = 4;         // maximum delay + 1
    int maximumBlockSize = 0;
    int writeIndex = 0;         // where the next input sample goes, every channel alike
    int historySamples = 0;     // samples written since the last reset, at most memorySize

    float delay = 0.0f;
    int delayInteger = 0;
    float delayFraction = 0.0f;
};

} // namespace quivet::reference
