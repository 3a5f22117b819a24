#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zorv
{

/** A pair of channel sets: what comes in and what goes out. An empty set (no channels) in a
    preferred pair means automatic. */
struct ChannelConfiguration
{
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
};

} // namespace zorv
