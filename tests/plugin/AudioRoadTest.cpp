/*
 * Checks the audio a hosted processor produces by feeding impulses and comparing the nonzero
 * output samples (hits) with the expected tap positions and gains. The fixture prepares the
 * processor at 48 kHz in blocks of 512 for a chosen layout and then settles. Helpers render an
 * impulse and check the hits by channel, index and value. The tests cover the sin3dB dry/wet rule,
 * mono input, when parameter changes act, latency on the dry and bypassed paths, echoes cleared by
 * bypass and reset, irregular and oversized blocks, allocation, mismatched or empty buffers,
 * non-finite input, a refused bus layout, and which tempo and time signature a block takes from
 * the play head.
 */
#include "HostedProcessor.h"

#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <ostream>
#include <string>

namespace
{
using quivet::test::FixedPlayHead;
using quivet::test::Hit;
using quivet::test::HostedProcessor;
using quivet::test::LogCapture;
using quivet::test::runOnMessageThread;
using quivet::test::ScopedAllocationCounter;
using quivet::test::settle;
using Set = juce::AudioChannelSet;
using TimeSignature = juce::AudioPlayHead::TimeSignature;

// The announced maximum block size; several tests exceed it on purpose to see oversized blocks
// rendered in pieces.
constexpr int blockSize = 512;
// sin3dB at 50 %: both gains sin(pi/4).
const float halfGain = (float) std::sin (juce::MathConstants<double>::pi / 4.0);

/** A hosted processor with its default state, prepared at 48 kHz in blocks of 512, with the
    points' filters off so that every tap is a single sample. */
class AudioRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settle();
        // A normalised 0 switches the filters off for every test built on this fixture;
        // parameterised tests set their own parameters after this and before calling prepare.
        hosted.setParameter (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
    }

    void prepare (const Set& in = Set::stereo(), const Set& out = Set::stereo())
    {
        // An ASSERT in a void helper returns only from the helper, so if the layout is refused,
        // prepare is skipped and the test goes on with an unprepared processor.
        ASSERT_TRUE (hosted.setLayout (in, out));
        hosted.prepare (48000.0, blockSize);
        // Settling lets work queued for the message thread run, such as the latency report; the
        // held-thread test shows getLatencySamples changes only after that.
        settle();
    }

    std::vector<Hit> renderImpulse (int numSamples)
    {
        const auto n = hosted.getNumBufferChannels();
        // The third argument passes the input channel count; elsewhere in this file a 0 there
        // gives a silent buffer.
        return HostedProcessor::hits (hosted.process (HostedProcessor::impulse (n, numSamples, hosted->getTotalNumInputChannels()), blockSize));
    }

    HostedProcessor hosted;
};

// Expects exactly one hit per channel and index, ordered by channel and then by index, each within
// 1e-6 of the value. For example, indices {0, 24000} on 2 channels means 4 hits: (0,0), (0,24000),
// (1,0), (1,24000). The size check is an ASSERT so that the indexing below never runs past the
// end.
void expectHitsAt (const std::vector<Hit>& hits, const std::vector<int>& indices, float value, int numChannels)
{
    ASSERT_EQ (hits.size(), indices.size() * (size_t) numChannels);
    size_t k = 0;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        for (auto index : indices)
        {
            EXPECT_EQ (hits[k].channel, channel);
            EXPECT_EQ (hits[k].index, index);
            EXPECT_NEAR (hits[k].value, value, 1.0e-6f) << "channel " << channel << " index " << index;
            ++k;
        }
    }
}
} // namespace

//==============================================================================================
TEST_F (AudioRoad, DefaultPointsSoundAtTheirTapsMixedWithTheDryBySin3dB)
{
    prepare();
    // One block past 96000, so the last default tap, at 96000 (2 s at 48 kHz), falls inside the
    // render.
    const auto hits = renderImpulse (96000 + blockSize);
    // Dry at 0 and the four points, each sin(pi/4) of the input.
    expectHitsAt (hits, { 0, 24000, 48000, 72000, 96000 }, halfGain, 2);
}

// dryWetPercent is the parameter in percent; dryGain and wetGain are the expected amplitudes of
// the dry copy at 0 and of the single point's echo at 24000.
struct MixCase
{
    std::string name;
    float dryWetPercent;
    float dryGain, wetGain;
};

void PrintTo (const MixCase& c, std::ostream* os) { *os << c.name; }

class AudioRoadMix : public AudioRoad, public ::testing::WithParamInterface<MixCase>
{
};

TEST_P (AudioRoadMix, DryAndWetGainsFollowTheSin3dBRule)
{
    const auto& c = GetParam();
    hosted.setParameter (flat::ParameterType_DryWet, c.dryWetPercent);
    // One point at a quarter bar, which the play-head table puts at 24000 samples for 120 BPM in
    // 4/4.
    hosted.setPoints ({ 0.25 });
    prepare();

    const auto output = hosted.process (HostedProcessor::impulse (2, 24000 + blockSize), blockSize);
    for (int channel = 0; channel < 2; ++channel)
    {
        // Checked by position even when a gain is 0, so a silent side must really be near 0 at its
        // sample.
        EXPECT_NEAR (output.getSample (channel, 0), c.dryGain, 1.0e-6f);
        EXPECT_NEAR (output.getSample (channel, 24000), c.wetGain, 1.0e-6f);
    }
    const auto hits = HostedProcessor::hits (output);
    // Counts the nonzero gains: AllDry expects 2 hits (the dry copy on both channels) and Half
    // expects 4, so no stray sample may sound anywhere else.
    EXPECT_EQ (hits.size(), (size_t) 2 * ((c.dryGain > 0.0f) + (c.wetGain > 0.0f)));
}

// For 25 % wet, dry is sin(0.75·π/2) ≈ 0.924 and wet is sin(0.25·π/2) ≈ 0.383; their squares sum
// to 1, as they do in every case.
INSTANTIATE_TEST_SUITE_P (
    Proportions, AudioRoadMix,
    ::testing::Values (MixCase { "AllDry", 0.0f, 1.0f, 0.0f },
                       MixCase { "Half", 50.0f, halfGain, halfGain },
                       MixCase { "QuarterWet", 25.0f, (float) std::sin (0.75 * juce::MathConstants<double>::halfPi),
                                 (float) std::sin (0.25 * juce::MathConstants<double>::halfPi) },
                       MixCase { "AllWet", 100.0f, 0.0f, 1.0f }),
    [] (const ::testing::TestParamInfo<MixCase>& caseInfo) { return caseInfo.param.name; });

TEST_F (AudioRoad, MonoInputIsCopiedToBothChannelsBeforeTheDryPathAndThePoints)
{
    hosted.setPoints ({ 0.25 });
    // A mono input bus with a stereo output: the single input channel must reach both output
    // channels, at the dry position and at the tap.
    prepare (Set::mono(), Set::stereo());
    const auto hits = renderImpulse (24000 + blockSize);
    expectHitsAt (hits, { 0, 24000 }, halfGain, 2);
}

// With Pan off the points keep the incoming signal's placement: a mono source is centred, so
// its echoes sound on both front channels, as its dry copy does.
TEST_F (AudioRoad, MonoInputWithPanOffEchoesOnBothFrontChannels)
{
    // Each round sets the parameters and the layout again on the same processor before preparing
    // it.
    for (const auto& out : { Set::stereo(), Set::create5point1() })
    {
        hosted.setParameter (flat::ParameterType_PanEnabled, 0.0f);
        hosted.setPoints ({ 0.25 });
        prepare (Set::mono(), out);

        const auto hits = renderImpulse (24000 + blockSize);
        std::vector<std::tuple<int, int, float>> found;
        for (const auto& hit : hits)
            found.emplace_back (hit.channel, hit.index, hit.value);
        const std::vector<std::tuple<int, int, float>> expected { { 0, 0, halfGain }, { 0, 24000, halfGain },
                                                                  { 1, 0, halfGain }, { 1, 24000, halfGain } };
        // Compares exact channel, index and value tuples, so the 5.1 round also fails if any
        // channel beyond the front pair sounds.
        EXPECT_EQ (found, expected) << out.getDescription();
    }
}

// A host's change, set from its own thread before a block, acts in that block, however far
// behind the message thread is (here it is held throughout).
TEST_F (AudioRoad, ParameterChangesActInTheNextBlockWithoutTheMessageThread)
{
    hosted.setPoints ({ 0.25 });
    prepare();
    // While held, nothing queued for the message thread runs, so everything seen below reaches the
    // audio without it.
    quivet::test::HeldMessageThread held;

    // -100 dB: the point is silent from the next block on; the dry copy stays.
    auto& volume = hosted.parameter (flat::ParameterType_Volume);
    // A normalised 0 is the volume's lowest setting, the -100 dB the comment above names.
    volume.setValueNotifyingHost (0.0f);
    // Only the dry hit at 0 remains: the point's echo at 24000 is already silent in the first
    // block rendered after the change.
    expectHitsAt (renderImpulse (24000 + blockSize), { 0 }, halfGain, 2);

    // Pitch on: the dry path takes the pitch shifter's latency in the same block, before the
    // host has even heard of it.
    hosted.parameter (flat::ParameterType_PitchEnabled).setValueNotifyingHost (1.0f);
    // The dry hit moves to 4800 (0.1 s at 48 kHz); this window of 4800 + 512 samples ends long
    // before any echo.
    expectHitsAt (renderImpulse (4800 + blockSize), { 4800 }, halfGain, 2);
    // The reported latency still lags behind, because it changes only once the message thread
    // runs.
    EXPECT_EQ (hosted->getLatencySamples(), 0);

    held.release();
    settle();
    // Once released and settled, the queued report has run and the figure matches the delay heard.
    EXPECT_EQ (hosted->getLatencySamples(), 4800);
}

TEST_F (AudioRoad, DryPathIsDelayedByTheEngineLatency)
{
    // Pitch on: the points arrive 0.1 s late, and so does the dry path.
    hosted.setParameter (flat::ParameterType_DryWet, 0.0f);
    hosted.setParameter (flat::ParameterType_PitchEnabled, 1.0f);
    prepare();
    expectHitsAt (renderImpulse (10 * blockSize), { 4800 }, 1.0f, 2);
    // With an all-dry mix, the impulse comes out whole (gain 1) at 4800, the same figure the
    // processor reports as latency.
    EXPECT_EQ (hosted->getLatencySamples(), 4800);
}

TEST_F (AudioRoad, BypassedOutputIsTheInputDelayedByTheLatency)
{
    hosted.setParameter (flat::ParameterType_PitchEnabled, 1.0f);
    prepare();
    // A third argument of true renders the blocks bypassed; the impulse passes at full gain,
    // delayed by the same 4800 samples as the processed path.
    const auto output = hosted.process (HostedProcessor::impulse (2, 10 * blockSize), blockSize, true);
    expectHitsAt (HostedProcessor::hits (output), { 4800 }, 1.0f, 2);
}

TEST_F (AudioRoad, NoEchoOfAudioFromBeforeTheBypassWhenItEnds)
{
    hosted.setPoints ({ 0.25 });
    prepare();

    // The impulse goes in processed, the next blocks are bypassed, then processing resumes
    // before the point's echo would sound.
    juce::MidiBuffer midi;
    auto block = HostedProcessor::impulse (2, blockSize);
    hosted->processBlock (block, midi);
    // The first block is processed normally, so the dry copy sounds at 0 and the point's echo is
    // now pending.
    expectHitsAt (HostedProcessor::hits (block), { 0 }, halfGain, 2);

    // Four bypassed silent blocks cover samples 512 to 2559.
    for (int i = 0; i < 4; ++i)
    {
        block.clear();
        hosted->processBlockBypassed (block, midi);
    }

    // This render starts at 2560 and lasts 24000 samples, so an echo of the first impulse, due at
    // 24000, would land at index 21440; none may sound.
    const auto rest = hosted.process (HostedProcessor::impulse (2, 24000, 0), blockSize);
    EXPECT_TRUE (HostedProcessor::hits (rest).empty());
}

TEST_F (AudioRoad, ResetForgetsTheEchoes)
{
    hosted.setPoints ({ 0.25 });
    prepare();
    juce::MidiBuffer midi;
    auto block = HostedProcessor::impulse (2, blockSize);
    hosted->processBlock (block, midi);
    // Without the reset, the echo would be due at index 23488 of the next render (24000 − 512).
    hosted->reset();
    EXPECT_TRUE (HostedProcessor::hits (hosted.process (HostedProcessor::impulse (2, 24000, 0), blockSize)).empty());
}

//==============================================================================================
TEST_F (AudioRoad, LongerBlockThanAnnouncedIsRenderedInPiecesAndLoggedOnce)
{
    prepare();
    // A second processor, set up like the fixture and fed the same input in blocks of exactly 512,
    // serves as the reference the oversized output must match bit for bit.
    HostedProcessor reference;
    settle();
    reference.setParameter (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
    reference.prepare (48000.0, blockSize);
    settle();

    // A noise burst, so that every sample of every piece matters.
    juce::AudioBuffer<float> input (2, 30000);
    input.clear();
    // Seeded, so the burst is the same on every run. 3000 samples of noise followed by silence up
    // to 30000 also bring the echoes of the tap at 24000 into the compared range.
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3000; ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    LogCapture log;
    // Each call gets 3 · 512 + 100 = 1636 samples, more than the announced maximum.
    const auto oversized = hosted.process (input, 3 * blockSize + 100);
    const auto announced = reference.process (input, blockSize);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (oversized.getSample (c, i), announced.getSample (c, i)) << "channel " << c << " sample " << i;

    // Logged exactly once, at error level, although every call is oversized.
    EXPECT_EQ (log.countContaining ("Block size exceeds maximum block size"), 1);
    EXPECT_TRUE (log.contains (spdlog::level::err, "Block size exceeds maximum block size"));
}

TEST_F (AudioRoad, BlocksSmallerThanAnnouncedKeepTheTapsInPlace)
{
    prepare();
    juce::AudioBuffer<float> input = HostedProcessor::impulse (2, 48000 + blockSize);
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    juce::MidiBuffer midi;
    // The sizes are used in this order and sum to 1225 per round, so block borders fall at
    // changing offsets from the taps; the last block is cut to whatever remains of the 48512
    // samples.
    const int sizes[] = { 1, 64, 511, 100, 37, 512 };
    int start = 0, k = 0;
    while (start < input.getNumSamples())
    {
        const auto size = std::min (sizes[k++ % 6], input.getNumSamples() - start);
        juce::AudioBuffer<float> block (2, size);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, start, size);
        hosted->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, size);
        start += size;
    }
    // Taps at 0, 24000 and 48000 fall inside the 48512 samples; the one at 72000 does not.
    expectHitsAt (HostedProcessor::hits (output), { 0, 24000, 48000 }, halfGain, 2);
}

TEST_F (AudioRoad, ProcessingAllocatesNothingEvenForLongerBlocks)
{
    prepare();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 4 * blockSize);
    block.clear();
    block.setSample (0, 0, 1.0f);
    // Run before the counter exists, so the allocations of that log line are not counted.
    hosted->processBlock (block, midi); // the one log line of an oversized block

    // Each block takes every parameter's value itself: new values, set by the host between
    // blocks, are worked out inside the counted blocks.
    float volume = 0.3f;
    // A block of exactly the announced size, an oversized one of four times that, and a tiny one
    // of 7.
    for (const auto size : { blockSize, 4 * blockSize, 7 })
    {
        juce::AudioBuffer<float> b (2, size);
        b.clear();
        // Every parameter gets a new normalised value before each block (0.3, then 0.5, then 0.7),
        // so each counted block must take up changed values.
        for (auto* parameter : hosted->getParameters())
            parameter->setValueNotifyingHost (volume);
        volume += 0.2f;
        // Counts allocations only while the processed and the bypassed call run.
        ScopedAllocationCounter counter;
        hosted->processBlock (b, midi);
        hosted->processBlockBypassed (b, midi);
        EXPECT_EQ (counter.count(), 0u) << size;
    }
}

TEST_F (AudioRoad, BufferWithFewerChannelsThanTheOutputIsCleared)
{
    // Stereo in with a 5.1 output needs 6 channels, so the 4-channel buffer is too small and must
    // come back cleared: every 0.5 becomes 0.
    prepare (Set::stereo(), Set::create5point1());
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (4, blockSize);
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.5f, blockSize);
    hosted->processBlock (block, midi);
    // This getMagnitude overload measures across all channels of the buffer.
    EXPECT_EQ (block.getMagnitude (0, blockSize), 0.0f);
}

TEST_F (AudioRoad, UnpreparedProcessorIsSilent)
{
    juce::MidiBuffer midi;
    auto block = HostedProcessor::impulse (2, blockSize);
    // The processor was never prepared, so the impulse must be silenced rather than passed
    // through.
    hosted->processBlock (block, midi);
    EXPECT_EQ (block.getMagnitude (0, blockSize), 0.0f);
}

TEST_F (AudioRoad, SamplesThatAreNotFiniteBecomeSilenceAndLeaveNothingBehind)
{
    hosted.setPoints ({ 0.25 });
    prepare();
    LogCapture log;

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    block.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    block.setSample (1, 9, std::numeric_limits<float>::infinity());
    // A NaN on channel 0 and both infinities on channel 1; every sample of the block must come out
    // silent, not only the bad ones.
    block.setSample (1, 10, -std::numeric_limits<float>::infinity());
    hosted->processBlock (block, midi);
    EXPECT_TRUE (HostedProcessor::hits (block).empty());

    // A clean impulse afterwards sounds exactly as on a fresh processor.
    const auto hits = HostedProcessor::hits (hosted.process (HostedProcessor::impulse (2, 24000 + blockSize), blockSize));
    // The same hits as on a fresh processor show that nothing from the bad block stays in the
    // delay lines.
    expectHitsAt (hits, { 0, 24000 }, halfGain, 2);

    // Two timer ticks on the message thread give exactly one log line for the one bad block.
    runOnMessageThread ([&] { hosted->timerCallback(); hosted->timerCallback(); });
    EXPECT_EQ (log.countContaining ("Input samples that are not finite numbers were replaced by silence"), 1);
}

TEST_F (AudioRoad, BlockOfNoSamplesIsHarmless)
{
    prepare();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    hosted->processBlock (empty, midi);
    hosted->processBlockBypassed (empty, midi);
    // After the empty buffers on both paths, a normal render is unaffected.
    expectHitsAt (renderImpulse (blockSize), { 0 }, halfGain, 2);
}

namespace
{
/** A processor that lets a second input bus be added, to see a preparation refuse it. */
class TwoInputBusProcessor : public MainPluginProcessor
{
protected:
    // Allows adding input buses only, so the test can build a layout with two inputs.
    bool canAddBus (bool isInput) const override { return isInput; }
};
} // namespace

TEST (AudioRoadBuses, SecondInputBusLeavesTheProcessorUnpreparedAndSilent)
{
    auto processor = std::make_unique<TwoInputBusProcessor>();
    settle();
    // Adds a second input bus, a layout the preparation rejects.
    ASSERT_TRUE (processor->addBus (true));

    LogCapture log;
    processor->prepareToPlay (48000.0, blockSize);
    EXPECT_TRUE (log.contains (spdlog::level::err, "Unexpected number of input or output buses"));
    EXPECT_FALSE (processor->isPrepared());
    // The rejected preparation logs the bus error and stops: the processor is not prepared and its
    // timer is not started.
    EXPECT_FALSE (processor->isTimerRunning());

    juce::MidiBuffer midi;
    auto block = HostedProcessor::impulse (4, blockSize);
    // Four channels for the two stereo input buses; the output must still be silent.
    processor->processBlock (block, midi);
    EXPECT_EQ (block.getMagnitude (0, blockSize), 0.0f);
    // Destroyed while the log capture is still in scope.
    processor.reset();
}

//==============================================================================================
// The play head's tempo and time signature: used only with host sync on; a tempo that is 0,
// negative, not a number or absent falls back to the own 120 BPM; an absent time signature,
// or one with a 0, to 4/4. A point at a quarter bar shows which ones a block used.
struct PlayHeadCase
{
    std::string name;
    bool hostSync;
    // An empty optional means the play head reports no tempo; the same holds for the time
    // signature below.
    std::optional<double> bpm;
    std::optional<TimeSignature> timeSignature;
    // False makes the play head give no position, so the block reads nothing from it.
    bool hasPosition;
    int expectedTapSample;
    // The tempo atomic's expected value after the case's block; 111 means the value left by the
    // first block was kept.
    double expectedHostBpmAtomic;
    TimeSignature expectedSignatureAtomic;
};

void PrintTo (const PlayHeadCase& c, std::ostream* os) { *os << c.name; }

class AudioRoadPlayHead : public AudioRoad, public ::testing::WithParamInterface<PlayHeadCase>
{
};

TEST_P (AudioRoadPlayHead, BlockUsesTheTempoAndTimeSignatureInForce)
{
    const auto& c = GetParam();
    // Host sync is set on the message thread, and the assertion checks it is in force before the
    // blocks run.
    runOnMessageThread ([&] { hosted->setHostSyncEnabled (c.hostSync, nullptr); });
    settle();
    ASSERT_EQ (hosted->isHostSyncEnabled(), c.hostSync);

    // All wet with one point at a quarter bar: the only hits are the echo at gain 1 on both
    // channels, at a position that shows which tempo and signature the block used.
    hosted.setParameter (flat::ParameterType_DryWet, 100.0f);
    hosted.setPoints ({ 0.25 });
    prepare();

    // A first block of silence leaves 111 BPM and 5/8 in the atomics.
    hosted.playHead.bpm = 111.0;
    hosted.playHead.timeSignature = TimeSignature { 5, 8 };
    hosted.process (HostedProcessor::impulse (2, blockSize, 0), blockSize);

    hosted.playHead.bpm = c.bpm;
    hosted.playHead.timeSignature = c.timeSignature;
    hosted.playHead.hasPosition = c.hasPosition;
    // 24000 + 512 samples cover the latest expected tap, at 24000.
    const auto hits = HostedProcessor::hits (hosted.process (HostedProcessor::impulse (2, 24000 + blockSize), blockSize));

    expectHitsAt (hits, { c.expectedTapSample }, 1.0f, 2);
    // Exact comparison: 111 may remain only where the case expects nothing finite to have been
    // stored.
    EXPECT_EQ (hosted->getHostBpmAtomic(), c.expectedHostBpmAtomic);
    EXPECT_EQ (hosted->getTimeSignatureAtomic().numerator, c.expectedSignatureAtomic.numerator);
    EXPECT_EQ (hosted->getTimeSignatureAtomic().denominator, c.expectedSignatureAtomic.denominator);
}

// Written out, so that the table can disagree with the code: sync on uses a tempo only when it
// is a finite number above 0 (else the own 120 BPM) and a time signature only with both parts
// above 0 (else 4/4); sync off always uses 120 BPM and 4/4. The tempo atomic keeps 111 unless
// a finite tempo came; the signature atomic takes a usable signature, otherwise 4/4. A quarter
// bar at 48 kHz: 150 BPM 3/4 is 14400 samples, 150 BPM 4/4 19200, 120 BPM 3/4 18000, 120 BPM
// 4/4 24000.
std::vector<PlayHeadCase> playHeadCases()
{
    // NaN and infinity are not finite, so, like an absent tempo, they are played as 120 BPM and
    // leave the tempo atomic at 111. By contrast, 0 and -90 are finite and are stored, although
    // they are not used.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    return {
        { "SyncTempo150ThreeFour", true, 150.0, TimeSignature { 3, 4 }, true, 14400, 150.0, TimeSignature { 3, 4 } },
        { "SyncTempo150NoSignature", true, 150.0, std::nullopt, true, 19200, 150.0, TimeSignature { 4, 4 } },
        { "SyncTempo150ZeroDenominator", true, 150.0, TimeSignature { 3, 0 }, true, 19200, 150.0, TimeSignature { 4, 4 } },
        { "SyncTempo150ZeroNumerator", true, 150.0, TimeSignature { 0, 4 }, true, 19200, 150.0, TimeSignature { 4, 4 } },
        { "SyncTempoZeroThreeFour", true, 0.0, TimeSignature { 3, 4 }, true, 18000, 0.0, TimeSignature { 3, 4 } },
        { "SyncTempoZeroNoSignature", true, 0.0, std::nullopt, true, 24000, 0.0, TimeSignature { 4, 4 } },
        { "SyncTempoZeroZeroDenominator", true, 0.0, TimeSignature { 3, 0 }, true, 24000, 0.0, TimeSignature { 4, 4 } },
        { "SyncTempoZeroZeroNumerator", true, 0.0, TimeSignature { 0, 4 }, true, 24000, 0.0, TimeSignature { 4, 4 } },
        { "SyncTempoNegativeThreeFour", true, -90.0, TimeSignature { 3, 4 }, true, 18000, -90.0, TimeSignature { 3, 4 } },
        { "SyncTempoNegativeNoSignature", true, -90.0, std::nullopt, true, 24000, -90.0, TimeSignature { 4, 4 } },
        { "SyncTempoNegativeZeroDenominator", true, -90.0, TimeSignature { 3, 0 }, true, 24000, -90.0, TimeSignature { 4, 4 } },
        { "SyncTempoNegativeZeroNumerator", true, -90.0, TimeSignature { 0, 4 }, true, 24000, -90.0, TimeSignature { 4, 4 } },
        { "SyncTempoNaNThreeFour", true, nan, TimeSignature { 3, 4 }, true, 18000, 111.0, TimeSignature { 3, 4 } },
        { "SyncTempoNaNNoSignature", true, nan, std::nullopt, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "SyncTempoNaNZeroDenominator", true, nan, TimeSignature { 3, 0 }, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "SyncTempoNaNZeroNumerator", true, nan, TimeSignature { 0, 4 }, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "SyncTempoInfiniteThreeFour", true, inf, TimeSignature { 3, 4 }, true, 18000, 111.0, TimeSignature { 3, 4 } },
        { "SyncTempoInfiniteNoSignature", true, inf, std::nullopt, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "SyncTempoInfiniteZeroDenominator", true, inf, TimeSignature { 3, 0 }, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "SyncTempoInfiniteZeroNumerator", true, inf, TimeSignature { 0, 4 }, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "SyncNoTempoThreeFour", true, std::nullopt, TimeSignature { 3, 4 }, true, 18000, 111.0, TimeSignature { 3, 4 } },
        { "SyncNoTempoNoSignature", true, std::nullopt, std::nullopt, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "SyncNoTempoZeroDenominator", true, std::nullopt, TimeSignature { 3, 0 }, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "SyncNoTempoZeroNumerator", true, std::nullopt, TimeSignature { 0, 4 }, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "NoSyncTempo150ThreeFour", false, 150.0, TimeSignature { 3, 4 }, true, 24000, 150.0, TimeSignature { 3, 4 } },
        { "NoSyncTempo150NoSignature", false, 150.0, std::nullopt, true, 24000, 150.0, TimeSignature { 4, 4 } },
        { "NoSyncTempo150ZeroDenominator", false, 150.0, TimeSignature { 3, 0 }, true, 24000, 150.0, TimeSignature { 4, 4 } },
        { "NoSyncTempo150ZeroNumerator", false, 150.0, TimeSignature { 0, 4 }, true, 24000, 150.0, TimeSignature { 4, 4 } },
        { "NoSyncTempoZeroThreeFour", false, 0.0, TimeSignature { 3, 4 }, true, 24000, 0.0, TimeSignature { 3, 4 } },
        { "NoSyncTempoZeroNoSignature", false, 0.0, std::nullopt, true, 24000, 0.0, TimeSignature { 4, 4 } },
        { "NoSyncTempoZeroZeroDenominator", false, 0.0, TimeSignature { 3, 0 }, true, 24000, 0.0, TimeSignature { 4, 4 } },
        { "NoSyncTempoZeroZeroNumerator", false, 0.0, TimeSignature { 0, 4 }, true, 24000, 0.0, TimeSignature { 4, 4 } },
        { "NoSyncTempoNegativeThreeFour", false, -90.0, TimeSignature { 3, 4 }, true, 24000, -90.0, TimeSignature { 3, 4 } },
        { "NoSyncTempoNegativeNoSignature", false, -90.0, std::nullopt, true, 24000, -90.0, TimeSignature { 4, 4 } },
        { "NoSyncTempoNegativeZeroDenominator", false, -90.0, TimeSignature { 3, 0 }, true, 24000, -90.0, TimeSignature { 4, 4 } },
        { "NoSyncTempoNegativeZeroNumerator", false, -90.0, TimeSignature { 0, 4 }, true, 24000, -90.0, TimeSignature { 4, 4 } },
        { "NoSyncTempoNaNThreeFour", false, nan, TimeSignature { 3, 4 }, true, 24000, 111.0, TimeSignature { 3, 4 } },
        { "NoSyncTempoNaNNoSignature", false, nan, std::nullopt, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "NoSyncTempoNaNZeroDenominator", false, nan, TimeSignature { 3, 0 }, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "NoSyncTempoNaNZeroNumerator", false, nan, TimeSignature { 0, 4 }, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "NoSyncTempoInfiniteThreeFour", false, inf, TimeSignature { 3, 4 }, true, 24000, 111.0, TimeSignature { 3, 4 } },
        { "NoSyncTempoInfiniteNoSignature", false, inf, std::nullopt, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "NoSyncTempoInfiniteZeroDenominator", false, inf, TimeSignature { 3, 0 }, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "NoSyncTempoInfiniteZeroNumerator", false, inf, TimeSignature { 0, 4 }, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "NoSyncNoTempoThreeFour", false, std::nullopt, TimeSignature { 3, 4 }, true, 24000, 111.0, TimeSignature { 3, 4 } },
        { "NoSyncNoTempoNoSignature", false, std::nullopt, std::nullopt, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "NoSyncNoTempoZeroDenominator", false, std::nullopt, TimeSignature { 3, 0 }, true, 24000, 111.0, TimeSignature { 4, 4 } },
        { "NoSyncNoTempoZeroNumerator", false, std::nullopt, TimeSignature { 0, 4 }, true, 24000, 111.0, TimeSignature { 4, 4 } },
        // Without a position nothing is read or stored: own tempo, 4/4.
        { "SyncNoPosition", true, 150.0, TimeSignature { 3, 4 }, false, 24000, 111.0, TimeSignature { 5, 8 } },
    };
}

// With sync off, the play head's values are still stored, as the NoSync rows show with atomics of
// 150 and 3/4, while the tap stays at 24000.
INSTANTIATE_TEST_SUITE_P (Table, AudioRoadPlayHead, ::testing::ValuesIn (playHeadCases()),
                          [] (const ::testing::TestParamInfo<PlayHeadCase>& caseInfo) { return caseInfo.param.name; });

TEST_F (AudioRoad, WithoutAPlayHeadTheOwnTempoAndCommonTimeApply)
{
    hosted.setParameter (flat::ParameterType_DryWet, 100.0f);
    hosted.setPoints ({ 0.25 });
    prepare();
    hosted->setPlayHead (nullptr);
    // With no play head at all, the echo lands at 24000, a quarter bar at 120 BPM in 4/4.
    expectHitsAt (renderImpulse (24000 + blockSize), { 24000 }, 1.0f, 2);
    // The fixture's play head is put back before the test ends.
    hosted->setPlayHead (&hosted.playHead);
}
