#pragma once

#include "source/plugin/MainPluginProcessor.h"
#include "source/plugin/PluginStateBuffer.h"
#include "source/plugin/TypedParameter.h"

#include "support/TestMessageThread.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace quivet::test
{

/** A play head with a fixed answer; tempo and time signature each only when given, or no
    position at all. */
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        if (timeSignature.has_value())
            info.setTimeSignature (*timeSignature);
        info.setIsPlaying (true);
        return info;
    }

    std::optional<double> bpm = 120.0;
    std::optional<TimeSignature> timeSignature = TimeSignature { 4, 4 };
    bool hasPosition = true;
};

/** One output sample that is not silent. */
struct Hit
{
    int channel;
    int index;
    float value;
};

/** A processor as a Linux VST3 host has it: built, driven and destroyed on the test's thread
    (the "host thread") while JUCE's message thread runs apart. */
class HostedProcessor
{
public:
    HostedProcessor()
        : processor (std::make_unique<MainPluginProcessor>())
    {
        processor->setPlayHead (&playHead);
    }

    ~HostedProcessor()
    {
        processor.reset();
    }

    MainPluginProcessor* operator->() const noexcept { return processor.get(); }
    MainPluginProcessor& operator*() const noexcept { return *processor; }

    bool setLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return processor->setBusesLayout (layout);
    }

    void prepare (double sampleRate = 48000.0, int blockSize = 512)
    {
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    int getNumBufferChannels() const
    {
        return std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    }

    /** Processes the input in consecutive blocks, as a host does; returns every channel of the
        buffers the processor got back. */
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, int blockSize, bool bypassed = false)
    {
        const auto numChannels = getNumBufferChannels();
        juce::AudioBuffer<float> output (numChannels, input.getNumSamples());
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const auto size = std::min (blockSize, input.getNumSamples() - start);
            block.setSize (numChannels, size, false, false, true);
            block.clear();
            for (int c = 0; c < std::min (numChannels, input.getNumChannels()); ++c)
                block.copyFrom (c, 0, input, c, start, size);

            if (bypassed)
                processor->processBlockBypassed (block, midi);
            else
                processor->processBlock (block, midi);

            for (int c = 0; c < numChannels; ++c)
                output.copyFrom (c, start, block, c, 0, size);
        }
        return output;
    }

    /** A unit sample at 0 on the first numInputs channels, then silence. */
    static juce::AudioBuffer<float> impulse (int numChannels, int numSamples, int numInputs = -1)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        for (int c = 0; c < (numInputs < 0 ? numChannels : numInputs); ++c)
            buffer.setSample (c, 0, 1.0f);
        return buffer;
    }

    static std::vector<Hit> hits (const juce::AudioBuffer<float>& buffer, float threshold = 1.0e-6f)
    {
        std::vector<Hit> found;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (const auto v = buffer.getSample (c, i); ! std::isfinite (v) || std::abs (v) > threshold)
                    found.push_back ({ c, i, v });
        return found;
    }

    TypedParameter& parameter (flat::ParameterType type) const
    {
        if (auto* typed = TypedParameter::find (processor->getParameters(), type))
            return *typed;
        throw std::runtime_error ("no parameter of that type");
    }

    /** Sets a parameter in its own units as the host does, and lets its callback run. */
    void setParameter (flat::ParameterType type, float realValue) const
    {
        auto& p = parameter (type);
        p.setValueNotifyingHost (p.convertTo0to1 (realValue));
        settle();
    }

    /** Replaces the points by one point at each position (message thread). */
    void setPoints (std::vector<double> positionsBars) const
    {
        runOnMessageThread ([&]
        {
            auto& list = processor->getDelayLineList();
            list.removeAllDelayLines();
            for (auto bars : positionsBars)
                list.createDelayLine (bars);
        });
    }

    std::vector<double> getPointPositions() const
    {
        std::vector<double> positions;
        runOnMessageThread ([&]
        {
            auto& list = processor->getDelayLineList();
            for (auto id : list.getIds())
                positions.push_back (list.getDelayLine (id)->getPosition());
        });
        return positions;
    }

    juce::MemoryBlock save() const
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    std::unique_ptr<flat::PluginStateT> saveObjects() const
    {
        const auto block = save();
        return PluginStateBuffer::unpack (block.getData(), block.getSize());
    }

    void restore (const juce::MemoryBlock& block) const
    {
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }

    /** The state a fresh instance saves with these points, volume and own tempo, and the
        preferred output layout when one is given. */
    static juce::MemoryBlock stateWith (std::vector<double> positions, float volumeDb, double bpm,
                                        const juce::AudioChannelSet& preferredOutput = {})
    {
        HostedProcessor source;
        settle();
        source.setPoints (std::move (positions));
        source.setParameter (flat::ParameterType_Volume, volumeDb);
        runOnMessageThread ([&]
        {
            source->setBpm (bpm, false, nullptr);
            if (! preferredOutput.isDisabled())
                source->getPluginChannelConfiguration().setPreferredChannelSet (preferredOutput, false);
        });
        return source.save();
    }

    FixedPlayHead playHead;
    std::unique_ptr<MainPluginProcessor> processor;
};

} // namespace quivet::test
