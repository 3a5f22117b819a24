#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zorv
{

/** An input/output pair of channel layouts. Where a pair states a preference, an empty set
    (no channels) means automatic. */
struct ChannelConfiguration
{
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;

    bool operator== (const ChannelConfiguration& other) const noexcept
    {
        return input == other.input && output == other.output;
    }

    bool operator!= (const ChannelConfiguration& other) const noexcept { return ! operator== (other); }
};

} // namespace zorv
