#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace RubberBand
{
class RubberBandStretcher;
}

/** Shifts the pitch of a few channels by a transpose factor, with one fixed latency.

    Life: construct -> prepare (allocates, slow) -> process / setTransposeFactor / reset on the
    audio thread (no allocation, no lock, no logging) -> destroy. One thread at a time.

    The latency is 0.1 s (the block length), whatever the pitch: at a factor of 1 an
    impulse comes out exactly getLatencySamples() later; shifted, a click's peak lands within
    about 5 ms of that. Behind it runs Rubber Band's finer engine in real-time mode with its
    short window; its own delay is shorter than the block and changes with the pitch, so a FIFO
    pads it to the block length. Pitch changes make the engine gain or lose a few samples; a
    slow correction of its time ratio keeps the FIFO at its level, so that the latency cannot
    wander off over a long session of pitch automation.

    Non-finite input samples (NaN, infinity) are replaced by silence before they reach the engine,
    which they would otherwise corrupt for good.
*/
class PitchShifter
{
public:
    /** The transpose factors the shifter is prepared for: one octave down to one octave up.
        Factors outside are clamped. */
    static constexpr float minimumFactor = 0.5f;
    static constexpr float maximumFactor = 2.0f;

    PitchShifter();
    ~PitchShifter();

    PitchShifter (const PitchShifter&) = delete;
    PitchShifter& operator= (const PitchShifter&) = delete;

    /** The latency, and how often a new transpose factor takes effect. In samples they are
        these times the sample rate rounded to single precision, truncated: 4800 and 1920 at
        48 kHz. */
    static constexpr double latencySeconds = 0.1;
    static constexpr double intervalSeconds = 0.04;

    /** The latency in samples at a sample rate (4800 at 48 kHz, 4410 at 44.1 kHz). */
    static int getLatencySamplesAt (double sampleRate) noexcept;

    /** Builds the engine and its buffers for the given channels and sample rate, and
        warms it up over the whole transpose range so that no later call allocates. Leaves the
        shifter reset with a factor of 1. Not real-time safe: about 30 ms for stereo at 48 kHz,
        or just a reset when the rate and the channels are those of the last call. Any block
        size works. */
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    /** Frequency ratio of output to input: 2 is one octave up. Clamped to the range above; a
        non-finite factor is ignored. Audio thread; applied at the next interval boundary,
        rounded to a simple fraction (within 0.21 cents) that the engine handles without
        allocating. */
    void setTransposeFactor (float factor) noexcept;

    /** The same in semitones: the factor 2^(semitones / 12). */
    void setTransposeSemitones (float semitones) noexcept;

    /** Shifts the input block into the output block (as many samples as both have; each with
        at least the prepared channels, or the output is cleared). Any block size works. Audio
        thread; allocates nothing. Before prepare it does nothing. */
    void process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept;

    /** The same in place. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Forgets all audio: from the next process call on, the output is silence for the latency,
        then the new input. Keeps the transpose factor; the engine starts again at the factor set
        when that call comes. Audio thread; allocates nothing. */
    void reset() noexcept;

    /** The delay of the output in samples (0 before prepare). */
    int getLatencySamples() const noexcept { return latencySamples; }

private:
    /** Reads numSamples samples of each prepared channel from input and writes as many to
        output (the arrays may be the same). */
    void process (const float* const* input, float* const* output, int numSamples) noexcept;
    void processBlocks (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output) noexcept;
    void configure (double sampleRate, int numChannels, int blockSamples, int intervalSamples);
    void feedEngine (const float* const* input, int numSamples) noexcept;
    void collectOutput() noexcept;
    void readFifo (float* const* output, int offset, int numSamples) noexcept;
    void applyPendingFactor() noexcept;
    bool isWatchingStart() const noexcept { return referenceTick < 0 || ticksSinceRestart < referenceTick; }
    void checkStartCount() noexcept;
    void correctDrift() noexcept;
    void setTimeRatio (double ratio) noexcept;
    void restart() noexcept;
    void measureAlignment();

    std::unique_ptr<RubberBand::RubberBandStretcher> engine;

    double sampleRate = 48000.0;
    int numChannels = 0;
    int latencySamples = 0;
    int intervalSamples = 0;

    // Set by reset: the engine starts again at the next process call.
    bool restartPending = false;

    // Transpose factors: the one asked for and the one the engine runs with.
    float pendingFactor = 1.0f;
    float engineFactor = 1.0f;
    int samplesToNextInterval = 0;

    // The channels of the blocks process is given, as the engine takes them.
    std::vector<const float*> inputChannels;
    std::vector<float*> outputChannels;

    // Sanitised input and engine output, chunkSamples long; the FIFO ring behind the engine.
    juce::AudioBuffer<float> inputScratch, outputScratch, fifo;
    int fifoReadIndex = 0;
    int fifoFill = 0;

    // Engine output still to be thrown away: its start delay after a reset, and the samples the
    // FIFO had to make up as silence when the engine fell behind (keeps the alignment).
    int samplesToDiscard = 0;

    // How late (positive) or early the engine's output is beyond its stated start delay.
    int alignmentSamples = 0;

    // Measuring ticks and engine output since the engine last started, and the output it had
    // delivered by the first tick with any when configure measured it (tick -1: not measured).
    int ticksSinceRestart = 0;
    int retrievedSinceRestart = 0;
    int referenceTick = -1;
    int referenceRetrieved = 0;

    // Drift correction: the FIFO fill averaged over time, the level it rests at with a steady
    // pitch (negative: not measured yet, no correction), and the time ratio currently applied.
    int samplesToNextTick = 0;
    double averageFill = 0.0;
    double restingFill = 0.0;
    double correctionBandSamples = 0.0;
    double timeRatio = 1.0;

    JUCE_LEAK_DETECTOR (PitchShifter)
};
