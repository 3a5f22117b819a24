/*
 * Checks InputHistory, one recorded input read by any number of readers, against a JUCE
 * linear-interpolating delay line per reader, sample for sample. The parameterised test feeds
 * noise block by block and reads from the start with each block's delay, and from block 5 also
 * reads as a late reader starting at the history's end with half that delay. Other tests cover
 * reset, how makeDelay limits and splits a delay, silence for missing channels, and the memory the
 * history takes.
 */
#include "source/dsp/InputHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using JuceDelay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

constexpr int numChannels = 2;
constexpr int maximumBlock = 512;

/** A JUCE delay line of a reader's own, made when the reader starts. */
std::unique_ptr<JuceDelay> makeJuceDelay (int maximumDelay)
{
    // Prepared with the history's rate, block size and channel count, so capacities can be
    // compared.
    auto delay = std::make_unique<JuceDelay> (maximumDelay);
    delay->prepare ({ 48000.0, (juce::uint32) maximumBlock, (juce::uint32) numChannels });
    return delay;
}

struct Case
{
    std::string name;
    int maximumDelay;
    std::vector<float> delays; // one per block, cycling
    // Also cycled by block index, one size per block.
    std::vector<int> blockSizes;
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

class InputHistoryMatchesJuce : public ::testing::TestWithParam<Case>
{
};

// A noise input, block after block, with the delay changing between blocks as a moving point
// changes it: a reader of the history gives the same floats as a JUCE delay line of its own,
// one that is there from the start and one that comes in later.
TEST_P (InputHistoryMatchesJuce, SampleForSample)
{
    const auto& c = GetParam();

    InputHistory history;
    history.setMaximumDelaySamples (c.maximumDelay);
    history.prepare ({ 48000.0, (juce::uint32) maximumBlock, (juce::uint32) numChannels });
    auto early = makeJuceDelay (c.maximumDelay);
    // The history must allow exactly the delay a JUCE line of the same maximum allows.
    ASSERT_EQ (history.getMaximumDelaySamples(), early->getMaximumDelayInSamples());

    std::unique_ptr<JuceDelay> late;
    InputHistory::Position lateStart = 0;

    juce::Random random (42);
    juce::AudioBuffer<float> input (numChannels, maximumBlock), expected (numChannels, maximumBlock),
        actual (numChannels, maximumBlock);

    // Runs the reader's JUCE line on this block's input into expected, reads the history from
    // start with the same delay into actual, and reports the first sample that differs under exact
    // comparison.
    const auto check = [&] (JuceDelay& reference, InputHistory::Position start, int n, float d, const std::string& what)
    {
        auto in = juce::dsp::AudioBlock<float> (input).getSubBlock (0, (size_t) n);
        auto out = juce::dsp::AudioBlock<float> (expected).getSubBlock (0, (size_t) n);
        reference.setDelay (d);
        reference.process (juce::dsp::ProcessContextNonReplacing<float> (in, out));

        // start is the history position where the reader's timeline begins: 0 for a reader there
        // from the start.
        history.read (start, history.makeDelay (d), juce::dsp::AudioBlock<float> (actual).getSubBlock (0, (size_t) n));

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                if (actual.getSample (ch, i) != expected.getSample (ch, i))
                    return ::testing::AssertionFailure() << what << " channel " << ch << " sample " << i << " delay " << d << ": "
                                                         << actual.getSample (ch, i) << " instead of " << expected.getSample (ch, i);
        return ::testing::AssertionSuccess();
    };

    long long samplesDone = 0;
    // Runs until 3 × maximumDelay + 5000 samples, e.g. 149000 for a 48000-sample maximum or 14000
    // for 3000, so the history is written well past its length.
    for (int block = 0; samplesDone < 3LL * c.maximumDelay + 5000; ++block)
    {
        const auto n = c.blockSizes[(size_t) block % c.blockSizes.size()];
        const auto d = c.delays[(size_t) block % c.delays.size()];
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        if (block == 5)
        {
            late = makeJuceDelay (c.maximumDelay);
            // The late reader's JUCE line is new and silent, so reading from the history's current
            // end must hide all that was written before.
            lateStart = history.getEnd();
        }

        // The history takes the block before any read, as a JUCE line pushes each sample before
        // popping it.
        history.process (juce::dsp::AudioBlock<const float> (juce::dsp::AudioBlock<float> (input).getSubBlock (0, (size_t) n)));
        ASSERT_TRUE (check (*early, 0, n, d, "block " + std::to_string (block)));
        if (late != nullptr)
        {
            // Half the delay, so the two readers read different places in the same history.
            ASSERT_TRUE (check (*late, lateStart, n, d * 0.5f, "late reader, block " + std::to_string (block)));
        }
        samplesDone += n;
    }
}

// Zero and fractional delays; delays shorter than, equal to and longer than a block; delays at,
// beyond and below the limits; and a 3-sample maximum read in 512-sample blocks.
INSTANTIATE_TEST_SUITE_P (
    Delays, InputHistoryMatchesJuce,
    ::testing::Values (
        Case { "NoDelay", 48000, { 0.0f }, { 512 } },
        Case { "Fractional", 48000, { 0.25f, 7.5f, 300.75f }, { 512, 64, 100 } },
        Case { "ShorterThanABlock", 48000, { 100.0f }, { 512 } },
        Case { "ExactlyOneBlock", 48000, { 512.0f, 511.5f }, { 512 } },
        Case { "LongerThanABlock", 48000, { 24000.0f, 1234.5f }, { 512, 17 } },
        Case { "AtTheMaximum", 3000, { 3000.0f, 2999.5f, 2999.0f }, { 512, 1, 333 } },
        Case { "BeyondTheMaximum", 3000, { 5000.0f, -3.0f }, { 512 } },
        Case { "SmallMemory", 3, { 0.0f, 1.0f, 2.5f, 3.0f }, { 512, 1, 2 } }),
    [] (const ::testing::TestParamInfo<Case>& caseInfo) { return caseInfo.param.name; });

// A reset forgets for every reader at once, as each reader's own JUCE delay line would.
TEST (InputHistory, ResetForgetsTheHistoryLikeTheJuceDelay)
{
    JuceDelay reference (1000);
    reference.prepare ({ 48000.0, 256, 1 });
    InputHistory history;
    history.setMaximumDelaySamples (1000);
    history.prepare ({ 48000.0, 256, 1 });

    juce::AudioBuffer<float> input (1, 256), expected (1, 256), actual (1, 256);
    for (int round = 0; round < 8; ++round)
    {
        input.clear();
        // Each round's impulse is 7 samples later; at a delay of 300.5 with 256-sample blocks the
        // round-2 impulse at sample 14 would land at samples 58 and 59 of round 3, so the reset
        // before round 3 must remove it from both.
        input.setSample (0, round * 7, 1.0f);
        if (round == 3)
        {
            reference.reset();
            history.reset();
        }
        auto in = juce::dsp::AudioBlock<float> (input);
        auto out = juce::dsp::AudioBlock<float> (expected);
        reference.setDelay (300.5f);
        reference.process (juce::dsp::ProcessContextNonReplacing<float> (in, out));
        history.process (juce::dsp::AudioBlock<const float> (in));
        history.read (0, history.makeDelay (300.5f), juce::dsp::AudioBlock<float> (actual));
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (actual.getSample (0, i), expected.getSample (0, i)) << "round " << round << " sample " << i;
    }
}

TEST (InputHistory, DelayIsLimitedAndNotANumberGivesNone)
{
    InputHistory history;
    history.setMaximumDelaySamples (1000);
    history.prepare ({ 48000.0, 64, 1 });

    struct Limit { float asked; int samples; float fraction; };
    // 10.5 splits into 10 whole samples and 0.5; below zero, negative infinity and NaN give no
    // delay; past the maximum of 1000, infinity included, gives 1000 with no fraction.
    const Limit limits[] = {
        { 10.5f, 10, 0.5f },
        { -1.0f, 0, 0.0f },
        { 1001.0f, 1000, 0.0f },
        { std::numeric_limits<float>::infinity(), 1000, 0.0f },
        { -std::numeric_limits<float>::infinity(), 0, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0, 0.0f },
    };
    for (const auto& l : limits)
    {
        const auto delay = history.makeDelay (l.asked);
        EXPECT_EQ (delay.samples, l.samples) << l.asked;
        EXPECT_EQ (delay.fraction, l.fraction) << l.asked;
    }
}

// Channels the block lacks are silent in the history; channels beyond the history's are
// cleared in what a reader gets.
TEST (InputHistory, MissingChannelsAreSilence)
{
    InputHistory history;
    history.setMaximumDelaySamples (100);
    history.prepare ({ 48000.0, 64, 2 });

    // One input channel into a two-channel history, read into three output channels first filled
    // with 5.
    juce::AudioBuffer<float> input (1, 64), output (3, 64);
    for (int i = 0; i < 64; ++i)
        input.setSample (0, i, 1.0f);
    for (int c = 0; c < 3; ++c)
        juce::FloatVectorOperations::fill (output.getWritePointer (c), 5.0f, 64);

    history.process (juce::dsp::AudioBlock<const float> (juce::dsp::AudioBlock<float> (input)));
    history.read (0, history.makeDelay (0.0f), juce::dsp::AudioBlock<float> (output));
    const auto range = juce::FloatVectorOperations::findMinAndMax (output.getReadPointer (0), 64);
    // Channel 0 passes at zero delay; channel 1 is the history's silent second channel; channel 2
    // lies beyond the history and is cleared.
    EXPECT_EQ (range, juce::Range<float> (1.0f, 1.0f));
    EXPECT_EQ (output.getMagnitude (1, 0, 64), 0.0f);
    EXPECT_EQ (output.getMagnitude (2, 0, 64), 0.0f);
}

// The longest delay plus one sample plus one block per channel: 10 s at 48 kHz of stereo,
// for all the points of an instance together.
TEST (InputHistory, HoldsTheLongestDelayPlusOneBlockPerChannel)
{
    InputHistory history;
    history.setMaximumDelaySamples (480000);
    history.prepare ({ 48000.0, 512, 2 });
    // 2 × (480000 + 1 + 512) × 4 = 3844104 bytes.
    EXPECT_EQ (history.getMemoryBytes(), 2u * (480001u + 512u) * sizeof (float));
}
} // namespace
