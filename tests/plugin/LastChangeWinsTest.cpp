// Whatever order the host's thread, the message thread, the processor's timer and the queued
// notifications run in, every view of a setting (what the audio renders with, what the context
// and its subscribers hold, what the next save writes) ends with the value set last. Each test
// forces one interleaving deterministically: the message thread runs a turn in which the host's
// thread acts (and is waited for) before the work queued earlier is delivered.

#include "HostedProcessor.h"

#include "source/plugin/PluginStateBuffer.h"

#include "support/TestMessageThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace
{
using quivet::test::HeldMessageThread;
using quivet::test::HostedProcessor;
using quivet::test::runOnMessageThread;
using quivet::test::settle;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Runs fn on a thread of its own, as the host does, and waits for it. */
void onHostThread (const std::function<void()>& fn)
{
    std::thread (fn).join();
}

/** The sample at which a point a quarter bar late sounds: one beat at the tempo in force. */
int quarterBarTap (double bpm)
{
    return (int) std::lround (60.0 / bpm * sampleRate);
}

/** A fresh instance rendering only its one point at a quarter bar, against a host that reports
    150 BPM, so every tempo the audio may use lands somewhere else. */
class LastChangeWins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settle();
        hosted.playHead.bpm = 150.0;
        hosted.setPoints ({ 0.25 });
        hosted.setParameter (flat::ParameterType_DryWet, 100.0f);
        hosted.prepare (sampleRate, blockSize);
        settle();
    }

    /** The first sample the audio puts out for an impulse: where the point's copy lands. */
    int renderedTap()
    {
        hosted->reset();
        const auto hits = HostedProcessor::hits (hosted.process (HostedProcessor::impulse (2, 60000), blockSize));
        return hits.empty() ? -1 : hits.front().index;
    }

    /** A save of this instance with the tempo and host sync changed. */
    juce::MemoryBlock stateWithTempo (double bpm, bool sync)
    {
        auto objects = hosted.saveObjects();
        objects->userSettings->bpm = bpm;
        objects->userSettings->hostSyncEnabled = sync;
        return PluginStateBuffer::pack (*objects);
    }

    /** The audio thread, the context and the next save all use this own tempo with sync off. */
    void expectOwnTempoEverywhere (double bpm)
    {
        EXPECT_FALSE (hosted->isHostSyncEnabled());
        EXPECT_EQ (hosted->getOwnBpm(), bpm);
        const auto saved = hosted.saveObjects();
        EXPECT_FALSE (saved->userSettings->hostSyncEnabled);
        EXPECT_EQ (saved->userSettings->bpm, bpm);
        EXPECT_EQ (renderedTap(), quarterBarTap (bpm));
    }

    HostedProcessor hosted;
};
} // namespace

//==============================================================================================
// The settings menu switches sync off and types a tempo; the processor's timer comes round
// before the notifications of those edits have been delivered.
struct MenuEditCase
{
    std::string name;
    bool tempoFirst;
};

void PrintTo (const MenuEditCase& c, std::ostream* os) { *os << c.name; }

class TempoTypedInTheMenu : public LastChangeWins, public ::testing::WithParamInterface<MenuEditCase>
{
};

TEST_P (TempoTypedInTheMenu, IsKeptWhenTheTimerRunsBeforeItsNotifications)
{
    runOnMessageThread ([&]
    {
        if (GetParam().tempoFirst)
            hosted->setBpm (100.0, false, nullptr);
        hosted->setHostSyncEnabled (false, nullptr);
        if (! GetParam().tempoFirst)
            hosted->setBpm (100.0, false, nullptr);
        hosted->timerCallback();
    });
    settle();
    expectOwnTempoEverywhere (100.0);

    // And on every later tick.
    runOnMessageThread ([&] { hosted->timerCallback(); });
    settle();
    expectOwnTempoEverywhere (100.0);
}

INSTANTIATE_TEST_SUITE_P (Orders, TempoTypedInTheMenu,
                          ::testing::Values (MenuEditCase { "TempoThenSync", true }, MenuEditCase { "SyncThenTempo", false }),
                          [] (const auto& param) { return param.param.name; });

//==============================================================================================
// The host restores a project on its own thread while the message thread still holds a
// notification of an earlier edit (and, in one case, the timer's tick comes between).
TEST_F (LastChangeWins, RestoreOnTheHostThreadOutlastsANotificationQueuedBeforeIt)
{
    for (const bool timerInBetween : { false, true })
    {
        SCOPED_TRACE (timerInBetween ? "timer in between" : "no timer");
        const auto state = stateWithTempo (100.0, false);
        runOnMessageThread ([&] { hosted->setHostSyncEnabled (true, nullptr); hosted->setBpm (120.0, false, nullptr); });
        settle();

        runOnMessageThread ([&]
        {
            hosted->setHostSyncEnabled (false, nullptr); // delivered after the restore below
            onHostThread ([&] { hosted.restore (state); });
            if (timerInBetween)
                hosted->timerCallback();
        });
        settle();
        expectOwnTempoEverywhere (100.0);
    }
}

TEST_F (LastChangeWins, RestoreWhileTheMessageThreadIsHeldIsInForceAtOnceAndStays)
{
    const auto state = stateWithTempo (100.0, false);
    {
        HeldMessageThread held;
        hosted.restore (state);
        EXPECT_EQ (renderedTap(), quarterBarTap (100.0));
        const auto saved = hosted.saveObjects();
        EXPECT_EQ (saved->userSettings->bpm, 100.0);
        EXPECT_FALSE (saved->userSettings->hostSyncEnabled);
    }
    runOnMessageThread ([&] { hosted->timerCallback(); });
    settle();
    expectOwnTempoEverywhere (100.0);
}

//==============================================================================================
// A user's edit on the message thread right after a restore on the host's thread is the last
// change: nothing the restore left behind may undo it.
struct EditAfterRestoreCase
{
    std::string name;
    std::function<void (flat::PluginStateT&)> restored; ///< what the restored state holds
    std::function<void (MainPluginProcessor&)> edit;    ///< the user's edit, message thread
    std::function<void (MainPluginProcessor&, const flat::PluginStateT& saved)> expect;
};

void PrintTo (const EditAfterRestoreCase& c, std::ostream* os) { *os << c.name; }

class EditAfterRestore : public LastChangeWins, public ::testing::WithParamInterface<EditAfterRestoreCase>
{
};

TEST_P (EditAfterRestore, IsTheValueEverywhere)
{
    const auto& c = GetParam();
    auto objects = hosted.saveObjects();
    c.restored (*objects);
    const auto state = PluginStateBuffer::pack (*objects);

    runOnMessageThread ([&]
    {
        onHostThread ([&] { hosted.restore (state); });
        c.edit (*hosted);
    });
    settle();

    const auto saved = hosted.saveObjects();
    runOnMessageThread ([&] { c.expect (*hosted, *saved); });
}

flat::TimelineSettingsT timeline (double scrollX)
{
    flat::TimelineSettingsT t;
    t.numBars = 8;
    t.zoom = 2.0;
    t.scrollX = scrollX;
    t.scrollY = 1.0;
    return t;
}

INSTANTIATE_TEST_SUITE_P (
    Settings, EditAfterRestore,
    ::testing::Values (
        EditAfterRestoreCase {
            "OwnTempo",
            [] (flat::PluginStateT& s) { s.userSettings->bpm = 100.0; s.userSettings->hostSyncEnabled = false; },
            [] (MainPluginProcessor& p) { p.setBpm (90.0, false, nullptr); },
            [] (MainPluginProcessor& p, const flat::PluginStateT& saved)
            {
                EXPECT_EQ (p.getOwnBpm(), 90.0);
                EXPECT_EQ (saved.userSettings->bpm, 90.0);
            } },
        EditAfterRestoreCase {
            "HostSync",
            [] (flat::PluginStateT& s) { s.userSettings->hostSyncEnabled = false; },
            [] (MainPluginProcessor& p) { p.setHostSyncEnabled (true, nullptr); },
            [] (MainPluginProcessor& p, const flat::PluginStateT& saved)
            {
                EXPECT_TRUE (p.isHostSyncEnabled());
                EXPECT_TRUE (saved.userSettings->hostSyncEnabled);
            } },
        EditAfterRestoreCase {
            "Tooltips",
            [] (flat::PluginStateT& s) { s.userSettings->tooltipsEnabled = true; },
            [] (MainPluginProcessor& p) { p.setTooltipsEnabled (false); },
            [] (MainPluginProcessor& p, const flat::PluginStateT& saved)
            {
                EXPECT_FALSE (p.isTooltipsEnabled());
                EXPECT_FALSE (saved.userSettings->tooltipsEnabled);
            } },
        EditAfterRestoreCase {
            "SnapToGrid",
            [] (flat::PluginStateT& s) { s.userSettings->snapToGrid = true; },
            [] (MainPluginProcessor& p) { p.getSettingsValues().snapToGrid = false; },
            [] (MainPluginProcessor& p, const flat::PluginStateT& saved)
            {
                EXPECT_FALSE ((bool) p.getSettingsValues().snapToGrid.getValue());
                EXPECT_FALSE (saved.userSettings->snapToGrid);
            } },
        EditAfterRestoreCase {
            "GridDivision",
            [] (flat::PluginStateT& s) { s.gridSettings->division = 16; },
            [] (MainPluginProcessor& p) { p.increaseDivision(); },
            [] (MainPluginProcessor& p, const flat::PluginStateT& saved)
            {
                EXPECT_EQ (p.getGridSettings().division, 32);
                EXPECT_EQ (saved.gridSettings->division, 32);
            } },
        EditAfterRestoreCase {
            "TimelineScroll",
            [] (flat::PluginStateT& s) { *s.preset->timelineSettings = timeline (3.0); },
            [] (MainPluginProcessor& p)
            {
                static_cast<PluginContext&> (p).updateTimelineSettings ([] (flat::TimelineSettingsT& settings) { settings.scrollX = 0.5; },
                                                                        zorv::CallbackStrategy::sync);
            },
            [] (MainPluginProcessor& p, const flat::PluginStateT& saved)
            {
                EXPECT_EQ (p.getTimelineSettings().scrollX, 0.5);
                EXPECT_EQ (p.getTimelineSettings().zoom, 2.0);
                EXPECT_EQ (saved.preset->timelineSettings->scrollX, 0.5);
            } },
        EditAfterRestoreCase {
            "PreferredInput",
            [] (flat::PluginStateT& s)
            {
                const auto stereo = juce::AudioChannelSet::stereo().getSpeakerArrangementAsString().toStdString();
                s.channelConfiguration->inputChannelSet = stereo;
                s.channelConfiguration->outputChannelSet = stereo;
            },
            [] (MainPluginProcessor& p) { p.getPluginChannelConfiguration().setPreferredChannelSet (juce::AudioChannelSet::mono(), true); },
            [] (MainPluginProcessor& p, const flat::PluginStateT& saved)
            {
                EXPECT_EQ (p.getPluginChannelConfiguration().getPreferredChannelConfiguration().input, juce::AudioChannelSet::mono());
                EXPECT_EQ (saved.channelConfiguration->inputChannelSet,
                           juce::AudioChannelSet::mono().getSpeakerArrangementAsString().toStdString());
            } }),
    [] (const auto& param) { return param.param.name; });

//==============================================================================================
// The latency a host reads right after preparing is the one the engine runs with, whatever the
// message thread is doing.
struct LatencyCase
{
    double sampleRate;
    bool pitchOn;
    int expected;
};

void PrintTo (const LatencyCase& c, std::ostream* os) { *os << c.sampleRate << (c.pitchOn ? " pitch on" : " pitch off"); }

class LatencyAfterPreparing : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P (LatencyAfterPreparing, IsTheEngineLatencyWhenPrepareReturns)
{
    const auto& c = GetParam();
    HostedProcessor hosted;
    hosted.setParameter (flat::ParameterType_PitchEnabled, c.pitchOn ? 1.0f : 0.0f);
    hosted.prepare (c.sampleRate == 44100.0 ? 48000.0 : 44100.0, blockSize); // another rate first
    settle();

    {
        HeldMessageThread held;
        hosted.prepare (c.sampleRate, blockSize);
        EXPECT_EQ (hosted->getLatencySamples(), c.expected);
        EXPECT_EQ (hosted->getLatencySamples(), hosted->getDelayLineList().getLatencySamples());
    }
    settle();
    EXPECT_EQ (hosted->getLatencySamples(), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Rates, LatencyAfterPreparing,
                          ::testing::Values (LatencyCase { 44100.0, false, 0 }, LatencyCase { 48000.0, false, 0 },
                                             LatencyCase { 96000.0, false, 0 }, LatencyCase { 44100.0, true, 4410 },
                                             LatencyCase { 48000.0, true, 4800 }, LatencyCase { 96000.0, true, 9600 }));

TEST (LatencyReports, AReportQueuedBeforeAPreparationDoesNotUndoIt)
{
    HostedProcessor hosted;
    hosted.setParameter (flat::ParameterType_PitchEnabled, 1.0f);
    hosted.prepare (44100.0, blockSize);
    settle();
    ASSERT_EQ (hosted->getLatencySamples(), 4410);

    runOnMessageThread ([&]
    {
        // The pitch switch's change is told on the message thread, which queues a report at
        // today's rate; the host prepares at a new rate before that report runs.
        static_cast<MainParameter&> (hosted.parameter (flat::ParameterType_PitchEnabled)).notifyChange();
        onHostThread ([&] { hosted.prepare (48000.0, blockSize); });
    });
    settle();
    EXPECT_EQ (hosted->getLatencySamples(), 4800);
}
