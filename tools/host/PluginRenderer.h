#pragma once

#include "HostOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>

/** One hosted plug-in instance and what the host does with it. */
class PluginRenderer
{
public:
    bool load (const HostOptions& options);
    void printInfo (std::ostream& out);
    bool applyLayout (const HostOptions& options);
    bool applyState (const HostOptions& options);
    bool applyParameters (const HostOptions& options);
    bool render (const HostOptions& options, std::ostream& out);

private:
    bool makeInput (const HostOptions& options, juce::AudioBuffer<float>& input, double& inputRate);
    juce::AudioProcessorParameter* findParameter (const juce::String& key) const;

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
