#pragma once

#include "HighLowPassFilter.h"
#include "InputHistory.h"
#include "PitchShifter.h"

#include "common/juce/ChannelConfiguration.h"
#include "common/juce/LevelMeter.h"
#include "common/juce/SurroundPanner.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

/** The sound of one delay point: its delay read from the instance's input history, then its
    gain, high-pass and low-pass filters, a pitch shift while pitch is on, and a surround panner
    into the output layout; metered. It renders from the values one block takes (ControlValues
    and the delay) and nothing else: where they come from is the point's business (DelayLine).

    Life: construct -> setLayout -> prepare (allocates; configures the pitch shifter, which is
    slow) -> process / reset on the audio thread (no allocation, no lock) -> destroy. Prepared
    again with every change of rate, block size or layout; never while it processes.
*/
class DelayLineVoice
{
public:
    /** The values one block renders with, in their own units. */
    struct ControlValues
    {
        float volumeDb = 0.0f, pan = 0.0f, topBottom = 0.0f, frontRear = 0.0f, centre = 0.0f, lfeDb = 0.0f;
        float hiPassHz = 0.0f, lowPassHz = 20000.0f, pitchSemitones = 0.0f;
        bool volumeEnabled = false, panEnabled = false, filtersEnabled = false, pitchEnabled = false;
    };

    /** dB at or below this is silence (gain 0). */
    static constexpr float silenceDb = -100.0f;

    /** The input and output sets the next prepare is for: the input's channels are the
        history's, the output's those process writes. */
    void setLayout (const zorv::ChannelConfiguration& layout);

    /** Sizes everything for the layout at the given rate and block size (the channel count is
        the output's). Forgets all audio. Not real-time safe. */
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    /** Renders one block into output (the layout's output channels, at most the prepared block
        size): the last output.getNumSamples() samples the history took in, delayed by
        delaySamples (limited to 0..the history's maximum), with the values given; then meters it.
        Audio thread; reads each value once; allocates nothing. */
    void process (const InputHistory& input, const juce::dsp::AudioBlock<float>& output, float delaySamples,
                  const ControlValues& values) noexcept;

    /** Forgets all audio: the history before the next block is silence, the filters, panner and
        pitch shifter start again. Audio thread; allocates nothing. */
    void reset() noexcept;

    /** Samples: the pitch shifter's latency (0 before the first preparation). */
    int getPitchLatencySamples() const noexcept { return pitchShifter.getLatencySamples(); }

    /** False when the panner has no implementation for the layout: the output is then silent
        while panning is on, and the input channels go to the first output channels while it is
        off. */
    bool canPan() const noexcept { return panner.getImplementation() != nullptr; }

    const zorv::ChannelConfiguration& getLayout() const noexcept { return layout; }

    /** The meter of the point's output. Message thread, except on the audio thread in process. */
    LevelMeter& getMeter() noexcept { return meter; }

private:
    zorv::ChannelConfiguration layout;
    int maximumBlockSize = 0;

    // Where this voice's history starts: the first block after a preparation or a reset.
    InputHistory::Position historyStart = 0;
    bool historyStartPending = true;

    // The stages after the delay, in signal order. The gain has no ramp (a change applies at
    // once), so it is a plain multiplication.
    HighLowPassFilter filters;
    PitchShifter pitchShifter;
    zorv::SurroundPanner panner;
    LevelMeter meter;

    juce::AudioBuffer<float> chainBuffer; // input channels x maximum block size
    juce::AudioBuffer<float> pitchBuffer; // input channels x maximum block size
    std::vector<const float*> meterChannels; // output channels

    JUCE_LEAK_DETECTOR (DelayLineVoice)
};
