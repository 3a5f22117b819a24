#pragma once

#include "source/dsp/DelayLineList.h"
#include "source/plugin/MainParameter.h"
#include "source/plugin/MainPluginProcessor.h"
#include "source/plugin/PluginContext.h"

#include "support/TestMessageThread.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace quivet::test
{

/** The processor's part in the engine's life, and nothing else: the fourteen global parameters
    with the processor's kinds, defaults and order, each re-applied to the points by its change
    callback; a delay-point list; and a record of the latencies the list reports.

    Build and destroy it on the message thread (`create`, `destroy`): the parameters call back
    there. */
class TestPluginContext : public PluginContext
{
public:
    TestPluginContext()
    {
        // The processor's own kinds, defaults and order; only dry/wet leaves the points alone.
        for (const auto& d : MainPluginProcessor::getParameterDefinitions())
        {
            if (d.type == flat::ParameterType_DryWet)
                add (d.type, d.defaultValue, d.inverted, {});
            else
                add (d.type, d.defaultValue, d.inverted,
                     [this] (const MainParameter& parameter) { list.notifyUpdatedMainParameter (parameter); });
        }

        list.setLatencyCallback ([this] (int samples)
        {
            const std::lock_guard lock (latencyMutex);
            latencies.push_back (samples);
        });
    }

    static std::unique_ptr<TestPluginContext> create()
    {
        std::unique_ptr<TestPluginContext> context;
        runOnMessageThread ([&context] { context = std::make_unique<TestPluginContext>(); });
        drainMessageThread(); // the parameters' first announcement
        return context;
    }

    static void destroy (std::unique_ptr<TestPluginContext>& context)
    {
        runOnMessageThread ([&context] { context.reset(); });
    }

    DelayLineList& getDelayLineList() override { return list; }
    const juce::Array<juce::AudioProcessorParameter*>& getParameters() const override { return parameterPointers; }
    SettingsValues& getSettingsValues() override { std::abort(); }
    juce::ApplicationCommandManager& getCommandManager() override { std::abort(); }
    LevelMeter& getLevelMeter() override { std::abort(); }
    StartupOptions& getStartupOptions() override { std::abort(); }
    PluginChannelConfiguration& getPluginChannelConfiguration() override { std::abort(); }

    MainParameter& parameter (flat::ParameterType type)
    {
        for (auto* p : parameters)
            if (p->getType() == type)
                return *p;
        std::abort();
    }

    /** Sets a global parameter from its real value on the message thread, so that its callback
        has run when this returns. */
    void setGlobal (flat::ParameterType type, float realValue)
    {
        runOnMessageThread ([this, type, realValue]
        {
            auto& p = parameter (type);
            p.setValueNotifyingHost (p.convertTo0to1 (realValue));
        });
    }

    std::vector<int> takeLatencies()
    {
        const std::lock_guard lock (latencyMutex);
        return std::exchange (latencies, {});
    }

    DelayLineList list { *this };

private:
    void add (flat::ParameterType type, float defaultValue, bool inverted, MainParameter::OnChange onChange)
    {
        auto* p = parameters.add (std::make_unique<MainParameter> (type, TypedParameter::getDefaultRange (type),
                                                                   defaultValue, inverted, 1, std::move (onChange)));
        parameterPointers.add (p);
    }

    juce::OwnedArray<MainParameter> parameters;
    juce::Array<juce::AudioProcessorParameter*> parameterPointers;
    std::mutex latencyMutex;
    std::vector<int> latencies;
};

} // namespace quivet::test
