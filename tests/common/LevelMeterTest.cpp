/*
 * Tests the level meter pipeline from audio block to display value: the scale that maps gains and
 * decibels to positions, per-channel hold and decay in `MeterState`, subscribers fed on the
 * message thread, the shared timer that drains the meters, and the growable queue between the
 * audio thread and that drain. `RecordingSubscriber` keeps every callback, reads time from a
 * number the test sets, and counts any callback that arrives off the message thread.
 * `MessageThreadSubscriber` wraps it so that it is also destroyed on the message thread. Most
 * tests call `timerCallback` directly to drain synchronously; the delivery tests instead wait with
 * `waitUntil` for the shared timer.
 */
#include "support/AllocationCounter.h"
#include "support/TestMessageThread.h"

#include "common/juce/LevelMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using quivet::test::drainMessageThread;
using quivet::test::isMessageThread;
using quivet::test::runOnMessageThread;
using quivet::test::waitUntil;
using Level = LevelMeter::ChannelLevel;
using Queue = LevelMeter::LevelQueue;

// Used to check that NaN gains, decibels and positions all land at the bottom of the scale.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Default decay is 11.7 dB per second, so one second of decay multiplies a gain by 10^(−11.7/20).
const double oneSecondOfDecay = std::pow (10.0, -11.7 / 20.0); // about 0.2600

/** Records what a meter tells it; its clock is a plain number the test sets. Lives on the
    message thread. */
class RecordingSubscriber : public LevelMeter::Subscriber
{
public:
    // The clock returns `nowMs`, so every hold and decay computed by the base class follows the
    // test's own time.
    explicit RecordingSubscriber (int maximumChannels = 64)
        : Subscriber (&LevelMeter::Scale::getDefault(), maximumChannels)
    {
        setClock ([this] { return nowMs; });
    }

    // Forwards to the base class after recording, so that `getLevel`, `getPeakLevel` and
    // `isClipping` still see the level.
    void onLevel (const Level& level) override
    {
        noteThread();
        levels.push_back (level);
        Subscriber::onLevel (level);
    }

    // Only counts; the base version is not called here.
    void onLevelsUpdated() override
    {
        noteThread();
        ++updates;
    }

    // Keeps each reported count in order, so tests can check both the values and that no
    // duplicates were sent.
    void channelCountChanged (int numStates) override
    {
        noteThread();
        channelCounts.push_back (numStates);
    }

    std::uint32_t nowMs = 0;
    std::vector<Level> levels;
    std::vector<int> channelCounts;
    int updates = 0;
    // Stays 0 when all callbacks arrive on the message thread, which several tests assert.
    int callsOffTheMessageThread = 0;

private:
    void noteThread()
    {
        if (! isMessageThread())
            ++callsOffTheMessageThread;
    }
};

/** Subscribers belong to the message thread: this one is destroyed there. */
class MessageThreadSubscriber
{
public:
    explicit MessageThreadSubscriber (int maximumChannels = 64)
        : subscriber (std::make_unique<RecordingSubscriber> (maximumChannels)) {}

    ~MessageThreadSubscriber()
    {
        // Subscribers belong to the message thread, so the reset is sent there even when the
        // wrapper goes out of scope on the test thread.
        runOnMessageThread ([this] { subscriber.reset(); });
    }

    RecordingSubscriber* operator->() const { return subscriber.get(); }
    RecordingSubscriber& operator*() const { return *subscriber; }

private:
    std::unique_ptr<RecordingSubscriber> subscriber;
};

// Runs `fn` on the message thread and returns what it stored into `result`; `T` must be
// default-constructible, and the result is only read after `runOnMessageThread` has returned.
template <typename T>
T onMessageThread (const std::function<T()>& fn)
{
    T result {};
    runOnMessageThread ([&] { result = fn(); });
    return result;
}

//==============================================================================================
TEST (LevelMeterScale, DefaultScaleMapsGainsAndDecibelsToPositions)
{
    // The default scale has fixed decibel marks with linear steps between them. Gain 0.5 is −6.02
    // dB, which lies between the −9 dB mark (9/12) and the −6 dB mark (10/12), three dB per
    // twelfth. That gives 9/12 + (2.98/3)/12, just under 10/12. Gains above 1 clamp to the top;
    // zero, negative, NaN and anything at or below −100 dB give 0.
    const auto& scale = LevelMeter::Scale::getDefault();
    struct Case
    {
        double gain;
        double position;
    };
    const std::vector<Case> gains {
        { 1.0, 1.0 },
        { 2.0, 1.0 },
        { 0.5, 9.0 / 12.0 + ((20.0 * std::log10 (0.5) + 9.0) / 3.0) / 12.0 }, // just under 10/12
        { 0.0, 0.0 },
        { -1.0, 0.0 },
        { 1.0e-5, 0.0 }, // -100 dB
        { 1.0e-7, 0.0 },
        { nan, 0.0 },
    };
    for (const auto& c : gains)
        EXPECT_NEAR (scale.toPosition (c.gain), c.position, 1.0e-12) << "gain " << c.gain;
    EXPECT_LT (scale.toPosition (0.5), 10.0 / 12.0);

    const std::vector<std::pair<double, double>> decibels {
        { 0.0, 1.0 }, { -6.0, 10.0 / 12.0 }, { -50.0, 2.5 / 12.0 }, { -25.0, (4.0 + 5.0 / 6.0) / 12.0 },
        { -100.0, 0.0 }, { -120.0, 0.0 }, { 3.0, 1.0 }, { nan, 0.0 },
    };
    for (const auto& [db, position] : decibels)
    {
        EXPECT_NEAR (scale.decibelsToPosition (db), position, 1.0e-12) << db << " dB";
        // The round trip is only checked inside [−100, 0] dB, since values outside clamp and
        // cannot come back.
        if (! std::isnan (db) && db >= -100.0 && db <= 0.0)
        {
            EXPECT_NEAR (scale.positionToDecibels (position), db, 1.0e-9) << db << " dB back";
        }
    }

    // `positionToDecibels` clamps to [−100, 0] dB and maps NaN to −100; mid-scale (0.5) is −20 dB.
    const std::vector<std::pair<double, double>> positions {
        { 0.0, -100.0 }, { -1.0, -100.0 }, { 0.5, -20.0 }, { 1.0, 0.0 }, { 2.0, 0.0 }, { nan, -100.0 },
    };
    for (const auto& [position, db] : positions)
        EXPECT_NEAR (scale.positionToDecibels (position), db, 1.0e-9) << "position " << position;
}

TEST (LevelMeterScale, ScalesWithOneOrNoTickStayInsideTheirTable)
{
    // With a single mark at −6 dB, 0 dB clamps to 1 and −20 dB clamps to 0. Every position maps
    // back to −6 dB, so no lookup leaves the one-entry table.
    const LevelMeter::Scale oneTick ({ -6.0 }, -100.0);
    EXPECT_EQ (oneTick.toPosition (1.0), 1.0);
    EXPECT_EQ (oneTick.toPosition (0.1), 0.0);
    EXPECT_EQ (oneTick.positionToDecibels (0.5), -6.0);
    EXPECT_EQ (oneTick.positionToDecibels (0.0), -6.0);

    // With no marks, every gain maps to 0 and every position to the given floor, here −60 dB.
    const LevelMeter::Scale noTicks ({}, -60.0);
    EXPECT_EQ (noTicks.toPosition (1.0), 0.0);
    EXPECT_EQ (noTicks.positionToDecibels (0.5), -60.0);
}

//==============================================================================================
TEST (LevelMeterBallistics, ReadingDecaysHoldsAndTakesOverPendingMaxima)
{
    struct Case
    {
        const char* name;
        double displayed;
        double pending;
        std::uint32_t remainingHoldMs;
        std::uint32_t lastReadMs;
        std::uint32_t nowMs;
        double expected;
        double expectedPending;
        std::uint32_t expectedRemainingHoldMs;
    };
    // `read(now)` decays from the last read, holding while hold time remains. If the hold ends
    // part way, the whole interval decays. 8547 ms is 99.9999 dB of decay and still shows; 9548 ms
    // exceeds 100 dB and reads 0. In the wrap case, 0xffffff00 is 2^32 − 256, so unsigned
    // subtraction to 744 gives 256 + 744 = 1000 ms.
    const std::vector<Case> cases {
        { "one second of decay", 1.0, 0.0, 0, 1000, 2000, oneSecondOfDecay, 0.0, 0 },
        { "held", 1.0, 0.0, 2000, 1000, 2000, 1.0, 0.0, 1000 },
        { "hold ends part way: the whole time decays", 1.0, 0.0, 500, 1000, 2000, oneSecondOfDecay, 0.0, 0 },
        { "hold used up exactly", 1.0, 0.0, 1000, 1000, 2000, oneSecondOfDecay, 0.0, 0 },
        { "just under 100 dB of decay", 1.0, 0.0, 0, 1000, 9547, std::pow (10.0, -8.547 * 11.7 / 20.0), 0.0, 0 },
        { "more than 100 dB of decay is silence", 1.0, 0.0, 0, 1000, 9548, 0.0, 0.0, 0 },
        { "pending above the decayed value takes over", 1.0, 0.5, 0, 1000, 2000, 0.5, 0.0, 0 },
        { "pending below the decayed value waits", 1.0, 0.1, 0, 1000, 2000, oneSecondOfDecay, 0.1, 0 },
        { "the clock wraps", 1.0, 0.0, 0, 0xffffff00u, 744, oneSecondOfDecay, 0.0, 0 },
        { "no time, no decay", 0.5, 0.0, 0, 1000, 1000, 0.5, 0.0, 0 },
    };

    for (const auto& c : cases)
    {
        LevelMeter::Subscriber::MeterState state;
        state.displayed = c.displayed;
        state.pendingMaximum = c.pending;
        state.remainingHoldMs = c.remainingHoldMs;
        state.lastReadMs = c.lastReadMs;

        // Each read also moves `lastReadMs` to now and either adopts the pending maximum or leaves
        // it waiting.
        EXPECT_NEAR (state.read (c.nowMs), c.expected, 1.0e-12) << c.name;
        EXPECT_EQ (state.pendingMaximum, c.expectedPending) << c.name;
        EXPECT_EQ (state.remainingHoldMs, c.expectedRemainingHoldMs) << c.name;
        EXPECT_EQ (state.lastReadMs, c.nowMs) << c.name;
    }
}

TEST (LevelMeterBallistics, FoldingKeepsTheMaximumAndStartsTheHoldAboveTheDisplay)
{
    // `fold` keeps the largest value pending. It starts the `holdMs` hold only when the new value
    // exceeds what is displayed, and a value below the pending maximum changes nothing.
    LevelMeter::Subscriber::MeterState state;
    state.holdMs = 33;
    state.displayed = 0.5;

    state.fold (0.4); // above pending, below display: no hold
    EXPECT_EQ (state.pendingMaximum, 0.4);
    EXPECT_EQ (state.remainingHoldMs, 0u);

    state.fold (0.8);
    EXPECT_EQ (state.pendingMaximum, 0.8);
    EXPECT_EQ (state.remainingHoldMs, 33u);

    state.remainingHoldMs = 5;
    state.fold (0.6); // below pending: nothing
    EXPECT_EQ (state.pendingMaximum, 0.8);
    EXPECT_EQ (state.remainingHoldMs, 5u);
}

//==============================================================================================
TEST (LevelMeterSubscriber, LevelAndPeakFollowTheirHoldAndDecay)
{
    LevelMeter meter;
    MessageThreadSubscriber subscriber;

    runOnMessageThread ([&]
    {
        subscriber->subscribeTo (meter);
        subscriber->nowMs = 10000;
        // This read sets the last read time to 10000, so the next read at 10033 measures 33 ms.
        subscriber->getLevel (0); // the display reads at its own pace: one read before the level
        subscriber->getPeakLevel (0);

        ASSERT_TRUE (meter.push ({ 0, 1.0 }));
        meter.timerCallback();

        struct Step
        {
            std::uint32_t nowMs;
            double level;
            double peak;
        };
        // Level hold is 33 ms, so by 11033 the whole second decays. Peak hold is 2000 ms: half of
        // it is left at 11033, and it is used up exactly at 12033, so the peak decays then. At
        // 20581 the level has decayed 8548 ms from 12033, more than 100 dB, and reads 0.
        const std::vector<Step> steps {
            { 10033, 1.0, 1.0 },                                      // taken over
            { 11033, oneSecondOfDecay, 1.0 },                         // level hold 33 ms, peak hold 2000 ms
            { 12033, oneSecondOfDecay * oneSecondOfDecay, oneSecondOfDecay }, // the peak hold ran out
            { 20581, 0.0, 0.0 },                                      // more than 100 dB
        };
        for (const auto& step : steps)
        {
            subscriber->nowMs = step.nowMs;
            EXPECT_NEAR (subscriber->getLevel (0), step.level, 1.0e-12) << "level at " << step.nowMs;
            EXPECT_NEAR (subscriber->getPeakLevel (0), step.peak, 1.0e-12) << "peak at " << step.nowMs;
        }

        // Out-of-range channels, above or below, read 0.
        EXPECT_EQ (subscriber->getLevel (2), 0.0);
        EXPECT_EQ (subscriber->getPeakLevel (-1), 0.0);
    });
}

TEST (LevelMeterSubscriber, DecayAndPeakHoldCanBeChanged)
{
    LevelMeter meter;
    MessageThreadSubscriber subscriber;

    runOnMessageThread ([&]
    {
        subscriber->subscribeTo (meter);
        // 20 dB of decay per second with no peak hold: after one second the peak is 10^(−20/20) =
        // 0.1.
        subscriber->setDecay (20.0);
        subscriber->setPeakHoldTime (0);
        subscriber->nowMs = 1000;
        subscriber->getLevel (0);
        subscriber->getPeakLevel (0);

        ASSERT_TRUE (meter.push ({ 0, 1.0 }));
        meter.timerCallback();
        subscriber->nowMs = 1100;
        EXPECT_EQ (subscriber->getPeakLevel (0), 1.0);
        subscriber->nowMs = 2100;
        EXPECT_NEAR (subscriber->getPeakLevel (0), 0.1, 1.0e-12); // 20 dB in a second, no hold

        // A resize restores the defaults.
        meter.prepareToPlay (3);
        ASSERT_TRUE (meter.push ({ 0, 1.0 }));
        meter.timerCallback(); // drops what was queued before the resize
        ASSERT_TRUE (meter.push ({ 0, 1.0 }));
        meter.timerCallback();
        subscriber->nowMs = 2200;
        EXPECT_EQ (subscriber->getPeakLevel (0), 1.0);
        subscriber->nowMs = 3200;
        EXPECT_EQ (subscriber->getPeakLevel (0), 1.0); // held 2000 ms again
    });
}

TEST (LevelMeterSubscriber, ClipFlagLatchesAtTheSinglePrecisionThreshold)
{
    struct Case
    {
        double level;
        bool clips;
    };
    // The clip threshold is the single-precision 1.001: the double 1.001 stays below it, while its
    // float rounding and 1.002 reach it.
    const std::vector<Case> cases {
        { 1.0, false }, { 1.001, false }, { static_cast<double> (1.001f), true }, { 1.002, true },
    };

    LevelMeter meter;
    MessageThreadSubscriber subscriber;

    runOnMessageThread ([&]
    {
        subscriber->subscribeTo (meter);
        for (const auto& c : cases)
        {
            // Clipping latches: it stays set after a quieter level on the same channel until
            // `resetClipping`.
            subscriber->resetClipping();
            ASSERT_TRUE (meter.push ({ 1, c.level }));
            ASSERT_TRUE (meter.push ({ 0, 0.5 }));
            meter.timerCallback();
            EXPECT_EQ (subscriber->isClipping (1), c.clips) << "level " << c.level;
            EXPECT_FALSE (subscriber->isClipping (0));

            ASSERT_TRUE (meter.push ({ 1, 0.1 }));
            meter.timerCallback();
            EXPECT_EQ (subscriber->isClipping (1), c.clips) << "stays set, level " << c.level;
        }
        subscriber->resetClipping();
        EXPECT_FALSE (subscriber->isClipping (1));
        // An out-of-range channel never reports clipping.
        EXPECT_FALSE (subscriber->isClipping (7));
    });
}

TEST (LevelMeterSubscriber, FewerChannelsThanTheMeterFoldIntoOne)
{
    LevelMeter meter; // stereo
    // A subscriber capped at one channel folds all the meter's channels into channel 0; the
    // 64-channel one follows the meter's stereo layout.
    MessageThreadSubscriber single (1);
    MessageThreadSubscriber wide (64);

    runOnMessageThread ([&]
    {
        single->subscribeTo (meter);
        wide->subscribeTo (meter);
        EXPECT_EQ (single->getNumChannels(), 1);
        EXPECT_EQ (single->channelCounts, std::vector<int> { 1 });
        EXPECT_EQ (wide->getNumChannels(), 2);

        // Channel 5 is beyond the meter's two channels yet folds into the single subscriber (0.9).
        // The −1 record at 0.95 does not reach it, and the wide subscriber drops both 5 and −1.
        for (const auto& level : std::vector<Level> { { 1, 0.75 }, { 0, 0.25 }, { 5, 0.9 }, { -1, 0.95 } })
            ASSERT_TRUE (meter.push (level));
        meter.timerCallback();

        single->nowMs = wide->nowMs = 1;
        EXPECT_EQ (single->getLevel (0), 0.9); // channel 5 folds in too
        EXPECT_EQ (wide->getLevel (0), 0.25);
        EXPECT_EQ (wide->getLevel (1), 0.75); // channels 5 and -1 ignored
    });
}

TEST (LevelMeterSubscriber, PreparingOnTheMessageThreadResizesSubscribersAtOnce)
{
    LevelMeter meter;
    MessageThreadSubscriber subscriber (64);

    runOnMessageThread ([&]
    {
        subscriber->subscribeTo (meter);
        // On the message thread the resize reaches subscribers before `prepareToPlay` returns.
        meter.prepareToPlay (6);
        EXPECT_EQ (subscriber->getNumChannels(), 6);
        meter.prepareToPlay (2);
        EXPECT_EQ (subscriber->getNumChannels(), 2);
        meter.prepareToPlay (2);
        // The first 2 comes from subscribing to the default stereo meter; preparing again with an
        // unchanged count reports nothing.
        EXPECT_EQ (subscriber->channelCounts, (std::vector<int> { 2, 6, 2 }));
    });
}

TEST (LevelMeterSubscriber, PreparingOnAnotherThreadResizesSubscribersOnTheMessageThread)
{
    LevelMeter meter;
    MessageThreadSubscriber subscriber (64);
    runOnMessageThread ([&] { subscriber->subscribeTo (meter); });

    // This thread stands for a host's thread, not JUCE's message thread.
    ASSERT_FALSE (isMessageThread());
    runOnMessageThread ([&] { subscriber->channelCounts.clear(); });
    // Off the message thread, the meter's own count changes at once, while subscribers learn of it
    // later on the message thread, so the test polls for it.
    meter.prepareToPlay (6);
    EXPECT_EQ (meter.getNumChannels(), 6);

    ASSERT_TRUE (waitUntil ([&] { return onMessageThread<int> ([&] { return subscriber->getNumChannels(); }) == 6; }));
    runOnMessageThread ([&]
    {
        EXPECT_EQ (subscriber->channelCounts, std::vector<int> { 6 });
        EXPECT_EQ (subscriber->callsOffTheMessageThread, 0);
    });
}

TEST (LevelMeterSubscriber, ChangingTheChannelCountDropsLevelsQueuedBefore)
{
    LevelMeter meter;
    MessageThreadSubscriber subscriber;

    runOnMessageThread ([&]
    {
        subscriber->subscribeTo (meter);
        ASSERT_TRUE (meter.push ({ 0, 0.5 }));
        ASSERT_TRUE (meter.push ({ 1, 0.5 }));
        // Levels queued before the resize are discarded at the next drain rather than delivered
        // against the new layout.
        meter.prepareToPlay (3);
        meter.timerCallback();
        EXPECT_TRUE (subscriber->levels.empty());

        ASSERT_TRUE (meter.push ({ 2, 0.3 }));
        meter.timerCallback();
        ASSERT_EQ (subscriber->levels.size(), 1u);
        EXPECT_EQ (subscriber->levels[0].channel, 2);
        EXPECT_EQ (subscriber->levels[0].level, 0.3);
    });
}

TEST (LevelMeterSubscriber, ResubscribingToTheSameMeterKeepsTheSubscriber)
{
    LevelMeter meter;
    MessageThreadSubscriber subscriber;

    runOnMessageThread ([&]
    {
        subscriber->subscribeTo (meter);
        // Subscribing twice to the same meter leaves a single subscription, so each level arrives
        // once.
        subscriber->subscribeTo (meter);
        ASSERT_TRUE (meter.push ({ 0, 0.5 }));
        meter.timerCallback();
        EXPECT_EQ (subscriber->levels.size(), 1u);

        subscriber->unsubscribe();
        ASSERT_TRUE (meter.push ({ 0, 0.5 }));
        meter.timerCallback();
        EXPECT_EQ (subscriber->levels.size(), 1u);
        // Subscribing a null subscriber yields an inactive handle.
        EXPECT_EQ (meter.subscribe (nullptr).isActive(), false);
    });
}

//==============================================================================================
TEST (LevelMeterDelivery, LevelsFromTheAudioThreadReachSubscribersOnTheMessageThread)
{
    LevelMeter meter; // created on a thread that is not the message thread, as a host does
    meter.prepareToPlay (2);
    MessageThreadSubscriber subscriber;
    runOnMessageThread ([&] { subscriber->subscribeTo (meter); });

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    block.setSample (0, 10, 0.5f);
    block.setSample (0, 20, -0.25f);
    block.setSample (1, 30, -0.75f);
    // Each channel's peak is the largest absolute sample: channel 0 gives max(0.5, 0.25) = 0.5 and
    // channel 1 gives 0.75. Delivery waits for the shared timer.
    meter.process (block);

    ASSERT_TRUE (waitUntil ([&] { return onMessageThread<size_t> ([&] { return subscriber->levels.size(); }) >= 2; }));
    runOnMessageThread ([&]
    {
        ASSERT_EQ (subscriber->levels.size(), 2u);
        EXPECT_EQ (subscriber->levels[0].channel, 0);
        EXPECT_EQ (subscriber->levels[0].level, 0.5);
        EXPECT_EQ (subscriber->levels[1].channel, 1);
        EXPECT_EQ (subscriber->levels[1].level, 0.75);
        EXPECT_GE (subscriber->updates, 1);
        EXPECT_EQ (subscriber->callsOffTheMessageThread, 0);
        subscriber->nowMs = 5;
        EXPECT_EQ (subscriber->getLevel (1), 0.75);
    });
}

TEST (LevelMeterDelivery, EveryFormOfProcessPushesEachChannelsPeak)
{
    LevelMeter meter;
    MessageThreadSubscriber subscriber (64);

    juce::AudioBuffer<double> doubles (3, 16);
    doubles.clear();
    doubles.setSample (0, 3, -0.125);
    doubles.setSample (2, 15, 0.875);
    juce::AudioBuffer<float> floats (1, 0);

    runOnMessageThread ([&]
    {
        subscriber->subscribeTo (meter);
        // The buffer form pushes all three channels. The pointer form with 1 channel pushes only
        // channel 0. An empty one-channel float block pushes 0 for channel 0. Records arrive in
        // push order.
        meter.process (doubles);
        meter.process (doubles.getArrayOfReadPointers(), 1, 16);
        meter.process (floats); // an empty block peaks at 0
        meter.timerCallback();

        const std::vector<std::pair<int, double>> expected { { 0, 0.125 }, { 1, 0.0 }, { 2, 0.875 }, { 0, 0.125 }, { 0, 0.0 } };
        ASSERT_EQ (subscriber->levels.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (subscriber->levels[i].channel, expected[i].first) << i;
            EXPECT_EQ (subscriber->levels[i].level, expected[i].second) << i;
        }
    });
}

TEST (LevelMeterDelivery, MeterDestroyedOffTheMessageThreadResetsSubscribersThere)
{
    MessageThreadSubscriber subscriber;
    auto meter = std::make_unique<LevelMeter>();

    runOnMessageThread ([&]
    {
        subscriber->subscribeTo (*meter);
        ASSERT_TRUE (meter->push ({ 0, 0.8 }));
        meter->timerCallback();
        subscriber->nowMs = 1;
        EXPECT_EQ (subscriber->getLevel (0), 0.8);
        subscriber->updates = 0;
    });

    // Destroying the meter off the message thread still resets its subscribers there, sends an
    // update, and drops the displayed level to 0.
    meter.reset(); // on this thread, not the message thread
    drainMessageThread();

    runOnMessageThread ([&]
    {
        EXPECT_GE (subscriber->updates, 1);
        EXPECT_EQ (subscriber->callsOffTheMessageThread, 0);
        subscriber->nowMs = 2; // without the reset the display would still show about 0.8
        EXPECT_EQ (subscriber->getLevel (0), 0.0);
    });
}

TEST (LevelMeterDelivery, MetersShareOneTimerThatEndsWithTheLastOfThem)
{
    std::weak_ptr<LevelMeter::SharedTimer> first;
    {
        LevelMeter a;
        auto b = std::make_unique<LevelMeter>();
        // All meters share one timer. Meters and `getInstance` callers keep it alive, so the weak
        // pointer expires only after both are gone, and a later meter gets a new instance.
        auto timer = LevelMeter::SharedTimer::getInstance();
        first = timer;
        EXPECT_EQ (timer->getNumMeters(), 2u);
        EXPECT_TRUE (onMessageThread<bool> ([&] { return timer->isTimerRunning(); }));
        timer.reset();
        b.reset();
        EXPECT_FALSE (first.expired());
    }
    EXPECT_TRUE (first.expired());
    drainMessageThread(); // the old timer is deleted there

    LevelMeter c;
    auto second = LevelMeter::SharedTimer::getInstance();
    EXPECT_EQ (second->getNumMeters(), 1u);
    EXPECT_TRUE (onMessageThread<bool> ([&] { return second->isTimerRunning(); }));
}

TEST (LevelMeterDelivery, TimerStopsAtTheFirstTickWithoutMeters)
{
    auto timer = LevelMeter::SharedTimer::getInstance();
    {
        LevelMeter meter;
        // A strong reference keeps the timer object alive after its last meter goes, but the timer
        // stops running at its next tick.
        EXPECT_TRUE (onMessageThread<bool> ([&] { return timer->isTimerRunning(); }));
    }
    EXPECT_EQ (timer->getNumMeters(), 0u);
    EXPECT_TRUE (waitUntil ([&] { return ! onMessageThread<bool> ([&] { return timer->isTimerRunning(); }); }));
}

//==============================================================================================
TEST (LevelMeterQueue, UnreservedQueueHoldsOneBlockAndCountsTheRest)
{
    // Without `reserve` the queue has one block of 127 records. Pushes beyond that fail and are
    // counted as dropped, and the accepted records pop in FIFO order.
    Queue queue;
    EXPECT_EQ (queue.getCapacity(), 127u);
    int accepted = 0;
    for (int i = 0; i < 130; ++i)
        accepted += queue.push ({ i, (double) i }) ? 1 : 0;
    EXPECT_EQ (accepted, 127);
    EXPECT_EQ (queue.getNumDropped(), 3u);

    Level level;
    for (int i = 0; i < 127; ++i)
    {
        ASSERT_TRUE (queue.pop (level));
        EXPECT_EQ (level.channel, i);
    }
    EXPECT_FALSE (queue.pop (level));
}

TEST (LevelMeterQueue, ReservedQueueGrowsToItsBoundWithoutAllocatingInPush)
{
    Queue queue;
    // `reserve` adds blocks up to `maxBlocks`: 127 records in the first, 255 in the second, 511 in
    // each further one.
    queue.reserve();
    EXPECT_EQ (queue.getNumBlocks(), Queue::maxBlocks);
    const auto capacity = 127u + 255u + 511u * (Queue::maxBlocks - 2);
    ASSERT_EQ (queue.getCapacity(), capacity);

    // Three rounds show that the grown ring is reused after each empty-out: no allocation in push,
    // exactly 10 drops per round, and order kept.
    for (int round = 0; round < 3; ++round)
    {
        const auto droppedBefore = queue.getNumDropped();
        size_t accepted = 0;
        {
            quivet::test::ScopedAllocationCounter allocations;
            for (size_t i = 0; i < capacity + 10; ++i)
                accepted += queue.push ({ (int) i, 0.0 }) ? 1 : 0;
            EXPECT_EQ (allocations.count(), 0u) << "round " << round;
        }
        EXPECT_EQ (accepted, capacity) << "round " << round;
        EXPECT_EQ (queue.getNumDropped() - droppedBefore, 10u) << "round " << round;

        Level level;
        for (size_t i = 0; i < capacity; ++i)
        {
            ASSERT_TRUE (queue.pop (level));
            ASSERT_EQ (level.channel, (int) i) << "round " << round;
        }
        EXPECT_FALSE (queue.pop (level));
    }
}

TEST (LevelMeterQueue, InterleavedPushesAndPopsKeepOrderAndAccountForEveryRecord)
{
    for (const unsigned seed : { 1u, 2u, 3u, 4u })
    {
        Queue queue;
        std::mt19937 random (seed);
        std::vector<int> accepted, popped;
        accepted.reserve (700000);
        popped.reserve (700000);
        int next = 0;

        for (int step = 0; step < 1000; ++step)
        {
            if (step == 100)
                queue.reserve(); // grows while records wait, the consumer part-way through a block

            // Bursts of up to 599 pushes exceed the unreserved 127, so drops are certain. The
            // counter covers every step, including those before `reserve`, so neither push nor pop
            // may allocate at any time.
            const int pushes = (int) (random() % 600);
            const int pops = (int) (random() % 600);
            quivet::test::ScopedAllocationCounter allocations;
            for (int i = 0; i < pushes; ++i, ++next)
                if (queue.push ({ next, 0.0 }))
                    accepted.push_back (next);
            Level level;
            for (int i = 0; i < pops && queue.pop (level); ++i)
                popped.push_back (level.channel);
            ASSERT_EQ (allocations.count(), 0u) << "seed " << seed << ", step " << step;
        }

        Level level;
        while (queue.pop (level))
            popped.push_back (level.channel);
        EXPECT_EQ (popped, accepted) << "seed " << seed;
        // Every pushed index is either popped or counted as dropped.
        EXPECT_EQ (accepted.size() + queue.getNumDropped(), (size_t) next) << "seed " << seed;
        EXPECT_GT (queue.getNumDropped(), 0u) << "seed " << seed;
    }
}

TEST (LevelMeterQueue, ProducerAndConsumerThreadsAgreeOnEveryRecord)
{
    // Run under ThreadSanitizer as well: the producer grows the ring while the consumer reads.
    constexpr int total = 300000;
    Queue queue;
    std::atomic<bool> producerDone { false };
    std::vector<int> popped;
    popped.reserve (total);

    std::thread consumer ([&]
    {
        Level level;
        for (;;)
        {
            // `done` is read before draining. A drain that finds nothing after the producer
            // finished therefore proves the queue is empty, whereas reading it after could miss
            // records pushed in between.
            const bool done = producerDone.load();
            bool any = false;
            while (queue.pop (level))
            {
                popped.push_back (level.channel);
                any = true;
            }
            if (done && ! any)
                return;
            std::this_thread::yield();
        }
    });

    std::thread producer ([&]
    {
        for (int i = 0; i < total; ++i)
        {
            if (i == 1000)
                queue.reserve();
            queue.push ({ i, (double) i });
        }
        producerDone = true;
    });

    producer.join();
    consumer.join();

    EXPECT_EQ (popped.size() + queue.getNumDropped(), (size_t) total);
    // Strictly increasing indices show FIFO order with no duplicates.
    for (size_t i = 1; i < popped.size(); ++i)
        ASSERT_LT (popped[i - 1], popped[i]) << i;
}

//==============================================================================================
TEST (LevelMeterDelivery, ProcessingAfterPreparationAllocatesNothingEvenWhenTheQueueIsFull)
{
    LevelMeter meter;
    meter.prepareToPlay (2);
    juce::AudioBuffer<float> block (2, 32);
    block.clear();

    // Each stereo block pushes 2 records, so `blocks` = capacity pushes twice the capacity; at
    // least capacity records, that is `blocks`, must be dropped.
    const auto blocks = (int) meter.getQueueCapacity(); // twice the capacity in records
    runOnMessageThread ([&] // no drain can run meanwhile
    {
        // Processing runs on the message thread itself, so the shared timer cannot drain the queue
        // until it finishes.
        quivet::test::ScopedAllocationCounter onThisThread;
        for (int i = 0; i < blocks; ++i)
            meter.process (block);
        EXPECT_EQ (onThisThread.count(), 0u);
    });
    EXPECT_GE (meter.getNumDroppedLevels(), (std::uint64_t) blocks);
}

TEST (LevelMeterDelivery, AudioMessageAndHostThreadsRunTogether)
{
    // Run under ThreadSanitizer as well. The audio thread meters blocks, the shared timer
    // drains on the message thread where the subscriber reads, and a host thread creates and
    // destroys other meters meanwhile.
    constexpr int numBlocks = 20000;
    auto meter = std::make_unique<LevelMeter>();
    meter->prepareToPlay (2);

    struct ReadingSubscriber : RecordingSubscriber
    {
        // Each update advances the clock 33 ms and reads both channels, so display reads race with
        // the audio thread's pushes.
        void onLevelsUpdated() override
        {
            RecordingSubscriber::onLevelsUpdated();
            nowMs += 33;
            getLevel (0);
            getPeakLevel (1);
        }
    };
    auto subscriber = std::make_unique<ReadingSubscriber>();
    runOnMessageThread ([&] { subscriber->subscribeTo (*meter); });

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 32);
        for (int i = 0; i < numBlocks; ++i)
        {
            block.clear();
            // Each block carries 0.5 on one channel and silence on the other, so every delivered
            // level must be 0 or 0.5.
            block.setSample (i % 2, i % 32, 0.5f);
            meter->process (block);
            if (i % 64 == 0)
                std::this_thread::yield();
        }
    });

    std::thread host ([&]
    {
        for (int i = 0; i < 500; ++i)
        {
            // Short-lived meters created and destroyed on the host thread exercise the shared
            // timer's registration while the audio meter is running.
            LevelMeter other;
            other.prepareToPlay (1 + i % 3);
            other.push ({ 0, 0.25 });
        }
    });

    audio.join();
    host.join();

    // Two records per block, each either delivered or counted as dropped.
    const auto expected = (std::uint64_t) numBlocks * 2;
    ASSERT_TRUE (waitUntil ([&]
    {
        return onMessageThread<std::uint64_t> ([&] { return (std::uint64_t) subscriber->levels.size(); })
                   + meter->getNumDroppedLevels()
               == expected;
    }));

    runOnMessageThread ([&]
    {
        EXPECT_EQ (subscriber->callsOffTheMessageThread, 0);
        for (const auto& level : subscriber->levels)
        {
            ASSERT_TRUE (level.channel == 0 || level.channel == 1);
            ASSERT_TRUE (level.level == 0.0 || level.level == 0.5);
        }
        // The subscriber is destroyed on the message thread, before the meter it follows.
        subscriber.reset();
    });
    meter.reset();
}

} // namespace
