/*
 * Checks the tap finder end to end. Mono references are built in memory and rendered into a
 * multi-channel output as delayed, scaled copies. TapFinder::findCopies must then return each
 * placed copy at its exact lag, with its per-channel gains and its single strongest gain. Further
 * tests cover the gain threshold, the cap on copies, silent input, onsets of the demo signal at
 * three rates, the fixed text of TapFinder::describe, and the self-similarity that findCopies
 * fills through its optional last argument. The parameterised suites take their test names and
 * printed cases from each case's name field.
 */
#include "tools/host/TapFinder.h"
#include "tools/host/TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace
{
// Sample rate used by every test here. The lags in the copy tables are samples at this rate, so
// 24000 is half a second.
constexpr double rate = 48000.0;

// One delayed copy of the reference: its lag in samples and one gain per output channel, read by
// channel index in render.
struct PlacedCopy
{
    int lagSamples;
    std::vector<float> channelGains;
};

// Builds a mono reference of length samples of the named kind. An unknown kind leaves it silent.
// Kinds with fixed offsets need enough length: the late impulse needs 101 samples, the burst 4800,
// and the tonal notes 16800 (0.25 s start plus 0.1 s).
std::vector<float> makeReference (const juce::String& kind, int length)
{
    juce::AudioBuffer<float> buffer (1, length);
    buffer.clear();
    if (kind == "impulse")
        buffer.setSample (0, 0, 1.0f);
    else if (kind == "late impulse")
        buffer.setSample (0, 100, 0.5f);
    else if (kind == "demo")
        TestSignal::makeDemo (rate, 1.0f, buffer);
    else if (kind == "noise burst")
    {
        // A fixed seed gives the same noise on every run. The burst fills the first 4800 samples
        // (0.1 s), and the rest stays silent.
        juce::Random random (7);
        for (int i = 0; i < 4800; ++i)
            buffer.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);
    }
    else if (kind == "noise")
    {
        // Sound to the very end: the later copies are cut off by the end of the output.
        juce::Random random (11);
        for (int i = 0; i < length; ++i)
            buffer.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);
    }
    else if (kind == "tonal notes")
    {
        // Decaying tones without a transient: a plain cross-correlation of these rings with
        // peaks one period apart on both sides of every true lag.
        const double starts[] = { 0.0, 0.125, 0.25 };
        // Each note lasts 0.1 s (4800 samples) and starts at 0, 6000 or 12000 samples. Its
        // envelope falls to e^-4, about 0.018, of its start by the end.
        const double pitches[] = { 440.0, 554.37, 659.26 };
        for (int n = 0; n < 3; ++n)
            for (int i = 0; i < (int) (0.1 * rate); ++i)
            {
                const auto t = i / rate;
                // The start in seconds times the rate gives the sample offset: 0.125 s is sample
                // 6000.
                buffer.addSample (0, (int) (starts[n] * rate) + i,
                                  (float) (0.5 * std::exp (-t * 40.0) * std::sin (juce::MathConstants<double>::twoPi * pitches[n] * t)));
            }
    }
    // Copies channel 0 into a vector of exactly length samples, which the finder reads through a
    // raw pointer and a count.
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + length };
}

/** The output a multi-tap delay would give: the sum of the placed copies of the reference. */
juce::AudioBuffer<float> render (const std::vector<float>& reference, const std::vector<PlacedCopy>& copies, int channels)
{
    // The output is only as long as the reference, so a copy's tail past the end is dropped. A
    // copy at 96000 of a 144000-sample reference keeps 48000 samples.
    juce::AudioBuffer<float> output (channels, (int) reference.size());
    output.clear();
    // Copies are summed, so overlaps add. channelGains must hold at least channels entries.
    for (const auto& copy : copies)
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i + copy.lagSamples < (int) reference.size(); ++i)
                output.addSample (c, i + copy.lagSamples, copy.channelGains[(size_t) c] * reference[(size_t) i]);
    // Every channel gets the same reference shape, scaled by that copy's gain for that channel.
    return output;
}

// One parameterised case: the reference kind for makeReference, the copies to place, and how far
// found gains may stray. Exact impulses use 1e-6, and the other signals 2e-3.
struct FinderCase
{
    const char* name;
    const char* reference;
    std::vector<PlacedCopy> copies;
    float gainTolerance;
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo (const FinderCase& c, std::ostream* os) { *os << c.name; }

// A dry copy at lag 0 and four taps 24000 samples (half a second) apart. The last tap has only
// 48000 of the reference's 144000 samples left to sound.
const std::vector<PlacedCopy> dryAndFourTaps {
    { 0, { 0.7071f, 0.7071f } },
    { 24000, { 0.5f, 0.5f } },
    { 48000, { 0.5f, 0.5f } },
    { 72000, { 0.5f, 0.5f } },
    { 96000, { 0.5f, 0.5f } },
};

// Harder placements: a tap leaning hard toward channel 0, a negative tap only 300 samples later, a
// tap silent on channel 0, and a faint tap at 0.05 near the end.
const std::vector<PlacedCopy> pannedInvertedAndClose {
    { 0, { 0.7071f, 0.7071f } },
    { 6000, { 0.9f, 0.1f } },
    { 6300, { -0.3f, -0.6f } }, // 6.25 ms after the previous one
    { 30000, { 0.0f, 0.25f } },
    { 96000, { 0.05f, 0.05f } },
};

class TapFinderCopies : public ::testing::TestWithParam<FinderCase>
{
};

// Found and placed copies are compared index by index, so the finder must report them in the order
// they are placed here, which is rising lag.
TEST_P (TapFinderCopies, FindsEveryCopyAtItsExactLagWithItsGainsAndNothingElse)
{
    const auto& param = GetParam();
    const auto reference = makeReference (param.reference, 144000);
    const auto output = render (reference, param.copies, 2);

    TapFinder::Settings settings;
    settings.sampleRate = rate;
    // The reference goes in as a pointer and a sample count, and the output as a whole buffer.
    const auto found = TapFinder::findCopies (reference.data(), (int) reference.size(), output, settings);

    // ASSERT ends the test on a count mismatch, so the indexed loop never reads past either list.
    ASSERT_EQ (found.size(), param.copies.size());
    for (size_t i = 0; i < found.size(); ++i)
    {
        EXPECT_EQ (found[i].lagSamples, param.copies[i].lagSamples) << "copy " << i;
        ASSERT_EQ (found[i].channelGains.size(), 2u);
        for (size_t c = 0; c < 2; ++c)
            EXPECT_NEAR (found[i].channelGains[c], param.copies[i].channelGains[c], param.gainTolerance) << "copy " << i << " channel " << c;
        const auto& gains = param.copies[i].channelGains;
        // The expected single gain is the channel gain of larger magnitude, sign kept. For {0.0,
        // 0.25} it is 0.25, and for {-0.3, -0.6} it is -0.6.
        EXPECT_NEAR (found[i].gain, std::abs (gains[0]) >= std::abs (gains[1]) ? gains[0] : gains[1], param.gainTolerance);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Signals, TapFinderCopies,
    ::testing::Values (FinderCase { "ImpulseDryAndFourTaps", "impulse", dryAndFourTaps, 1.0e-6f },
                       FinderCase { "LateImpulseDryAndFourTaps", "late impulse", dryAndFourTaps, 1.0e-6f },
                       FinderCase { "DemoDryAndFourTaps", "demo", dryAndFourTaps, 2.0e-3f },
                       FinderCase { "NoiseBurstDryAndFourTaps", "noise burst", dryAndFourTaps, 2.0e-3f },
                       FinderCase { "TonalNotesDryAndFourTaps", "tonal notes", dryAndFourTaps, 2.0e-3f },
                       FinderCase { "ContinuousNoiseDryAndFourTaps", "noise", dryAndFourTaps, 2.0e-3f },
                       FinderCase { "ImpulsePannedInvertedAndClose", "impulse", pannedInvertedAndClose, 1.0e-6f },
                       FinderCase { "DemoPannedInvertedAndClose", "demo", pannedInvertedAndClose, 2.0e-3f },
                       FinderCase { "NoiseBurstPannedInvertedAndClose", "noise burst", pannedInvertedAndClose, 2.0e-3f }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

// The output holds the dry impulse at 0 and a decaying tail at 12000, and the reference is a unit
// impulse.
TEST (TapFinder, ACopyWithRingingIsReportedOnceAtItsPeak)
{
    // One tap through a one-pole low-pass: its peak is followed by a tail of ever smaller
    // samples, every one of them above the threshold for a while.
    const auto reference = makeReference ("impulse", 48000);
    juce::AudioBuffer<float> output (1, 48000);
    output.clear();
    output.setSample (0, 0, 1.0f);
    // The tail starts at 0.3 and shrinks by 3 percent a sample for 200 samples. It ends near 0.3 x
    // 0.97^199, about 0.0007.
    float v = 0.3f;
    for (int i = 12000; i < 12000 + 200; ++i, v *= 0.97f)
        output.setSample (0, i, v);

    // {} passes default settings.
    const auto found = TapFinder::findCopies (reference.data(), 48000, output, {});
    // Two copies are expected: the dry one, and the whole tail reported once at its first and
    // largest sample.
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[1].lagSamples, 12000);
    EXPECT_FLOAT_EQ (found[1].gain, 0.3f);
}

TEST (TapFinder, CopiesBelowTheThresholdAreNotReported)
{
    const auto reference = makeReference ("demo", 96000);
    // One channel with gains 1, 0.02 and 0.005 against a threshold of 0.01, so only the first two
    // should be reported.
    const auto output = render (reference, { { 0, { 1.0f } }, { 24000, { 0.02f } }, { 48000, { 0.005f } } }, 1);

    TapFinder::Settings settings;
    settings.thresholdGain = 0.01f;
    const auto found = TapFinder::findCopies (reference.data(), 96000, output, settings);
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[0].lagSamples, 0);
    EXPECT_EQ (found[1].lagSamples, 24000);
}

TEST (TapFinder, StopsAtTheMaximumNumberOfCopies)
{
    const auto reference = makeReference ("impulse", 48000);
    std::vector<PlacedCopy> many;
    for (int i = 0; i < 20; ++i)
        many.push_back ({ i * 1000, { 1.0f - 0.01f * (float) i } });

    TapFinder::Settings settings;
    settings.maximumCopies = 5;
    const auto found = TapFinder::findCopies (reference.data(), 48000, render (reference, many, 1), settings);
    ASSERT_EQ (found.size(), 5u);
    EXPECT_EQ (found.back().lagSamples, 4000); // the five strongest
}

TEST (TapFinder, SilenceOnEitherSideFindsNothing)
{
    const std::vector<float> silent (4800, 0.0f);
    const auto reference = makeReference ("demo", 4800);
    juce::AudioBuffer<float> quietOutput (2, 4800);
    quietOutput.clear();

    // A silent reference against a sounding output, then a sounding reference against a silent
    // output: each must give an empty list.
    EXPECT_TRUE (TapFinder::findCopies (silent.data(), 4800, render (reference, { { 0, { 1.0f, 1.0f } } }, 2), {}).empty());
    EXPECT_TRUE (TapFinder::findCopies (reference.data(), 4800, quietOutput, {}).empty());
}

struct OnsetCase
{
    const char* name;
    double sampleRate;
    std::vector<int> expected;
};

void PrintTo (const OnsetCase& c, std::ostream* os) { *os << c.name; }

class DemoOnsets : public ::testing::TestWithParam<OnsetCase>
{
};

TEST_P (DemoOnsets, AreTheStartsOfTheThreeNotes)
{
    // The buffer starts at 1x1. TestSignal::make resizes it to the requested length, as the
    // 48000-sample check in DemoSignalIsTheSame shows for one second.
    juce::AudioBuffer<float> demo (1, 1);
    juce::String error;
    ASSERT_TRUE (TestSignal::make ("demo", GetParam().sampleRate, 3.0, 1.0f, demo, error));
    EXPECT_EQ (TapFinder::findOnsets (demo.getReadPointer (0), demo.getNumSamples(), GetParam().sampleRate), GetParam().expected);
}

// The second expected onset is 0.125 s and the third 0.25 s at each rate. At 44.1 kHz the second
// falls at 5512.5 samples and is expected as 5513.
INSTANTIATE_TEST_SUITE_P (Rates, DemoOnsets,
                          ::testing::Values (OnsetCase { "At48kHz", 48000.0, { 0, 6000, 12000 } },
                                             OnsetCase { "At44k1Hz", 44100.0, { 0, 5513, 11025 } },
                                             OnsetCase { "At96kHz", 96000.0, { 0, 12000, 24000 } }),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (TapFinder, OnsetsOfAnImpulseAndOfSilence)
{
    const auto late = makeReference ("late impulse", 4800);
    // The late impulse is at sample 100, so that is its only onset.
    EXPECT_EQ (TapFinder::findOnsets (late.data(), 4800, rate), std::vector<int> { 100 });
    const std::vector<float> silent (4800, 0.0f);
    EXPECT_TRUE (TapFinder::findOnsets (silent.data(), 4800, rate).empty());
}

TEST (TapFinder, DemoSignalIsTheSameEveryTimeAndOnEveryChannel)
{
    juce::AudioBuffer<float> a (2, 1), b (2, 1);
    juce::String error;
    ASSERT_TRUE (TestSignal::make ("demo", rate, 1.0, 1.0f, a, error));
    ASSERT_TRUE (TestSignal::make ("demo", rate, 1.0, 1.0f, b, error));
    ASSERT_EQ (a.getNumSamples(), 48000);
    // The peak over the whole second on channel 0 is 0.5.
    EXPECT_NEAR (a.getMagnitude (0, 0, 48000), 0.5f, 1.0e-6f);
    for (int i = 0; i < 48000; ++i)
    {
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
        ASSERT_EQ (a.getSample (0, i), a.getSample (1, i)) << i;
    }
    // Each note has died away to silence before the next one starts.
    EXPECT_EQ (a.getSample (0, 5999), 0.0f);
    // Samples 5999 and 11999 are the last ones before the notes at 6000 and 12000.
    EXPECT_EQ (a.getSample (0, 11999), 0.0f);
}

// Input to describe: the found copies, a latency in samples, an optional tempo for bar counts, and
// the exact lines expected.
struct DescribeCase
{
    const char* name;
    std::vector<TapFinder::Copy> copies;
    int latencySamples;
    std::optional<TapFinder::Tempo> tempo;
    std::vector<const char*> lines;
};

void PrintTo (const DescribeCase& c, std::ostream* os) { *os << c.name; }

class TapReport : public ::testing::TestWithParam<DescribeCase>
{
};

TEST_P (TapReport, PrintsTheDryCopyAndEachTapInTheFixedFormat)
{
    const auto& param = GetParam();
    // Both sides are joined with newlines, so a failure shows the whole report at once.
    const auto lines = TapFinder::describe (param.copies, param.latencySamples, rate, param.tempo);
    juce::StringArray expected;
    for (auto* line : param.lines)
        expected.add (line);
    EXPECT_EQ (lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

// At 48 kHz, 24000 samples is 500 ms, and at 120 bpm in 4/4 that is 0.25 bars. In 6/8 at 90 bpm,
// 48000 samples is expected as 0.5 bars. The dry line shows the copy whose lag equals the latency,
// or none. The tap at 24064 reads 501.333 ms and 0.2507 bars, so ms and bars come from the raw
// lag, not the lag minus the latency. Without a tempo, the bars field is left out.
INSTANTIATE_TEST_SUITE_P (
    Cases, TapReport,
    ::testing::Values (
        DescribeCase { "DryAndTwoTapsIn4_4At120",
                       { { 0, 0.7071f, { 0.7071f, 0.7071f } }, { 24000, 0.5f, { 0.5f, 0.5f } }, { 96000, -0.25f, { -0.25f, 0.125f } } },
                       0,
                       TapFinder::Tempo { 120.0, 4, 4 },
                       { "dry: 0 samples, gain 0.707, channels 0.707 0.707",
                         "tap 1: 24000 samples, 500.000 ms, 0.2500 bars, gain 0.500, channels 0.500 0.500",
                         "tap 2: 96000 samples, 2000.000 ms, 1.0000 bars, gain -0.250, channels -0.250 0.125",
                         "taps: 2" } },
        DescribeCase { "BarsIn6_8At90",
                       { { 48000, 1.0f, { 1.0f } } },
                       0,
                       TapFinder::Tempo { 90.0, 6, 8 },
                       { "dry: none", "tap 1: 48000 samples, 1000.000 ms, 0.5000 bars, gain 1.000, channels 1.000", "taps: 1" } },
        DescribeCase { "DryIsTheCopyAtTheLatency",
                       { { 0, 0.1f, { 0.1f } }, { 64, 1.0f, { 1.0f } }, { 24064, 0.5f, { 0.5f } } },
                       64,
                       TapFinder::Tempo { 120.0, 4, 4 },
                       { "dry: 64 samples, gain 1.000, channels 1.000",
                         "tap 1: 0 samples, 0.000 ms, 0.0000 bars, gain 0.100, channels 0.100",
                         "tap 2: 24064 samples, 501.333 ms, 0.2507 bars, gain 0.500, channels 0.500",
                         "taps: 2" } },
        DescribeCase { "NoTempoLeavesBarsOut",
                       { { 0, 1.0f, { 1.0f, 1.0f } }, { 4800, 0.5f, { 0.5f, 0.5f } } },
                       0,
                       std::nullopt,
                       { "dry: 0 samples, gain 1.000, channels 1.000 1.000", "tap 1: 4800 samples, 100.000 ms, gain 0.500, channels 0.500 0.500", "taps: 1" } },
        DescribeCase { "NothingFound", {}, 0, TapFinder::Tempo {}, { "dry: none", "taps: 0" } }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

} // namespace

namespace
{
TEST (TapFinder, ASteadyToneIsFlaggedAsResemblingItselfAndTheTestSignalsAreNot)
{
    auto selfSimilarityOf = [] (const juce::String& signal)
    {
        juce::AudioBuffer<float> input (1, 1);
        juce::String error;
        EXPECT_TRUE (TestSignal::make (signal, rate, 1.0, 0.5f, input, error));
        TapFinder::SelfSimilarity similarity;
        // The signal is both the reference and the output, and the address of similarity asks
        // findCopies to fill it.
        TapFinder::findCopies (input.getReadPointer (0), input.getNumSamples(), input, {}, &similarity);
        return similarity;
    };

    const auto tone = selfSimilarityOf ("sine:1000");
    EXPECT_GT (tone.level, 0.99f);
    // 1 kHz at 48 kHz has a 48-sample period, so the reported lag must be a whole number of
    // periods.
    EXPECT_EQ (tone.lagSamples % 48, 0); // whole periods of 1 kHz
    EXPECT_LT (selfSimilarityOf ("demo").level, 0.5f);
    EXPECT_LT (selfSimilarityOf ("noise").level, 0.1f);
    // An impulse is expected to give exactly zero self-similarity.
    EXPECT_EQ (selfSimilarityOf ("impulse").level, 0.0f);
}
} // namespace
