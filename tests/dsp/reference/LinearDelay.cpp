// A frozen copy of the delay voice's delay stage from when every point kept its own delay
// line: the reference the engine's output is compared with, sample by sample. Do not change it
// to follow the product.

#include "LinearDelay.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace quivet::reference
{
void LinearDelay::prepare (int channels, int maximumBlock, int maximumDelaySamples)
{
    numChannels = std::max (1, channels);
    maximumBlockSize = std::max (1, maximumBlock);
    memorySize = std::max (4, maximumDelaySamples + 1);

    // assign writes every float: the pages are mapped here, not on the audio thread.
    memory.assign ((size_t) numChannels * (size_t) memorySize, 0.0f);
    staging.assign ((size_t) maximumBlockSize + 1, 0.0f);

    setDelay (0.0f);
    reset();
}

void LinearDelay::setDelay (float delaySamples) noexcept
{
    const auto upperLimit = (float) getMaximumDelaySamples();
    delay = std::isnan (delaySamples) ? 0.0f : juce::jlimit (0.0f, upperLimit, delaySamples);
    delayInteger = static_cast<int> (std::floor (delay));
    delayFraction = delay - (float) delayInteger;
}

void LinearDelay::reset() noexcept
{
    writeIndex = 0;
    historySamples = 0;
}

void LinearDelay::process (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output) noexcept
{
    if (memory.empty())
        return;

    const auto channels = std::min ({ input.getNumChannels(), output.getNumChannels(), (size_t) numChannels });
    const auto numSamples = (int) std::min (input.getNumSamples(), output.getNumSamples());

    for (int start = 0; start < numSamples; start += maximumBlockSize)
    {
        const auto chunk = std::min (maximumBlockSize, numSamples - start);
        processChunk (input, output, channels, start, chunk);

        writeIndex = (int) (((long long) writeIndex + chunk) % memorySize);
        historySamples = std::min (memorySize, historySamples + chunk);
    }
}

void LinearDelay::processChunk (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output,
                                size_t channels, int start, int numSamples) noexcept
{
    // Output sample i reads the samples d and d + 1 before it. Laid out oldest first, the chunk
    // reads numSamples + 1 consecutive samples, from d + 1 before its first sample on: those
    // older than the chunk come from the ring, the rest from the chunk's own input.
    const auto fromHistory = std::min (numSamples + 1, delayInteger + 1);
    const auto fromInput = numSamples + 1 - fromHistory;
    const auto fraction = delayFraction;
    float* s = staging.data();

    for (size_t c = 0; c < channels; ++c)
    {
        const auto* in = input.getChannelPointer (c) + start;
        auto* out = output.getChannelPointer (c) + start;
        auto* ring = memory.data() + c * (size_t) memorySize;

        fillFromHistory (ring, s, delayInteger + 1, fromHistory);
        if (fromInput > 0)
            std::memcpy (s + fromHistory, in, (size_t) fromInput * sizeof (float));

        // The same expression, in the same order, as the JUCE delay line's linear read.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto value1 = s[i + 1];
            const auto value2 = s[i];
            out[i] = value1 + fraction * (value2 - value1);
        }

        write (ring, in, numSamples);
    }
}

void LinearDelay::fillFromHistory (const float* ring, float* destination, int oldestAge, int count) const noexcept
{
    // Ages count back from the next write position: age 1 is the last sample written.
    // Samples older than the last reset are silence.
    const auto silent = std::clamp (oldestAge - historySamples, 0, count);
    std::fill (destination, destination + silent, 0.0f);

    auto remaining = count - silent;
    if (remaining <= 0)
        return;

    auto position = writeIndex - (oldestAge - silent);
    if (position < 0)
        position += memorySize;

    auto* target = destination + silent;
    const auto firstPart = std::min (remaining, memorySize - position);
    std::memcpy (target, ring + position, (size_t) firstPart * sizeof (float));
    remaining -= firstPart;
    if (remaining > 0)
        std::memcpy (target + firstPart, ring, (size_t) remaining * sizeof (float));
}

void LinearDelay::write (float* ring, const float* source, int numSamples) const noexcept
{
    // A chunk longer than the ring leaves only its newest memorySize samples.
    auto skip = std::max (0, numSamples - memorySize);
    auto position = (int) (((long long) writeIndex + skip) % memorySize);
    auto remaining = numSamples - skip;
    source += skip;

    const auto firstPart = std::min (remaining, memorySize - position);
    std::memcpy (ring + position, source, (size_t) firstPart * sizeof (float));
    remaining -= firstPart;
    if (remaining > 0)
        std::memcpy (ring, source + firstPart, (size_t) remaining * sizeof (float));
}

} // namespace quivet::reference
