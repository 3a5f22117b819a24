#pragma once

#include "dsp/TestPluginContext.h"

#include "source/plugin/PluginChannelConfiguration.h"
#include "source/plugin/SettingsValues.h"

#include "support/TestMessageThread.h"

#include <memory>

namespace quivet::test
{

/** What the panel and the header reach through the context: the fourteen global parameters
    (some may be left out), the delay-point list, the channel configuration and the settings
    values. Build, change and destroy it on the message thread (`create`, `destroy`). */
class PanelTestContext : public TestPluginContext
{
public:
    PanelTestContext() : shown (TestPluginContext::getParameters()) {}

    static std::unique_ptr<PanelTestContext> create()
    {
        std::unique_ptr<PanelTestContext> context;
        runOnMessageThread ([&context] { context = std::make_unique<PanelTestContext>(); });
        drainMessageThread(); // the parameters' first announcement
        return context;
    }

    static void destroy (std::unique_ptr<PanelTestContext>& context)
    {
        runOnMessageThread ([&context] { context.reset(); });
    }

    const juce::Array<juce::AudioProcessorParameter*>& getParameters() const override { return shown; }
    PluginChannelConfiguration& getPluginChannelConfiguration() override { return channels; }
    SettingsValues& getSettingsValues() override { return settings; }

    /** Leaves a parameter out of the list the views see. */
    void hide (flat::ParameterType type)
    {
        shown.removeFirstMatchingValue (&parameter (type));
    }

    /** The host's layouts (message thread). */
    void setLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
    {
        channels.setPluginChannelConfiguration ({ input, output });
    }

    PluginChannelConfiguration channels;
    SettingsValues settings;

private:
    juce::Array<juce::AudioProcessorParameter*> shown;
};

} // namespace quivet::test
