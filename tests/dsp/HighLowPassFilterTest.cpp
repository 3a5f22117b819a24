/*
 * Checks HighLowPassFilter against a JUCE state-variable high-pass followed by a JUCE low-pass on
 * the same signal, for several sample rates, channel counts and cut-off pairs, within a small
 * tolerance. Further tests pin how cut-offs are limited for given rates and odd inputs, show that
 * a 20 kHz low-pass at 32 kHz stays bounded, and show that reset leaves nothing of an earlier
 * impulse.
 */
#include "source/dsp/HighLowPassFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace
{
using JuceFilter = juce::dsp::StateVariableTPTFilter<float>;

// One run: sample rate, channel count, and the starting high- and low-pass cut-offs in Hz.
struct Case
{
    std::string name;
    double sampleRate;
    int channels;
    float highPassHz, lowPassHz;
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

class HighLowPassFilterMatchesJuce : public ::testing::TestWithParam<Case>
{
};

// Noise riding on a DC offset through a JUCE high-pass then a JUCE low-pass, and through the
// pair; the cut-offs move every 250 blocks. The pair rounds in another order, so the two agree
// within float rounding: a few millionths of full scale, without drifting apart over time.
TEST_P (HighLowPassFilterMatchesJuce, SampleForSample)
{
    const auto& c = GetParam();
    constexpr int blockSize = 512;

    JuceFilter highPass, lowPass;
    // Both JUCE filters share one spec; the high-pass runs first, the order the pair is compared
    // against.
    const juce::dsp::ProcessSpec processSpec { c.sampleRate, (juce::uint32) blockSize, (juce::uint32) c.channels };
    highPass.prepare (processSpec);
    lowPass.prepare (processSpec);
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);

    HighLowPassFilter pair;
    pair.prepare ({ c.sampleRate, 512, (juce::uint32) c.channels });

    juce::Random random (7);
    juce::AudioBuffer<float> expected (c.channels, blockSize), actual (c.channels, blockSize);
    float largestDifference = 0.0f;

    for (int block = 0; block < 1000; ++block)
    {
        // Integer division steps the scale through 1, 1.5, 2 and 2.5 over the four quarters; in
        // StereoBand the last quarter uses 500 Hz and 2000 Hz, the band narrowing from both ends.
        const auto scale = 1.0f + 0.5f * (float) (block / 250); // cut-offs move every 250 blocks
        const auto hp = c.highPassHz * scale, lp = c.lowPassHz / scale;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                expected.setSample (ch, i, 0.5f + random.nextFloat() - 0.5f);
        actual.makeCopyOf (expected, true);

        auto reference = juce::dsp::AudioBlock<float> (expected);
        highPass.setCutoffFrequency (hp);
        lowPass.setCutoffFrequency (lp);
        highPass.process (juce::dsp::ProcessContextReplacing<float> (reference));
        lowPass.process (juce::dsp::ProcessContextReplacing<float> (reference));

        // Cut-offs are set on both sides before each block, so both change at the same sample.
        pair.setCutoffFrequencies (hp, lp);
        auto actualBlock = juce::dsp::AudioBlock<float> (actual);
        pair.process (juce::dsp::ProcessContextReplacing<float> (actualBlock));

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                largestDifference = std::max (largestDifference, std::abs (actual.getSample (ch, i) - expected.getSample (ch, i)));
    }
    // The largest difference over all 1000 blocks and channels, not an average.
    EXPECT_LE (largestDifference, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (
    Layouts, HighLowPassFilterMatchesJuce,
    ::testing::Values (
        Case { "MonoDefaults", 48000.0, 1, 20.0f, 20000.0f },
        Case { "StereoBand", 48000.0, 2, 200.0f, 5000.0f },
        Case { "ThreeChannels", 44100.0, 3, 80.0f, 12000.0f },
        Case { "TwelveChannels", 96000.0, 12, 1000.0f, 1200.0f },
        Case { "FiveChannels", 48000.0, 5, 20.0f, 20.0f }),
    [] (const ::testing::TestParamInfo<Case>& caseInfo) { return caseInfo.param.name; });

TEST (HighLowPassFilter, CutoffsAreKeptBelowHalfTheSampleRate)
{
    struct Limit { double sampleRate; float asked, kept; };
    // Kept values follow 0.49 of the sample rate: 15680 at 32 kHz, 23520 for infinity at 48 kHz;
    // 20 kHz at 44.1 kHz is under 21609 and stays; negative and NaN give zero.
    const Limit limits[] = {
        { 32000.0, 20000.0f, 15680.0f },
        { 44100.0, 20000.0f, 20000.0f },
        { 48000.0, -5.0f, 0.0f },
        { 48000.0, std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { 48000.0, std::numeric_limits<float>::infinity(), 23520.0f },
    };
    for (const auto& l : limits)
        EXPECT_FLOAT_EQ (HighLowPassFilter::limitCutoff (l.asked, l.sampleRate), l.kept) << l.sampleRate << " " << l.asked;
}

TEST (HighLowPassFilter, TwentyKilohertzLowPassAtThirtyTwoKilohertzStaysStable)
{
    HighLowPassFilter pair;
    pair.prepare ({ 32000.0, 512, 2 });
    // The 20 kHz asked for exceeds half of 32 kHz and is limited to 15680.
    pair.setCutoffFrequencies (20.0f, 20000.0f);

    juce::Random random (3);
    juce::AudioBuffer<float> buffer (2, 512);
    float peak = 0.0f;
    for (int block = 0; block < 100; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        auto bufferBlock = juce::dsp::AudioBlock<float> (buffer);
        pair.process (juce::dsp::ProcessContextReplacing<float> (bufferBlock));
        peak = std::max (peak, buffer.getMagnitude (0, 512));
    }
    EXPECT_TRUE (std::isfinite (peak));
    // Input lies in [-1, 1); a finite peak below 2 over 100 blocks shows the output stays bounded.
    EXPECT_LT (peak, 2.0f);
}

TEST (HighLowPassFilter, ResetSilencesTheState)
{
    HighLowPassFilter pair;
    pair.prepare ({ 48000.0, 512, 1 });
    pair.setCutoffFrequencies (100.0f, 1000.0f);

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    auto bufferBlock = juce::dsp::AudioBlock<float> (buffer);
    pair.process (juce::dsp::ProcessContextReplacing<float> (bufferBlock));
    pair.reset();
    buffer.clear();
    pair.process (juce::dsp::ProcessContextReplacing<float> (bufferBlock));
    // The impulse rings on past the first block; after reset a silent block must come out exactly
    // zero.
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}
} // namespace
