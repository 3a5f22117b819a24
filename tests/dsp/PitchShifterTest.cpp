/*
 * Tests PitchShifter on several fronts: the exact latency of an impulse at unity pitch across
 * sample rates, block sizes and in-place use; the frequency and level of transposed sines; the
 * limits on the transpose factor; reset, re-preparing and long pitch automation; the silencing of
 * non-finite input; and the absence of heap allocation while processing. Every test first prepares
 * through configureLikeTheVoice. It then pushes whole signals through in blocks with run or shift
 * and measures the result with a peak index, an RMS, or a Hann-windowed single-frequency DFT
 * scanned coarse then fine.
 */
#include "source/dsp/PitchShifter.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>
#include <vector>


namespace
{
using Signal = std::vector<float>;

/** A shifter prepared as the delay voice prepares it. */
void configureLikeTheVoice (PitchShifter& shifter, double sampleRate, int numChannels)
{
    // The maximum block is fixed at 512; only the sample rate and the channel count vary between
    // tests.
    shifter.prepare ({ sampleRate, 512, (juce::uint32) numChannels });
}

/** numSamples of each channel through the shifter, in place when the arrays are the same. */
void shift (PitchShifter& shifter, const float* const* in, float* const* out, size_t numChannels, int numSamples)
{
    juce::dsp::AudioBlock<float> output (out, numChannels, (size_t) numSamples);
    // In-place use is detected from the first channel's pointers alone; it then takes the
    // replacing context, otherwise a non-replacing one with a const input block.
    if (static_cast<const void*> (in[0]) == static_cast<const void*> (out[0]))
    {
        shifter.process (juce::dsp::ProcessContextReplacing<float> (output));
        return;
    }
    const juce::dsp::AudioBlock<const float> input (in, numChannels, (size_t) numSamples);
    shifter.process (juce::dsp::ProcessContextNonReplacing<float> (input, output));
}

// Deduces the channel count from fixed-size pointer arrays.
template <size_t numChannels>
void shift (PitchShifter& shifter, const float* (&in)[numChannels], float* (&out)[numChannels], int numSamples)
{
    shift (shifter, in, out, numChannels, numSamples);
}

/** Runs one signal per channel through the shifter in blocks; returns the outputs. */
std::vector<Signal> run (PitchShifter& shifter, const std::vector<Signal>& inputs, int blockSize, bool inPlace = false)
{
    // In place, the outputs start as a copy of the inputs and are processed where they lie;
    // otherwise they start zeroed. Every channel is taken to be as long as the first.
    std::vector<Signal> outputs = inPlace ? inputs : std::vector<Signal> (inputs.size(), Signal (inputs[0].size()));
    const auto length = static_cast<int> (inputs[0].size());

    std::vector<const float*> in (inputs.size());
    std::vector<float*> out (inputs.size());
    // The last block is shortened: 9506 samples in blocks of 512 give 18 full blocks and a final
    // 290.
    for (int start = 0; start < length; start += blockSize)
    {
        for (size_t channel = 0; channel < inputs.size(); ++channel)
        {
            // In place, the input points into outputs, so shift sees equal pointers and processes
            // in place.
            in[channel] = (inPlace ? outputs[channel].data() : inputs[channel].data()) + start;
            out[channel] = outputs[channel].data() + start;
        }
        shift (shifter, in.data(), out.data(), inputs.size(), std::min (blockSize, length - start));
    }
    return outputs;
}

Signal sine (double frequencyHz, double sampleRate, int length, float amplitude = 0.5f)
{
    Signal signal (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        signal[static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequencyHz * i / sampleRate));
    return signal;
}

Signal noise (int length, int seed)
{
    juce::Random random (seed);
    Signal signal (static_cast<size_t> (length));
    for (auto& sample : signal)
        sample = random.nextFloat() - 0.5f;
    return signal;
}

size_t indexOfPeak (const Signal& signal)
{
    // The index of the largest absolute value; on ties max_element returns the first one.
    return static_cast<size_t> (std::distance (signal.begin(), std::max_element (signal.begin(), signal.end(),
        [] (float a, float b) { return std::abs (a) < std::abs (b); })));
}

double rms (const float* samples, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += double (samples[i]) * samples[i];
    // A count of zero gives 0/0, so NaN.
    return std::sqrt (sum / double (count));
}

/** Magnitude of one frequency in a Hann-windowed stretch of signal. */
double magnitudeAt (const float* samples, size_t count, double frequencyHz, double sampleRate)
{
    std::complex<double> sum;
    // step is the unit phasor for one sample at frequencyHz; multiplying rotation by it each
    // sample yields the DFT kernel without a complex exponential per sample.
    const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequencyHz / sampleRate);
    std::complex<double> rotation (1.0, 0.0);
    for (size_t i = 0; i < count; ++i)
    {
        // The Hann window falls to zero at both ends; count - 1 in the divisor needs at least two
        // samples.
        const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * double (i) / double (count - 1));
        sum += window * double (samples[i]) * rotation;
        rotation *= step;
    }
    return std::abs (sum);
}

/** The strongest frequency between lowHz and highHz, to about 0.01 Hz. */
double dominantFrequencyHz (const float* samples, size_t count, double sampleRate, double lowHz, double highHz)
{
    auto best = lowHz;
    auto bestMagnitude = 0.0;
    // best and bestMagnitude carry over between the two scans, so the fine pass only replaces the
    // coarse result with a stronger frequency. For 880 Hz, the coarse pass steps 1 Hz over 704 to
    // 1056, then the fine pass steps 0.01 Hz over 879 to 881.
    auto scan = [&] (double from, double to, double step)
    {
        for (auto frequency = from; frequency <= to; frequency += step)
            if (const auto magnitude = magnitudeAt (samples, count, frequency, sampleRate); magnitude > bestMagnitude)
            {
                bestMagnitude = magnitude;
                best = frequency;
            }
    };
    scan (lowHz, highHz, 1.0);
    scan (best - 1.0, best + 1.0, 0.01);
    return best;
}
} // namespace

// ---------------------------------------------------------------------------------------------

struct LatencyCase
{
    double sampleRate;
    int expectedLatency;
    int blockSize;
    bool inPlace;
};

void PrintTo (const LatencyCase& value, std::ostream* stream)
{
    *stream << value.sampleRate << " Hz, blocks of " << value.blockSize << (value.inPlace ? ", in place" : "");
}

class PitchShifterLatency : public ::testing::TestWithParam<LatencyCase>
{
};

// At 0 semitones the shifter must behave as a pure delay of exactly getLatencySamples.
TEST_P (PitchShifterLatency, ImpulseAtZeroSemitonesArrivesExactlyAtTheLatency)
{
    const auto [sampleRate, expectedLatency, blockSize, inPlace] = GetParam();

    PitchShifter shifter;
    configureLikeTheVoice (shifter, sampleRate, 2);
    // In every case the latency is a tenth of the sample rate: 4410, 4800, 9600.
    ASSERT_EQ (shifter.getLatencySamples(), expectedLatency);

    constexpr int impulseAt = 1000;
    // Impulse position plus latency plus a 4096-sample tail, so the delayed impulse lies well
    // inside the signal.
    const auto length = impulseAt + expectedLatency + 4096;
    std::vector<Signal> input (2, Signal (static_cast<size_t> (length)));
    input[0][impulseAt] = 1.0f;
    // Opposite signs and unequal levels show that the channels are kept apart and that sign
    // survives.
    input[1][impulseAt] = -0.5f;

    const auto output = run (shifter, input, blockSize, inPlace);

    EXPECT_EQ (indexOfPeak (output[0]), static_cast<size_t> (impulseAt + expectedLatency));
    EXPECT_EQ (indexOfPeak (output[1]), static_cast<size_t> (impulseAt + expectedLatency));
    // The peak must keep nearly its full level, not be smeared across neighbouring samples.
    EXPECT_GT (output[0][impulseAt + expectedLatency], 0.9f);
    EXPECT_LT (output[1][impulseAt + expectedLatency], -0.45f);

    // Nothing comes out before the latency has passed for the first sample.
    EXPECT_EQ (rms (output[0].data(), static_cast<size_t> (expectedLatency)), 0.0);
}

// Includes in-place blocks of 64 and a 3001-sample block, which is longer than the 512 prepared
// and not a power of two.
INSTANTIATE_TEST_SUITE_P (SampleRates, PitchShifterLatency,
                          ::testing::Values (LatencyCase { 44100.0, 4410, 512, false },
                                             LatencyCase { 48000.0, 4800, 512, false },
                                             LatencyCase { 48000.0, 4800, 64, true },
                                             LatencyCase { 48000.0, 4800, 3001, false },
                                             LatencyCase { 96000.0, 9600, 512, false }),
                          [] (const ::testing::TestParamInfo<LatencyCase>& paramInfo)
                          {
                              const auto& value = paramInfo.param;
                              // Builds names such as Rate48000Block64InPlace.
                              return "Rate" + std::to_string (static_cast<int> (value.sampleRate)) + "Block"
                                     + std::to_string (value.blockSize) + (value.inPlace ? "InPlace" : "");
                          });

struct TransposeCase
{
    float semitones;
    double expectedHz;
};

void PrintTo (const TransposeCase& value, std::ostream* stream)
{
    *stream << value.semitones << " semitones";
}

class PitchShifterTranspose : public ::testing::TestWithParam<TransposeCase>
{
};

TEST_P (PitchShifterTranspose, SineComesOutAtTheShiftedFrequencyAndLevel)
{
    // semitones is the shift; expectedHz is where a 440 Hz tone must land.
    const auto [semitones, expectedHz] = GetParam();
    constexpr double sampleRate = 48000.0;

    PitchShifter shifter;
    configureLikeTheVoice (shifter, sampleRate, 2);
    shifter.setTransposeSemitones (semitones);

    // One second, 48000 samples.
    const auto length = static_cast<int> (sampleRate);
    const auto tone = sine (440.0, sampleRate, length);
    // The same tone on both channels, so the two outputs must be identical.
    const auto output = run (shifter, { tone, tone }, 512);

    // A stretch well after the latency and the engine's settling.
    constexpr size_t window = 16384;
    // The last 16384 samples, from 31616 to 48000.
    const auto* steady = output[0].data() + static_cast<size_t> (length) - window;

    // The search spans ±20 % of the target, with ±0.5 Hz tolerance; for 7 semitones the target is
    // 440 × 2^(7/12) ≈ 659.26 Hz.
    EXPECT_NEAR (dominantFrequencyHz (steady, window, sampleRate, expectedHz * 0.8, expectedHz * 1.2), expectedHz, 0.5);
    // Compares the output level with the first 16384 input samples; the shift must keep the level
    // within 0.5 dB.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (steady, window) / rms (tone.data(), window)), 0.0, 0.5);
    EXPECT_EQ (output[0], output[1]);
}

INSTANTIATE_TEST_SUITE_P (Intervals, PitchShifterTranspose,
                          ::testing::Values (TransposeCase { 12.0f, 880.0 },
                                             TransposeCase { -12.0f, 220.0 },
                                             TransposeCase { 7.0f, 440.0 * std::exp2 (7.0 / 12.0) },
                                             TransposeCase { 0.0f, 440.0 }),
                          [] (const ::testing::TestParamInfo<TransposeCase>& paramInfo)
                          {
                              // The cast to int yields names like Plus7Semitones or
                              // Minus12Semitones; 0 becomes Plus0Semitones.
                              const auto semitones = static_cast<int> (paramInfo.param.semitones);
                              return (semitones < 0 ? "Minus" : "Plus") + std::to_string (std::abs (semitones)) + "Semitones";
                          });

// A factor of 4 is held at an octave, so 440 Hz comes out at 880. The later NaN and infinite
// requests must leave that factor in place.
TEST (PitchShifter, FactorsBeyondAnOctaveAreClampedAndNonFiniteOnesIgnored)
{
    constexpr double sampleRate = 48000.0;
    PitchShifter shifter;
    configureLikeTheVoice (shifter, sampleRate, 1);

    shifter.setTransposeFactor (4.0f);
    shifter.setTransposeFactor (std::numeric_limits<float>::quiet_NaN());
    shifter.setTransposeSemitones (std::numeric_limits<float>::infinity());

    const auto length = static_cast<int> (sampleRate);
    const auto output = run (shifter, { sine (440.0, sampleRate, length) }, 512);

    constexpr size_t window = 16384;
    EXPECT_NEAR (dominantFrequencyHz (output[0].data() + length - window, window, sampleRate, 600.0, 2000.0), 880.0, 0.5);
}

TEST (PitchShifter, OutputIsSilentAfterReset)
{
    constexpr double sampleRate = 48000.0;
    PitchShifter shifter;
    configureLikeTheVoice (shifter, sampleRate, 2);
    shifter.setTransposeSemitones (7.0f);

    // Half a second, 24000 samples.
    const auto length = static_cast<int> (sampleRate / 2);
    const auto loud = run (shifter, { noise (length, 1), noise (length, 2) }, 512);
    // The second half must be loud enough that a reset has something to clear.
    ASSERT_GT (rms (loud[0].data() + length / 2, static_cast<size_t> (length / 2)), 0.05);

    shifter.reset();
    // All-zero input after the reset must give exactly zero, with no tail of the earlier noise.
    const auto quiet = run (shifter, std::vector<Signal> (2, Signal (static_cast<size_t> (length))), 512);

    for (const auto& channel : quiet)
        EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float sample) { return sample == 0.0f; }));

    // The transpose factor survives the reset.
    const auto tone = sine (440.0, sampleRate, static_cast<int> (sampleRate));
    // 440 Hz shifted 7 semitones is about 659 Hz, searched between 500 and 800.
    const auto shifted = run (shifter, { tone, tone }, 512);
    constexpr size_t window = 16384;
    EXPECT_NEAR (dominantFrequencyHz (shifted[0].data() + shifted[0].size() - window, window, sampleRate, 500.0, 800.0),
                 440.0 * std::exp2 (7.0 / 12.0), 0.5);
}

TEST (PitchShifter, NonFiniteInputSamplesAreReplacedBySilence)
{
    constexpr double sampleRate = 48000.0;
    const auto length = static_cast<int> (sampleRate);

    auto clean = sine (440.0, sampleRate, length);
    // The reference has zeros exactly where the poisoned signal holds non-finite values. Equal
    // outputs then show that each non-finite sample is handled as a zero.
    for (const auto index : { 5000, 5001, 12000, 20000 })
        clean[static_cast<size_t> (index)] = 0.0f;

    auto poisoned = sine (440.0, sampleRate, length);
    poisoned[5000] = std::numeric_limits<float>::quiet_NaN();
    poisoned[5001] = std::numeric_limits<float>::infinity();
    poisoned[12000] = -std::numeric_limits<float>::infinity();
    poisoned[20000] = std::numeric_limits<float>::signaling_NaN();

    // Two identically prepared shifters, so any difference comes from the input alone.
    PitchShifter reference, shifter;
    for (auto* each : { &reference, &shifter })
    {
        configureLikeTheVoice (*each, sampleRate, 1);
        each->setTransposeSemitones (7.0f);
    }

    const auto expected = run (reference, { clean }, 512);
    const auto output = run (shifter, { poisoned }, 512);

    EXPECT_TRUE (std::all_of (output[0].begin(), output[0].end(), [] (float sample) { return std::isfinite (sample); }));
    EXPECT_EQ (output[0], expected[0]);
}

class PitchShifterReset : public ::testing::TestWithParam<double>
{
};

TEST_P (PitchShifterReset, RestoresTheExactLatencyWhateverThePitchHistory)
{
    // The engine's reset leaves traces of what it ran before; after any history, a reset and a
    // factor of 1 must still put an impulse exactly at the latency.
    const auto sampleRate = GetParam();
    PitchShifter shifter;
    configureLikeTheVoice (shifter, sampleRate, 1);
    const auto latency = shifter.getLatencySamples();

    // Seeded from the sample rate, so each rate gets its own reproducible history.
    juce::Random random (static_cast<juce::int64> (sampleRate));
    for (int history = 0; history < 8; ++history)
    {
        const auto blockSize = 1 + random.nextInt (512);
        Signal block (static_cast<size_t> (blockSize)), out (block.size());
        // Each history has 1 to 6 pitch steps. Each step has 1 to 40 noise blocks of a random size
        // from 1 to 512 at a random shift in [-12, 12) semitones.
        for (int step = 0, steps = 1 + random.nextInt (6); step < steps; ++step)
        {
            shifter.setTransposeSemitones (24.0f * random.nextFloat() - 12.0f);
            for (int i = 0, blocks = 1 + random.nextInt (40); i < blocks; ++i)
            {
                for (auto& sample : block)
                    sample = random.nextFloat() - 0.5f;
                const float* in[] = { block.data() };
                float* outs[] = { out.data() };
                shift (shifter, in, outs, blockSize);
            }
        }

        // Either order: the factor counts from the first block after the reset.
        if (history % 2 == 0)
        {
            // Even histories set unity pitch before the reset and odd ones after it; both must
            // give the same result.
            shifter.setTransposeSemitones (0.0f);
            shifter.reset();
        }
        else
        {
            shifter.reset();
            shifter.setTransposeSemitones (0.0f);
        }

        constexpr int impulseAt = 300;
        Signal impulse (static_cast<size_t> (impulseAt + latency + 4096));
        impulse[impulseAt] = 1.0f;
        // The impulse is fed in blocks of the history's last random size.
        const auto output = run (shifter, { impulse }, blockSize);

        EXPECT_EQ (indexOfPeak (output[0]), static_cast<size_t> (impulseAt + latency)) << "history " << history;
        // Silence before the latency shows the reset left no trace of the history's noise.
        EXPECT_EQ (rms (output[0].data(), static_cast<size_t> (latency)), 0.0) << "history " << history;
    }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, PitchShifterReset, ::testing::Values (44100.0, 48000.0, 96000.0),
                          [] (const ::testing::TestParamInfo<double>& paramInfo)
                          { return "Rate" + std::to_string (static_cast<int> (paramInfo.param)); });

// Three earlier preparations each leave the shifter at 12 semitones after half a second of tone.
// The final prepare is not followed by setTransposeSemitones, so an exact arrival shows that
// preparing restored unity pitch.
TEST (PitchShifter, ConfiguringAgainStartsAfreshAtUnityPitch)
{
    constexpr double sampleRate = 48000.0;
    PitchShifter shifter;
    for (const auto rate : { 44100.0, sampleRate, sampleRate })
    {
        configureLikeTheVoice (shifter, rate, 2);
        shifter.setTransposeSemitones (12.0f);
        const auto tone = sine (440.0, rate, static_cast<int> (rate / 2));
        run (shifter, { tone, tone }, 512);
    }

    configureLikeTheVoice (shifter, sampleRate, 2);
    ASSERT_EQ (shifter.getLatencySamples(), 4800);

    constexpr int impulseAt = 700;
    // Only channel 0 carries the impulse.
    std::vector<Signal> input (2, Signal (static_cast<size_t> (impulseAt + 4800 + 4096)));
    input[0][impulseAt] = 1.0f;
    const auto output = run (shifter, input, 512);

    EXPECT_EQ (indexOfPeak (output[0]), static_cast<size_t> (impulseAt + 4800));
    EXPECT_EQ (rms (output[0].data(), 4800), 0.0);
}

TEST (PitchShifter, LatencyHoldsAfterWildPitchAutomation)
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    PitchShifter shifter;
    configureLikeTheVoice (shifter, sampleRate, 1);
    const auto latency = shifter.getLatencySamples();

    // A minute of the pitch jumping between the octaves at every block. The engine loses a few
    // samples at most jumps: left alone, the output would arrive some 400 samples early.
    const auto tone = sine (440.0, sampleRate, static_cast<int> (sampleRate));
    Signal out (static_cast<size_t> (blockSize));
    // 60 s at 44100 Hz in 512-sample blocks: 5167 blocks, alternating between an octave up and an
    // octave down.
    for (int block = 0; block < static_cast<int> (60.0 * sampleRate) / blockSize; ++block)
    {
        shifter.setTransposeSemitones (block % 2 == 0 ? 12.0f : -12.0f);
        // The offset wraps within the tone's first 44100 - 512 samples, so each block reads 512
        // valid samples.
        const float* in[] = { tone.data() + (block * blockSize) % (static_cast<int> (tone.size()) - blockSize) };
        float* outs[] = { out.data() };
        shift (shifter, in, outs, blockSize);
    }

    // Back at 0 semitones, a few seconds of silence, then an impulse.
    shifter.setTransposeSemitones (0.0f);
    // Three seconds, 132300 samples of silence at unity pitch.
    run (shifter, { Signal (static_cast<size_t> (3.0 * sampleRate)) }, blockSize);

    constexpr int impulseAt = 1000;
    Signal impulse (static_cast<size_t> (impulseAt + latency + 4096));
    impulse[impulseAt] = 1.0f;
    const auto output = run (shifter, { impulse }, blockSize);

    const auto arrival = static_cast<int> (indexOfPeak (output[0])) - impulseAt;
    // 0.005 × 44100 allows 220.5 samples either way.
    EXPECT_NEAR (arrival, latency, 0.005 * sampleRate); // 5 ms
    EXPECT_GT (output[0][static_cast<size_t> (impulseAt + arrival)], 0.9f);
}

class PitchShifterAllocation : public ::testing::TestWithParam<double>
{
};

TEST_P (PitchShifterAllocation, AudioPathNeverAllocates)
{
    const auto sampleRate = GetParam();
    PitchShifter shifter;
    configureLikeTheVoice (shifter, sampleRate, 2);

    const auto length = static_cast<int> (2.0 * sampleRate);
    const auto left = noise (length, 3), right = sine (440.0, sampleRate, length);
    Signal outLeft (left.size()), outRight (right.size());
    // A block made entirely of NaN, fed after each pass to exercise the non-finite path.
    Signal bad (4096, std::numeric_limits<float>::quiet_NaN());
    const float* nonFinite[] = { bad.data(), bad.data() };
    float* sink[] = { outLeft.data(), outRight.data() };

    juce::Random random (7);
    // Counts allocations made while it is in scope; the whole loop runs inside it, including the
    // calls to reset.
    quivet::test::ScopedAllocationCounter counter;
    for (const auto blockSize : { 1, 64, 512, 4096, 333 })
    {
        // Only whole blocks are fed: at 44100 Hz with blocks of 333, 264 blocks cover 87912 of
        // 88200 samples.
        for (int start = 0; start + blockSize <= length; start += blockSize)
        {
            // Jumps across the whole range, the extremes included, at every block.
            const auto choice = random.nextInt (4);
            if (choice == 0)
                shifter.setTransposeSemitones (-12.0f);
            else if (choice == 1)
                shifter.setTransposeSemitones (12.0f);
            else
                shifter.setTransposeFactor (0.5f + 1.5f * random.nextFloat());

            const float* in[] = { left.data() + start, right.data() + start };
            float* out[] = { outLeft.data() + start, outRight.data() + start };
            shift (shifter, in, out, blockSize);
        }
        // The NaN block's output goes to the start of the output buffers.
        shift (shifter, nonFinite, sink, 4096);
        shifter.reset();
    }

    EXPECT_EQ (counter.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P (SampleRates, PitchShifterAllocation, ::testing::Values (44100.0, 96000.0),
                          [] (const ::testing::TestParamInfo<double>& paramInfo)
                          { return "Rate" + std::to_string (static_cast<int> (paramInfo.param)); });

// Checks the counter itself, so that a count of zero above means something. Creating a new vector
// of 100 ints allocates the object and its storage, which is at least two allocations.
TEST (PitchShifter, AllocationCounterSeesAllocations)
{
    {
        quivet::test::ScopedAllocationCounter counter;
        auto* viaNew = new std::vector<int> (100);
        delete viaNew;
        EXPECT_GE (counter.count(), 2);
    }
    // The C-allocation check runs only where the counter reports that it sees them; posix_memalign
    // must then count exactly once.
    if (quivet::test::ScopedAllocationCounter::countsCAllocations())
    {
        quivet::test::ScopedAllocationCounter counter;
        void* viaMemalign = nullptr;
        ASSERT_EQ (posix_memalign (&viaMemalign, 64, 1000), 0);
        free (viaMemalign);
        EXPECT_EQ (counter.count(), 1u);
    }
}
