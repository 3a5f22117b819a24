// Cost of the pitch shifter, and the figures behind its choice of engine.
//
// BM_PitchShifter: the shifter as the delay voice runs it (48 kHz, stereo, 0.1 s block).
// BM_PitchShifterConfigure: building one such shifter.
// BM_Engine: Rubber Band's engines bare, fed the same way, with quality counters computed once
// per case before timing:
//   freq_err_cents  error of the main frequency of a shifted 440 Hz sine
//   level_db        its level relative to the input
//   spur_db         energy away from the main frequency (beyond 5 bins, Blackman-Harris window),
//                   relative to all: the floor of the measure is near -90 dB
//   click_spread_ms width holding 90 % of the energy of a shifted click
//   click_pre_db    energy of the shifted click more than 2 ms ahead of its own peak, relative
//                   to all (pre-echo)
//   click_offset_ms where the shifted click's peak lands against the engine's own alignment
//   delay_ms        the engine's own start delay at that pitch

#include "source/dsp/PitchShifter.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>
#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

using Signal = std::vector<float>;

Signal noise (int length)
{
    juce::Random random (1);
    Signal signal (static_cast<size_t> (length));
    for (auto& sample : signal)
        sample = random.nextFloat() - 0.5f;
    return signal;
}

Signal sine (double frequencyHz, int length)
{
    Signal signal (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        signal[static_cast<size_t> (i)] = 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequencyHz * i / sampleRate));
    return signal;
}

benchmark::Counter perAudioSecond (double audioSeconds)
{
    // Inverted rate: CPU seconds per second of audio (0.01 = 1 % of one core).
    return benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PitchShifter (benchmark::State& state)
{
    const auto semitones = static_cast<float> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));

    PitchShifter shifter;
    shifter.prepare ({ sampleRate, 512, numChannels });
    shifter.setTransposeSemitones (semitones);

    const auto length = static_cast<int> (sampleRate);
    const auto left = noise (length), right = sine (440.0, length);
    Signal outLeft (static_cast<size_t> (blockSize)), outRight (static_cast<size_t> (blockSize));
    float* out[] = { outLeft.data(), outRight.data() };

    int position = 0;
    auto next = [&]
    {
        const float* in[] = { left.data() + position, right.data() + position };
        juce::dsp::AudioBlock<float> output (out, numChannels, static_cast<size_t> (blockSize));
        shifter.process (juce::dsp::ProcessContextNonReplacing<float> (juce::dsp::AudioBlock<const float> (in, numChannels, static_cast<size_t> (blockSize)), output));
        position = (position + blockSize) % (length - blockSize);
    };

    for (int i = 0; i < length / blockSize; ++i)
        next();

    for (auto _ : state)
    {
        next();
        benchmark::DoNotOptimize (outLeft.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["cpu_per_audio_s"] = perAudioSecond (static_cast<double> (state.iterations()) * blockSize / sampleRate);
}

BENCHMARK (BM_PitchShifter)
    ->ArgsProduct ({ { 0, 7, 12, -12 }, { 512, 64 } })
    ->ArgNames ({ "semitones", "block" });

// What a voice's preparation pays for its shifter: the engine, its warm-up and the measurements.
void BM_PitchShifterConfigure (benchmark::State& state)
{
    for (auto _ : state)
    {
        PitchShifter shifter;
        shifter.prepare ({ sampleRate, 512, numChannels });
        benchmark::DoNotOptimize (shifter.getLatencySamples());
    }
}

BENCHMARK (BM_PitchShifterConfigure)->Unit (benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------

enum Engine
{
    fasterR2,
    finerR3Short,
    finerR3Standard
};

using Stretcher = RubberBand::RubberBandStretcher;

Stretcher::Options optionsFor (int engine)
{
    // High-consistency pitch in every case: with the other pitch modes the engines' delay runs
    // away by thousands of samples as soon as the pitch moves.
    const auto common = Stretcher::OptionProcessRealTime | Stretcher::OptionThreadingNever
                        | Stretcher::OptionPitchHighConsistency | Stretcher::OptionChannelsTogether;
    switch (engine)
    {
        case fasterR2: return common | Stretcher::OptionEngineFaster;
        case finerR3Short: return common | Stretcher::OptionEngineFiner | Stretcher::OptionWindowShort;
        default: return common | Stretcher::OptionEngineFiner;
    }
}

/** One engine fed in fixed blocks, its output aligned with its input by the engine's own start
    pad and delay. */
class BareEngine
{
public:
    BareEngine (int engine, float semitones)
        : stretcher (static_cast<size_t> (sampleRate), numChannels, optionsFor (engine), 1.0, std::exp2 (semitones / 12.0))
    {
        stretcher.setMaxProcessSize (512);
        scratch.setSize (numChannels, 2048);
        startDelay = static_cast<int> (stretcher.getStartDelay());
        toDiscard = startDelay;
        Signal pad (stretcher.getPreferredStartPad());
        feed (pad, pad, 0, static_cast<int> (pad.size()), nullptr);
    }

    /** Feeds numSamples of two channels; appends the first channel's output to collected. */
    void feed (const Signal& left, const Signal& right, int start, int numSamples, Signal* collected)
    {
        for (int done = 0; done < numSamples;)
        {
            const auto count = std::min (512, numSamples - done);
            const float* in[] = { left.data() + start + done, right.data() + start + done };
            stretcher.process (in, static_cast<size_t> (count), false);
            done += count;

            for (int available = stretcher.available(); available > 0; available = stretcher.available())
            {
                const auto got = static_cast<int> (stretcher.retrieve (scratch.getArrayOfWritePointers(),
                                                                       static_cast<size_t> (std::min (available, scratch.getNumSamples()))));
                const auto skip = std::min (toDiscard, got);
                toDiscard -= skip;
                if (collected != nullptr)
                    collected->insert (collected->end(), scratch.getReadPointer (0) + skip, scratch.getReadPointer (0) + got);
            }
        }
    }

    int getStartDelay() const { return startDelay; }

private:
    Stretcher stretcher;
    juce::AudioBuffer<float> scratch;
    int startDelay = 0;
    int toDiscard = 0;
};

double magnitudeAt (const float* samples, int count, double frequencyHz)
{
    std::complex<double> sum;
    const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequencyHz / sampleRate);
    std::complex<double> rotation (1.0, 0.0);
    for (int i = 0; i < count; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (count - 1));
        sum += window * double (samples[i]) * rotation;
        rotation *= step;
    }
    return std::abs (sum);
}

void addQualityCounters (benchmark::State& state, int engine, float semitones)
{
    const auto expectedHz = 440.0 * std::exp2 (semitones / 12.0);
    constexpr int fftOrder = 14;
    constexpr int window = 1 << fftOrder;

    // A steady sine, measured one second in.
    {
        BareEngine bare (engine, semitones);
        const auto tone = sine (440.0, static_cast<int> (2 * sampleRate));
        Signal output;
        bare.feed (tone, tone, 0, static_cast<int> (tone.size()), &output);
        const auto* steady = output.data() + static_cast<size_t> (sampleRate);

        std::vector<float> spectrum (2 * window);
        std::copy (steady, steady + window, spectrum.begin());
        juce::dsp::WindowingFunction<float> (window, juce::dsp::WindowingFunction<float>::blackmanHarris, false)
            .multiplyWithWindowingTable (spectrum.data(), window);
        juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (spectrum.data());
        const auto peakBin = static_cast<int> (std::distance (spectrum.begin(), std::max_element (spectrum.begin() + 1, spectrum.begin() + window / 2)));
        double total = 0.0, main = 0.0;
        for (int bin = 1; bin < window / 2; ++bin)
        {
            const auto energy = double (spectrum[static_cast<size_t> (bin)]) * spectrum[static_cast<size_t> (bin)];
            total += energy;
            if (std::abs (bin - peakBin) <= 5)
                main += energy;
        }

        auto bestHz = peakBin * sampleRate / window, bestMagnitude = 0.0;
        const auto binHz = sampleRate / window;
        for (auto hz = peakBin * binHz - binHz; hz <= peakBin * binHz + binHz; hz += 0.01)
            if (const auto magnitude = magnitudeAt (steady, window, hz); magnitude > bestMagnitude)
            {
                bestMagnitude = magnitude;
                bestHz = hz;
            }

        double outEnergy = 0.0, inEnergy = 0.0;
        for (int i = 0; i < window; ++i)
        {
            outEnergy += double (steady[i]) * steady[i];
            inEnergy += double (tone[static_cast<size_t> (i)]) * tone[static_cast<size_t> (i)];
        }

        state.counters["freq_err_cents"] = 1200.0 * std::log2 (bestHz / expectedHz);
        state.counters["level_db"] = 10.0 * std::log10 (outEnergy / inEnergy);
        state.counters["spur_db"] = 10.0 * std::log10 (std::max (1.0e-12, (total - main) / total));
        state.counters["delay_ms"] = 1000.0 * bare.getStartDelay() / sampleRate;
    }

    // A click, aligned by the engine's own start delay.
    {
        BareEngine bare (engine, semitones);
        constexpr int clickAt = 10000;
        Signal click (static_cast<size_t> (sampleRate));
        click[clickAt] = 1.0f;
        Signal output;
        bare.feed (click, click, 0, static_cast<int> (click.size()), &output);

        const auto peakAt = static_cast<int> (std::distance (output.begin(), std::max_element (output.begin(), output.end(),
            [] (float a, float b) { return std::abs (a) < std::abs (b); })));
        std::vector<double> energies;
        double total = 0.0, early = 0.0;
        const auto earlyLimit = peakAt - static_cast<int> (0.002 * sampleRate);
        for (size_t i = 0; i < output.size(); ++i)
        {
            const auto energy = double (output[i]) * output[i];
            energies.push_back (energy);
            total += energy;
            if (static_cast<int> (i) < earlyLimit)
                early += energy;
        }
        std::sort (energies.rbegin(), energies.rend());
        double sum = 0.0;
        int spread = 0;
        for (const auto energy : energies)
        {
            sum += energy;
            ++spread;
            if (sum >= 0.9 * total)
                break;
        }

        state.counters["click_spread_ms"] = 1000.0 * spread / sampleRate;
        state.counters["click_pre_db"] = 10.0 * std::log10 (std::max (1.0e-12, early / total));
        state.counters["click_offset_ms"] = 1000.0 * (peakAt - clickAt) / sampleRate;
    }
}

void BM_Engine (benchmark::State& state)
{
    const auto engine = static_cast<int> (state.range (0));
    const auto semitones = static_cast<float> (state.range (1));
    constexpr int blockSize = 512;

    addQualityCounters (state, engine, semitones);

    BareEngine bare (engine, semitones);
    const auto length = static_cast<int> (sampleRate);
    const auto left = noise (length), right = sine (440.0, length);
    bare.feed (left, right, 0, length, nullptr);

    int position = 0;
    for (auto _ : state)
    {
        bare.feed (left, right, position, blockSize, nullptr);
        position = (position + blockSize) % (length - blockSize);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["cpu_per_audio_s"] = perAudioSecond (static_cast<double> (state.iterations()) * blockSize / sampleRate);
}

BENCHMARK (BM_Engine)
    ->ArgsProduct ({ { fasterR2, finerR3Short, finerR3Standard }, { 0, 7, 12, -12 } })
    ->ArgNames ({ "engine", "semitones" });
} // namespace

BENCHMARK_MAIN();
