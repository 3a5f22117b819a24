/*
 * Exercises one tap of the delay (called a point here) through a test fixture that prepares it for
 * a channel layout pair and feeds it from an input history of its own. Each block goes into the
 * history first, then the point reads from the history and writes into a fixed output buffer,
 * using the global parameters read at that moment. Impulses, noise and sine tones check the tap
 * position in samples, gain, panning, filtering, pitch shifting, reset, latency and the handling
 * of non-finite values. A parameterised suite traces how bars, tempo and time signature become a
 * sample offset, including the cases that fall back to zero or to the cap.
 */
#include "support/StandInContext.h"
#include "support/TestMessageThread.h"

#include "source/dsp/DelayLine.h"

#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using quivet::test::runOnMessageThread;
using quivet::test::StandInContext;
using Set = juce::AudioChannelSet;
using TimeSignature = juce::AudioPlayHead::TimeSignature;

// All expected sample counts assume this rate: 500 ms is 24000 samples and 100 ms is 4800.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Used both as a tempo that is not a number and as a position the point must refuse.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

/** One output sample that is not silent. */
struct Hit
{
    int channel;
    // Counted from the first sample of the render, not from the start of the block that held it.
    long long index;
    float value;
};

/** A point built from a test context's parameters, prepared for a layout pair, with an input
    history of its own as the list keeps one for all its points. */
class DelayLineTest : public ::testing::Test
{
protected:
    // The context is built and destroyed on the message thread, matching how the helpers handle it
    // elsewhere.
    void SetUp() override { context = quivet::test::makeOnMessageThread<StandInContext>(); }
    void TearDown() override
    {
        // The point is released before the context, so it never outlives the parameters it was
        // built from.
        line.reset();
        quivet::test::destroyOnMessageThread (context);
    }

    // Each call replaces any earlier point, so tests that loop over cases start every case with an
    // empty delay and no stored offsets.
    DelayLine& makeLine (double positionBars, const Set& in = Set::stereo(), const Set& out = Set::stereo(),
                         double rate = sampleRate)
    {
        line = std::make_unique<DelayLine> (context->getParameters(), positionBars);
        line->prepare (rate, blockSize, { in, out });
        // The history is sized to the point's longest delay at this rate, e.g. 480000 samples at
        // 48 kHz, so the cap tests can reach it.
        history.setMaximumDelaySamples ((int) std::lround (rate * DelayLine::maximumDelayMs / 1000.0));
        // The history holds one channel per input channel, so a mono input layout gives a
        // one-channel history.
        history.prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) in.size() });
        // The output has as many channels as the output layout, e.g. six for 5.1, and starts out
        // silent.
        output.setSize (out.size(), blockSize);
        output.clear();
        return *line;
    }

    /** One block of input through the history and the point, into output, with the global
        parameters' values as they are now. */
    bool processBlock (const juce::AudioBuffer<float>& input, const TimeSignature& timeSignature = { 4, 4 }, double bpm = 120.0)
    {
        // The history must take the block before the point runs, because the point reads its
        // delayed samples from the history.
        history.process (juce::dsp::AudioBlock<const float> (input));
        // Globals are looked up and read afresh on every block, so a global set between blocks
        // takes effect on the very next call.
        const auto globals = DelayLine::readGlobalValues (DelayLine::findGlobalParameters (context->getParameters()));
        // The output is trimmed to the input's length, so a short input block never makes the
        // point write past it.
        return line->process (history, juce::dsp::AudioBlock<float> (output).getSubBlock (0, (size_t) input.getNumSamples()),
                              timeSignature, bpm, globals);
    }

    /** Sets a global parameter (real units); the point takes it at the start of its next block. */
    void setGlobal (flat::ParameterType type, float realValue)
    {
        context->setGlobal (type, realValue);
    }

    void setText (flat::ParameterType type, const juce::String& text)
    {
        // Offsets are changed on the message thread only; the call blocks until the change is
        // done.
        runOnMessageThread ([&] { line->setTextValue (type, text); });
    }

    /** A unit impulse on every input channel at sample 0, then silence; returns the output
        samples that are not silent (or not finite). */
    std::vector<Hit> renderImpulse (long long numSamples, const TimeSignature& timeSignature = { 4, 4 }, double bpm = 120.0)
    {
        // The impulse goes on every input channel, so a mono input gives one impulse and a stereo
        // input gives two.
        const auto numInputs = line->getPreparedConfiguration().input.size();
        juce::AudioBuffer<float> input (numInputs, blockSize);
        std::vector<Hit> hits;

        // The render is rounded up to whole blocks: asking for 24000 + 512 samples runs 48 blocks
        // and scans 24576 samples.
        for (long long start = 0; start < numSamples; start += blockSize)
        {
            input.clear();
            if (start == 0)
                for (int c = 0; c < numInputs; ++c)
                    input.setSample (c, 0, 1.0f);

            processBlock (input, timeSignature, bpm);

            // Hits are collected channel by channel within each block, so two hits at the same
            // index come out as channel 0 and then channel 1.
            for (int c = 0; c < output.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (const auto v = output.getSample (c, i); ! std::isfinite (v) || std::abs (v) > 1.0e-7f)
                        hits.push_back ({ c, start + i, v });
        }
        return hits;
    }

    std::unique_ptr<StandInContext> context;
    std::unique_ptr<DelayLine> line;
    InputHistory history;
    juce::AudioBuffer<float> output;
};

//==============================================================================================
TEST (DelayLineTime, BarsBecomeMillisecondsThroughTempoAndTimeSignature)
{
    // Expected milliseconds are bars times numerator times four over denominator beats, at 60000 /
    // bpm ms a beat: 1 bar of 6/8 at 120 BPM is 3 beats of 500 ms, 1500 ms.
    struct Case { double bars; int numerator, denominator; double bpm, ms; };
    const Case cases[] = {
        { 0.25, 4, 4, 120.0, 500.0 },
        { 1.0, 6, 8, 120.0, 1500.0 },
        { 1.0, 3, 4, 90.0, 2000.0 },
        { 0.0, 4, 4, 120.0, 0.0 },
        { -2.0, 4, 4, 120.0, 0.0 },
        { 8.0, 4, 4, 60.0, 32000.0 }, // no limit here
    };
    for (const auto& c : cases)
    {
        const TimeSignature signature { c.numerator, c.denominator };
        EXPECT_DOUBLE_EQ (DelayLine::barsToMilliseconds (signature, c.bars, c.bpm), c.ms) << c.bars << " bars";
        // The inverse is checked only for positive lengths, because zero and negative bars both
        // give 0 ms and cannot be mapped back.
        if (c.bars > 0.0)
        {
            EXPECT_DOUBLE_EQ (DelayLine::millisecondsToBars (signature, c.ms, c.bpm), c.bars);
        }
    }
}

//==============================================================================================
struct ImpulseCase
{
    std::string name;
    double positionBars;
    TimeSignature timeSignature;
    double bpm;
    long long expectedSample;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo (const ImpulseCase& c, std::ostream* os) { *os << c.name; }

class DelayLineImpulse : public DelayLineTest, public ::testing::WithParamInterface<ImpulseCase>
{
};

// Filters off, so the point is a pure delay: one unit sample per channel, exactly where the
// position, the tempo and the time signature put it, and nothing else.
TEST_P (DelayLineImpulse, ArrivesAtTheTapPositionExactToTheSample)
{
    const auto& c = GetParam();
    makeLine (c.positionBars);
    setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);

    // Two spare blocks after the expected sample leave room for any stray output after the echo to
    // show up as an extra hit.
    const auto hits = renderImpulse (c.expectedSample + 2 * blockSize, c.timeSignature, c.bpm);

    // Exactly one hit per stereo channel: the unit sample and nothing else, so the delay has no
    // interpolation smear.
    ASSERT_EQ (hits.size(), 2u);
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (hits[(size_t) channel].channel, channel);
        EXPECT_EQ (hits[(size_t) channel].index, c.expectedSample);
        EXPECT_FLOAT_EQ (hits[(size_t) channel].value, 1.0f);
    }
}

// Worked example: 0.1875 bars at 100 BPM in 4/4 is 0.75 beats of 600 ms, 450 ms, 21600 samples.
// Zero tempo, a zero denominator or an empty signature give 480000, the cap; a zero numerator or a
// negative tempo give 0.
INSTANTIATE_TEST_SUITE_P (
    Positions, DelayLineImpulse,
    ::testing::Values (
        ImpulseCase { "QuarterBarAt120In4_4", 0.25, { 4, 4 }, 120.0, 24000 },
        ImpulseCase { "OneBarAt120In6_8", 1.0, { 6, 8 }, 120.0, 72000 },
        ImpulseCase { "ThreeSixteenthsAt100", 0.1875, { 4, 4 }, 100.0, 21600 },
        ImpulseCase { "ZeroBars", 0.0, { 4, 4 }, 120.0, 0 },
        ImpulseCase { "NegativeBars", -1.5, { 4, 4 }, 120.0, 0 },
        ImpulseCase { "EightBarsAt60CappedAtTenSeconds", 8.0, { 4, 4 }, 60.0, 480000 },
        ImpulseCase { "TempoZeroGivesTheCap", 0.25, { 4, 4 }, 0.0, 480000 },
        ImpulseCase { "TempoNotANumberGivesTheCap", 0.25, { 4, 4 }, nan, 480000 },
        ImpulseCase { "NegativeTempoGivesNoDelay", 0.25, { 4, 4 }, -120.0, 0 },
        ImpulseCase { "DenominatorZeroGivesTheCap", 0.25, { 4, 0 }, 120.0, 480000 },
        ImpulseCase { "NumeratorZeroGivesNoDelay", 0.25, { 0, 4 }, 120.0, 0 },
        ImpulseCase { "EmptyTimeSignatureGivesTheCap", 0.25, { 0, 0 }, 120.0, 480000 }),
    [] (const ::testing::TestParamInfo<ImpulseCase>& caseInfo) { return caseInfo.param.name; });

//==============================================================================================
TEST_F (DelayLineTest, VolumeScalesTheEchoAndIsIgnoredWhenDisabled)
{
    // Expected gains are the dB values turned into gain: -6 dB is 0.5011872, and -100 dB or below
    // is silence. With the volume switch off the offset is ignored and the gain stays at unity.
    struct Case { const char* volumeText; bool volumeEnabled; float expectedGain; };
    const Case cases[] = {
        { "0", true, 1.0f },
        { "-6", true, 0.5011872f },
        { "+6", true, 1.9952623f },
        { "-90", true, 3.1622776e-5f },
        { "-100", true, 0.0f },
        { "-inf", true, 0.0f },
        { "-6", false, 1.0f },
        { "-100", false, 1.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh point per case, so one case's offset never carries into the next.
        makeLine (0.25);
        setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
        setGlobal (flat::ParameterType_VolumeEnabled, c.volumeEnabled ? 1.0f : 0.0f);
        setText (flat::ParameterType_Volume, c.volumeText);

        const auto hits = renderImpulse (24000 + blockSize);
        // A gain of zero produces no sample above the hit threshold, so the case checks for an
        // empty render instead of values.
        if (c.expectedGain == 0.0f)
        {
            EXPECT_TRUE (hits.empty()) << c.volumeText;
            continue;
        }
        ASSERT_EQ (hits.size(), 2u) << c.volumeText;
        for (const auto& hit : hits)
        {
            EXPECT_EQ (hit.index, 24000);
            // The tolerance scales with the gain, so the -90 dB case is held to the same relative
            // accuracy as 0 dB.
            EXPECT_NEAR (hit.value, c.expectedGain, c.expectedGain * 1.0e-5f) << c.volumeText << " enabled " << c.volumeEnabled;
        }
    }
}

// Each block takes the global values and the point's offsets at its start: a change of either,
// made between blocks on any thread, acts from the next block on.
TEST_F (DelayLineTest, EachBlockTakesTheGlobalValuesAndOffsetsAtItsStart)
{
    // Zero bars means no delay, so each block's output is its own input scaled by the current
    // gain.
    makeLine (0.0);
    setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);

    juce::AudioBuffer<float> input (2, blockSize);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (input.getWritePointer (c), 1.0f, blockSize);
    // With a constant input of 1 and no delay, the last sample of a block is the block's gain.
    const auto blockGain = [&]
    {
        processBlock (input);
        return output.getSample (0, blockSize - 1);
    };

    auto& volume = context->parameter (flat::ParameterType_Volume);
    // Volume is set as a 0 to 1 value on the global parameter, so dB values are converted through
    // that parameter's range first.
    const auto at = [&] (float db) { return volume.convertTo0to1 (db); };
    const auto decibels = [] (float db) { return juce::Decibels::decibelsToGain (db); };

    EXPECT_NEAR (blockGain(), 1.0f, 1.0e-6f);
    // With the message thread held, the new global value can only reach the point through
    // processBlock reading it, not through a listener.
    quivet::test::HeldMessageThread held; // no callback can run: the block reads the values itself
    volume.setValue (at (-6.0f));
    EXPECT_NEAR (blockGain(), decibels (-6.0f), 1.0e-5f);
    // A second block at the same value checks that the change stays in effect.
    EXPECT_NEAR (blockGain(), decibels (-6.0f), 1.0e-5f);
    volume.setValue (at (0.0f));
    EXPECT_NEAR (blockGain(), 1.0f, 1.0e-5f);
    held.release();

    // A typed value sets the point's own offset, not the global, and it too acts from the next
    // block on.
    setText (flat::ParameterType_Volume, "-12"); // the point's offset
    EXPECT_NEAR (blockGain(), decibels (-12.0f), 1.0e-5f);
    EXPECT_NEAR (blockGain(), decibels (-12.0f), 1.0e-5f);
}

// With panning off the output is the chain alone; it must match the JUCE blocks the chain
// stands for: delay line, gain without ramp, high-pass and low-pass state-variable filters.
TEST_F (DelayLineTest, VoiceMatchesAChainOfTheJuceBlocks)
{
    // 0.1 bars at 120 BPM in 4/4 is 0.4 beats of 500 ms, which gives the 200 ms that the reference
    // delay is set to.
    makeLine (0.1);
    setGlobal (flat::ParameterType_PanEnabled, 0.0f);
    setText (flat::ParameterType_Volume, "-6");
    setText (flat::ParameterType_HiPass, "150");
    setText (flat::ParameterType_LowPass, "6000");
    const auto values = line->getControlValues();
    ASSERT_FLOAT_EQ (values.hiPassHz, 150.0f);
    ASSERT_FLOAT_EQ (values.lowPassHz, 6000.0f);

    using Chain = juce::dsp::ProcessorChain<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>,
                                            juce::dsp::Gain<float>, juce::dsp::StateVariableTPTFilter<float>,
                                            juce::dsp::StateVariableTPTFilter<float>>;
    Chain chain;
    // The same 480000-sample limit the fixture gives the history.
    chain.get<0>().setMaximumDelayInSamples (480000);
    chain.prepare ({ sampleRate, blockSize, 2 });
    // A zero ramp makes the reference gain jump to -6 dB at once, as the point does.
    chain.get<1>().setRampDurationSeconds (0.0);
    chain.get<2>().setType (juce::dsp::StateVariableTPTFilterType::highpass);
    chain.get<3>().setType (juce::dsp::StateVariableTPTFilterType::lowpass);

    // A fixed seed makes the noise, and so the result, the same on every run.
    juce::Random random (11);
    juce::AudioBuffer<float> input (2, blockSize), expected (2, blockSize);
    float largestDifference = 0.0f, largestSample = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        // The reference processes a copy in place, so the input buffer stays intact for the point.
        expected.makeCopyOf (input, true);

        // The reference settings are applied before every block so that both sides see the same
        // values on each block.
        chain.get<0>().setDelay ((float) (sampleRate * 0.2)); // 0.1 bars at 120 BPM: 200 ms
        chain.get<1>().setGainDecibels (-6.0f);
        chain.get<2>().setCutoffFrequency (150.0f);
        chain.get<3>().setCutoffFrequency (6000.0f);
        auto reference = juce::dsp::AudioBlock<float> (expected);
        chain.process (juce::dsp::ProcessContextReplacing<float> (reference));

        processBlock (input);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                largestDifference = std::max (largestDifference, std::abs (output.getSample (c, i) - expected.getSample (c, i)));
                largestSample = std::max (largestSample, std::abs (expected.getSample (c, i)));
            }
    }
    // Without this check, two silent outputs would match trivially during the first 200 ms.
    EXPECT_GT (largestSample, 0.1f); // the echo has arrived
    EXPECT_LE (largestDifference, 1.0e-5f);
}

TEST_F (DelayLineTest, MonoInputIntoFivePointOneSpreadsOverTheFrontPair)
{
    // Mono in, 5.1 out: channel 0 and 1 are the front left and right, 2 the centre and 3 the LFE.
    makeLine (0.25, Set::mono(), Set::create5point1());
    setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);

    // Pan 0, centre 0 and LFE off: left and right alike, nothing in the centre or the LFE,
    // everything at the tap.
    const auto hits = renderImpulse (24000 + blockSize);
    ASSERT_FALSE (hits.empty());
    // Magnitudes are summed per output channel over every hit, so each index must be below six.
    float perChannel[6] {};
    for (const auto& hit : hits)
    {
        EXPECT_EQ (hit.index, 24000);
        perChannel[hit.channel] += std::abs (hit.value);
    }
    EXPECT_GT (perChannel[0], 0.1f);
    EXPECT_FLOAT_EQ (perChannel[0], perChannel[1]);
    EXPECT_EQ (perChannel[2], 0.0f);
    EXPECT_EQ (perChannel[3], 0.0f);
}

TEST_F (DelayLineTest, LayoutWithoutPannerLogsOnceAndIsSilentWhilePanning)
{
    quivet::test::LogCapture log;
    // Stereo to quadraphonic has no panner; the failure must be logged exactly once, when the
    // point is prepared.
    makeLine (0.0, Set::stereo(), Set::quadraphonic());
    const auto message = "Failed to prepare surround panner for " + Set::stereo().getDescription() + " => "
                         + Set::quadraphonic().getDescription();
    EXPECT_EQ (log.countContaining (message.toStdString()), 1);
    setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);

    // With panning on and no panner, the whole block is silent, even though the impulse is not
    // delayed.
    EXPECT_TRUE (renderImpulse (blockSize).empty());

    // Panning off: the input channels go straight to the first output channels.
    setGlobal (flat::ParameterType_PanEnabled, 0.0f);
    // Zero delay puts each channel's impulse at sample 0 of the first block.
    const auto hits = renderImpulse (blockSize);
    ASSERT_EQ (hits.size(), 2u);
    EXPECT_EQ (hits[0].channel, 0);
    EXPECT_EQ (hits[1].channel, 1);
    EXPECT_FLOAT_EQ (hits[0].value, 1.0f);
}

TEST_F (DelayLineTest, ValuesThatAreNotFiniteNeverReachTheAudio)
{
    makeLine (0.25);
    setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
    setText (flat::ParameterType_Volume, "-6");

    // The capture starts after the -6 dB setup, so only the refused values below are counted.
    quivet::test::LogCapture log;
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    runOnMessageThread ([&]
    {
        line->setPosition (nan);
        line->setPosition (std::numeric_limits<double>::infinity());
        line->setTextValue (flat::ParameterType_Volume, "nan");
        line->setTextValue (flat::ParameterType_Pan, "inf");
        // 1e999 overflows a float to infinity, so it is refused like "inf".
        line->setTextValue (flat::ParameterType_LowPass, "1e999");
        line->setNormalisedValue (flat::ParameterType_HiPass, notANumber);

        // A saved record with a position and a value that are not numbers, as corrupt state has.
        auto record = line->toFlat();
        record->position = nan;
        record->parameters[0]->value = notANumber;
        EXPECT_TRUE (line->fromFlat (record));
    });

    // Eight refusals in total: two positions, four values set directly and the two fields of the
    // record.
    EXPECT_EQ (log.countContaining ("is not a finite number"), 8);
    // The position and every control value keep what they were before, as if none of the calls had
    // happened.
    EXPECT_EQ (line->getPosition(), 0.25);
    const auto values = line->getControlValues();
    EXPECT_FLOAT_EQ (values.volumeDb, -6.0f);
    EXPECT_FLOAT_EQ (values.pan, 0.0f);
    EXPECT_FLOAT_EQ (values.lowPassHz, 20000.0f);
    EXPECT_FLOAT_EQ (values.hiPassHz, 20.0f);

    // The echo still arrives at 0.25 bars with the -6 dB gain, so nothing non-finite reached the
    // audio path.
    const auto hits = renderImpulse (24000 + blockSize);
    ASSERT_EQ (hits.size(), 2u);
    EXPECT_EQ (hits[0].index, 24000);
    EXPECT_NEAR (hits[0].value, 0.5011872f, 1.0e-5f);
}

TEST_F (DelayLineTest, InputSampleThatIsNotFiniteDoesNotJamTheFilters)
{
    // A NaN or an infinity from the host passes with its own block; the filters' recursion
    // must not keep it, or the point would stay broken for good.
    makeLine (0.0);
    juce::AudioBuffer<float> input (2, blockSize);
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        input.clear();
        // The bad sample lands at sample 3 of channel 0; with no delay it comes out in this same
        // block.
        input.setSample (0, 3, bad);
        processBlock (input);
        input.clear();
        input.setSample (0, 0, 1.0f);
        processBlock (input);
        // The next block must be entirely finite and still carry the impulse, so the filters have
        // recovered.
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (0, i))) << i;
        EXPECT_GT (output.getMagnitude (0, blockSize), 0.1f);
    }
}

TEST_F (DelayLineTest, TwentyKilohertzLowPassAtThirtyTwoKilohertzStaysFinite)
{
    // A 20 kHz cutoff lies above the 16 kHz Nyquist limit of this rate, the case where a low-pass
    // filter can go unstable.
    makeLine (0.0, Set::stereo(), Set::stereo(), 32000.0);
    ASSERT_FLOAT_EQ (line->getControlValues().lowPassHz, 20000.0f);

    juce::Random random (5);
    juce::AudioBuffer<float> input (2, blockSize);
    float peak = 0.0f;
    for (int block = 0; block < 50; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        processBlock (input);
        peak = std::max (peak, output.getMagnitude (0, blockSize));
    }
    EXPECT_TRUE (std::isfinite (peak));
    // Full-scale noise stays below 2 after filtering, so the filter neither blows up nor rings far
    // past its input.
    EXPECT_LT (peak, 2.0f);
}

TEST_F (DelayLineTest, ProcessingAllocatesNothing)
{
    // Every stage busy: moving position, pitch switched on and off and moved, a reset.
    makeLine (0.5, Set::stereo(), Set::create7point1point4());
    juce::AudioBuffer<float> input (2, blockSize);
    juce::Random random (2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, random.nextFloat() - 0.5f);

    for (const auto pitchOn : { false, true })
    {
        setGlobal (flat::ParameterType_PitchEnabled, pitchOn ? 1.0f : 0.0f);
        std::size_t allocations = 0;
        for (int block = 0; block < 40; ++block)
        {
            // Every eighth block the pitch moves by 0.1 on its 0 to 1 scale; this runs on the
            // message thread before the counter starts, so only the audio-side work below is
            // counted.
            if (block % 8 == 0)
                runOnMessageThread ([&] { line->setNormalisedValue (flat::ParameterType_Pitch, 0.1f * (float) (block / 8)); });

            // The counter covers the position change, the history, the point's processing and the
            // reset of block 20.
            const quivet::test::ScopedAllocationCounter counter;
            line->setPosition (0.5 + 0.01 * block);
            processBlock (input);
            if (block == 20)
                line->reset();
            allocations += counter.count();
        }
        EXPECT_EQ (allocations, 0u) << "pitch " << pitchOn;
    }
}

TEST_F (DelayLineTest, LatencyIsThePitchShiftersWhilePitchIsOn)
{
    struct Case { double rate; int latency; };
    // The expected latency is a tenth of a second at each rate: 4800 at 48 kHz, 4410 at 44.1 kHz,
    // 9600 at 96 kHz.
    for (const auto& c : { Case { 48000.0, 4800 }, Case { 44100.0, 4410 }, Case { 96000.0, 9600 } })
    {
        makeLine (0.25, Set::stereo(), Set::stereo(), c.rate);
        EXPECT_EQ (line->getLatencySamples(), 0);
        setGlobal (flat::ParameterType_PitchEnabled, 1.0f);
        EXPECT_EQ (line->getLatencySamples(), c.latency) << c.rate;
        setGlobal (flat::ParameterType_PitchEnabled, 0.0f);
        EXPECT_EQ (line->getLatencySamples(), 0);
    }
}

// A switch follows its global alone: turning it on acts even when the point's own offset moves
// the other way in the same block (their sum unchanged).
TEST_F (DelayLineTest, SwitchFollowsItsGlobalWhateverThePointsOffsetDoes)
{
    makeLine (0.25);
    setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
    // With the global off, this typed "On" is stored as an offset of +1 and does not turn pitch
    // on.
    setText (flat::ParameterType_PitchEnabled, "On"); // offset +1 over the global's 0
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    processBlock (silence);
    // One block is processed so the point takes the values in, and pitch must still be off.
    ASSERT_FALSE (line->getControlValues().pitchEnabled);

    setGlobal (flat::ParameterType_PitchEnabled, 1.0f);
    // With the global now on, the same text gives an offset of 0, so the sum of global and offset
    // is the same as before.
    setText (flat::ParameterType_PitchEnabled, "On"); // offset 0 over the global's 1
    // The reset clears the block of silence already run, so the impulse starts from an empty
    // delay.
    line->reset();
    const auto hits = renderImpulse (24000 + 4800 + 4 * blockSize);
    ASSERT_FALSE (hits.empty());
    const auto loudest = std::max_element (hits.begin(), hits.end(),
                                           [] (const Hit& a, const Hit& b) { return std::abs (a.value) < std::abs (b.value); });
    // The loudest sample lands 4800 samples late, the shifter's latency, which proves pitch is on.
    EXPECT_EQ (loudest->index, 24000 + 4800);
}

TEST_F (DelayLineTest, PitchAtZeroDelaysTheEchoByTheReportedLatency)
{
    makeLine (0.25);
    setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
    setGlobal (flat::ParameterType_PitchEnabled, 1.0f);
    ASSERT_EQ (line->getLatencySamples(), 4800);

    // The extra blocks past 24000 + 4800 leave room for the shifted impulse to spread out.
    const auto hits = renderImpulse (24000 + 4800 + 4 * blockSize);
    ASSERT_FALSE (hits.empty());
    const auto loudest = std::max_element (hits.begin(), hits.end(),
                                           [] (const Hit& a, const Hit& b) { return std::abs (a.value) < std::abs (b.value); });
    EXPECT_EQ (loudest->index, 24000 + 4800);
    // The shifted impulse keeps most of its level at the expected sample.
    EXPECT_GT (std::abs (loudest->value), 0.5f);
}

TEST_F (DelayLineTest, PitchSevenSemitonesUpRaisesTheFrequencyByAFifth)
{
    makeLine (0.0);
    setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
    setGlobal (flat::ParameterType_PitchEnabled, 1.0f);
    // Seven semitones up: 440 Hz should come out near 440 times 2 to the power 7/12, about 659.3
    // Hz.
    setText (flat::ParameterType_Pitch, "7");
    ASSERT_FLOAT_EQ (line->getControlValues().pitchSemitones, 7.0f);

    // 440 Hz in, zero crossings counted over one second once the shifter has settled.
    juce::AudioBuffer<float> input (2, blockSize);
    long long sample = 0;
    int crossings = 0;
    float previous = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
        {
            // The phase runs on across blocks, so the tone has no jump at block boundaries.
            const auto v = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) sample / sampleRate);
            input.setSample (0, i, v);
            input.setSample (1, i, v);
        }
        processBlock (input);
        // The first 100 blocks, about 1.07 seconds, cover the 4800-sample latency and the shifter
        // settling in.
        if (block < 100)
            continue; // a little over a second: latency and start-up
        for (int i = 0; i < blockSize; ++i)
        {
            const auto v = output.getSample (0, i);
            // Only upward crossings are counted, so each full cycle counts once; previous carries
            // across blocks, so no crossing is lost at a block boundary.
            crossings += (previous < 0.0f && v >= 0.0f) ? 1 : 0;
            previous = v;
        }
    }
    // 100 blocks of 512 at 48 kHz is about 1.067 seconds.
    const auto seconds = 100.0 * blockSize / sampleRate;
    // The 10 Hz tolerance leaves room for the shifter's small wobble while still telling 659 Hz
    // apart from 440 Hz.
    EXPECT_NEAR (crossings / seconds, 440.0 * std::pow (2.0, 7.0 / 12.0), 10.0);
}

// The shifter is not run while pitch is off; what it held from the last time pitch was on must
// not sound when pitch comes back on.
TEST_F (DelayLineTest, PitchBackOnDoesNotReplayWhatTheShifterHeldBefore)
{
    makeLine (0.0);
    setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
    setGlobal (flat::ParameterType_PitchEnabled, 1.0f);
    setText (flat::ParameterType_Pitch, "7");

    juce::AudioBuffer<float> input (2, blockSize);
    long long sample = 0;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
        {
            const auto v = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) sample / sampleRate);
            input.setSample (0, i, v);
            input.setSample (1, i, v);
        }
        processBlock (input);
    }
    // The shifter must hold a tone at this point, or the rest of the test would prove nothing.
    ASSERT_GT (output.getMagnitude (0, blockSize), 0.1f); // the shifter holds a tone now

    input.clear();
    // Pitch is off for ten silent blocks, during which the shifter is not run.
    setGlobal (flat::ParameterType_PitchEnabled, 0.0f);
    for (int block = 0; block < 10; ++block)
        processBlock (input);
    setGlobal (flat::ParameterType_PitchEnabled, 1.0f);

    auto loudest = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        processBlock (input);
        loudest = std::max (loudest, output.getMagnitude (0, blockSize));
    }
    // Exactly zero, not just quiet: anything the shifter held from before must not come out.
    EXPECT_EQ (loudest, 0.0f);
}

TEST_F (DelayLineTest, ResetForgetsTheDelayedAudio)
{
    makeLine (0.25);
    setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);

    juce::AudioBuffer<float> input (2, blockSize);
    input.clear();
    input.setSample (0, 0, 1.0f);
    processBlock (input);
    // The reset comes right after the block that took the impulse, so the echo due at sample 24000
    // is still inside the delay.
    line->reset();
    // Silence on, past where the echo was due.
    input.clear();
    bool heard = false;
    // 50 blocks are 25600 samples, past the 24000 where the echo would have come.
    for (int block = 0; block < 50; ++block)
    {
        processBlock (input);
        heard = heard || output.getMagnitude (0, blockSize) > 0.0f;
    }
    EXPECT_FALSE (heard);
}

TEST_F (DelayLineTest, IdsAreUniqueAcrossInstancesAndRise)
{
    auto other = quivet::test::makeOnMessageThread<StandInContext>();
    // The one-argument constructor builds a point without a position.
    DelayLine first (context->getParameters());
    DelayLine second (other->getParameters());
    DelayLine third (context->getParameters());
    // Ids keep rising across instances even when they come from different contexts' parameters.
    EXPECT_GT (second.getId(), first.getId());
    EXPECT_GT (third.getId(), second.getId());
    quivet::test::destroyOnMessageThread (other);
}

TEST_F (DelayLineTest, UnpreparedPointRendersNothing)
{
    // Only the fixture's history is prepared; the point under test is built separately and never
    // prepared.
    makeLine (0.0);
    DelayLine unprepared (context->getParameters(), 0.0);
    juce::AudioBuffer<float> input (2, blockSize);
    input.clear();
    input.setSample (0, 0, 1.0f);
    history.process (juce::dsp::AudioBlock<const float> (input));
    output.clear();
    // A marker value in the output shows whether the unprepared point writes anything at all.
    output.setSample (0, 0, 3.0f);

    const auto globals = DelayLine::readGlobalValues (DelayLine::findGlobalParameters (context->getParameters()));
    // It reports that nothing was rendered and leaves the output untouched, marker included.
    EXPECT_FALSE (unprepared.process (history, juce::dsp::AudioBlock<float> (output), { 4, 4 }, 120.0, globals));
    EXPECT_EQ (output.getSample (0, 0), 3.0f);
    EXPECT_EQ (unprepared.getLatencySamples(), 0);
}
} // namespace
