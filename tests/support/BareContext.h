#pragma once

#include "source/plugin/PluginContext.h"

#include <cstdlib>

namespace quivet::test
{

/** A shared context with no engine behind it, for tests of the context and of views that never
    reach the engine (its engine accessors abort). */
class BareContext : public PluginContext
{
public:
    DelayLineList& getDelayLineList() override { std::abort(); }
    const juce::Array<juce::AudioProcessorParameter*>& getParameters() const override { return parameters; }
    SettingsValues& getSettingsValues() override { std::abort(); }
    juce::ApplicationCommandManager& getCommandManager() override { std::abort(); }
    LevelMeter& getLevelMeter() override { std::abort(); }
    StartupOptions& getStartupOptions() override { std::abort(); }
    PluginChannelConfiguration& getPluginChannelConfiguration() override { std::abort(); }

private:
    juce::Array<juce::AudioProcessorParameter*> parameters;
};

} // namespace quivet::test
