/*
 * Checks the shared plugin context from outside, through two Recorder subscribers that log every
 * callback as text and note whether it ran on the message thread. Each test edits the context on
 * the message thread and compares what first heard during the edit with what arrived once the
 * queue was drained. The fixture builds the context on the message thread and also tears it down
 * there. It clears the replay that subscribe sends, so each test sees only its own changes. A
 * separate test pins the tolerance rule of approximatelyEqual.
 */
#include "source/plugin/PluginContext.h"

#include "common/juce/ApproximatelyEqual.h"

#include "support/StandInContext.h"
#include "support/TestMessageThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using quivet::test::drainMessageThread;
using quivet::test::isMessageThread;
using quivet::test::runOnMessageThread;

namespace
{
using quivet::test::StandInContext;

// Records every callback as text, with whether it ran on the message thread.
class Recorder : public PluginContext::Subscriber
{
public:
    // The text must match the tests' expected strings exactly: a host tempo of 98 becomes "bpm
    // host 98" and an own tempo of 120 becomes "bpm own 120".
    void bpmChanged (bool fromHost, double bpm) override { add ("bpm " + std::string (fromHost ? "host " : "own ") + juce::String (bpm).toStdString()); }
    void timeSignatureChanged (const juce::AudioPlayHead::TimeSignature& t) override { add ("sig " + std::to_string (t.numerator) + "/" + std::to_string (t.denominator)); }
    // divisionType is cast to int, so the default grid prints as "grid 4 0".
    void gridSettingsChanged (const flat::GridSettingsT& g) override { add ("grid " + std::to_string (g.division) + " " + std::to_string ((int) g.divisionType)); }
    void timelineSettingsChanged (const flat::TimelineSettingsT& t) override
    {
        add ("timeline " + std::to_string (t.numBars) + " " + juce::String (t.zoom).toStdString() + " "
             + juce::String (t.scrollX).toStdString() + " " + juce::String (t.scrollY).toStdString());
    }
    void hostSyncChanged (bool enabled) override { add (std::string ("sync ") + (enabled ? "on" : "off")); }
    void tooltipsEnabledChanged (bool enabled) override { add (std::string ("tooltips ") + (enabled ? "on" : "off")); }

    // Every callback in arrival order. Tests clear it between steps so that only the next
    // callbacks are compared.
    std::vector<std::string> calls;
    // Turns false for good once any callback runs off the message thread.
    bool allOnMessageThread = true;

private:
    void add (std::string text)
    {
        allOnMessageThread = allOnMessageThread && isMessageThread();
        calls.push_back (std::move (text));
    }
};

// A context and two subscribers, all made and used on the message thread.
class PluginContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Subscribing replays the current values at once, so both logs are cleared and each test
        // starts empty.
        runOnMessageThread ([this]
        {
            context = std::make_unique<StandInContext>();
            first.subscribe (*context);
            second.subscribe (*context);
            first.calls.clear();
            second.calls.clear();
        });
    }

    void TearDown() override
    {
        // The context is destroyed on the message thread, where it was made. The recorders are
        // members and outlive it.
        runOnMessageThread ([this] { context.reset(); });
    }

    /** Runs the edit on the message thread; returns what `first` heard before it returned. */
    std::vector<std::string> onMessageThread (const std::function<void (PluginContext&)>& edit)
    {
        std::vector<std::string> heardAtOnce;
        runOnMessageThread ([&]
        {
            edit (*context);
            heardAtOnce = first.calls;
        });
        return heardAtOnce;
    }

    // Drains the message thread twice, then returns everything first has heard since it was last
    // cleared, including calls made synchronously.
    std::vector<std::string> delivered()
    {
        drainMessageThread();
        drainMessageThread();
        return first.calls;
    }

    std::unique_ptr<StandInContext> context;
    Recorder first, second;
};

using Calls = std::vector<std::string>;
} // namespace

// Covers both the relative step near 120 and the absolute floor near zero. Infinities compare
// equal only with the same sign, and NaN equals nothing, not even itself.
TEST (ApproximatelyEqual, FollowsTheToleranceRule)
{
    struct Case { double a, b; bool equal; };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { 120.0, std::nextafter (120.0, 200.0), true },  // one double step
        { 120.0, 120.0000000000001, false },             // 1e-13 is far above 120 x epsilon
        { 0.0, 2.2250738585072014e-308, true },          // the smallest normal double
        { 0.0, 4.5e-308, false },
        { inf, inf, true },
        { inf, -inf, false },
        { nan, nan, false },
        { 1.0, nan, false },
        { -0.0, 0.0, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zorv::approximatelyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

// The defaults replay in a fixed order: tempo, time signature, grid, timeline, sync, tooltips. The
// tempo reported is the host's, still 0, because host sync starts on, while the own tempo already
// holds 120.
TEST_F (PluginContextTest, StartsWithTheDefaultsAndReplaysThemOnSubscribeInOrder)
{
    Recorder late;
    runOnMessageThread ([&]
    {
        late.subscribe (*context);
        // The replay has happened before subscribe returned.
        EXPECT_EQ (late.calls, (Calls { "bpm host 0", "sig 4/4", "grid 4 0", "timeline 4 1 0 0", "sync on", "tooltips off" }));
        EXPECT_EQ (context->getOwnBpm(), 120.0);

        // Subscribing again replays again and stays in the list once.
        late.calls.clear();
        late.subscribe (*context);
        EXPECT_EQ (late.calls.size(), 6u);
        late.calls.clear();
        // One tooltips change after subscribing twice: hearing it only once shows that late is
        // listed once.
        context->setTooltipsEnabled (true);
    });
    // Tooltip changes are delivered later, so the queue is drained before late's log is read.
    drainMessageThread();
    runOnMessageThread ([&] { EXPECT_EQ (late.calls, (Calls { "tooltips on" })); });
}

// setBpm takes a value, a fromHost flag and an originator. Only a change to the tempo in force is
// announced, and never during the call, yet the own tempo is still stored.
TEST_F (PluginContextTest, TempoInForceIsAnnouncedLaterAndOthersStoredSilently)
{
    EXPECT_TRUE (onMessageThread ([] (PluginContext& c)
    {
        c.setBpm (std::nextafter (120.0, 121.0), false, nullptr); // equal within rounding: nothing
        c.setBpm (121.0, false, nullptr);                         // own tempo while synced: silent
        c.setBpm (98.0, true, nullptr);                           // host tempo in force: announced later
    }).empty());
    EXPECT_EQ (delivered(), (Calls { "bpm host 98" }));
    EXPECT_TRUE (first.allOnMessageThread);
    EXPECT_EQ (context->getOwnBpm(), 121.0);
}

// With sync off, the own tempo of 120 becomes the one in force and is announced right after the
// switch. A host tempo set meanwhile is kept and arrives when sync is switched back on.
TEST_F (PluginContextTest, HostTempoStoredWhileUnsyncedArrivesWithTheSyncSwitch)
{
    onMessageThread ([] (PluginContext& c)
    {
        c.setHostSyncEnabled (false, nullptr);
        c.setBpm (98.0, true, nullptr);
    });
    EXPECT_EQ (delivered(), (Calls { "sync off", "bpm own 120" }));
    first.calls.clear();

    onMessageThread ([] (PluginContext& c) { c.setHostSyncEnabled (true, nullptr); });
    EXPECT_EQ (delivered(), (Calls { "sync on", "bpm host 98" }));
}

TEST_F (PluginContextTest, TheOriginatorIsLeftOut)
{
    // &first is passed as the originator, so every other subscriber hears the change and first
    // does not.
    onMessageThread ([this] (PluginContext& c) { c.setBpm (97.0, true, &first); });
    EXPECT_TRUE (delivered().empty());
    runOnMessageThread ([this] { EXPECT_EQ (second.calls, (Calls { "bpm host 97" })); });
}

// Worked cases: numBars 0 becomes 1, zoom 0.1 rises to 0.3, and a negative scrollX becomes 0 while
// scrollY keeps -2. 150 bars and zoom 25 fall to 100 and 10, and a NaN zoom or scrollX falls to
// its lower limit.
TEST_F (PluginContextTest, TimelineLimitsApplyAfterTheEqualityTest)
{
    struct Case { int numBars; double zoom, scrollX, scrollY; const char* stored; };
    const Case cases[] = {
        { 0, 0.1, -2.0, -2.0, "timeline 1 0.3 0 -2" },
        { 150, 25.0, 3.5, 1.0, "timeline 100 10 3.5 1" },
        { 8, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0.0, "timeline 8 0.3 0 0" },
    };
    for (const auto& c : cases)
    {
        first.calls.clear();
        onMessageThread ([&] (PluginContext& ctx)
        {
            flat::TimelineSettingsT t;
            t.numBars = c.numBars;
            t.zoom = c.zoom;
            t.scrollX = c.scrollX;
            t.scrollY = c.scrollY;
            ctx.setTimelineSettings (t);
        });
        EXPECT_EQ (delivered(), (Calls { c.stored }));
    }

    // The stored values again: nothing.
    first.calls.clear();
    // Setting back exactly what getTimelineSettings returns compares equal, so nothing is queued.
    onMessageThread ([] (PluginContext& ctx) { ctx.setTimelineSettings (ctx.getTimelineSettings()); });
    EXPECT_TRUE (delivered().empty());
}

// updateTimelineSettings announces by strategy alone: sync tells at once even when the updater
// changes nothing, async tells later, and none tells nobody. An empty updater announces nothing at
// all.
TEST_F (PluginContextTest, UpdateTimelineDeliversByStrategyWithoutAnEqualityTest)
{
    const auto noChange = [] (flat::TimelineSettingsT&) {};

    EXPECT_EQ (onMessageThread ([&] (PluginContext& c) { c.updateTimelineSettings (noChange, zorv::CallbackStrategy::sync); }),
               (Calls { "timeline 4 1 0 0" }));
    first.calls.clear();

    EXPECT_TRUE (onMessageThread ([&] (PluginContext& c)
    {
        // Zoom 50 is clamped to 10 here too, as the later delivery shows.
        c.updateTimelineSettings ([] (flat::TimelineSettingsT& t) { t.zoom = 50.0; }, zorv::CallbackStrategy::async);
        c.updateTimelineSettings ({}, zorv::CallbackStrategy::sync);
        c.updateTimelineSettings (noChange, zorv::CallbackStrategy::none);
    }).empty());
    EXPECT_EQ (delivered(), (Calls { "timeline 4 10 0 0" }));
}

// Divisions double or halve between 1 and 64. At either end, or from 3, which is off that
// sequence, the value stays and nothing is announced.
TEST_F (PluginContextTest, DivisionStepsStopAtTheEndsAndOffTheSequence)
{
    struct Case { int start; bool increase; int expected; bool announced; };
    const Case cases[] = {
        { 4, true, 8, true }, { 32, true, 64, true }, { 64, true, 64, false },
        { 2, false, 1, true }, { 1, false, 1, false }, { 3, true, 3, false }, { 3, false, 3, false },
    };
    for (const auto& c : cases)
    {
        // Sets the starting division, then drains and clears, so only the step's own announcement
        // is counted.
        onMessageThread ([&] (PluginContext& ctx) { ctx.updateGridSettings ([&] (flat::GridSettingsT& g) { g.division = c.start; }); });
        delivered();
        first.calls.clear();

        onMessageThread ([&] (PluginContext& ctx) { c.increase ? ctx.increaseDivision() : ctx.decreaseDivision(); });
        EXPECT_EQ (context->getGridSettings().division, c.expected) << c.start;
        EXPECT_EQ (delivered().size(), c.announced ? 1u : 0u) << c.start;
    }
}

// Each call repeats a current value: sync on, tooltips off, 4/4, and an empty grid updater. So
// nothing is queued.
TEST_F (PluginContextTest, SettersWithoutChangeAnnounceNothing)
{
    onMessageThread ([] (PluginContext& c)
    {
        c.setHostSyncEnabled (true, nullptr);
        c.setTooltipsEnabled (false);
        c.setTimeSignature ({ 4, 4 });
        c.updateGridSettings ({});
    });
    EXPECT_TRUE (delivered().empty());

    onMessageThread ([] (PluginContext& c) { c.setTimeSignature ({ 6, 8 }); });
    EXPECT_EQ (delivered(), (Calls { "sig 6/8" }));
}

// Resetting the context detaches its subscribers. getPluginContext turns null, subscriber updates
// are refused, and the tooltips change queued before the reset is never delivered.
TEST_F (PluginContextTest, SubscribersOutliveTheContextSafely)
{
    runOnMessageThread ([this]
    {
        context->setTooltipsEnabled (true); // queued, then dropped with the context
        EXPECT_EQ (first.getPluginContext(), context.get());
        context.reset();
        EXPECT_EQ (first.getPluginContext(), nullptr);
        EXPECT_FALSE (first.updateTimelineSettings ([] (flat::TimelineSettingsT&) {}));
    });
    EXPECT_TRUE (delivered().empty());
}

// A subscriber's own update returns false for an empty updater and true once accepted. Its sender
// hears the result too, but only after the queue drains.
TEST_F (PluginContextTest, SubscriberUpdatesTheTimelineLater)
{
    bool accepted = false;
    runOnMessageThread ([&]
    {
        EXPECT_FALSE (first.updateTimelineSettings ({}));
        accepted = first.updateTimelineSettings ([] (flat::TimelineSettingsT& t) { t.scrollX = 2.0; });
        EXPECT_TRUE (first.calls.empty());
    });
    EXPECT_TRUE (accepted);
    EXPECT_EQ (delivered(), (Calls { "timeline 4 1 2 0" }));
}

// Worked case: setTimelineSettings queues a change made with scrollX 3, yet it arrives showing
// 0.5, the value set afterwards. Both tooltip deliveries say off. Switching sync off announces the
// own tempo, which is already 90 by delivery, so "bpm own 90" arrives twice.
TEST_F (PluginContextTest, ALateDeliveryCarriesTheValueInForceNeverAnOlderOne)
{
    // A change queued for later, then another told at once or queued behind it: whatever
    // arrives last shows the last value.
    EXPECT_EQ (onMessageThread ([] (PluginContext& c)
    {
        flat::TimelineSettingsT t;
        t.numBars = 4;
        t.zoom = 1.0;
        t.scrollX = 3.0;
        c.setTimelineSettings (t);
        c.updateTimelineSettings ([] (flat::TimelineSettingsT& settings) { settings.scrollX = 0.5; }, zorv::CallbackStrategy::sync);
        c.setTooltipsEnabled (true);
        c.setTooltipsEnabled (false);
        c.setHostSyncEnabled (false, nullptr);
        c.setBpm (90.0, false, nullptr);
    }),
               (Calls { "timeline 4 1 0.5 0" }));
    EXPECT_EQ (delivered(), (Calls { "timeline 4 1 0.5 0", "timeline 4 1 0.5 0", "tooltips off", "tooltips off", "sync off", "bpm own 90",
                                     "bpm own 90" }));
}

// Calls from a thread other than the message thread change the values at once, so the getters
// below see them before any drain. Every callback still runs on the message thread.
TEST_F (PluginContextTest, ChangesFromAnotherThreadAreInPlaceAtOnceAndHeardOnTheMessageThread)
{
    // The test's thread stands for a host restoring a state on its own thread.
    context->setHostSyncEnabled (false, nullptr);
    context->setBpm (97.0, false, nullptr);
    context->updateGridSettings ([] (flat::GridSettingsT& g) { g.division = 16; });
    EXPECT_FALSE (context->isHostSyncEnabled());
    EXPECT_EQ (context->getOwnBpm(), 97.0);
    EXPECT_EQ (context->getGridSettings().division, 16);

    // Turning sync off also announces the own tempo, which has become 97 by delivery, so it
    // appears twice.
    EXPECT_EQ (delivered(), (Calls { "sync off", "bpm own 97", "bpm own 97", "grid 16 0" }));
    EXPECT_TRUE (first.allOnMessageThread);
}
