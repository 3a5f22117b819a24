#include "InputHistory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void InputHistory::setMaximumDelaySamples (int maximumDelaySamples)
{
    // 3 at least: the smallest memory of the JUCE delay line this reads like.
    maximumDelay = std::max (3, maximumDelaySamples);
}

void InputHistory::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    numChannels = std::max (1, (int) processSpec.numChannels);
    maximumBlockSize = std::max (1, (int) processSpec.maximumBlockSize);

    // A block's read reaches back the longest delay plus one sample before its first sample,
    // and the block itself is in the ring by then.
    ringSize = maximumDelay + 1 + maximumBlockSize;

    // assign writes every float: the pages are mapped here, not on the audio thread.
    memory.assign ((size_t) numChannels * (size_t) ringSize, 0.0f);
    staging.assign ((size_t) maximumBlockSize + 1, 0.0f);

    end = 0;
    forgottenBefore = 0;
}

void InputHistory::process (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    if (memory.empty())
        return;

    const auto numSamples = (int) std::min (input.getNumSamples(), (size_t) maximumBlockSize);
    const auto available = std::min ((int) input.getNumChannels(), numChannels);
    const auto start = (int) (end % ringSize);
    const auto firstPart = std::min (numSamples, ringSize - start);

    for (int c = 0; c < numChannels; ++c)
    {
        auto* ring = memory.data() + (size_t) c * (size_t) ringSize;
        if (c < available)
        {
            const auto* source = input.getChannelPointer ((size_t) c);
            std::memcpy (ring + start, source, (size_t) firstPart * sizeof (float));
            std::memcpy (ring, source + firstPart, (size_t) (numSamples - firstPart) * sizeof (float));
        }
        else
        {
            std::fill (ring + start, ring + start + firstPart, 0.0f);
            std::fill (ring, ring + (numSamples - firstPart), 0.0f);
        }
    }

    end += numSamples;
}

void InputHistory::reset() noexcept
{
    forgottenBefore = end;
}

InputHistory::Delay InputHistory::makeDelay (float delaySamples) const noexcept
{
    const auto limited = std::isnan (delaySamples) ? 0.0f : juce::jlimit (0.0f, (float) maximumDelay, delaySamples);
    const auto whole = static_cast<int> (std::floor (limited));
    return { whole, limited - (float) whole };
}

void InputHistory::gather (const float* ring, Position first, int count, Position silentUntil, float* destination) const noexcept
{
    const auto silent = (int) std::clamp<Position> (silentUntil - first, 0, count);
    std::fill (destination, destination + silent, 0.0f);

    const auto remaining = count - silent;
    if (remaining <= 0)
        return;

    const auto position = (int) ((first + silent) % ringSize);
    const auto firstPart = std::min (remaining, ringSize - position);
    std::memcpy (destination + silent, ring + position, (size_t) firstPart * sizeof (float));
    std::memcpy (destination + silent + firstPart, ring, (size_t) (remaining - firstPart) * sizeof (float));
}

void InputHistory::read (Position start, Delay delay, const juce::dsp::AudioBlock<float>& destination) const noexcept
{
    if (memory.empty())
    {
        destination.clear();
        return;
    }

    const auto numSamples = (int) std::min (destination.getNumSamples(), (size_t) maximumBlockSize);
    const auto channels = std::min ((int) destination.getNumChannels(), numChannels);

    // Output sample i reads the samples d and d + 1 before it: the block reads numSamples + 1
    // consecutive samples, from d + 1 before its first sample on.
    const auto first = end - numSamples - delay.samples - 1;
    const auto count = numSamples + 1;
    const auto silentUntil = std::max ({ start, forgottenBefore, Position (0) });
    const auto firstIndex = (int) (std::max (first, Position (0)) % ringSize);
    const auto direct = first >= silentUntil && firstIndex + count <= ringSize;
    const auto fraction = delay.fraction;

    for (int c = 0; c < channels; ++c)
    {
        const auto* ring = memory.data() + (size_t) c * (size_t) ringSize;
        const float* s = ring + firstIndex;
        if (! direct)
        {
            gather (ring, first, count, silentUntil, staging.data());
            s = staging.data();
        }

        // The same expression, in the same order, as the JUCE delay line's linear read.
        auto* out = destination.getChannelPointer ((size_t) c);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto value1 = s[i + 1];
            const auto value2 = s[i];
            out[i] = value1 + fraction * (value2 - value1);
        }
    }

    for (auto c = (size_t) channels; c < destination.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (destination.getChannelPointer (c), numSamples);
}
