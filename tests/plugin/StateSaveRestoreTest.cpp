/*
 * Exercises saving and restoring a hosted processor's whole state: full round trips between fresh
 * instances, unusable input (random bytes, null data, empty data), states with one part removed,
 * and the order in which restores and program changes land. Each test edits or builds a state,
 * restores it from the host's thread or from the message thread, calls settle() so work posted to
 * the message thread has run, then checks points, parameters, settings and log lines.
 * HeldMessageThread keeps the message thread blocked, so a save or render made meanwhile shows
 * what the restore applied at once rather than later.
 */
#include "HostedProcessor.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using quivet::test::HeldMessageThread;
using quivet::test::HostedProcessor;
using quivet::test::LogCapture;
using quivet::test::runOnMessageThread;
using quivet::test::settle;
using Set = juce::AudioChannelSet;

// Builds one preset parameter record from a type and a real value; every other field keeps its
// default, so tests can hand-write a preset's parameter list.
std::unique_ptr<flat::ParameterValueT> record (flat::ParameterType type, float value)
{
    auto r = std::make_unique<flat::ParameterValueT>();
    r->type = type;
    r->value = value;
    return r;
}

juce::MemoryBlock pack (const flat::PluginStateT& state)
{
    return PluginStateBuffer::pack (state);
}

/** A fresh instance with its default state in place. */
class StateTest : public ::testing::Test
{
protected:
    // Settling before each test lets whatever the new instance posted to the message thread run
    // first, so the default state is complete before a test edits it.
    void SetUp() override { settle(); }

    /** The instance's saved state as objects, to edit and restore elsewhere. */
    std::unique_ptr<flat::PluginStateT> savedObjects() { return source.saveObjects(); }

    // The instance under test: tests edit it, save from it and restore into it.
    HostedProcessor source;
};

// The setting is read inside the message thread's call, where views read it, and copied out
// through the captured local.
bool snapToGrid (const HostedProcessor& hosted)
{
    bool snap = false;
    runOnMessageThread ([&] { snap = (bool) hosted->getSettingsValues().snapToGrid.getValue(); });
    return snap;
}

// Compares normalized values; on failure the parameter's name, cut to 100 characters, tells which
// one differs.
void expectDefaultParameters (const HostedProcessor& hosted)
{
    for (auto* parameter : hosted->getParameters())
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (100);
}

// The state every unusable restore must leave: four points at 0.25, 0.5, 0.75 and 1.0, snap to
// grid on, and every parameter at its default.
void expectDefaultState (const HostedProcessor& hosted)
{
    EXPECT_EQ (hosted.getPointPositions(), (std::vector<double> { 0.25, 0.5, 0.75, 1.0 }));
    EXPECT_TRUE (snapToGrid (hosted));
    expectDefaultParameters (hosted);
}
} // namespace

//==============================================================================================
TEST_F (StateTest, SaveRestoreIntoANewInstanceAndSaveAgainGivesEqualObjects)
{
    // Everything a state holds, away from its defaults.
    source.prepare();
    // Stereo in and 7.1.4 out; the second prepare runs the processor with that layout before any
    // state is edited.
    ASSERT_TRUE (source.setLayout (Set::stereo(), Set::create7point1point4()));
    source.prepare();
    settle();

    // The point and settings edits run on the message thread, as an editor would make them.
    runOnMessageThread ([&]
    {
        auto& list = source->getDelayLineList();
        // Replacing every point gives exactly two known ones: one at 0.125 with default
        // parameters, and one at 1.5 whose pan starts at 0.8 and whose volume and low pass are
        // then set as text.
        list.removeAllDelayLines();
        list.createDelayLine (0.125);
        list.createDelayLine (flat::ParameterType_Pan, 1.5, 0.8f);
        const auto id = list.getIds().back();
        list.setTextValue (id, flat::ParameterType_Volume, "-6", true);
        list.setTextValue (id, flat::ParameterType_LowPass, "1000", true);

        // The immediately called lambda builds the timeline settings in place, since the struct
        // has no constructor taking these fields.
        source->setTimelineSettings ([] { flat::TimelineSettingsT t; t.numBars = 8; t.zoom = 2.0; t.scrollX = 1.5; t.scrollY = 2.0; return t; }());
        source->updateGridSettings ([] (flat::GridSettingsT& g) { g.division = 16; g.divisionType = flat::DivisionType_Triplet; });
        source->setBpm (97.0, false, nullptr);
        source->setHostSyncEnabled (false, nullptr);
        source->setTooltipsEnabled (true);
        source->getSettingsValues().snapToGrid = false;
        source->getSettingsValues().settingsMenuOpen = true;
        source->getPluginChannelConfiguration().setPreferredChannelSet (Set::create5point1(), false);
    });
    // Real values for every global parameter, all away from their defaults; the zeroes turn each
    // stage's enable switch off.
    const std::pair<flat::ParameterType, float> values[] = {
        { flat::ParameterType_Volume, -12.0f }, { flat::ParameterType_Center, 30.0f },   { flat::ParameterType_LFE, -20.0f },
        { flat::ParameterType_Pan, 40.0f },     { flat::ParameterType_FrontRear, -50.0f }, { flat::ParameterType_TopBottom, 10.0f },
        { flat::ParameterType_HiPass, 120.0f }, { flat::ParameterType_LowPass, 8000.0f }, { flat::ParameterType_Pitch, -3.0f },
        { flat::ParameterType_VolumeEnabled, 0.0f }, { flat::ParameterType_PanEnabled, 0.0f },
        { flat::ParameterType_HiPassLowPassEnabled, 0.0f }, { flat::ParameterType_PitchEnabled, 0.0f },
        { flat::ParameterType_DryWet, 30.0f },
    };
    for (auto [type, value] : values)
        source.setParameter (type, value);

    // The reference snapshot, taken before anything else can touch the source.
    const auto first = source.saveObjects();
    ASSERT_NE (first, nullptr);
    // The edits above are what the source saves, whatever its timer did meanwhile.
    EXPECT_EQ (first->userSettings->bpm, 97.0);
    EXPECT_FALSE (first->userSettings->hostSyncEnabled);

    // A separate instance, so the comparison shows what the saved bytes alone carry.
    HostedProcessor target;
    target.restore (source.save()); // from the host's thread
    // The restore was called off the message thread; settling lets the part it posted there land
    // before saving again.
    settle();
    const auto second = target.saveObjects();
    ASSERT_NE (second, nullptr);

    // The settings menu's state is not carried over.
    EXPECT_TRUE (first->userSettings->settingsMenuOpen);
    // The restored instance saves the menu closed although the source saved it open; clearing the
    // flag in the first snapshot lets the full comparison below ignore it.
    EXPECT_FALSE (second->userSettings->settingsMenuOpen);
    first->userSettings->settingsMenuOpen = false;

    // A point's offset travels through its kind's range twice (saved as a value, restored as an
    // offset); with a skewed range the float result may move in its last bits.
    ASSERT_EQ (first->preset->delayLines->delayLines.size(), second->preset->delayLines->delayLines.size());
    // Each parameter value may differ by one part in a million of its size, for example 0.001 at a
    // value of 1000; after that check b's value is copied into a so the whole-object comparison
    // tests every other field exactly.
    for (size_t i = 0; i < first->preset->delayLines->delayLines.size(); ++i)
    {
        auto& a = *first->preset->delayLines->delayLines[i];
        const auto& b = *second->preset->delayLines->delayLines[i];
        ASSERT_EQ (a.parameters.size(), b.parameters.size());
        for (size_t k = 0; k < a.parameters.size(); ++k)
        {
            EXPECT_EQ (a.parameters[k]->type, b.parameters[k]->type);
            EXPECT_EQ (a.parameters[k]->negative, b.parameters[k]->negative);
            EXPECT_NEAR (a.parameters[k]->value, b.parameters[k]->value, std::abs (a.parameters[k]->value) * 1.0e-6f);
            a.parameters[k]->value = b.parameters[k]->value;
        }
    }
    // With the tolerated floats aligned and the menu flag cleared, the two snapshots must match in
    // every remaining field.
    EXPECT_TRUE (*first == *second);

    // A further trip changes nothing at all.
    HostedProcessor third;
    third.restore (target.save());
    settle();
    // A second round trip must reproduce the saved objects exactly, with no float tolerance.
    EXPECT_TRUE (*third.saveObjects() == *second);

    // Dry/wet is stored as the value set above, 30, and reaches the audio side as the proportion
    // 0.3 checked below.
    EXPECT_EQ (second->preset->dryWet, 30.0f);
    // The saved output set is the 5.1 preference set on the message thread, written as its speaker
    // arrangement string, not the running 7.1.4 layout.
    EXPECT_EQ (second->channelConfiguration->outputChannelSet, Set::create5point1().getSpeakerArrangementAsString().toStdString());

    // The own tempo and sync, which the audio thread renders with, came along too.
    EXPECT_EQ (target->getOwnBpm(), 97.0);
    EXPECT_FALSE (target->isHostSyncEnabled());
    EXPECT_FLOAT_EQ (target->getDryWetProportion(), 0.3f);
}

// A point at 3.0 and a -30 dB volume are set first so that a return to the default state is
// visible; the noise comes from a fixed seed and is the same on every run.
TEST_F (StateTest, RandomBytesLogTheVerificationErrorAndLeaveTheDefaultState)
{
    source.setPoints ({ 3.0 });
    source.setParameter (flat::ParameterType_Volume, -30.0f);

    juce::MemoryBlock noise (4096);
    juce::Random random (3);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    LogCapture log;
    source.restore (noise);
    settle();
    EXPECT_TRUE (log.contains (spdlog::level::err, "Verification of state information failed"));
    expectDefaultState (source);
}

// Null data with a nonzero size resets to the default state and, unlike random bytes, logs
// nothing.
TEST_F (StateTest, NullDataGivesTheDefaultStateSilently)
{
    source.setPoints ({ 3.0 });
    LogCapture log;
    source->setStateInformation (nullptr, 100);
    settle();
    expectDefaultState (source);
    EXPECT_TRUE (log.lines().empty());
}

// A size of zero or below, with a non-null pointer, leaves the point at 3.0 and the -30 dB volume
// untouched and logs nothing.
TEST_F (StateTest, EmptyDataChangesNothing)
{
    source.setPoints ({ 3.0 });
    source.setParameter (flat::ParameterType_Volume, -30.0f);
    LogCapture log;
    source->setStateInformation ("x", 0);
    source->setStateInformation ("x", -5);
    settle();
    EXPECT_EQ (source.getPointPositions(), std::vector<double> { 3.0 });
    EXPECT_EQ (source.parameter (flat::ParameterType_Volume).getRealValue(), -30.0f);
    EXPECT_TRUE (log.lines().empty());
}

// The saved parameter list is replaced by Volume twice (-12 then -3) and Pitch 5; the restore must
// keep -12 from the first Volume record.
TEST_F (StateTest, ParametersMissingFromThePresetTakeTheirDefaultsAndTheFirstOfTwinsWins)
{
    auto state = savedObjects();
    auto& parameters = state->preset->parameters;
    parameters.clear();
    parameters.push_back (record (flat::ParameterType_Volume, -12.0f));
    parameters.push_back (record (flat::ParameterType_Volume, -3.0f));
    parameters.push_back (record (flat::ParameterType_Pitch, 5.0f));

    // LFE is moved off its default before the restore; because the preset lacks it, it must return
    // to its default rather than keep -40.
    source.setParameter (flat::ParameterType_LFE, -40.0f);
    source.restore (pack (*state));
    settle();

    EXPECT_EQ (source.parameter (flat::ParameterType_Volume).getRealValue(), -12.0f);
    EXPECT_EQ (source.parameter (flat::ParameterType_Pitch).getRealValue(), 5.0f);
    const auto& lfe = source.parameter (flat::ParameterType_LFE);
    EXPECT_EQ (lfe.getValue(), lfe.getDefaultValue());
    // The preset's own dry/wet field decides last.
    EXPECT_EQ (source.parameter (flat::ParameterType_DryWet).getRealValue(), state->preset->dryWet);
}

// Without a preset the restore logs an error, yet the tempo and sync it carries in user settings
// are still applied.
TEST_F (StateTest, UserSettingsWithoutAPresetKeepTheTempoButFallBackToTheDefaultState)
{
    auto state = savedObjects();
    state->preset.reset();
    state->userSettings->bpm = 88.0;
    state->userSettings->hostSyncEnabled = false;
    state->userSettings->snapToGrid = false;

    // A point and a volume away from defaults, so the fall back to the default state is
    // observable.
    source.setPoints ({ 3.0 });
    source.setParameter (flat::ParameterType_Volume, -30.0f);

    LogCapture log;
    source.restore (pack (*state));
    settle();

    EXPECT_TRUE (log.contains (spdlog::level::err, "Failed to restore state because no preset information available"));
    EXPECT_EQ (source->getOwnBpm(), 88.0);
    EXPECT_FALSE (source->isHostSyncEnabled());
    // The default state comes after the settings: its snap to grid wins.
    expectDefaultState (source);
}

//==============================================================================================
struct MissingPartCase
{
    // Also the name of the generated test, and compared below to skip the position check for the
    // one case that keeps the old points.
    std::string name;
    // Removes one part from the saved objects before they are packed.
    std::function<void (flat::PluginStateT&)> remove;
    // The log level and text the restore must write for that missing part.
    spdlog::level::level_enum level;
    std::string message;
    // Checks the missing part's fallback and that a neighbouring part was still restored.
    std::function<void (const HostedProcessor&)> check;
};

// Prints the case by name, since gtest would otherwise print the struct's bytes, which include
// std::function members.
void PrintTo (const MissingPartCase& c, std::ostream* os) { *os << c.name; }

class StateMissingPart : public StateTest, public ::testing::WithParamInterface<MissingPartCase>
{
};

// The state to restore differs from the instance in every part; only the missing part keeps
// the instance's own value, and the rest of the state is still restored.
TEST_P (StateMissingPart, IsLoggedAndTheRestIsRestored)
{
    // The source is still in its default state from SetUp.
    const auto& c = GetParam();

    // Every part differs from the source: points 2.5 and 3.5, volume -9 dB, tempo 77, division 8,
    // 12 bars and a stereo output preference.
    HostedProcessor other;
    settle();
    other.setPoints ({ 2.5, 3.5 });
    other.setParameter (flat::ParameterType_Volume, -9.0f);
    runOnMessageThread ([&]
    {
        other->setBpm (77.0, false, nullptr);
        other->updateGridSettings ([] (flat::GridSettingsT& g) { g.division = 8; });
        other->setTimelineSettings ([] { flat::TimelineSettingsT t; t.numBars = 12; return t; }());
        other->getPluginChannelConfiguration().setPreferredChannelSet (Set::stereo(), false);
    });
    // Save the differing instance, then strip the one part this case removes before packing.
    auto state = other.saveObjects();
    c.remove (*state);

    LogCapture log;
    source.restore (pack (*state));
    settle();

    EXPECT_TRUE (log.contains (c.level, c.message)) << c.message;
    c.check (source);
    // With the delay line list removed the source's own points stay, which that case's check
    // asserts instead.
    if (c.name != "DelayLineList")
    {
        EXPECT_EQ (source.getPointPositions(), (std::vector<double> { 2.5, 3.5 }));
    }
    // Volume lives in the preset's parameters, so it must be restored in every case.
    EXPECT_EQ (source.parameter (flat::ParameterType_Volume).getRealValue(), -9.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Parts, StateMissingPart,
    ::testing::Values (
        MissingPartCase { "UserSettings", [] (flat::PluginStateT& s) { s.userSettings.reset(); }, spdlog::level::warn,
                          "No user settings information available",
                          [] (const HostedProcessor& h)
                          {
                              // The source's tempo of 120 stays, while the division of 8 from the
                              // grid settings is still restored.
                              EXPECT_EQ (h->getOwnBpm(), 120.0);
                              EXPECT_EQ (h->getGridSettings().division, 8);
                          } },
        MissingPartCase { "GridSettings", [] (flat::PluginStateT& s) { s.gridSettings.reset(); }, spdlog::level::warn,
                          "No grid settings information available",
                          [] (const HostedProcessor& h)
                          {
                              // The source's division of 4 stays, while the tempo of 77 from the
                              // user settings is restored.
                              EXPECT_EQ (h->getGridSettings().division, 4);
                              EXPECT_EQ (h->getOwnBpm(), 77.0);
                          } },
        MissingPartCase { "ChannelConfiguration", [] (flat::PluginStateT& s) { s.channelConfiguration.reset(); }, spdlog::level::warn,
                          "No plugin channel configuration information available",
                          [] (const HostedProcessor& h)
                          {
                              // The source had no output preference, so the preference stays
                              // disabled; the 12-bar timeline is restored.
                              EXPECT_TRUE (h->getPluginChannelConfiguration().getPreferredChannelConfiguration().output.isDisabled());
                              EXPECT_EQ (h->getTimelineSettings().numBars, 12);
                          } },
        MissingPartCase { "Timeline", [] (flat::PluginStateT& s) { s.preset->timelineSettings.reset(); }, spdlog::level::err,
                          "No timeline settings available, failed to restore",
                          [] (const HostedProcessor& h)
                          {
                              // This part sits inside the preset and is logged as an error; the
                              // source's 4 bars stay, while the stereo preference is restored.
                              EXPECT_EQ (h->getTimelineSettings().numBars, 4);
                              EXPECT_EQ (h->getPluginChannelConfiguration().getPreferredChannelConfiguration().output, Set::stereo());
                          } },
        MissingPartCase { "DelayLineList", [] (flat::PluginStateT& s) { s.preset->delayLines.reset(); }, spdlog::level::err,
                          "Failed to restore state because no delay line information is available",
                          [] (const HostedProcessor& h)
                          {
                              // The points from before stay.
                              EXPECT_EQ (h.getPointPositions(), (std::vector<double> { 0.25, 0.5, 0.75, 1.0 }));
                              // The tempo of 77 from the user settings still comes through.
                              EXPECT_EQ (h->getOwnBpm(), 77.0);
                          } }),
    [] (const ::testing::TestParamInfo<MissingPartCase>& caseInfo) { return caseInfo.param.name; });

//==============================================================================================
TEST_F (StateTest, SaveRightAfterARestoreWritesTheRestoredState)
{
    // A host copying an instance restores and saves back to back, from its own thread, while
    // JUCE's message thread may be busy: here it is held throughout.
    HostedProcessor other;
    // Settle the new instance first so its own defaults cannot land after the edits below.
    settle();
    other.setPoints ({ 2.0, 3.5 });
    other.setParameter (flat::ParameterType_Volume, -9.0f);
    runOnMessageThread ([&]
    {
        other->setBpm (140.0, false, nullptr);
        other->setHostSyncEnabled (false, nullptr);
        other->updateGridSettings ([] (flat::GridSettingsT& g) { g.division = 16; });
        other->setTimelineSettings ([] { flat::TimelineSettingsT t; t.numBars = 12; t.zoom = 2.0; t.scrollY = 3.0; return t; }());
        other->getSettingsValues().snapToGrid = false;
        other->getPluginChannelConfiguration().setPreferredChannelSet (Set::create5point1(), false);
    });
    // What the copy must save, taken before the message thread is held.
    const auto expected = other.saveObjects();

    // With the message thread held, nothing the restore posted there can run before the save
    // below.
    HeldMessageThread held;
    source.restore (other.save());
    // A save made immediately after a restore must already match, so the host copies the restored
    // state and not the old one.
    const auto copy = source.saveObjects();
    ASSERT_NE (copy, nullptr);
    EXPECT_TRUE (*copy == *expected);
    // Releasing and settling lets the restore's message-thread work run; the saves must still
    // match and the settings must now be in force.
    held.release();
    settle();

    // Once the message thread has run, the settings are in place too, and a save is the same.
    EXPECT_TRUE (*source.saveObjects() == *expected);
    EXPECT_EQ (source->getOwnBpm(), 140.0);
    EXPECT_EQ (source->getTimelineSettings().numBars, 12);
    EXPECT_FALSE (snapToGrid (source));
}

// Called on the message thread, the restore applies the tempo and the points within the same call,
// checked before returning.
TEST_F (StateTest, RestoreOnTheMessageThreadAppliesEverythingAtOnce)
{
    HostedProcessor other;
    settle();
    other.setPoints ({ 2.0 });
    runOnMessageThread ([&] { other->setBpm (140.0, false, nullptr); });
    const auto state = other.save();

    runOnMessageThread ([&]
    {
        source.restore (state);
        EXPECT_EQ (source->getOwnBpm(), 140.0);
        EXPECT_EQ (source->getDelayLineList().getNumDelayLines(), 1);
    });
    settle();
    // Point positions are checked after settling, outside the message thread's call.
    EXPECT_EQ (source.getPointPositions(), std::vector<double> { 2.0 });
}

// The host buffer stays 7.1.4 while the restored state prefers 5.1, so the restore must change the
// running layout and leave the processor prepared.
TEST_F (StateTest, RestoredLayoutPreferenceRepreparesTheRunningProcessor)
{
    source.setLayout (Set::stereo(), Set::create7point1point4());
    source.prepare();
    settle();
    ASSERT_EQ (source->getPluginChannelConfiguration().getRunningChannelConfiguration().output, Set::create7point1point4());

    auto state = savedObjects();
    state->channelConfiguration->outputChannelSet = Set::create5point1().getSpeakerArrangementAsString().toStdString();
    source.restore (pack (*state));
    settle();

    // A running layout of 5.1 out of a 7.1.4 preference shows the restore re-prepared the
    // processor rather than only storing the preference.
    EXPECT_EQ (source->getPluginChannelConfiguration().getRunningChannelConfiguration().output, Set::create5point1());
    EXPECT_TRUE (source->isPrepared());

    // The points now render into 5.1 within the host's 7.1.4 buffer.
    juce::MidiBuffer midi;
    // A 12-channel impulse block of 512 samples, the host's 7.1.4 width.
    auto block = HostedProcessor::impulse (12, 512, 2);
    source->processBlock (block, midi);
    // 5.1 uses the first six channels, so channels 6 to 11 must stay silent, while channel 0
    // carries signal.
    for (int c = 6; c < 12; ++c)
        EXPECT_EQ (block.getMagnitude (c, 0, 512), 0.0f) << c;
    EXPECT_GT (block.getMagnitude (0, 0, 512), 0.5f);
}

//==============================================================================================
// Restores, program changes and unusable buffers take effect in the order the host makes them,
// whichever thread it calls from and whatever the message thread is doing.
namespace
{
// One kind of second call after restoring state A, with the points, volume in dB and tempo that
// must be in force afterwards.
struct OrderCase
{
    std::string name;
    std::function<void (const HostedProcessor&, const juce::MemoryBlock& otherState)> second;
    std::vector<double> positions;
    float volumeDb;
    double bpm; ///< A's tempo stays unless the second call brings one
};

// The same case runs once with both calls on the message thread and once from the host's thread
// with the message thread held.
struct OrderParam
{
    OrderCase order;
    bool onMessageThread;
};

void PrintTo (const OrderParam& p, std::ostream* os) { *os << p.order.name << (p.onMessageThread ? "OnMessageThread" : "OnHostThread"); }

class StateOrder : public StateTest, public ::testing::WithParamInterface<OrderParam>
{
};

// The same four points the default state check expects.
const std::vector<double> defaultPositions { 0.25, 0.5, 0.75, 1.0 };
} // namespace

TEST_P (StateOrder, TheLastCallDecides)
{
    const auto& [c, onMessageThread] = GetParam();
    // State A: points at 0.375 and 2.5, volume -18 dB and tempo 93; the other state: one point at
    // 1.25, -3 dB and 150.
    const auto a = HostedProcessor::stateWith ({ 0.375, 2.5 }, -18.0f, 93.0);
    const auto other = HostedProcessor::stateWith ({ 1.25 }, -3.0f, 150.0);

    const auto both = [&]
    {
        source.restore (a);
        c.second (source, other);
    };

    if (onMessageThread)
    {
        runOnMessageThread (both);
    }
    else
    {
        // Held: nothing of A may be waiting there to land after the second call.
        HeldMessageThread held;
        // While held, the point count must already be the second call's, so the list does not wait
        // on the message thread.
        both();
        EXPECT_EQ (source->getDelayLineList().toFlat()->delayLines.size(), c.positions.size());
        held.release();
    }
    settle();

    // After settling, the second call's points, volume and tempo must hold, not A's.
    EXPECT_EQ (source.getPointPositions(), c.positions);
    EXPECT_EQ (source.parameter (flat::ParameterType_Volume).getRealValue(), c.volumeDb);
    EXPECT_EQ (source->getOwnBpm(), c.bpm);
}

// Four kinds of second call, each from both threads: eight parameter sets.
std::vector<OrderParam> orderParams()
{
    const std::vector<OrderCase> cases {
        { "ThenRandomBytes",
          [] (const HostedProcessor& h, const juce::MemoryBlock&)
          {
              // 512 bytes of fixed-seed noise fail verification, giving the default points and
              // volume while A's tempo of 93 stays.
              juce::MemoryBlock noise (512);
              juce::Random (5).fillBitsRandomly (noise.getData(), noise.getSize());
              h.restore (noise);
          },
          defaultPositions, 0.0f, 93.0 },
        { "ThenNullData", [] (const HostedProcessor& h, const juce::MemoryBlock&) { h->setStateInformation (nullptr, 64); }, defaultPositions, 0.0f, 93.0 },
        { "ThenProgramZero", [] (const HostedProcessor& h, const juce::MemoryBlock&) { h->setCurrentProgram (0); }, defaultPositions, 0.0f, 93.0 },
        { "ThenAnotherState", [] (const HostedProcessor& h, const juce::MemoryBlock& c) { h.restore (c); }, { 1.25 }, -3.0f, 150.0 },
    };

    std::vector<OrderParam> params;
    for (const auto& c : cases)
        for (const auto onMessageThread : { false, true })
            params.push_back ({ c, onMessageThread });
    return params;
}

// Names each instance by case and thread, so a failure shows which order broke.
INSTANTIATE_TEST_SUITE_P (Calls, StateOrder, ::testing::ValuesIn (orderParams()),
                          [] (const ::testing::TestParamInfo<OrderParam>& caseInfo)
                          {
                              return caseInfo.param.order.name + (caseInfo.param.onMessageThread ? "OnMessageThread" : "OnHostThread");
                          });

// An offline host restores and renders at once: the restored points sound in the first block.
TEST_F (StateTest, RestoredPointsSoundInTheNextBlock)
{
    // The filters are switched off so the delayed impulse is not reshaped by them.
    auto state = savedObjects();
    for (auto& parameter : state->preset->parameters)
        if (parameter->type == flat::ParameterType_HiPassLowPassEnabled)
            parameter->value = 0.0f;
    state->preset->delayLines->delayLines.resize (1);
    // With 6000 samples for 125 ms the processor runs at 48 kHz; a single point keeps the expected
    // hits to one per channel besides the dry one.
    state->preset->delayLines->delayLines[0]->position = 0.0625; // 125 ms at 120 BPM: 6000 samples

    source.prepare();
    // Holding the message thread makes the rendered block depend only on what the restore applied
    // at once.
    HeldMessageThread held;
    source.restore (pack (*state));
    const auto hits = HostedProcessor::hits (source.process (HostedProcessor::impulse (2, 8192), 512));
    held.release();

    // The dry copy and the restored point, each at the mix's sin(pi/4).
    ASSERT_EQ (hits.size(), 4u);
    // Two channels, each with the dry impulse at 0 and the point at 6000, listed channel by
    // channel.
    const int expected[] = { 0, 6000, 0, 6000 };
    for (size_t k = 0; k < hits.size(); ++k)
    {
        EXPECT_EQ (hits[k].index, expected[k]);
        // sin(pi/4) is about 0.7071, the level expected for both the dry and the delayed hit.
        EXPECT_NEAR (hits[k].value, std::sin (juce::MathConstants<float>::pi / 4.0f), 1.0e-6f);
    }
}
