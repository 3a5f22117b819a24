#pragma once

// A frozen copy of the delay voice from when every point kept its own delay line: the
// reference the engine's output is compared with, sample by sample. Do not change it to follow
// the product.

#include "HighLowPassFilter.h"
#include "LinearDelay.h"
#include "PitchShifter.h"
#include "SurroundPanner.h"

#include "common/juce/ChannelConfiguration.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

class TypedParameter;

namespace quivet::reference
{

/** One point's audio as it was rendered: its own 10 s delay line per input channel, gain,
    filters, pitch shifter (only while pitch is on) and surround panner, into its own output
    buffer; the owner adds that buffer to the bus after every point has read the bus's input. */
class ReferenceVoice
{
public:
    struct ControlValues
    {
        float volumeDb = 0.0f, pan = 0.0f, topBottom = 0.0f, frontRear = 0.0f, centre = 0.0f, lfeDb = 0.0f;
        float hiPassHz = 0.0f, lowPassHz = 20000.0f, pitchSemitones = 0.0f;
        bool volumeEnabled = false, panEnabled = false, filtersEnabled = false, pitchEnabled = false;
    };

    static constexpr double maximumDelayMs = 10000.0;
    static constexpr float silenceDb = -100.0f;
    static constexpr std::size_t numBindings = 13;

    /** The values a point renders with: binding i's parameter (in the points' binding order)
        at its global normalised value plus the point's offset; a switch follows the global
        alone. A missing parameter leaves the field at its default. */
    static ControlValues computeControlValues (const std::array<const TypedParameter*, numBindings>& parameters,
                                               const std::array<float, numBindings>& globals,
                                               const std::array<float, numBindings>& offsets);

    static double getDelayMilliseconds (const juce::AudioPlayHead::TimeSignature& timeSignature, double bars, double bpm);

    void prepare (double sampleRate, int maximumBlockSize, const zorv::ChannelConfiguration& configuration);
    void process (const juce::dsp::AudioBlock<float>& input, const juce::AudioPlayHead::TimeSignature& timeSignature,
                  double bpm, double positionBars, const ControlValues& values);
    void addOutputTo (juce::dsp::AudioBlock<float>& bus) const noexcept;
    void reset();

    const juce::AudioBuffer<float>& getOutputBuffer() const noexcept { return outputBuffer; }

private:
    double sampleRate = 48000.0;

    LinearDelay delayStage;
    HighLowPassFilter filterStage;
    PitchShifter pitchShifter;
    SurroundPanner panner;

    juce::AudioBuffer<float> chainBuffer;
    juce::AudioBuffer<float> pitchBuffer;
    juce::AudioBuffer<float> outputBuffer;
    int maximumBlockSize = 0;
    int numInputChannels = 0;
    int numOutputChannels = 0;
    bool prepared = false;
    bool pitchWasOn = false;
};

} // namespace quivet::reference
