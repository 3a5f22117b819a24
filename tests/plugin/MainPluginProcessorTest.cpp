/*
 * Tests the main plugin processor through the HostedProcessor helper. The tests cover its
 * parameter set, the default state it has on construction and after the message thread runs,
 * program changes, answers to the host and instance counting. They also cover the bus-layout
 * rules, both called directly and reached through JUCE, the timer that carries host tempo and time
 * signature into the plugin context, and latency reports. Much of the processor's work reaches the
 * message thread, so tests call settle() or runOnMessageThread between steps. HeldMessageThread or
 * a blocking callAsync keeps that thread busy, so a test can look at state before the queued work
 * has run. The expectedParameters table is read by index against the processor's parameter list,
 * so its rows must follow the processor's creation order.
 */
#include "HostedProcessor.h"

#include "common/juce/logging/Logging.h"
#include "common/juce/plugins/PluginInstance.h"

#include "support/LogCapture.h"
#include "support/ScopedTemporaryFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
using quivet::test::drainMessageThread;
using quivet::test::HeldMessageThread;
using quivet::test::HostedProcessor;
using quivet::test::LogCapture;
using quivet::test::runOnMessageThread;
using quivet::test::settle;
using Set = juce::AudioChannelSet;

// One row per parameter: its type, the id the host sees, and the default in the parameter's own
// units rather than normalised.
struct ParameterExpectation
{
    flat::ParameterType type;
    const char* id;
    // Real units, for example 20000 for LowPass or 50 for DryWet; the tests turn it into 0..1 with
    // convertTo0to1 before comparing.
    float defaultValue;
};

// Creation order, ids and defaults in their own units.
const ParameterExpectation expectedParameters[] = {
    { flat::ParameterType_Volume, "Volume", 0.0f },
    { flat::ParameterType_Center, "Center", 50.0f },
    { flat::ParameterType_LFE, "LFE", 0.0f },
    { flat::ParameterType_Pan, "Pan", 0.0f },
    { flat::ParameterType_FrontRear, "FrontRear", 0.0f },
    { flat::ParameterType_TopBottom, "TopBottom", 0.0f },
    { flat::ParameterType_HiPass, "HiPass", 0.0f },
    { flat::ParameterType_LowPass, "LowPass", 20000.0f },
    { flat::ParameterType_Pitch, "Pitch", 0.0f },
    { flat::ParameterType_VolumeEnabled, "VolumeEnabled", 1.0f },
    { flat::ParameterType_PanEnabled, "PanEnabled", 1.0f },
    { flat::ParameterType_HiPassLowPassEnabled, "HiPassLowPassEnabled", 1.0f },
    { flat::ParameterType_PitchEnabled, "PitchEnabled", 0.0f },
    { flat::ParameterType_DryWet, "DryWet", 50.0f },
};

/** Every parameter at its normalised default (HiPass's default 0 lies below its range: once
    reset it reads the range's bottom, 20 Hz). */
void expectDefaultParameters (const HostedProcessor& hosted)
{
    // Compares the normalised value with the normalised default rather than with the table's
    // figure, because HiPass's table default of 0 cannot be held inside its range.
    for (const auto& expected : expectedParameters)
    {
        const auto& parameter = hosted.parameter (expected.type);
        EXPECT_EQ (parameter.getValue(), parameter.getDefaultValue()) << expected.id;
    }
    // DryWet is also checked in its own units: 50 here matches getDryWetProportion of 0.5 in the
    // construction test.
    EXPECT_EQ (hosted.parameter (flat::ParameterType_DryWet).getRealValue(), 50.0f);
}

void expectDefaultPoints (const HostedProcessor& hosted)
{
    // Four points spaced 0.25 apart, the same positions the save in
    // DefaultStateIsInPlaceWhenTheConstructorReturns checks as 0.25 * (i + 1).
    EXPECT_EQ (hosted.getPointPositions(), (std::vector<double> { 0.25, 0.5, 0.75, 1.0 }));
}

bool snapToGrid (const HostedProcessor& hosted)
{
    bool snap = false;
    // The settings value is read on the message thread into a local captured by reference, so the
    // return relies on runOnMessageThread having run the lambda before it returns.
    runOnMessageThread ([&] { snap = (bool) hosted->getSettingsValues().snapToGrid.getValue(); });
    return snap;
}
} // namespace

//==============================================================================================
TEST (ProcessorConstruction, ParametersInCreationOrderWithIdsAndDefaults)
{
    HostedProcessor hosted;
    const auto& parameters = hosted->getParameters();
    // 14 is the row count of expectedParameters, so the index loop below stays inside both the
    // processor's list and the table.
    ASSERT_EQ (parameters.size(), 14);

    for (int i = 0; i < parameters.size(); ++i)
    {
        // ASSERT_NE stops this test if an entry is not a TypedParameter, instead of going on to
        // use a null pointer.
        auto* typed = dynamic_cast<TypedParameter*> (parameters[i]);
        ASSERT_NE (typed, nullptr);
        EXPECT_EQ (typed->getType(), expectedParameters[i].type) << i;
        EXPECT_EQ (typed->getParameterID(), expectedParameters[i].id);
        // Through the normalised default: the message thread may already have reset the values,
        // and HiPass's default below its range then reads the range's bottom.
        EXPECT_EQ (typed->getDefaultValue(), typed->convertTo0to1 (expectedParameters[i].defaultValue)) << expectedParameters[i].id;
        // Of all fourteen parameters, only Pan reports itself inverted.
        EXPECT_EQ (typed->isInverted(), expectedParameters[i].type == flat::ParameterType_Pan);
        EXPECT_EQ (typed->getVersionHint(), 1);
    }
    // DryWet is created last, at index 13, and the dedicated accessor must return that same
    // object.
    EXPECT_EQ (hosted->getDryWetParameter(), parameters[13]);
}

TEST (ProcessorConstruction, DefaultStateIsInPlaceWhenTheConstructorReturns)
{
    // Whatever the message thread is doing: here it is held for the whole check.
    HeldMessageThread held;
    // Built while the message thread is held, so everything checked below must already be set by
    // the constructor itself and not by queued work.
    HostedProcessor hosted;

    EXPECT_EQ (hosted->getDelayLineList().toFlat()->delayLines.size(), 4u);
    EXPECT_TRUE (hosted->getSettingsValues().isSnapToGrid());
    expectDefaultParameters (hosted);
    EXPECT_FLOAT_EQ (hosted->getDryWetProportion(), 0.5f);
    EXPECT_TRUE (hosted->isHostSyncEnabled());
    EXPECT_EQ (hosted->getOwnBpm(), 120.0);

    // A save at once writes the default state.
    const auto saved = hosted.saveObjects();
    ASSERT_NE (saved, nullptr);
    ASSERT_EQ (saved->preset->delayLines->delayLines.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (saved->preset->delayLines->delayLines[i]->position, 0.25 * (double) (i + 1));
    EXPECT_TRUE (saved->userSettings->snapToGrid);
    EXPECT_EQ (saved->preset->dryWet, 50.0f);
    held.release();
    // Once released, the queued default reset runs; the points must still be the same four
    // defaults afterwards.
    settle();
    expectDefaultPoints (hosted);
}

TEST (ProcessorConstruction, StateRestoredBeforeTheMessageThreadRunsLeavesNoDefaultPoints)
{
    // A saved state that differs from the defaults in points, Volume and snap, so a later default
    // reset would show in every check.
    juce::MemoryBlock saved;
    {
        HostedProcessor source;
        // The source settles first, so its own queued reset cannot overwrite the points set next.
        settle();
        source.setPoints ({ 0.125, 2.0 });
        source.setParameter (flat::ParameterType_Volume, -6.0f);
        runOnMessageThread ([&] { source->getSettingsValues().snapToGrid = false; });
        saved = source.save();
    }

    // From the host's thread, while the message thread is held: the deferred reset is queued
    // but cannot have run when the state arrives.
    {
        juce::WaitableEvent release, held;
        // The posted lambda occupies the message thread: it signals held and then blocks until
        // release is signalled, and held.wait makes sure it has started before the target is
        // built.
        juce::MessageManager::callAsync ([&] { held.signal(); release.wait (-1); });
        held.wait (-1);
        HostedProcessor target;
        // The reset queued by the target's constructor sits behind the blocked lambda, so the
        // restore lands first.
        target.restore (saved);
        release.signal();
        settle();

        // Each restored value survives the reset that runs after release: two points, -6 dB and
        // snap off.
        EXPECT_EQ (target.getPointPositions(), (std::vector<double> { 0.125, 2.0 }));
        EXPECT_EQ (target.parameter (flat::ParameterType_Volume).getRealValue(), -6.0f);
        EXPECT_FALSE (snapToGrid (target));
    }

    // On the message thread, right after construction there.
    {
        std::unique_ptr<MainPluginProcessor> target;
        // Construction and restore run in the same lambda on the message thread, so the reset
        // posted by the constructor cannot run between them.
        runOnMessageThread ([&]
        {
            target = std::make_unique<MainPluginProcessor>();
            target->setStateInformation (saved.getData(), (int) saved.getSize());
        });
        settle();
        runOnMessageThread ([&]
        {
            // Two delay lines, from the saved state, and not the four defaults.
            EXPECT_EQ (target->getDelayLineList().getNumDelayLines(), 2);
            // Destroyed on the message thread, where it was made.
            target.reset();
        });
    }
}

TEST (ProcessorConstruction, ProgramZeroRunsTheDefaultResetAndOtherProgramsNothing)
{
    HostedProcessor hosted;
    settle();
    hosted.setPoints ({ 3.0 });
    hosted.setParameter (flat::ParameterType_Volume, -12.0f);

    // There is only one program, so index 1 must leave the points and parameters as they are.
    hosted->setCurrentProgram (1);
    settle();
    EXPECT_EQ (hosted.getPointPositions(), std::vector<double> { 3.0 });
    EXPECT_EQ (hosted.parameter (flat::ParameterType_Volume).getRealValue(), -12.0f);

    // From the host's thread: waits for the message thread to have run the reset.
    hosted->setCurrentProgram (0);
    // Checked without settle(), so a reset still pending would show up here as the single point at
    // 3.0 and -12 dB.
    expectDefaultPoints (hosted);
    expectDefaultParameters (hosted);
}

TEST (ProcessorConstruction, HostFacingAnswers)
{
    HostedProcessor hosted;
    EXPECT_EQ (hosted->getName(), "Quivet Delay");
    EXPECT_FALSE (hosted->acceptsMidi());
    EXPECT_FALSE (hosted->producesMidi());
    EXPECT_FALSE (hosted->isMidiEffect());
    EXPECT_EQ (hosted->getTailLengthSeconds(), 10.0);
    EXPECT_EQ (hosted->getNumPrograms(), 1);
    EXPECT_EQ (hosted->getCurrentProgram(), 0);
    EXPECT_EQ (hosted->getProgramName (0), "Default");
    // An index past the single program still answers "Default".
    EXPECT_EQ (hosted->getProgramName (5), "Default");
    hosted->changeProgramName (0, "Other");
    // Renaming is ignored; the name stays "Default".
    EXPECT_EQ (hosted->getProgramName (0), "Default");
    EXPECT_TRUE (hosted->hasEditor()); // the editor itself is tested with the views

    ASSERT_EQ (hosted->getBusCount (true), 1);
    ASSERT_EQ (hosted->getBusCount (false), 1);
    EXPECT_EQ (hosted->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (hosted->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (hosted->getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (hosted->getBus (false, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_TRUE (hosted->getBus (true, 0)->isEnabledByDefault());
}

// JUCE's command manager joins the desktop's focus listeners, which the message thread reads
// while it handles window events: it is made there on first use, never on the host's thread,
// and leaves while the message thread is held (the sanitizer builds check both).
TEST (ProcessorConstruction, CommandManagerIsMadeOnTheMessageThreadAndGoesWithTheProcessor)
{
    // Kept on the heap so the test decides when the processor is destroyed.
    auto hosted = std::make_unique<HostedProcessor>();
    runOnMessageThread ([&]
    {
        auto& manager = (*hosted)->getCommandManager();
        // A second call returns the same object: the manager is made once and then kept.
        EXPECT_EQ (&manager, &(*hosted)->getCommandManager());
        EXPECT_EQ (manager.getNumCommands(), 0);
    });
    // Destroyed here, on the test's thread, after the manager was made on the message thread.
    hosted.reset();
}

TEST (ProcessorConstruction, EveryProcessorIsCountedInAndOut)
{
    // The count is compared relative to its starting value, so processors alive elsewhere do not
    // affect the result.
    const auto before = zorv::getPluginInstanceCount();
    {
        HostedProcessor first, second;
        EXPECT_EQ (zorv::getPluginInstanceCount(), before + 2);
    }
    // Both destructors have taken their instances back off the count.
    EXPECT_EQ (zorv::getPluginInstanceCount(), before);
}

//==============================================================================================
struct LayoutCase
{
    std::string name;
    Set in, out;
    // Host type and executable path are inputs to the rules, for the host-specific exceptions.
    juce::PluginHostType::HostType host;
    juce::String hostPath;
    bool accepted;
};

// gtest uses this overload to print a parameter in failure output; only the case name is printed.
void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ProcessorLayouts : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (ProcessorLayouts, AcceptOrRefuse)
{
    const auto& c = GetParam();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.in);
    layout.outputBuses.add (c.out);
    // One bus on each side, checked through the static rule, so no processor or host is needed.
    EXPECT_EQ (MainPluginProcessor::isLayoutSupported (layout, c.host, c.hostPath), c.accepted);
}

// UnknownHost matches no host exception, and plainPath does not contain "auval", so these cases
// test the plain rules alone.
const auto anyHost = juce::PluginHostType::UnknownHost;
const juce::String plainPath = "/usr/bin/somehost";

// Accepted: outputs at least as wide as the input among mono, stereo, 5.1 and 7.1.4, and identical
// multichannel pairs. Refused: downmixes, quadraphonic output from a different input, and a
// disabled input. Logic, the Audio Unit validator, the info helper and a path containing lowercase
// "auval" accept a downmix. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P (
    Rules, ProcessorLayouts,
    ::testing::Values (
        LayoutCase { "StereoToStereo", Set::stereo(), Set::stereo(), anyHost, plainPath, true },
        LayoutCase { "MonoToStereo", Set::mono(), Set::stereo(), anyHost, plainPath, true },
        LayoutCase { "StereoToFivePointOne", Set::stereo(), Set::create5point1(), anyHost, plainPath, true },
        LayoutCase { "MonoToSevenPointOnePointFour", Set::mono(), Set::create7point1point4(), anyHost, plainPath, true },
        LayoutCase { "FivePointOneToStereoIsADownmix", Set::create5point1(), Set::stereo(), anyHost, plainPath, false },
        LayoutCase { "StereoToMonoIsADownmix", Set::stereo(), Set::mono(), anyHost, plainPath, false },
        LayoutCase { "FivePointOneToFivePointOneEqual", Set::create5point1(), Set::create5point1(), anyHost, plainPath, true },
        LayoutCase { "SevenPointZeroToSevenPointZeroEqual", Set::create7point0(), Set::create7point0(), anyHost, plainPath, true },
        LayoutCase { "QuadToFivePointOne", Set::quadraphonic(), Set::create5point1(), anyHost, plainPath, false },
        LayoutCase { "MonoToQuad", Set::mono(), Set::quadraphonic(), anyHost, plainPath, false },
        LayoutCase { "NoInputToStereo", Set::disabled(), Set::stereo(), anyHost, plainPath, false },
        LayoutCase { "LogicTakesADownmix", Set::create5point1(), Set::stereo(), juce::PluginHostType::AppleLogic, plainPath, true },
        LayoutCase { "AudioUnitValidatorTakesAnything", Set::quadraphonic(), Set::mono(), juce::PluginHostType::AUVal, plainPath, true },
        LayoutCase { "InfoHelperTakesAnything", Set::create5point1(), Set::stereo(), juce::PluginHostType::AppleInfoHelper, plainPath, true },
        LayoutCase { "PathWithAuvalTakesADownmix", Set::create5point1(), Set::stereo(), anyHost, "/usr/bin/auvaltool", true },
        LayoutCase { "PathRuleIsCaseSensitive", Set::create5point1(), Set::stereo(), anyHost, "/usr/bin/AUVAL", false }),
    [] (const ::testing::TestParamInfo<LayoutCase>& caseInfo) { return caseInfo.param.name; });

TEST (ProcessorLayoutsThroughJuce, HostLayoutRequestsFollowTheRules)
{
    HostedProcessor hosted;
    // The same rules reached through JUCE's layout request; 7.1 to 7.1 is accepted as an identical
    // pair.
    EXPECT_TRUE (hosted.setLayout (Set::mono(), Set::create7point1point2()));
    EXPECT_FALSE (hosted.setLayout (Set::create5point1(), Set::stereo()));
    EXPECT_TRUE (hosted.setLayout (Set::create7point1(), Set::create7point1()));
}

//==============================================================================================
TEST (ProcessorTimer, HostTempoAndTimeSignatureReachTheContextOnlyWithHostSync)
{
    HostedProcessor hosted;
    settle();
    hosted.prepare();
    hosted.playHead.bpm = 98.0;
    hosted.playHead.timeSignature = juce::AudioPlayHead::TimeSignature { 7, 8 };
    // One block with the playhead at 98 BPM in 7/8, so the processor has host values to pass on.
    hosted.process (HostedProcessor::impulse (2, 512), 512);

    // Keeps the latest tempo notice, with its from-host flag, and the latest time signature.
    struct Recorder : public PluginContext::Subscriber
    {
        void bpmChanged (bool fromHost, double bpm) override { last = { fromHost, bpm }; }
        void timeSignatureChanged (const juce::AudioPlayHead::TimeSignature& t) override { signature = t; }
        std::pair<bool, double> last;
        juce::AudioPlayHead::TimeSignature signature;
    } recorder;

    runOnMessageThread ([&]
    {
        recorder.subscribe (*hosted);
        // The tick is called directly, without waiting the 250 ms interval.
        hosted->timerCallback();
    });
    settle();
    EXPECT_EQ (recorder.last, std::make_pair (true, 98.0));
    EXPECT_EQ (recorder.signature.numerator, 7);
    EXPECT_EQ (recorder.signature.denominator, 8);
    EXPECT_EQ (hosted->getHostBpm(), 98.0);

    // Host sync off: the own tempo and 4/4, whatever the host reports.
    runOnMessageThread ([&]
    {
        // Turning host sync off notifies the own tempo at once, 120 with fromHost false, without a
        // tick.
        hosted->setHostSyncEnabled (false, nullptr);
    });
    settle();
    EXPECT_FALSE (hosted->isHostSyncEnabled());
    EXPECT_EQ (recorder.last, std::make_pair (false, 120.0));

    // The next tick sends 4/4 in place of the host's 7/8.
    runOnMessageThread ([&] { hosted->timerCallback(); });
    settle();
    EXPECT_EQ (recorder.signature.numerator, 4);
    EXPECT_EQ (recorder.signature.denominator, 4);

    // Unsubscribed on the message thread before the recorder leaves scope.
    runOnMessageThread ([&] { recorder.unsubscribe(); });
}

TEST (ProcessorTimer, RunsFromPreparationToRelease)
{
    HostedProcessor hosted;
    EXPECT_FALSE (hosted->isTimerRunning());
    hosted.prepare();
    EXPECT_TRUE (hosted->isTimerRunning());
    EXPECT_EQ (hosted->getTimerInterval(), 250);
    hosted->releaseResources();
    EXPECT_FALSE (hosted->isTimerRunning());
    // After release the timer has stopped, but the processor still counts as prepared.
    EXPECT_TRUE (hosted->isPrepared());
}

TEST (ProcessorTimer, OwnTempoThatIsNotANumberNeverReachesTheAudio)
{
    HostedProcessor hosted;
    settle();
    runOnMessageThread ([&] { hosted->setHostSyncEnabled (false, nullptr); });
    settle();

    LogCapture log;
    // NaN, a negative value and zero are each refused, and the own tempo stays at 120.
    for (const auto typed : { std::nan (""), -5.0, 0.0 })
    {
        runOnMessageThread ([&] { hosted->setBpm (typed, false, nullptr); });
        settle();
        EXPECT_EQ (hosted->getOwnBpm(), 120.0) << typed;
    }
    // One log line for each of the three refusals.
    EXPECT_EQ (log.countContaining ("is not usable, keeping 120"), 3);

    // A usable value is taken, so the refusals above came from the values themselves.
    runOnMessageThread ([&] { hosted->setBpm (90.0, false, nullptr); });
    settle();
    EXPECT_EQ (hosted->getOwnBpm(), 90.0);
}

//==============================================================================================
TEST (ProcessorLatency, ReportTellsTheHostAndLogsSamplesAndMilliseconds)
{
    HostedProcessor hosted;
    settle();

    LogCapture log;
    // Before the first preparation the time is not known.
    runOnMessageThread ([&] { hosted->updateLatency (100); });
    // Before any preparation the sample rate is unknown, so the milliseconds read -1.
    EXPECT_TRUE (log.contains (spdlog::level::info, "Updated latency to 100 samples -1 ms"));

    hosted.prepare (44100.0, 512);
    settle();
    log.clear();
    runOnMessageThread ([&] { hosted->updateLatency (4410); });
    EXPECT_EQ (hosted->getLatencySamples(), 4410);
    // At 44100 Hz, 4410 samples is 4410 / 44100 = 0.1 s, logged as 100 ms.
    EXPECT_TRUE (log.contains (spdlog::level::info, "Updated latency to 4410 samples 100 ms"));

    // The same value again: no log line, nothing told.
    log.clear();
    runOnMessageThread ([&] { hosted->updateLatency (4410); });
    EXPECT_TRUE (log.lines().empty());
}

TEST (ProcessorLatency, PreparationPutsTheEngineLatencyInPlaceOfAnyEarlierFigure)
{
    HostedProcessor hosted;
    settle();
    runOnMessageThread ([&] { hosted->updateLatency (77); });

    // The engine's 0 (pitch off), from the host's thread, before prepare returns.
    hosted.prepare();
    // Checked before settle(): preparation sets the engine's figure itself, on the host's thread.
    EXPECT_EQ (hosted->getLatencySamples(), 0);
    settle();
    // Still 0 after the message thread has run, so nothing queued brings the earlier 77 back.
    EXPECT_EQ (hosted->getLatencySamples(), 0);
}

TEST (ProcessorLatency, ReportArrivingAfterDestructionDoesNothing)
{
    auto hosted = std::make_unique<HostedProcessor>();
    // Pitch on, but nothing is prepared yet, so the latency stays 0.
    hosted->setParameter (flat::ParameterType_PitchEnabled, 1.0f); // reports 0: nothing prepared yet
    ASSERT_EQ ((*hosted)->getLatencySamples(), 0);

    // On the message thread: the preparation reports its 4800 samples itself and queues one more
    // report behind this call, and the processor is gone when that runs (the sanitizer builds
    // catch any use).
    LogCapture log;
    runOnMessageThread ([&]
    {
        hosted->prepare();
        EXPECT_EQ (log.countContaining ("Updated latency to 4800 samples"), 1);
        log.clear();
        // Destroyed inside the same message-thread call, so the report queued by prepare runs only
        // after the processor is gone.
        hosted.reset();
    });
    settle();
    // The late report ran without logging anything.
    EXPECT_EQ (log.countContaining ("Updated latency"), 0);
}
