/*
 * Checks LinearDelay against JUCE's linear-interpolating DelayLine, and separately checks its
 * reset, its limits on the requested delay and its memory size. The parameterised test feeds both
 * the same two-channel noise block by block. Before each block it sets the same delay on each,
 * then requires bit-identical floats at every sample. The plain tests each prepare a fresh
 * LinearDelay and compare it against a reference or a table of expected values.
 */
#include "source/dsp/LinearDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using JuceDelay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

// One parameter set. delays and blockSizes are indexed by block number modulo their own sizes, so
// they cycle independently: in SmallMemory, block 4 takes delay 0.0 (4 % 4) and size 1 (4 % 3).
struct Case
{
    std::string name;
    int maximumDelay;
    std::vector<float> delays; // one per block, cycling
    std::vector<int> blockSizes;
};

// Lets gtest print a failing case by its name.
void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

class LinearDelayMatchesJuce : public ::testing::TestWithParam<Case>
{
};

// A noise input through both delays, block after block, with the delay changing between
// blocks as a moving point changes it: every sample must be the same float.
TEST_P (LinearDelayMatchesJuce, SampleForSample)
{
    const auto& c = GetParam();
    constexpr int channels = 2;
    // Blocks longer than this are still fed (BlocksLongerThanPrepared uses 4096 and 700); the
    // 4096-sample buffers hold them.
    constexpr int maximumBlock = 512;

    JuceDelay reference (c.maximumDelay);
    reference.prepare ({ 48000.0, (juce::uint32) maximumBlock, (juce::uint32) channels });
    LinearDelay delay;
    delay.prepare (channels, maximumBlock, c.maximumDelay);
    // Asserted first so that a later mismatch points at processing, not at the two being sized
    // differently.
    ASSERT_EQ (delay.getMaximumDelaySamples(), reference.getMaximumDelayInSamples());

    // A fixed seed gives the same noise on every run.
    juce::Random random (42);
    juce::AudioBuffer<float> input (channels, 4096), expected (channels, 4096), actual (channels, 4096);

    long long samplesDone = 0;
    // Runs past three times the maximum delay plus 5000 samples, e.g. 149000 samples for 48000, so
    // the ring wraps several times.
    for (int block = 0; samplesDone < 3LL * c.maximumDelay + 5000; ++block)
    {
        const auto n = c.blockSizes[(size_t) block % c.blockSizes.size()];
        const auto d = c.delays[(size_t) block % c.delays.size()];
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        // The same input sub-block feeds both: JUCE writes into expected, LinearDelay into actual.
        auto in = juce::dsp::AudioBlock<float> (input).getSubBlock (0, (size_t) n);
        auto out = juce::dsp::AudioBlock<float> (expected).getSubBlock (0, (size_t) n);
        reference.setDelay (d);
        reference.process (juce::dsp::ProcessContextNonReplacing<float> (in, out));

        auto mine = juce::dsp::AudioBlock<float> (actual).getSubBlock (0, (size_t) n);
        delay.setDelay (d);
        delay.process (juce::dsp::AudioBlock<const float> (in), mine);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i))
                    << "block " << block << " channel " << ch << " sample " << i << " delay " << d;
        samplesDone += n;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Delays, LinearDelayMatchesJuce,
    ::testing::Values (
        Case { "NoDelay", 48000, { 0.0f }, { 512 } },
        Case { "Fractional", 48000, { 0.25f, 7.5f, 300.75f }, { 512, 64, 100 } },
        Case { "ShorterThanABlock", 48000, { 100.0f }, { 512 } },
        Case { "ExactlyOneBlock", 48000, { 512.0f, 511.5f }, { 512 } },
        Case { "LongerThanABlock", 48000, { 24000.0f, 1234.5f }, { 512, 17 } },
        Case { "AtTheMaximum", 3000, { 3000.0f, 2999.5f, 2999.0f }, { 512, 1, 333 } },
        Case { "BeyondTheMaximum", 3000, { 5000.0f, -3.0f }, { 512 } },
        Case { "BlocksLongerThanPrepared", 3000, { 10.5f, 2000.25f }, { 4096, 700 } },
        Case { "SmallMemory", 3, { 0.0f, 1.0f, 2.5f, 3.0f }, { 512, 1, 2 } }),
    [] (const ::testing::TestParamInfo<Case>& caseInfo) { return caseInfo.param.name; });

// With a delay of 300.5 and 256-sample blocks, the round-2 impulse at sample 14 would land near
// sample 58 of round 3. Resetting before round 3 must erase it in both delays alike.
TEST (LinearDelay, ResetForgetsTheHistoryLikeTheJuceDelay)
{
    JuceDelay reference (1000);
    reference.prepare ({ 48000.0, 256, 1 });
    LinearDelay delay;
    delay.prepare (1, 256, 1000);

    juce::AudioBuffer<float> input (1, 256), expected (1, 256), actual (1, 256);
    for (int round = 0; round < 8; ++round)
    {
        input.clear();
        input.setSample (0, round * 7, 1.0f);
        if (round == 3)
        {
            reference.reset();
            delay.reset();
        }
        auto in = juce::dsp::AudioBlock<float> (input);
        auto out = juce::dsp::AudioBlock<float> (expected);
        auto mine = juce::dsp::AudioBlock<float> (actual);
        reference.setDelay (300.5f);
        reference.process (juce::dsp::ProcessContextNonReplacing<float> (in, out));
        delay.setDelay (300.5f);
        delay.process (juce::dsp::AudioBlock<const float> (in), mine);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (actual.getSample (0, i), expected.getSample (0, i)) << "round " << round << " sample " << i;
    }
}

// Out-of-range delays are clamped to [0, maximum], and NaN becomes 0.
TEST (LinearDelay, DelayIsLimitedAndNotANumberGivesNone)
{
    LinearDelay delay;
    delay.prepare (1, 64, 1000);

    struct Limit { float asked, kept; };
    const Limit limits[] = {
        { 10.5f, 10.5f },
        { -1.0f, 0.0f },
        { 1001.0f, 1000.0f },
        { std::numeric_limits<float>::infinity(), 1000.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };
    for (const auto& l : limits)
    {
        delay.setDelay (l.asked);
        EXPECT_EQ (delay.getDelay(), l.kept) << l.asked;
    }
}

TEST (LinearDelay, HoldsOneRingOfMaximumDelayPlusOneSamplesPerChannel)
{
    LinearDelay delay;
    delay.prepare (2, 512, 480000);
    // 2 channels × 480001 floats × 4 bytes = 3840008 bytes.
    EXPECT_EQ (delay.getMemoryBytes(), 2u * 480001u * sizeof (float));
}
} // namespace
