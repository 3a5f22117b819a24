#pragma once

#include "source/dsp/DelayLineList.h"
#include "source/plugin/MainParameter.h"
#include "source/plugin/MainPluginProcessor.h"
#include "source/plugin/PluginChannelConfiguration.h"
#include "source/plugin/PluginContext.h"
#include "source/plugin/SettingsValues.h"

#include "common/juce/LevelMeter.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace quivet::test
{

/** The processor's part in everything that reaches it through the shared context, without a
    processor: the fourteen global parameters with the processor's kinds, defaults and order
    (each but dry/wet re-applied to the points by its change callback, as the processor does),
    a delay-point list, the settings values, the channel configuration and a level meter; the
    latencies the list reports are kept. There is no command manager and no start-up options
    (asking for them aborts).

    Used by the tests and the benchmarks alike. The parameters call back on the message thread:
    in tests build and destroy it there (`makeOnMessageThread`, `destroyOnMessageThread`). */
class StandInContext : public PluginContext
{
public:
    StandInContext()
    {
        for (const auto& d : MainPluginProcessor::getParameterDefinitions())
        {
            MainParameter::OnChange onChange;
            if (d.type != flat::ParameterType_DryWet)
                onChange = [this] (const MainParameter& parameter) { list.notifyUpdatedMainParameter (parameter); };

            auto* p = parameters.add (std::make_unique<MainParameter> (d.type, TypedParameter::getDefaultRange (d.type),
                                                                       d.defaultValue, d.inverted, 1, std::move (onChange)));
            shown.add (p);
        }

        list.setLatencyCallback ([this] (int samples)
        {
            const std::lock_guard lock (latencyMutex);
            latencies.push_back (samples);
        });
    }

    DelayLineList& getDelayLineList() override { return list; }
    const juce::Array<juce::AudioProcessorParameter*>& getParameters() const override { return shown; }
    SettingsValues& getSettingsValues() override { return settings; }
    juce::ApplicationCommandManager& getCommandManager() override { std::abort(); }
    LevelMeter& getLevelMeter() override { return levelMeter; }
    StartupOptions& getStartupOptions() override { std::abort(); }
    PluginChannelConfiguration& getPluginChannelConfiguration() override { return channels; }

    MainParameter& parameter (flat::ParameterType type)
    {
        for (auto* p : parameters)
            if (p->getType() == type)
                return *p;
        std::abort();
    }

    /** Sets a global parameter from its real value as the host does, on the message thread
        (waiting for it), so that its callback has run when this returns. */
    void setGlobal (flat::ParameterType type, float realValue)
    {
        auto& p = parameter (type);
        const auto normalised = p.convertTo0to1 (realValue);

        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        if (messageManager == nullptr)
        {
            p.setValueNotifyingHost (normalised);
            p.notifyChange();
            return;
        }
        if (messageManager->isThisTheMessageThread())
        {
            p.setValueNotifyingHost (normalised);
            return;
        }

        juce::WaitableEvent done;
        juce::MessageManager::callAsync ([&]
        {
            p.setValueNotifyingHost (normalised);
            done.signal();
        });
        done.wait (-1);
    }

    /** Leaves a parameter out of the list the views see. */
    void hide (flat::ParameterType type) { shown.removeFirstMatchingValue (&parameter (type)); }

    /** The host's layouts (message thread). */
    void setLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
    {
        channels.setPluginChannelConfiguration ({ input, output });
    }

    /** The latencies the list reported since the last call. */
    std::vector<int> takeLatencies()
    {
        const std::lock_guard lock (latencyMutex);
        return std::exchange (latencies, {});
    }

private:
    juce::OwnedArray<MainParameter> parameters;
    juce::Array<juce::AudioProcessorParameter*> shown;
    std::mutex latencyMutex;
    std::vector<int> latencies;

public:
    SettingsValues settings;
    PluginChannelConfiguration channels;
    LevelMeter levelMeter;
    DelayLineList list { *this };
};

} // namespace quivet::test
