#pragma once

#include "HostOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>
#include <vector>

/** One hosted plug-in instance and what the host does with it. The calling thread is the host's
    message thread; audio runs on a thread of its own, as in a real host. */
class PluginRenderer
{
public:
    PluginRenderer();

    bool load (const HostOptions& options);
    /** Loads the instance, then applies the layout, the state and the parameters the options
        give; false at the first step that fails. */
    bool loadAsConfigured (const HostOptions& options);
    /** Destroys the instance; the module stays loaded for the next load(). */
    void unload();
    void printInfo (std::ostream& out);
    /** The loaded instance, or null. */
    juce::AudioPluginInstance* getInstance() const noexcept { return instance.get(); }

    enum RenderResult
    {
        rendered = 0,
        failed = 1,
        nonFiniteOutput = 3
    };
    RenderResult render (const HostOptions& options, std::ostream& out);

private:
    bool applyLayout (const HostOptions& options);
    bool applyState (const HostOptions& options);
    bool applyParameters (const HostOptions& options);

    /** A --param-at change with its parameter found. */
    struct ScheduledChange
    {
        juce::int64 sample;
        juce::AudioProcessorParameter* parameter;
        float value;
    };

    bool makeInput (const HostOptions& options, juce::AudioBuffer<float>& input);
    void processAll (const HostOptions& options, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                     const std::vector<ScheduledChange>& scheduled);
    /** Finds the copies of the input in the output, prints them (--find-taps) and draws the picture (--png). */
    bool analyse (const HostOptions& options, const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                  std::ostream& out);
    juce::AudioProcessorParameter* findParameter (const juce::String& key) const;

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
