/*
 * Renders one delay point's block by reading its delayed signal from the shared input history into
 * a scratch buffer and applying gain and high/low-pass filtering there in place. While pitch is
 * on, it pitch-shifts into a second buffer, then pans whichever buffer holds the result into the
 * output layout and meters it. setLayout must come before prepare, which sizes both scratch
 * buffers to the input channel count and prepared block size. Both prepare and reset mark the
 * history start pending, so the next block fixes where this voice's audible history begins.
 */
#include "DelayLineVoice.h"

#include <algorithm>
#include <cmath>

void DelayLineVoice::setLayout (const zorv::ChannelConfiguration& newLayout)
{
    layout = newLayout;
}

void DelayLineVoice::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    // At least one sample and one channel, so the scratch buffers are never empty even for an
    // empty layout.
    maximumBlockSize = std::max (1, (int) processSpec.maximumBlockSize);
    const auto numInputChannels = std::max (1, layout.input.size());
    const auto numOutputChannels = std::max (1, layout.output.size());

    const juce::dsp::ProcessSpec inputSpec { processSpec.sampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) numInputChannels };
    const juce::dsp::ProcessSpec outputSpec { processSpec.sampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) numOutputChannels };

    chainBuffer.setSize (numInputChannels, maximumBlockSize);
    chainBuffer.clear();
    pitchBuffer.setSize (numInputChannels, maximumBlockSize);
    pitchBuffer.clear();

    filters.prepare (inputSpec);
    pitchShifter.prepare (inputSpec);

    // A new implementation for the layout, in its starting state.
    panner.setLayout (layout);
    panner.prepare (outputSpec);

    meter.prepareToPlay (numOutputChannels);
    meterChannels.assign ((size_t) numOutputChannels, nullptr);

    historyStartPending = true;
}

void DelayLineVoice::reset() noexcept
{
    historyStartPending = true;
    filters.reset();
    panner.reset();
    pitchShifter.reset();
}

void DelayLineVoice::process (const InputHistory& input, const juce::dsp::AudioBlock<float>& output, float delaySamples,
                              const ControlValues& values) noexcept
{
    // Samples of output past the prepared block size are left unwritten.
    const auto numSamples = std::min (output.getNumSamples(), (size_t) maximumBlockSize);
    if (numSamples == 0 || chainBuffer.getNumChannels() == 0)
        return;

    // A voice hears what the history takes in from its first block on, as a delay line of its
    // own, empty at that block, would.
    if (historyStartPending)
    {
        // Example: history end 1024 after a 256-sample block gives start 768, so that block is
        // heard and everything earlier reads as silence.
        historyStart = input.getEnd() - (InputHistory::Position) numSamples;
        historyStartPending = false;
    }

    // Volume at or below silenceDb gives gain 0.
    const auto gainLinear = juce::Decibels::decibelsToGain (values.volumeDb, silenceDb);
    filters.setCutoffFrequencies (values.hiPassHz, values.lowPassHz);

    panner.setEnabled (values.panEnabled);
    panner.setPan (values.pan / 100.0f);
    panner.setTopBottom (values.topBottom / 100.0f);
    panner.setFrontRear (values.frontRear / 100.0f);
    panner.setCentre (values.centre / 100.0f);
    // Example: -6 dB gives a gain of about 0.5.
    panner.setLfeGain (values.lfeDb <= silenceDb ? 0.0f : std::pow (10.0f, values.lfeDb / 20.0f));
    // Example: +12 semitones gives 2, -12 gives 0.5.
    pitchShifter.setTransposeFactor (std::pow (2.0f, values.pitchSemitones / 12.0f));

    // The delay into the chain buffer, then gain and filters in place.
    auto chainBlock = juce::dsp::AudioBlock<float> (chainBuffer).getSubBlock (0, numSamples);
    input.read (historyStart, input.makeDelay (delaySamples), chainBlock);

    if (values.volumeEnabled)
        for (size_t c = 0; c < chainBlock.getNumChannels(); ++c)
            juce::FloatVectorOperations::multiply (chainBlock.getChannelPointer (c), gainLinear, (int) numSamples);

    if (values.filtersEnabled)
        filters.process (juce::dsp::ProcessContextReplacing<float> (chainBlock));

    // The pitch shifter runs only while pitch is on; it writes every sample of its block.
    auto pitchBlock = juce::dsp::AudioBlock<float> (pitchBuffer).getSubBlock (0, numSamples);
    if (values.pitchEnabled)
        pitchShifter.process (juce::dsp::ProcessContextNonReplacing<float> (chainBlock, pitchBlock));

    auto outputBlock = output.getSubBlock (0, numSamples);
    // The pitch buffer is chosen only when the shifter wrote it this block; otherwise it holds
    // stale samples.
    panner.process (juce::dsp::ProcessContextNonReplacing<float> (values.pitchEnabled ? pitchBlock : chainBlock, outputBlock));

    // Meter the block just rendered.
    const auto numChannels = std::min (outputBlock.getNumChannels(), meterChannels.size());
    // Only as many channels as both the block and the prepared meter slots have.
    for (size_t c = 0; c < numChannels; ++c)
        meterChannels[c] = outputBlock.getChannelPointer (c);
    meter.process (meterChannels.data(), (int) numChannels, (int) numSamples);
}
