#include "support/StandInContext.h"
#include "support/TestMessageThread.h"

#include "source/dsp/DelayLineList.h"

#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using quivet::test::isMessageThread;
using quivet::test::runOnMessageThread;
using quivet::test::StandInContext;
using Set = juce::AudioChannelSet;
using Log = std::vector<std::string>;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

std::string gone (int id) { return "gone " + std::to_string (id); }
std::string updated (int id) { return "updated " + std::to_string (id); }
std::string mainUpdated (flat::ParameterType type) { return "main " + TypedParameter::getParameterId (type).toStdString(); }

/** Writes down every notification; for a point that is gone, whether it could still be looked
    up, and, when probing, its position read through the pointer last announced for it (the
    point must still exist then: the sanitizer builds catch a read of a destroyed one). */
class Recorder : public DelayLineList::Subscriber
{
public:
    explicit Recorder (DelayLineList& observed) : list (observed) {}

    void onDelayLineUpdated (int id, const DelayLine* line) override
    {
        onMessageThreadOnly = onMessageThreadOnly && isMessageThread();
        if (line != nullptr)
        {
            log.push_back (updated (id));
            known[id] = line;
        }
        else
        {
            auto entry = gone (id) + (list.getDelayLine (id) != nullptr ? " (still listed)" : "");
            if (probeGone && known.count (id) != 0)
                entry += " (at " + juce::String (known[id]->getPosition()).toStdString() + ")";
            known.erase (id);
            log.push_back (entry);
        }
        if (onUpdate)
            onUpdate (id, line);
    }

    void mainParameterUpdated (const MainParameter& parameter) override
    {
        onMessageThreadOnly = onMessageThreadOnly && isMessageThread();
        log.push_back (mainUpdated (parameter.getType()));
    }

    Log take() { return std::exchange (log, {}); }

    DelayLineList& list;
    Log log;
    std::map<int, const DelayLine*> known;
    bool probeGone = false;
    bool onMessageThreadOnly = true;
    std::function<void (int, const DelayLine*)> onUpdate;
};

/** A test context's list with one recording subscriber, prepared for stereo as the processor
    prepares it (on the test thread, the host's). */
class DelayLineListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context = quivet::test::makeOnMessageThread<StandInContext>();
        runOnMessageThread ([this]
        {
            recorder = std::make_unique<Recorder> (list());
            recorder->subscribe (list());
            recorder->take();
        });
        context->takeLatencies(); // the PitchEnabled parameter's first announcement reports 0
    }

    void TearDown() override
    {
        runOnMessageThread ([this] { recorder.reset(); });
        quivet::test::destroyOnMessageThread (context);
    }

    DelayLineList& list() { return context->list; }

    void prepare (const Set& out = Set::stereo(), int maximumBlockSize = blockSize)
    {
        list().prepare ({ sampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) out.size() }, { Set::stereo(), out });
    }

    /** Runs fn on the message thread and returns what the recorder heard meanwhile. */
    Log heard (const std::function<void()>& fn)
    {
        Log log;
        runOnMessageThread ([&]
        {
            recorder->take();
            fn();
            log = recorder->take();
        });
        return log;
    }

    std::vector<int> ids()
    {
        std::vector<int> result;
        runOnMessageThread ([&] { result = list().getIds(); });
        return result;
    }

    int create (double positionBars)
    {
        int id = -1;
        runOnMessageThread ([&]
        {
            list().createDelayLine (positionBars);
            id = list().getIds().back();
        });
        return id;
    }

    void setText (int id, flat::ParameterType type, const char* text)
    {
        runOnMessageThread ([&] { list().setTextValue (id, type, text, false); });
    }

    std::unique_ptr<StandInContext> context;
    std::unique_ptr<Recorder> recorder;
};

//==============================================================================================
TEST_F (DelayLineListTest, NotificationsComeInOrderForAddDuplicateRemoveAndRemoveAll)
{
    prepare();
    EXPECT_EQ (context->takeLatencies(), std::vector<int> { 0 }); // prepared with no points

    int a = -1, b = -1, copy = -1;
    auto log = heard ([&]
    {
        list().createDelayLine (0.25);
        a = list().getIds().back();
        list().createDelayLine (0.5);
        b = list().getIds().back();
        copy = list().duplicateDelayLine (a);
    });
    EXPECT_EQ (log, (Log { updated (a), updated (b), updated (copy) }));
    EXPECT_EQ (context->takeLatencies(), std::vector<int> { 0 }); // the first point only

    log = heard ([&] { EXPECT_TRUE (list().removeDelayLine (b)); });
    EXPECT_EQ (log, (Log { gone (b) })); // after the point is gone

    // Taken out in one step, then announced while they still exist.
    recorder->probeGone = true;
    log = heard ([&] { list().removeAllDelayLines(); });
    recorder->probeGone = false;
    EXPECT_EQ (log, (Log { gone (a) + " (at 0.25)", gone (copy) + " (at 0.25)" }));
    EXPECT_TRUE (ids().empty());
    EXPECT_TRUE (context->takeLatencies().empty()); // removing reports nothing

    log = heard ([&] { list().removeAllDelayLines(); });
    EXPECT_TRUE (log.empty());
    EXPECT_TRUE (recorder->onMessageThreadOnly);
}

TEST_F (DelayLineListTest, SubscribingReplaysEveryPointThenEveryGlobalParameter)
{
    const auto a = create (0.25), b = create (1.0);
    Recorder late (list());
    Log log;
    runOnMessageThread ([&]
    {
        late.subscribe (list());
        log = late.take();
        late.subscribe (list()); // a second subscribe replaces the first subscription
        late.take();
        list().createDelayLine (2.0);
        log.push_back ("then " + std::to_string (late.take().size()));
    });

    const Log expected {
        updated (a), updated (b),
        mainUpdated (flat::ParameterType_Volume), mainUpdated (flat::ParameterType_Center), mainUpdated (flat::ParameterType_LFE),
        mainUpdated (flat::ParameterType_Pan), mainUpdated (flat::ParameterType_FrontRear), mainUpdated (flat::ParameterType_TopBottom),
        mainUpdated (flat::ParameterType_HiPass), mainUpdated (flat::ParameterType_LowPass), mainUpdated (flat::ParameterType_Pitch),
        mainUpdated (flat::ParameterType_VolumeEnabled), mainUpdated (flat::ParameterType_PanEnabled),
        mainUpdated (flat::ParameterType_HiPassLowPassEnabled), mainUpdated (flat::ParameterType_PitchEnabled),
        mainUpdated (flat::ParameterType_DryWet),
        "then 1",
    };
    EXPECT_EQ (log, expected);
    runOnMessageThread ([&] { late.take(); });
}

TEST_F (DelayLineListTest, DuplicateCarriesPositionAndOffsetsWithANewId)
{
    const auto source = create (0.5);
    setText (source, flat::ParameterType_Volume, "-9");
    setText (source, flat::ParameterType_Pan, "40");
    setText (source, flat::ParameterType_LowPass, "3000");

    int copy = -1, missing = 0;
    const auto log = heard ([&]
    {
        copy = list().duplicateDelayLine (source);
        missing = list().duplicateDelayLine (12345678);
    });
    EXPECT_EQ (missing, -1);
    EXPECT_EQ (log, (Log { updated (copy) })); // nobody hears of the unknown id
    EXPECT_GT (copy, source);
    EXPECT_EQ (ids(), (std::vector<int> { source, copy }));

    const auto* original = list().getDelayLine (source);
    const auto* duplicate = list().getDelayLine (copy);
    EXPECT_DOUBLE_EQ (duplicate->getPosition(), 0.5);
    for (const auto type : DelayLine::getBindingTypes())
        EXPECT_NEAR (duplicate->findParameter (type)->gridValue.load(), original->findParameter (type)->gridValue.load(), 1.0e-5f)
            << TypedParameter::getParameterId (type);
    EXPECT_FLOAT_EQ (duplicate->getControlValues().volumeDb, -9.0f);
    EXPECT_FLOAT_EQ (duplicate->getControlValues().pan, 40.0f);
    EXPECT_FLOAT_EQ (duplicate->getControlValues().lowPassHz, 3000.0f);
}

TEST_F (DelayLineListTest, EditsByIdNotifyOnlyWhenAsked)
{
    const auto id = create (0.5);

    EXPECT_TRUE (heard ([&] { list().setPosition (id, 0.75, false); }).empty());
    EXPECT_DOUBLE_EQ (list().getDelayLine (id)->getPosition(), 0.75);
    EXPECT_EQ (heard ([&] { list().setPosition (id, 1.0, true); }), (Log { updated (id) }));
    EXPECT_TRUE (heard ([&] { list().setTextValue (id, flat::ParameterType_Volume, "-3", false); }).empty());
    EXPECT_EQ (heard ([&] { list().setTextValue (id, flat::ParameterType_Volume, "-4", true); }), (Log { updated (id) }));
    EXPECT_EQ (heard ([&] { list().resetDelayLineParameter (id, flat::ParameterType_Volume); }), (Log { updated (id) }));
    EXPECT_FLOAT_EQ (list().getDelayLine (id)->getControlValues().volumeDb, 0.0f);

    // The dual rows' move: position and both values are in place when the one notification comes.
    std::string seen;
    recorder->onUpdate = [&seen] (int, const DelayLine* line)
    {
        const auto v = line->getControlValues();
        seen = juce::String (line->getPosition()).toStdString() + " " + juce::String (v.pan).toStdString() + " "
             + juce::String (v.frontRear).toStdString();
    };
    const auto log = heard ([&]
    {
        list().setPosition (id, 1.5, flat::ParameterType_Pan, 0.25f, flat::ParameterType_FrontRear, 0.75f);
    });
    recorder->onUpdate = {};
    EXPECT_EQ (log, (Log { updated (id) }));
    EXPECT_EQ (seen, "1.5 50 50");
    EXPECT_EQ (heard ([&] { list().setPosition (id, 2.0, flat::ParameterType_Volume, 0.0f); }), (Log { updated (id) }));

    // Unknown ids: nothing happens.
    constexpr int unknown = 987654321;
    const auto silence = heard ([&]
    {
        list().setPosition (unknown, 1.0, true);
        list().setPosition (unknown, 1.0, flat::ParameterType_Pan, 0.5f);
        list().setTextValue (unknown, flat::ParameterType_Volume, "0", true);
        list().resetDelayLineParameter (unknown, flat::ParameterType_Volume);
        EXPECT_FALSE (list().removeDelayLine (unknown));
        EXPECT_EQ (list().getDelayLine (unknown), nullptr);
    });
    EXPECT_TRUE (silence.empty());
}

TEST_F (DelayLineListTest, PositionThatIsNotANumberCreatesNoPoint)
{
    const auto log = heard ([&]
    {
        list().createDelayLine (std::numeric_limits<double>::quiet_NaN());
        list().createDelayLine (flat::ParameterType_Pan, std::numeric_limits<double>::infinity(), 0.5f);
    });
    EXPECT_TRUE (log.empty());
    EXPECT_TRUE (ids().empty());
}

TEST_F (DelayLineListTest, AtTheCapNothingIsCreatedOrDuplicatedAndEachRefusalSaysSo)
{
    // Unprepared: the points build no pitch shifters.
    runOnMessageThread ([&]
    {
        for (int i = 0; i < DelayLineList::maximumPoints; ++i)
            list().createDelayLine (0.01 * i);
    });
    const auto before = ids();
    ASSERT_EQ ((int) before.size(), DelayLineList::maximumPoints);

    quivet::test::LogCapture log;
    int duplicate = 0;
    const auto heardAtCap = heard ([&]
    {
        list().createDelayLine (2.0);
        list().createDelayLine (flat::ParameterType_Volume, 2.0, 0.7f);
        duplicate = list().duplicateDelayLine (before.front());
    });

    EXPECT_EQ (duplicate, -1);
    EXPECT_TRUE (heardAtCap.empty());
    EXPECT_EQ (ids(), before);
    EXPECT_EQ (log.countContaining ("No delay point added: an instance holds at most 128 points"), 3);

    // One gone, one place free again.
    runOnMessageThread ([&] { list().removeDelayLine (before.back()); });
    runOnMessageThread ([&] { duplicate = list().duplicateDelayLine (before.front()); });
    EXPECT_GT (duplicate, before.back());
    EXPECT_EQ ((int) ids().size(), DelayLineList::maximumPoints);
}

TEST_F (DelayLineListTest, LevelMeterSubscriptionReachesThePoint)
{
    struct MeterView : LevelMeter::Subscriber
    {
        MeterView() : LevelMeter::Subscriber (&LevelMeter::Scale::getDefault(), 16) {}
        void channelCountChanged (int) override {}
    };
    const auto id = create (0.0);
    runOnMessageThread ([&]
    {
        MeterView view;
        EXPECT_TRUE (list().subscribeToLevelMeter (id, view).isActive());
        EXPECT_FALSE (list().subscribeToLevelMeter (id + 1000, view).isActive());
    });
}

TEST_F (DelayLineListTest, GlobalChangeReachesEveryPointThenTheSubscribers)
{
    const auto a = create (0.25), b = create (0.5);
    context->takeLatencies();

    const auto log = heard ([&]
    {
        auto& volume = context->parameter (flat::ParameterType_Volume);
        volume.setValueNotifyingHost (volume.convertTo0to1 (-12.0f));
    });
    EXPECT_EQ (log, (Log { updated (a), updated (b), mainUpdated (flat::ParameterType_Volume) }));
    EXPECT_TRUE (context->takeLatencies().empty());
    EXPECT_NEAR (list().getDelayLine (b)->getControlValues().volumeDb, -12.0f, 0.01f);

    context->setGlobal (flat::ParameterType_PitchEnabled, 0.0f);
    EXPECT_EQ (context->takeLatencies(), std::vector<int> { 0 });
}

TEST_F (DelayLineListTest, LatencyFollowsThePitchSwitchPreparationAndFirstPoint)
{
    prepare();
    create (0.25);
    create (0.5);
    context->takeLatencies();

    context->setGlobal (flat::ParameterType_PitchEnabled, 1.0f);
    EXPECT_EQ (context->takeLatencies(), std::vector<int> { 4800 });
    EXPECT_EQ (list().getLatencySamples(), 4800);

    // Re-prepared at another rate: the largest latency of the points.
    list().prepare ({ 44100.0, blockSize, 2 }, { Set::stereo(), Set::stereo() });
    EXPECT_EQ (context->takeLatencies(), std::vector<int> { 4410 });

    context->setGlobal (flat::ParameterType_PitchEnabled, 0.0f);
    EXPECT_EQ (context->takeLatencies(), std::vector<int> { 0 });

    // With pitch on, the first point of an empty list reports its own latency.
    context->setGlobal (flat::ParameterType_PitchEnabled, 1.0f);
    runOnMessageThread ([&] { list().removeAllDelayLines(); });
    context->takeLatencies();
    create (1.0);
    EXPECT_EQ (context->takeLatencies(), std::vector<int> { 4410 });
    runOnMessageThread ([&] { list().removeAllDelayLines(); });
    context->setGlobal (flat::ParameterType_PitchEnabled, 0.0f);
    EXPECT_EQ (context->takeLatencies(), std::vector<int> { 0 });
}

TEST_F (DelayLineListTest, PointsArePreparedBeforeTheAudioThreadCanReachThem)
{
    // Unprepared list: the point waits for the list's preparation.
    const auto early = create (0.25);
    EXPECT_FALSE (list().getDelayLine (early)->isPrepared());
    prepare (Set::create5point1());
    EXPECT_TRUE (list().getDelayLine (early)->isPrepared());

    bool preparedWhenAnnounced = false;
    recorder->onUpdate = [&] (int, const DelayLine* line) { preparedWhenAnnounced = line->isPrepared(); };
    const auto late = create (0.5);
    recorder->onUpdate = {};
    EXPECT_TRUE (preparedWhenAnnounced);
    EXPECT_EQ (list().getDelayLine (late)->getPreparedConfiguration().output, Set::create5point1());
}

// One history of the input for all points: the longest delay plus a block per input channel,
// whatever the number of points.
TEST_F (DelayLineListTest, OneInputHistoryServesEveryPoint)
{
    EXPECT_EQ (list().getHistoryMemoryBytes(), 0u);
    prepare();
    const auto stereoBytes = 2u * (480001u + blockSize) * sizeof (float);
    EXPECT_EQ (list().getHistoryMemoryBytes(), stereoBytes);
    for (int i = 0; i < 8; ++i)
        create (0.1 * i);
    EXPECT_EQ (list().getHistoryMemoryBytes(), stereoBytes);

    list().prepare ({ sampleRate, blockSize, 6 }, { Set::mono(), Set::create5point1() });
    EXPECT_EQ (list().getHistoryMemoryBytes(), stereoBytes / 2);
}

/** Renders blocks of silence with unit impulses on both input channels at the given samples;
    returns the first output channel's samples that are not silent. Runs `between (sample)`
    before each block. */
using Heard = std::vector<std::pair<long long, float>>;

Heard renderImpulses (DelayLineList& list, long long numSamples, const std::vector<long long>& impulses,
                      const std::function<void (long long)>& between = {})
{
    juce::AudioBuffer<float> bus (2, blockSize);
    Heard heard;
    for (long long start = 0; start < numSamples; start += blockSize)
    {
        if (between)
            between (start);
        bus.clear();
        for (const auto impulse : impulses)
            if (impulse >= start && impulse < start + blockSize)
                for (int c = 0; c < 2; ++c)
                    bus.setSample (c, (int) (impulse - start), 1.0f);
        auto block = juce::dsp::AudioBlock<float> (bus);
        list.process (block, { 4, 4 }, 120.0);
        for (int i = 0; i < blockSize; ++i)
            if (bus.getSample (0, i) != 0.0f)
                heard.emplace_back (start + i, bus.getSample (0, i));
    }
    return heard;
}

// A point made while audio runs starts silent: it echoes what came after its first block, not
// the input the points before it have heard.
TEST_F (DelayLineListTest, PointCreatedWhileAudioRunsEchoesOnlyWhatComesAfter)
{
    prepare();
    context->setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
    create (0.25); // 24000 samples

    const auto heard = renderImpulses (list(), 60000, { 0, 30000 }, [this] (long long start)
    {
        if (start == 10 * blockSize)
            create (0.125); // 12000 samples: the impulse at 0 would be due at 12000
    });
    EXPECT_EQ (heard, (Heard { { 24000, 1.0f }, { 42000, 1.0f }, { 54000, 1.0f } }));
}

// A reset (the host's, or the start of a bypass, in which no block reaches the points) forgets
// every echo due; what comes after is echoed as before.
TEST_F (DelayLineListTest, ResetForgetsEveryEchoDue)
{
    prepare();
    context->setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
    create (0.25);
    create (0.5);

    const auto heard = renderImpulses (list(), 80000, { 0, 100, 30000 }, [this] (long long start)
    {
        if (start == 20 * blockSize)
            list().reset();
    });
    EXPECT_EQ (heard, (Heard { { 54000, 1.0f }, { 78000, 1.0f } }));
}

// However far a point lies and however slow the tempo, its echo comes 10 s later.
TEST_F (DelayLineListTest, DelayStopsAtTenSeconds)
{
    prepare();
    context->setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
    create (20.0); // 40 s at 120 BPM

    EXPECT_EQ (renderImpulses (list(), 481000, { 0 }), (Heard { { 480000, 1.0f } }));
}

TEST_F (DelayLineListTest, WithoutPointsTheBusComesBackSilent)
{
    prepare();
    juce::AudioBuffer<float> bus (2, blockSize);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (bus.getWritePointer (c), 0.5f, blockSize);
    auto block = juce::dsp::AudioBlock<float> (bus);
    list().process (block, { 4, 4 }, 120.0);
    EXPECT_EQ (bus.getMagnitude (0, blockSize), 0.0f);
}

TEST_F (DelayLineListTest, TwoPointsGiveTheirSumWithoutTheInput)
{
    prepare();
    const auto near = create (0.0);
    const auto far = create (0.25);
    context->setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
    setText (near, flat::ParameterType_Volume, "-6");

    juce::AudioBuffer<float> bus (2, blockSize);
    std::vector<std::pair<long long, float>> left;
    for (long long start = 0; start < 24000 + blockSize; start += blockSize)
    {
        bus.clear();
        if (start == 0)
        {
            bus.setSample (0, 0, 1.0f);
            bus.setSample (1, 0, 1.0f);
        }
        auto block = juce::dsp::AudioBlock<float> (bus);
        list().process (block, { 4, 4 }, 120.0);
        for (int i = 0; i < blockSize; ++i)
            if (bus.getSample (0, i) != 0.0f)
                left.emplace_back (start + i, bus.getSample (0, i));
    }
    ASSERT_EQ (left.size(), 2u);
    EXPECT_EQ (left[0].first, 0);
    EXPECT_NEAR (left[0].second, 0.5011872f, 1.0e-5f); // the near point alone: no dry input
    EXPECT_EQ (left[1].first, 24000);
    EXPECT_FLOAT_EQ (left[1].second, 1.0f);
    juce::ignoreUnused (far);
}

TEST_F (DelayLineListTest, BusLongerThanPreparedIsRenderedPieceByPiece)
{
    prepare (Set::stereo(), 256);
    create (0.0125); // 25 ms at 120 BPM: 1200 samples
    context->setGlobal (flat::ParameterType_HiPassLowPassEnabled, 0.0f);

    juce::AudioBuffer<float> bus (2, 2048);
    bus.clear();
    bus.setSample (0, 100, 1.0f);
    auto block = juce::dsp::AudioBlock<float> (bus);
    list().process (block, { 4, 4 }, 120.0);

    for (int i = 0; i < 2048; ++i)
        EXPECT_EQ (bus.getSample (0, i), i == 1300 ? 1.0f : 0.0f) << i;
}

TEST_F (DelayLineListTest, ProcessingAndResetAllocateNothing)
{
    prepare (Set::create7point1point4());
    for (int i = 0; i < 4; ++i)
        create (0.1 * i);
    juce::AudioBuffer<float> bus (12, blockSize);
    bus.clear();
    auto block = juce::dsp::AudioBlock<float> (bus);

    for (const auto pitchOn : { false, true })
    {
        context->setGlobal (flat::ParameterType_PitchEnabled, pitchOn ? 1.0f : 0.0f);
        quivet::test::ScopedAllocationCounter allocations;
        for (int i = 0; i < 20; ++i)
        {
            list().process (block, { 4, 4 }, 120.0);
            if (i == 10)
                list().reset();
        }
        EXPECT_EQ (allocations.count(), 0u) << "pitch " << pitchOn;
    }
}

TEST_F (DelayLineListTest, SavedFormReplacesThePointsInOrderWithNewIds)
{
    const auto old = create (3.0);
    auto record = std::make_unique<flat::DelayLineListT>();
    for (const auto position : { 0.5, 0.25, 2.0 })
    {
        auto point = std::make_unique<flat::DelayLineT>();
        point->position = position;
        record->delayLines.push_back (std::move (point));
    }

    bool restored = false;
    const auto log = heard ([&] { restored = list().fromFlat (record.get()); });
    EXPECT_TRUE (restored);
    const auto now = ids();
    ASSERT_EQ (now.size(), 3u);
    EXPECT_GT (now[0], old);
    EXPECT_EQ (log, (Log { gone (old), updated (now[0]), updated (now[1]), updated (now[2]) }));
    std::vector<double> positions;
    for (const auto id : now)
        positions.push_back (list().getDelayLine (id)->getPosition());
    EXPECT_EQ (positions, (std::vector<double> { 0.5, 0.25, 2.0 }));

    const auto saved = list().toFlat();
    ASSERT_EQ (saved->delayLines.size(), 3u);
    EXPECT_DOUBLE_EQ (saved->delayLines[1]->position, 0.25);
    EXPECT_EQ (saved->delayLines[2]->parameters.size(), DelayLine::numBindings);

    // No record: false, and the points stay.
    runOnMessageThread ([&] { EXPECT_FALSE (list().fromFlat (nullptr)); });
    EXPECT_EQ (ids(), now);
}

// A restore on the host's thread: the new points are in at once, whole, for the audio thread
// and a save; the subscribers hear of it on the message thread, the old points while they
// still exist, and those are destroyed there.
TEST_F (DelayLineListTest, SwapFromAnotherThreadIsWholeAtOnceAndAnnouncedOnTheMessageThread)
{
    prepare();
    const auto a = create (0.25), b = create (0.5);
    recorder->take();

    auto record = std::make_unique<flat::DelayLineListT>();
    for (const auto position : { 1.0, 2.0, 3.0 })
    {
        auto point = std::make_unique<flat::DelayLineT>();
        point->position = position;
        record->delayLines.push_back (std::move (point));
    }

    Log log;
    {
        quivet::test::HeldMessageThread held;
        ASSERT_TRUE (list().fromFlat (record.get())); // this thread is not the message thread
        const auto saved = list().toFlat();
        ASSERT_EQ (saved->delayLines.size(), 3u);
        EXPECT_EQ (saved->delayLines[2]->position, 3.0);
        EXPECT_EQ (list().getNumDelayLines(), 3);
        EXPECT_TRUE (recorder->log.empty()); // nothing announced while the message thread is held
        recorder->probeGone = true;
        held.release();
    }
    quivet::test::drainMessageThread();
    runOnMessageThread ([&] { log = recorder->take(); recorder->probeGone = false; });

    const auto now = ids();
    ASSERT_EQ (now.size(), 3u);
    EXPECT_EQ (log, (Log { gone (a) + " (at 0.25)", gone (b) + " (at 0.5)", updated (now[0]), updated (now[1]), updated (now[2]) }));
    EXPECT_TRUE (recorder->onMessageThreadOnly);
    for (const auto id : now)
        EXPECT_TRUE (list().getDelayLine (id)->isPrepared());
}

//==============================================================================================
// The audio thread must never wait for the message thread's subscribers or latency callback:
// from inside each, another thread runs a block, which would block on the list's mutex if
// it were still held.
TEST_F (DelayLineListTest, SubscribersAndTheLatencyCallbackRunWithoutTheLock)
{
    prepare();
    juce::AudioBuffer<float> bus (2, blockSize);
    bus.clear();

    int calls = 0, blocked = 0;
    const auto audioBlockRuns = [&]
    {
        ++calls;
        std::atomic<bool> done { false };
        std::thread audio ([&]
        {
            auto block = juce::dsp::AudioBlock<float> (bus);
            list().process (block, { 4, 4 }, 120.0);
            done = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
        while (! done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        blocked += done ? 0 : 1;
        audio.join();
    };

    recorder->onUpdate = [&] (int, const DelayLine*) { audioBlockRuns(); };
    list().setLatencyCallback ([&] (int) { audioBlockRuns(); });
    runOnMessageThread ([&]
    {
        list().createDelayLine (0.25);   // update, latency
        list().createDelayLine (0.5);    // update
        list().duplicateDelayLine (list().getIds().front()); // update
        list().removeDelayLine (list().getIds().back());     // gone
        list().removeAllDelayLines();    // gone, gone
    });
    recorder->onUpdate = {};
    EXPECT_EQ (calls, 7);
    EXPECT_EQ (blocked, 0);
}

// Blocks run on an audio thread while the message thread adds, duplicates, moves, edits and
// removes points, a state thread saves them, and the host thread prepares the list again for
// another layout. Run it under ThreadSanitizer too.
TEST_F (DelayLineListTest, AudioRunsWhileTheListChangesOnOtherThreads)
{
    prepare (Set::create5point1());
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> bus (6, blockSize);
        juce::Random random (9);
        while (! stop)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    bus.setSample (c, i, random.nextFloat() - 0.5f);
            auto block = juce::dsp::AudioBlock<float> (bus);
            list().process (block, { 4, 4 }, 120.0);
            if (blocks % 16 == 0)
                list().reset();
            allFinite = allFinite && std::isfinite (bus.getMagnitude (0, blockSize));
            ++blocks;
        }
    });

    // Saves, and now and then a restore of what it saved, from a thread of its own.
    std::thread state ([&]
    {
        for (int round = 0; ! stop; ++round)
        {
            const auto saved = list().toFlat();
            for (const auto& point : saved->delayLines)
                ASSERT_EQ (point->parameters.size(), DelayLine::numBindings);
            if (round % 5 == 4)
                list().fromFlat (saved.get());
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    std::thread host ([&]
    {
        for (int round = 0; round < 6 && ! stop; ++round)
        {
            prepare (round % 2 == 0 ? Set::stereo() : Set::create5point1(), round % 3 == 0 ? 256 : blockSize);
            std::this_thread::sleep_for (std::chrono::milliseconds (15));
        }
    });

    for (int round = 0; round < 12; ++round)
    {
        runOnMessageThread ([&]
        {
            auto& l = list();
            l.createDelayLine (0.01 * round);
            l.createDelayLine (flat::ParameterType_Pan, 0.2, 0.3f);
            const auto now = l.getIds(); // a swap from the state thread may have come in between
            if (now.empty())
                return;
            const auto first = now.front();
            const auto copy = l.duplicateDelayLine (first);
            l.setPosition (copy, 0.05, true);
            l.setPosition (first, 0.1, flat::ParameterType_Volume, 0.4f, flat::ParameterType_Pan, 0.9f);
            l.setTextValue (copy, flat::ParameterType_HiPass, "500", true);
            auto& volume = context->parameter (flat::ParameterType_Volume);
            volume.setValueNotifyingHost (0.3f + 0.05f * (float) (round % 4));
            l.removeDelayLine (first);
            if (round % 4 == 3)
                l.removeAllDelayLines();
            if (round == 7)
                l.fromFlat (l.toFlat().get());
        });
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    host.join();
    stop = true;
    audio.join();
    state.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_TRUE (allFinite);

    // Every point, however it raced with the preparations, is prepared like the list: for 5.1,
    // the host thread's last round.
    runOnMessageThread ([&]
    {
        const auto last = list().getIds();
        for (const auto id : last)
            EXPECT_EQ (list().getDelayLine (id)->getPreparedConfiguration().output, Set::create5point1()) << id;
    });
}
} // namespace
