#include "PitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace
{
using Stretcher = RubberBand::RubberBandStretcher;

// Frames per engine call, and the grid on which the FIFO level is measured. Small enough that
// the engine's own delay plus one chunk stays well inside a 0.1 s block at 22.05 kHz and up.
constexpr int chunkSamples = 256;

// The engine's output arrives in bursts; the level is averaged over this time before it is
// compared with its resting level.
constexpr double averagingSeconds = 0.25;

// The averaged level may stray this far from rest before the time ratio corrects it (pitch
// changes alone move it by up to about 4.5 ms), and the correction stops at a quarter of it.
constexpr double correctionBandSeconds = 0.005;

// The time ratio while correcting is 1 +- this: 5 ms of realignment per second, inaudible.
constexpr double correctionStep = 0.005;

// Transpose factors are rounded to fractions with denominators up to this (at most 0.21 cents
// away). The engine's resampler builds a filter table per fraction, as long as its larger term:
// an arbitrary factor can need a table of some 96000 phases, which it allocates on the audio
// thread and takes milliseconds to fill; these stay within the table it reserves up front.
constexpr int maximumDenominator = 4096;

// After a reset the engine's first output may be off by a sample or two from the first output
// measured in configure; larger differences are not that and are left alone.
constexpr int maximumStartCorrection = 4;

// Configure runs the engine this long at each end of the transpose range: long enough for its
// resampler to run at every rate up to 192 kHz.
constexpr double warmUpStepSeconds = 0.03;

// Configure measures the resting level of the FIFO over this long, once the engine has settled.
constexpr double settleSeconds = 0.1;
constexpr double calibrationSeconds = 0.25;

// The finer engine with its single short window: exact pitch and clean sines, lower cost than
// the standard window, a delay well under 0.1 s. Pitch in its high-consistency mode, the only
// one whose delay stays bounded while the pitch moves; stereo channels analysed together so
// that their phases stay aligned; everything on the calling thread.
constexpr Stretcher::Options engineOptions = Stretcher::OptionProcessRealTime
                                             | Stretcher::OptionEngineFiner
                                             | Stretcher::OptionWindowShort
                                             | Stretcher::OptionPitchHighConsistency
                                             | Stretcher::OptionChannelsTogether
                                             | Stretcher::OptionThreadingNever;

/** The fraction nearest to x (> 0) whose denominator is at most maximumDenominator, from its
    continued fraction: the last convergent within the limit or the best semiconvergent after it. */
double nearestSimpleFraction (double x) noexcept
{
    long long previousNumerator = 0, numerator = 1;
    long long previousDenominator = 1, denominator = 0;
    auto remainder = x;

    for (int term = 0; term < 64; ++term)
    {
        const auto whole = static_cast<long long> (std::floor (remainder));
        const auto nextNumerator = whole * numerator + previousNumerator;
        const auto nextDenominator = whole * denominator + previousDenominator;

        if (nextDenominator > maximumDenominator)
        {
            const auto steps = (maximumDenominator - previousDenominator) / denominator;
            const auto semiconvergent = double (steps * numerator + previousNumerator) / double (steps * denominator + previousDenominator);
            const auto convergent = double (numerator) / double (denominator);
            return std::abs (semiconvergent - x) < std::abs (convergent - x) ? semiconvergent : convergent;
        }

        previousNumerator = numerator;
        numerator = nextNumerator;
        previousDenominator = denominator;
        denominator = nextDenominator;

        const auto fraction = remainder - double (whole);
        if (fraction < 1.0e-12)
            break;
        remainder = 1.0 / fraction;
    }

    return double (numerator) / double (denominator);
}
} // namespace

PitchShifter::PitchShifter() = default;

PitchShifter::~PitchShifter() = default;

int PitchShifter::getLatencySamplesAt (double rate) noexcept
{
    return static_cast<int> (latencySeconds * static_cast<double> (static_cast<float> (rate)));
}

void PitchShifter::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    // From the rate in single precision: 4800 and 1920 samples at 48 kHz.
    const auto rate = static_cast<double> (static_cast<float> (processSpec.sampleRate));
    const auto channels = std::max (1, (int) processSpec.numChannels);
    configure (processSpec.sampleRate, channels, getLatencySamplesAt (processSpec.sampleRate), static_cast<int> (intervalSeconds * rate));

    inputChannels.assign ((size_t) numChannels, nullptr);
    outputChannels.assign ((size_t) numChannels, nullptr);
}

void PitchShifter::process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept
{
    processBlocks (context.getInputBlock(), context.getOutputBlock());
}

void PitchShifter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    processBlocks (context.getInputBlock(), context.getOutputBlock());
}

void PitchShifter::processBlocks (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output) noexcept
{
    if (engine == nullptr)
        return;

    const auto numSamples = (int) std::min (input.getNumSamples(), output.getNumSamples());
    if (input.getNumChannels() < (size_t) numChannels || output.getNumChannels() < (size_t) numChannels)
    {
        jassertfalse; // a block for other channels than prepared
        output.getSubBlock (0, (size_t) numSamples).clear();
        return;
    }

    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        inputChannels[c] = input.getChannelPointer (c);
        outputChannels[c] = output.getChannelPointer (c);
    }
    process (inputChannels.data(), outputChannels.data(), numSamples);
}

void PitchShifter::configure (double newSampleRate, int newNumChannels, int blockSamples, int newIntervalSamples)
{
    jassert (newSampleRate > 0.0 && newNumChannels > 0 && blockSamples > 0);

    const auto rate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    const auto channels = std::max (newNumChannels, 1);
    const auto block = std::max (blockSamples, 1);
    const auto interval = std::max (newIntervalSamples, 0);

    // Hosts prepare again and again with the same settings; the engine built for them serves.
    if (engine != nullptr && rate == sampleRate && channels == numChannels && block == latencySamples && interval == intervalSamples)
    {
        pendingFactor = 1.0f;
        reset();
        return;
    }

    engine.reset();
    sampleRate = rate;
    numChannels = channels;
    latencySamples = block;
    intervalSamples = interval;

    engine = std::make_unique<Stretcher> (static_cast<size_t> (std::lround (sampleRate)),
                                          static_cast<size_t> (numChannels),
                                          engineOptions);
    engine->setMaxProcessSize (chunkSamples);

    inputScratch.setSize (numChannels, chunkSamples);
    outputScratch.setSize (numChannels, 4 * chunkSamples);
    fifo.setSize (numChannels, 2 * latencySamples + 2 * chunkSamples);

    correctionBandSamples = correctionBandSeconds * sampleRate;
    restingFill = -1.0; // no drift correction until measured
    alignmentSamples = 0;
    referenceTick = -1; // no start check until measured

    const auto warmUpChunks = static_cast<int> (warmUpStepSeconds * sampleRate) / chunkSamples + 1;

    // Takes the engine to both ends of the transpose range and both correction ratios, so that
    // every buffer it grows on the way is grown here and not on the audio thread. Its resampler
    // cross-fades between two filter states that take turns, so each end is visited twice.
    for (const auto factor : { minimumFactor, maximumFactor, minimumFactor, maximumFactor })
    {
        for (const auto ratio : { 1.0 - correctionStep, 1.0 + correctionStep })
        {
            engine->setPitchScale (factor);
            engine->setTimeRatio (ratio);
            inputScratch.clear();
            for (int i = 0; i < warmUpChunks; ++i)
                feedEngine (inputScratch.getArrayOfReadPointers(), chunkSamples);
        }
    }
    engine->setPitchScale (1.0);
    engine->setTimeRatio (1.0);
    pendingFactor = engineFactor = 1.0f;
    timeRatio = 1.0;

    measureAlignment();
    reset();
}

void PitchShifter::measureAlignment()
{
    // Once the engine has run at another pitch it keeps a slightly longer delay than its start
    // delay says, even after a reset; and the level the FIFO rests at depends on how the
    // engine's bursts fall on the measuring grid. Both are measured here, at a factor of 1:
    // where an impulse arrives, and the average level after the engine has settled.
    reset();

    juce::AudioBuffer<float> probe (numChannels, chunkSamples), sink (numChannels, chunkSamples);
    const auto settleChunks = (latencySamples + static_cast<int> (settleSeconds * sampleRate)) / chunkSamples + 1;
    const auto measuringChunks = std::max (1, static_cast<int> (calibrationSeconds * sampleRate) / chunkSamples);

    auto peakIndex = 0;
    auto peakMagnitude = 0.0f;
    auto fillSum = 0.0;
    for (int chunk = 0; chunk < settleChunks + measuringChunks; ++chunk)
    {
        probe.clear();
        if (chunk == 0)
            for (int channel = 0; channel < numChannels; ++channel)
                probe.setSample (channel, 0, 1.0f);

        process (probe.getArrayOfReadPointers(), sink.getArrayOfWritePointers(), chunkSamples);

        if (referenceTick < 0 && retrievedSinceRestart > 0)
        {
            referenceTick = ticksSinceRestart;
            referenceRetrieved = retrievedSinceRestart;
        }

        for (int i = 0; i < chunkSamples; ++i)
        {
            if (const auto magnitude = std::abs (sink.getSample (0, i)); magnitude > peakMagnitude)
            {
                peakMagnitude = magnitude;
                peakIndex = chunk * chunkSamples + i;
            }
        }

        if (chunk >= settleChunks)
            fillSum += fifoFill;
    }

    // Late output is discarded at each reset, early output gets more silence ahead of it; the
    // resting level moves with it.
    jassert (std::abs (peakIndex - latencySamples) < latencySamples / 4);
    alignmentSamples = std::clamp (peakIndex - latencySamples, -latencySamples / 4, latencySamples / 4);
    restingFill = fillSum / measuringChunks - alignmentSamples;
}

void PitchShifter::setTransposeFactor (float factor) noexcept
{
    if (std::isfinite (factor))
        pendingFactor = std::clamp (factor, minimumFactor, maximumFactor);
}

void PitchShifter::setTransposeSemitones (float semitones) noexcept
{
    if (std::isfinite (semitones))
        setTransposeFactor (std::exp2 (semitones / 12.0f));
}

void PitchShifter::reset() noexcept
{
    // The engine starts again with the first block after this, at the factor set by then: its
    // alignment holds for the factor it starts with.
    restartPending = true;
}

void PitchShifter::restart() noexcept
{
    restartPending = false;

    // Ratios first: the engine's reset settles its resampler on the ratio it has then.
    applyPendingFactor();
    setTimeRatio (1.0);
    engine->reset();

    fifo.clear();
    fifoReadIndex = 0;
    fifoFill = latencySamples + std::max (0, -alignmentSamples);
    averageFill = restingFill;
    samplesToNextInterval = intervalSamples;
    samplesToNextTick = chunkSamples;
    ticksSinceRestart = 0;
    retrievedSinceRestart = 0;

    // The engine wants this much silence ahead of the signal, and the first start-delay samples
    // it delivers come before the signal's first sample: feed the one, discard the other (and
    // whatever lateness configure measured on top).
    samplesToDiscard = static_cast<int> (engine->getStartDelay()) + std::max (0, alignmentSamples);
    inputScratch.clear();
    for (int pad = static_cast<int> (engine->getPreferredStartPad()); pad > 0; pad -= chunkSamples)
        feedEngine (inputScratch.getArrayOfReadPointers(), std::min (pad, chunkSamples));
}

void PitchShifter::process (const float* const* input, float* const* output, int numSamples) noexcept
{
    if (engine == nullptr)
        return;

    if (restartPending)
        restart();

    for (int offset = 0; offset < numSamples;)
    {
        if (samplesToNextInterval <= 0)
        {
            applyPendingFactor();
            samplesToNextInterval = intervalSamples;
        }

        auto count = std::min (numSamples - offset, samplesToNextTick);
        if (intervalSamples > 0)
            count = std::min (count, samplesToNextInterval);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* source = input[channel] + offset;
            auto* destination = inputScratch.getWritePointer (channel);
            for (int i = 0; i < count; ++i)
                destination[i] = std::isfinite (source[i]) ? source[i] : 0.0f;
        }

        feedEngine (inputScratch.getArrayOfReadPointers(), count);
        readFifo (output, offset, count);

        if (intervalSamples > 0)
            samplesToNextInterval -= count;
        samplesToNextTick -= count;
        if (samplesToNextTick == 0)
        {
            samplesToNextTick = chunkSamples;
            if (isWatchingStart())
            {
                ++ticksSinceRestart;
                checkStartCount();
            }
            correctDrift();
        }

        offset += count;
    }
}

void PitchShifter::feedEngine (const float* const* samples, int numSamples) noexcept
{
    engine->process (samples, static_cast<size_t> (numSamples), false);
    collectOutput();
}

void PitchShifter::collectOutput() noexcept
{
    const auto capacity = fifo.getNumSamples();

    for (;;)
    {
        const auto available = engine->available();
        if (available <= 0)
            return;

        const auto count = std::min (available, outputScratch.getNumSamples());
        engine->retrieve (outputScratch.getArrayOfWritePointers(), static_cast<size_t> (count));
        if (isWatchingStart())
            retrievedSinceRestart += count;

        const auto discarded = std::min (samplesToDiscard, count);
        samplesToDiscard -= discarded;

        // A full FIFO cannot happen while the engine keeps its pace; drop rather than overwrite.
        const auto kept = std::min (count - discarded, capacity - fifoFill);
        auto writeIndex = (fifoReadIndex + fifoFill) % capacity;
        for (int done = 0; done < kept;)
        {
            const auto run = std::min (kept - done, capacity - writeIndex);
            for (int channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::copy (fifo.getWritePointer (channel, writeIndex),
                                                   outputScratch.getReadPointer (channel, discarded + done),
                                                   run);
            done += run;
            writeIndex = (writeIndex + run) % capacity;
        }
        fifoFill += kept;
    }
}

void PitchShifter::readFifo (float* const* output, int offset, int numSamples) noexcept
{
    const auto capacity = fifo.getNumSamples();
    const auto fromFifo = std::min (numSamples, fifoFill);

    for (int done = 0; done < fromFifo;)
    {
        const auto run = std::min (fromFifo - done, capacity - fifoReadIndex);
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::copy (output[channel] + offset + done,
                                               fifo.getReadPointer (channel, fifoReadIndex),
                                               run);
        done += run;
        fifoReadIndex = (fifoReadIndex + run) % capacity;
    }
    fifoFill -= fromFifo;

    // The engine fell behind: silence now, and its late samples are skipped when they come, so
    // that everything after stays at the same latency.
    if (const auto missing = numSamples - fromFifo; missing > 0)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::clear (output[channel] + offset + fromFifo, missing);
        samplesToDiscard = std::min (samplesToDiscard + missing, capacity);
    }
}

void PitchShifter::checkStartCount() noexcept
{
    // A reset does not quite return the engine to its first state: depending on its history its
    // first output burst after a restart can hold a sample more or less than the one measured in
    // configure, which would move everything after by that sample. The burst comes while the
    // start delay is still being discarded, so discarding that much more or less realigns it.
    // Only at a factor of 1, the one measured; other factors have bursts of their own.
    if (ticksSinceRestart != referenceTick || engineFactor != 1.0f)
        return;

    const auto difference = retrievedSinceRestart - referenceRetrieved;
    if (std::abs (difference) <= maximumStartCorrection && samplesToDiscard + difference >= 0)
        samplesToDiscard += difference;
}

void PitchShifter::applyPendingFactor() noexcept
{
    if (pendingFactor != engineFactor)
    {
        engineFactor = pendingFactor;
        engine->setPitchScale (nearestSimpleFraction (engineFactor));
    }
}

void PitchShifter::correctDrift() noexcept
{
    if (restingFill < 0.0)
        return;

    const auto smoothing = 1.0 - std::exp (-chunkSamples / (averagingSeconds * sampleRate));
    averageFill += smoothing * (fifoFill - averageFill);

    // A low level means the engine has dropped samples and the output runs early: a slightly
    // longer time ratio makes it deliver more until the level is back.
    const auto error = averageFill - restingFill;
    auto wanted = timeRatio;
    if (error < -correctionBandSamples)
        wanted = 1.0 + correctionStep;
    else if (error > correctionBandSamples)
        wanted = 1.0 - correctionStep;
    else if (std::abs (error) < 0.25 * correctionBandSamples)
        wanted = 1.0;

    setTimeRatio (wanted);
}

void PitchShifter::setTimeRatio (double ratio) noexcept
{
    if (ratio != timeRatio)
    {
        timeRatio = ratio;
        engine->setTimeRatio (ratio);
    }
}
