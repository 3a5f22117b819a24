/*
 * Checks what a restore does with saved values that cannot be used. Each parameterised case starts
 * from a state saved by a real instance, breaks one value in its object form, packs it and
 * restores it into a fresh instance. It then expects the case's warning, reads the state back from
 * that instance's next save for the case's check, and renders an impulse to show the result stays
 * finite. Separate tests call SavedStateChecker::check directly on usable, default-valued and
 * null-holding states. The last test round-trips extreme values a user can make and checks the
 * delays they produce.
 */
#include "HostedProcessor.h"

#include "source/plugin/SavedStateChecker.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>

namespace
{
using quivet::test::HostedProcessor;
using quivet::test::LogCapture;
using quivet::test::runOnMessageThread;
using quivet::test::settle;

// Double and float forms are both needed because tempo, zoom, scroll and positions are double
// fields, while dry/wet and parameter values are float fields.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
constexpr float infF = std::numeric_limits<float>::infinity();

// Returns the first record of the given type, or nullptr if none matches; the cases dereference
// the result at once, so they rely on baseState's save holding a record of every type they touch.
flat::ParameterValueT* findRecord (std::vector<std::unique_ptr<flat::ParameterValueT>>& records, flat::ParameterType type)
{
    for (auto& r : records)
        if (r->type == type)
            return r.get();
    return nullptr;
}

/** One value of a saved state that fails its check: how to break it, the warning it gives and
    what the restored instance ends with (read back from its next save). */
struct RejectCase
{
    // Used as the instance's test name by the naming lambda and by PrintTo, so each case needs a
    // distinct name made only of letters, digits and underscores.
    std::string name;
    // Mutates the unpacked state before it is packed and restored.
    std::function<void (flat::PluginStateT&)> breakIt;
    // Text expected among the warn-level lines captured while the broken state is restored and
    // settled.
    std::string warning;
    // Receives the state read back from the target's save after the restore.
    std::function<void (flat::PluginStateT& restored)> check;
};

// Lets gtest print a failing parameter by its case name instead of a byte dump of the struct.
void PrintTo (const RejectCase& c, std::ostream* os) { *os << c.name; }

// Empty fixture; it exists only to bind RejectCase as the parameter type.
class SavedStateRejects : public ::testing::TestWithParam<RejectCase>
{
};

// A state with two points whose second point and a few values differ from the defaults, so a
// failing value visibly takes its default rather than keeping what was there.
std::unique_ptr<flat::PluginStateT> baseState()
{
    HostedProcessor source;
    // Settles before changing anything, as the other tests here also do after constructing an
    // instance.
    settle();
    // Two points, so the cases can break point 1 or point 2 by index, and the many-points case can
    // show these two are the ones kept.
    source.setPoints ({ 0.5, 1.5 });
    // Volume -6 and LowPass 5000 differ from the defaults the checks expect (0 and 20000), so a
    // rejected value visibly falls back rather than keeping what was saved.
    source.setParameter (flat::ParameterType_Volume, -6.0f);
    source.setParameter (flat::ParameterType_LowPass, 5000.0f);
    return source.saveObjects();
}

TEST_P (SavedStateRejects, ValueTakesItsDefaultAndIsLogged)
{
    const auto& c = GetParam();
    auto state = baseState();
    // The value is broken before packing, so the check has to happen on the restore path inside
    // the target.
    c.breakIt (*state);
    const auto buffer = PluginStateBuffer::pack (*state);

    HostedProcessor target;
    settle();
    target.prepare();

    // Capture starts here, so only lines logged by the restore and what it queues are searched.
    LogCapture log;
    target.restore (buffer);
    // The restore queues work for the message thread, so the result is read only after it has
    // settled.
    settle();

    // On failure, prints every captured line to show what was logged instead.
    EXPECT_TRUE (log.contains (spdlog::level::warn, c.warning)) << c.warning << "\nlogged:\n"
                                                                   << [&] { std::string all; for (auto& t : log.texts()) all += t + "\n"; return all; }();
    auto restored = target.saveObjects();
    ASSERT_NE (restored, nullptr);
    c.check (*restored);

    // Whatever was restored renders finite audio.
    auto output = target.process (HostedProcessor::impulse (2, 4096), 512);
    for (const auto& hit : HostedProcessor::hits (output))
        ASSERT_TRUE (std::isfinite (hit.value));
}

std::vector<RejectCase> rejectCases()
{
    std::vector<RejectCase> cases;

    // Each tempo pairs with the text at the same index in tempoTexts, which is how the warning
    // prints that value; all four fall back to 120.
    const std::pair<const char*, double> tempos[] = { { "TempoNaN", nan }, { "TempoZero", 0.0 }, { "TempoNegative", -90.0 }, { "TempoMinusInfinity", -inf } };
    const char* tempoTexts[] = { "nan", "0", "-90", "-inf" };
    for (size_t i = 0; i < 4; ++i)
        cases.push_back ({ tempos[i].first, [v = tempos[i].second] (flat::PluginStateT& s) { s.userSettings->bpm = v; },
                           std::string ("Saved tempo is not usable (") + tempoTexts[i] + "), using 120",
                           [] (flat::PluginStateT& r) { EXPECT_EQ (r.userSettings->bpm, 120.0); } });

    // Division 0, 1000000 and -8 are each rejected with a fallback of 4.
    cases.push_back ({ "DivisionZero", [] (flat::PluginStateT& s) { s.gridSettings->division = 0; },
                       "Saved grid division is not usable (0), using 4",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.gridSettings->division, 4); } });
    cases.push_back ({ "DivisionHuge", [] (flat::PluginStateT& s) { s.gridSettings->division = 1000000; },
                       "Saved grid division is not usable (1000000), using 4",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.gridSettings->division, 4); } });
    cases.push_back ({ "DivisionNegative", [] (flat::PluginStateT& s) { s.gridSettings->division = -8; },
                       "Saved grid division is not usable (-8), using 4",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.gridSettings->division, 4); } });
    // The value 7 is cast into the enum, so an unknown enumerator reaches the checker and falls
    // back to DivisionType_Normal, printed as 0.
    cases.push_back ({ "DivisionTypeUnknown", [] (flat::PluginStateT& s) { s.gridSettings->divisionType = (flat::DivisionType) 7; },
                       "Saved grid division type is not usable (7), using 0",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.gridSettings->divisionType, flat::DivisionType_Normal); } });

    // Zero and 5000 bars are rejected with a fallback of 4, while the last test keeps 8.
    cases.push_back ({ "NumBarsZero", [] (flat::PluginStateT& s) { s.preset->timelineSettings->numBars = 0; },
                       "Saved number of bars is not usable (0), using 4",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.preset->timelineSettings->numBars, 4); } });
    cases.push_back ({ "NumBarsHuge", [] (flat::PluginStateT& s) { s.preset->timelineSettings->numBars = 5000; },
                       "Saved number of bars is not usable (5000), using 4",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.preset->timelineSettings->numBars, 4); } });
    // Zoom must be finite and non-zero; NaN, infinity and 0 all fall back to 1.
    cases.push_back ({ "ZoomNaN", [] (flat::PluginStateT& s) { s.preset->timelineSettings->zoom = nan; },
                       "Saved zoom is not usable (nan), using 1",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.preset->timelineSettings->zoom, 1.0); } });
    cases.push_back ({ "ZoomInfinite", [] (flat::PluginStateT& s) { s.preset->timelineSettings->zoom = inf; },
                       "Saved zoom is not usable (inf), using 1",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.preset->timelineSettings->zoom, 1.0); } });
    cases.push_back ({ "ZoomZero", [] (flat::PluginStateT& s) { s.preset->timelineSettings->zoom = 0.0; },
                       "Saved zoom is not usable (0), using 1",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.preset->timelineSettings->zoom, 1.0); } });
    // Only non-finite scroll positions are rejected; the last test keeps 250 and -1.
    cases.push_back ({ "ScrollXNaN", [] (flat::PluginStateT& s) { s.preset->timelineSettings->scrollX = nan; },
                       "Saved horizontal scroll position is not usable (nan), using 0",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.preset->timelineSettings->scrollX, 0.0); } });
    cases.push_back ({ "ScrollYInfinite", [] (flat::PluginStateT& s) { s.preset->timelineSettings->scrollY = inf; },
                       "Saved vertical scroll position is not usable (inf), using 0",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.preset->timelineSettings->scrollY, 0.0); } });

    // Dry/wet NaN and 150 fall back to 50.
    cases.push_back ({ "DryWetNaN", [] (flat::PluginStateT& s) { s.preset->dryWet = nanF; },
                       "Saved dry/wet is not usable (nan), using 50",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.preset->dryWet, 50.0f); } });
    cases.push_back ({ "DryWetAboveHundred", [] (flat::PluginStateT& s) { s.preset->dryWet = 150.0f; },
                       "Saved dry/wet is not usable (150), using 50",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.preset->dryWet, 50.0f); } });

    // Parameter warnings name the type; the fallback is that parameter's default: 0 for Volume,
    // 20000 for LowPass, 0 for PitchEnabled. The value 1.0e9f is printed as 1000000000.
    cases.push_back ({ "ParameterNaN", [] (flat::PluginStateT& s) { findRecord (s.preset->parameters, flat::ParameterType_Volume)->value = nanF; },
                       "Saved value of parameter Volume is not usable (nan), using its default",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (findRecord (r.preset->parameters, flat::ParameterType_Volume)->value, 0.0f); } });
    cases.push_back ({ "ParameterOutOfRange", [] (flat::PluginStateT& s) { findRecord (s.preset->parameters, flat::ParameterType_LowPass)->value = 1.0e9f; },
                       "Saved value of parameter LowPass is not usable (1000000000), using its default",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (findRecord (r.preset->parameters, flat::ParameterType_LowPass)->value, 20000.0f); } });
    cases.push_back ({ "SwitchInfinite", [] (flat::PluginStateT& s) { findRecord (s.preset->parameters, flat::ParameterType_PitchEnabled)->value = infF; },
                       "Saved value of parameter PitchEnabled is not usable (inf), using its default",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (findRecord (r.preset->parameters, flat::ParameterType_PitchEnabled)->value, 0.0f); } });

    // Warnings count points from 1, so index 1 is reported as point 2.
    cases.push_back ({ "PositionNaN", [] (flat::PluginStateT& s) { s.preset->delayLines->delayLines[1]->position = nan; },
                       "Saved position of delay point 2 is not usable (nan), using 0",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.preset->delayLines->delayLines[1]->position, 0.0); } });
    cases.push_back ({ "PositionInfinite", [] (flat::PluginStateT& s) { s.preset->delayLines->delayLines[0]->position = -inf; },
                       "Saved position of delay point 1 is not usable (-inf), using 0",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (r.preset->delayLines->delayLines[0]->position, 0.0); } });

    // A point's offset record that fails is replaced by the offset a new point starts with, not by
    // the parameter's default. The negative flag is reset too, so the check expects false even
    // though the break set it to true.
    cases.push_back ({ "OffsetNaN",
                       [] (flat::PluginStateT& s)
                       {
                           auto& point = *s.preset->delayLines->delayLines[1];
                           auto* volume = findRecord (point.parameters, flat::ParameterType_Volume);
                           volume->value = nanF;
                           volume->negative = true;
                       },
                       "Saved Volume offset of delay point 2 is not usable (nan), keeping its initial offset",
                       [] (flat::PluginStateT& r)
                       {
                           // A new point's volume offset: 0, saved as the range's bottom.
                           const auto* volume = findRecord (r.preset->delayLines->delayLines[1]->parameters, flat::ParameterType_Volume);
                           EXPECT_EQ (volume->value, -100.0f);
                           EXPECT_FALSE (volume->negative);
                       } });
    // An offset of -5 is below the HiPass range; the initial offset reads back as 20.
    cases.push_back ({ "OffsetOutOfRange",
                       [] (flat::PluginStateT& s) { findRecord (s.preset->delayLines->delayLines[0]->parameters, flat::ParameterType_HiPass)->value = -5.0f; },
                       "Saved HiPass offset of delay point 1 is not usable (-5), keeping its initial offset",
                       [] (flat::PluginStateT& r) { EXPECT_EQ (findRecord (r.preset->delayLines->delayLines[0]->parameters, flat::ParameterType_HiPass)->value, 20.0f); } });

    // Pads the list to 5000 points. The check expects only DelayLineList::maximumPoints of them
    // back, with the original two first, so the front of the list is what is kept.
    cases.push_back ({ "ThousandsOfPoints",
                       [] (flat::PluginStateT& s)
                       {
                           auto& points = s.preset->delayLines->delayLines;
                           while (points.size() < 5000)
                           {
                               auto point = std::make_unique<flat::DelayLineT>();
                               // Positions cycle in quarter bars: size 2 gives 0.5, size 399 gives
                               // 99.75, size 400 gives 0 again.
                               point->position = (double) (points.size() % 400) / 4.0;
                               points.push_back (std::move (point));
                           }
                       },
                       "Saved state holds 5000 delay points, restoring the first 128",
                       [] (flat::PluginStateT& r)
                       {
                           ASSERT_EQ (r.preset->delayLines->delayLines.size(), (size_t) DelayLineList::maximumPoints);
                           EXPECT_EQ (r.preset->delayLines->delayLines[0]->position, 0.5);
                           EXPECT_EQ (r.preset->delayLines->delayLines[1]->position, 1.5);
                       } });
    return cases;
}

// One test instance per case, each named after the case.
INSTANTIATE_TEST_SUITE_P (Values, SavedStateRejects, ::testing::ValuesIn (rejectCases()),
                          [] (const ::testing::TestParamInfo<RejectCase>& caseInfo) { return caseInfo.param.name; });

//==============================================================================================
TEST (SavedStateChecker, UsableStateIsLeftAsItIsAndLogsNothing)
{
    auto state = baseState();
    // The packed bytes before and after the check must match exactly, showing that check left the
    // state untouched.
    const auto before = PluginStateBuffer::pack (*state);

    LogCapture log;
    // The second argument looks up a parameter's default by type; here it is the processor's own
    // lookup.
    SavedStateChecker::check (*state, &MainPluginProcessor::getParameterDefault);
    EXPECT_TRUE (log.lines().empty());
    EXPECT_EQ (PluginStateBuffer::pack (*state), before);
}

TEST (SavedStateChecker, HiPassDefaultBelowItsRangeIsAccepted)
{
    // A state saved before HiPass was ever changed records its default, 0.
    auto state = baseState();
    // The value is set to 0, below HiPass's range, but equal to the default the lookup gives, so
    // it is accepted without a warning.
    findRecord (state->preset->parameters, flat::ParameterType_HiPass)->value = 0.0f;

    LogCapture log;
    SavedStateChecker::check (*state, [] (flat::ParameterType type) { return type == flat::ParameterType_HiPass ? 0.0f : 1.0f; });
    EXPECT_TRUE (log.lines().empty());
    EXPECT_EQ (findRecord (state->preset->parameters, flat::ParameterType_HiPass)->value, 0.0f);
}

TEST (SavedStateChecker, MissingRecordsAreDropped)
{
    auto state = baseState();
    // A null parameter record is appended and a null point is inserted at the front; the front
    // insert shifts the original first point to index 1, so the next line adds a null offset
    // record to that point.
    state->preset->parameters.push_back (nullptr);
    state->preset->delayLines->delayLines.insert (state->preset->delayLines->delayLines.begin(), nullptr);
    state->preset->delayLines->delayLines[1]->parameters.push_back (nullptr);

    SavedStateChecker::check (*state, [] (flat::ParameterType) { return 0.0f; });
    // 14 is the base state's own record count; the appended null is gone.
    EXPECT_EQ (state->preset->parameters.size(), 14u);
    ASSERT_EQ (state->preset->delayLines->delayLines.size(), 2u);
    for (const auto& point : state->preset->delayLines->delayLines)
        for (const auto& r : point->parameters)
            EXPECT_NE (r, nullptr);
}
}

//==============================================================================================
// What a user can make survives save and restore into a new instance, and sounds: a point
// beyond the 100-bar timeline (typed at a fast tempo or a short bar), one before the start, an
// own tempo above 1000 BPM, scroll positions anywhere.
TEST (SavedStateChecker, ValuesUsersCanMakeComeBackAndSound)
{
    HostedProcessor source;
    settle();
    // The point at -2 bars lies before the start and the point at 150 bars lies beyond the 8-bar
    // timeline set below; both must survive the round trip.
    source.setPoints ({ -2.0, 1.0, 150.0 });
    // Filters off and dry/wet 100, so the output holds only the delayed copies at the impulse's
    // level.
    source.setParameter (flat::ParameterType_HiPassLowPassEnabled, 0.0f);
    source.setParameter (flat::ParameterType_DryWet, 100.0f);
    runOnMessageThread ([&]
    {
        // Host sync off, so the instance's own tempo of 1200 is the one used.
        source->setHostSyncEnabled (false, nullptr);
        source->setBpm (1200.0, false, nullptr);
        source->setTimelineSettings ([] { flat::TimelineSettingsT t; t.numBars = 8; t.zoom = 1.0; t.scrollX = 250.0; t.scrollY = -1.0; return t; }());
    });
    settle();
    const auto saved = source.saveObjects();

    LogCapture log;
    HostedProcessor target;
    target.restore (source.save());
    settle();
    // No "is not usable" warning means the checker accepted every value.
    EXPECT_EQ (log.countContaining ("is not usable"), 0);

    const auto again = target.saveObjects();
    // The whole read-back state must equal the source's save.
    EXPECT_TRUE (*again == *saved);
    EXPECT_EQ (again->userSettings->bpm, 1200.0);
    EXPECT_EQ (again->preset->timelineSettings->scrollX, 250.0);
    EXPECT_EQ (again->preset->timelineSettings->scrollY, -1.0);
    EXPECT_EQ (target.getPointPositions(), (std::vector<double> { -2.0, 1.0, 150.0 }));

    // 1 bar of 4/4 at 1200 BPM is 0.2 s, 9600 samples; 150 bars lie beyond the 10 s limit;
    // before the start is no delay at all.
    target.prepare();
    // At the default rate implied by 9600 samples per 0.2 s (48000 Hz), the 10 s limit is 480000
    // samples; 512 more samples let that hit fall inside the input.
    const auto hits = HostedProcessor::hits (target.process (HostedProcessor::impulse (2, 480000 + 512), 512));
    // Six hits: three per channel over two channels, ordered by channel and then by index, as k /
    // 3 and k % 3 read them.
    ASSERT_EQ (hits.size(), 6u);
    // A delay of 0 comes from the point before the start, 9600 from 1 bar, and 480000 from the
    // 150-bar point capped at the limit.
    const int expected[] = { 0, 9600, 480000 };
    for (size_t k = 0; k < hits.size(); ++k)
    {
        EXPECT_EQ (hits[k].channel, (int) (k / 3));
        EXPECT_EQ (hits[k].index, expected[k % 3]);
        EXPECT_NEAR (hits[k].value, 1.0f, 1.0e-6f);
    }
}
