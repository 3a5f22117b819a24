// A VST3 host reads the latency once it has set up a new rate, before it activates the plug-in,
// and the activation is where the plug-in prepares; the wrapper's own report of a change made off
// the message thread reaches the host only later, through the message thread. So an activation
// that moves the latency tells the host's handler itself, on the host's thread, before it returns:
// once per new figure, never again for the same one, never from the audio thread.

#include "FakeComponentHandler.h"
#include "HostedProcessor.h"

#include "support/TestMessageThread.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <thread>
#include <vector>

namespace
{
using quivet::test::FakeComponentHandler;
using quivet::test::HostedProcessor;
using quivet::test::runOnMessageThread;
using quivet::test::settle;

constexpr int blockSize = 512;

/** A processor with a host's handler, driven from the test's thread as a Linux host drives it. */
class ActivationLatency : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settle();
        host.observe = [this] { return hosted->getLatencySamples(); };
        hosted->setIComponentHandler (&host);
    }

    void setPitch (bool on) { hosted.setParameter (flat::ParameterType_PitchEnabled, on ? 1.0f : 0.0f); }

    /** The restarts the host was asked for since the last call. */
    std::vector<FakeComponentHandler::Restart> newRestarts()
    {
        const auto all = host.getRestarts();
        std::vector<FakeComponentHandler::Restart> fresh (all.begin() + (std::ptrdiff_t) seen, all.end());
        seen = all.size();
        return fresh;
    }

    /** Prepares at the rate on this thread; expects the host to have been told the figure while
        preparing, once, on this thread, or not at all (nullopt); then the figure in force. */
    void expectPreparationTells (double sampleRate, std::optional<int> told, int inForce)
    {
        hosted.prepare (sampleRate, blockSize);
        const auto restarts = newRestarts();
        if (told.has_value())
        {
            ASSERT_EQ (restarts.size(), 1u) << sampleRate;
            EXPECT_EQ (restarts[0].flags, Steinberg::Vst::kLatencyChanged);
            EXPECT_EQ (restarts[0].thread, std::this_thread::get_id());
            EXPECT_EQ (restarts[0].observed, *told) << "the figure the host reads when told";
        }
        else
        {
            EXPECT_TRUE (restarts.empty()) << sampleRate;
        }
        EXPECT_EQ (hosted->getLatencySamples(), inForce) << sampleRate;
    }

    FakeComponentHandler host; // outlives the processor, which holds a reference to it
    HostedProcessor hosted;
    size_t seen = 0;
};

struct RateStep
{
    double sampleRate;
    std::optional<int> told;
    int inForce;
};

struct RateSequence
{
    const char* name;
    bool pitchOn;
    std::vector<RateStep> steps;
};

void PrintTo (const RateSequence& s, std::ostream* os) { *os << s.name; }

class ActivationLatencyRates : public ActivationLatency, public ::testing::WithParamInterface<RateSequence>
{
};

TEST_P (ActivationLatencyRates, EachNewFigureIsToldOnceBeforeThePreparationReturns)
{
    const auto& sequence = GetParam();
    setPitch (sequence.pitchOn);
    ASSERT_TRUE (newRestarts().empty()) << "switching pitch before any preparation moves no figure";

    for (const auto& step : sequence.steps)
        expectPreparationTells (step.sampleRate, step.told, step.inForce);

    settle();
    EXPECT_TRUE (newRestarts().empty()) << "what the message thread runs afterwards tells nothing directly";
}

INSTANTIATE_TEST_SUITE_P (
    Sequences, ActivationLatencyRates,
    ::testing::Values (
        RateSequence { "PitchOn", true,
                       { { 44100.0, 4410, 4410 }, { 48000.0, 4800, 4800 }, { 96000.0, 9600, 9600 },
                         { 96000.0, std::nullopt, 9600 }, { 48000.0, 4800, 4800 } } },
        RateSequence { "PitchOff", false,
                       { { 44100.0, std::nullopt, 0 }, { 48000.0, std::nullopt, 0 }, { 96000.0, std::nullopt, 0 } } }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST_F (ActivationLatency, AStateWithPitchOnRestoredBeforeTheFirstPreparationIsToldThen)
{
    HostedProcessor source;
    settle();
    source.setParameter (flat::ParameterType_PitchEnabled, 1.0f);
    hosted.restore (source.save());

    expectPreparationTells (48000.0, 4800, 4800);
}

TEST_F (ActivationLatency, AHostThatActivatesAgainWhenToldIsNotToldAgain)
{
    setPitch (true);

    // A host may answer by deactivating and activating again at once, inside the call.
    int answers = 0;
    host.onRestart = [&]
    {
        if (++answers > 3)
            return; // a loop would otherwise never end
        hosted->releaseResources();
        hosted.prepare (48000.0, blockSize);
    };

    expectPreparationTells (48000.0, 4800, 4800);
    EXPECT_EQ (answers, 1);
    EXPECT_TRUE (hosted->isPrepared());
}

TEST_F (ActivationLatency, TheHostIsToldEvenWhenTheMessageThreadRanThePreparationsOwnReportFirst)
{
    setPitch (true);
    expectPreparationTells (44100.0, 4410, 4410);

    // The report a preparation queues for the message thread can run there before the
    // preparation ends; that changes the figure off the host's thread, which the host learns
    // only later. Forced here: the report runs on the message thread, waited for, at once.
    auto& processor = *hosted;
    hosted->getDelayLineList().setLatencyCallback ([&processor] (int)
    {
        runOnMessageThread ([&processor] { processor.reportEngineLatency(); });
    });

    expectPreparationTells (48000.0, 4800, 4800);
}

TEST_F (ActivationLatency, PreparingOnTheMessageThreadLeavesTheTellingToTheWrapper)
{
    // There the wrapper tells the host of every change at once itself.
    setPitch (true);
    runOnMessageThread ([&] { hosted.prepare (48000.0, blockSize); });
    EXPECT_TRUE (newRestarts().empty());
    EXPECT_EQ (hosted->getLatencySamples(), 4800);
}

TEST_F (ActivationLatency, ChangesBetweenPreparationsAndTheAudioThreadTellTheHostNothingDirectly)
{
    expectPreparationTells (48000.0, std::nullopt, 0);

    // Pitch switched on and off while the audio runs: the figure follows through the message
    // thread, where the wrapper reports it as before.
    const auto impulse = HostedProcessor::impulse (2, 4 * blockSize);
    for (const bool on : { true, false, true })
    {
        setPitch (on);
        std::thread audio ([&] { hosted.process (impulse, blockSize); });
        audio.join();
        settle();
        EXPECT_EQ (hosted->getLatencySamples(), on ? 4800 : 0);
    }
    EXPECT_TRUE (newRestarts().empty());
}

TEST_F (ActivationLatency, WithoutAHandlerThePreparationStillPutsTheFigureInPlace)
{
    hosted->setIComponentHandler (nullptr);
    EXPECT_EQ (host.referencesTaken(), 0);
    setPitch (true);

    expectPreparationTells (96000.0, std::nullopt, 9600);
}
} // namespace
