#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstddef>
#include <cstdint>
#include <vector>

/** The input of an instance as its delay points hear it: for each input channel, a ring that
    holds the last (longest delay + 1 + one block) samples. Each block is written once, before
    the points render it; each point then reads its own delay from it, between the two nearest
    samples with linear interpolation:
        out[n] = x[n - d] + f x (x[n - d - 1] - x[n - d])   for a delay of d + f samples,
    the samples a `juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>`
    of the point's own would give. A reader names where its own history starts (`Position`): what
    was written before reads as silence, so a point created or reset while audio runs echoes only
    what came after.

    Life: construct -> setMaximumDelaySamples -> prepare (allocates and touches the rings, so that
    the audio thread never meets a fresh page) -> process / read / reset on the audio thread (no
    allocation, no lock) -> destroy. One thread at a time.
*/
class InputHistory
{
public:
    /** Samples written since the preparation, counted from 0: the place of one sample. */
    using Position = std::int64_t;

    /** A delay in whole samples and a fraction (0 <= fraction < 1). */
    struct Delay
    {
        int samples = 0;
        float fraction = 0.0f;
    };

    /** The longest delay a reader may ask for, in samples (at least 3). Takes effect at the
        next prepare. */
    void setMaximumDelaySamples (int maximumDelaySamples);
    int getMaximumDelaySamples() const noexcept { return maximumDelay; }

    /** Sizes the rings for the given input channels and blocks of up to the given size, and
        forgets everything. Not real-time safe. */
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    /** Takes in one block (at most the prepared block size): its first channels, as many as
        prepared; prepared channels the block lacks take silence. Audio thread; allocates nothing. */
    void process (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Everything taken in so far reads as silence from now on. Audio thread; constant time. */
    void reset() noexcept;

    /** The position after the last sample taken in: where the next block starts. */
    Position getEnd() const noexcept { return end; }

    /** delaySamples limited to 0..the maximum (a value that is not a number gives 0), split. */
    Delay makeDelay (float delaySamples) const noexcept;

    /** The last destination.getNumSamples() samples taken in (at most the last block), delayed,
        into destination's channels (those beyond the history's are cleared); samples taken in
        before start read as silence. Audio thread; allocates nothing. */
    void read (Position start, Delay delay, const juce::dsp::AudioBlock<float>& destination) const noexcept;

    int getNumChannels() const noexcept { return numChannels; }

    /** Bytes the rings hold: channels x (maximum delay + 1 + maximum block) floats. */
    std::size_t getMemoryBytes() const noexcept { return memory.size() * sizeof (float); }

private:
    /** count samples from position first on, oldest first, into destination; those before
        silentUntil as silence. */
    void gather (const float* ring, Position first, int count, Position silentUntil, float* destination) const noexcept;

    std::vector<float> memory;          // channel c's ring at c x ringSize; position p at p % ringSize
    mutable std::vector<float> staging; // maximum block + 1: what one channel's read needs, in order
    int numChannels = 0;
    int maximumDelay = 3;
    int maximumBlockSize = 0;
    int ringSize = 0;
    Position end = 0;
    Position forgottenBefore = 0;       // reset: what came before reads as silence
};
