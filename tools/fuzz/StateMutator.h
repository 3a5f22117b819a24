/*
 * Builds plugin state object trees and damages them, drawing every choice from one seeded
 * juce::Random so that a seed and the same sequence of calls always give the same result.
 * makeState yields a full baseline, and mutate applies one to four calls of edit, each picking one
 * of sixteen kinds of damage. The helpers preset, points and anyPoint create any table an edit
 * needs when it is missing, so edits never dereference a null pointer. This is also why an edit
 * can bring back, empty, a table an earlier edit removed.
 */
#pragma once

#include "PluginState_generated.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace quivet::fuzz
{

/** Builds saved states and breaks them the way damaged projects, other builds or hostile files
    do, on the object API, so that every buffer it yields passes the FlatBuffers verifier and
    reaches the restore's own checks: values that are not finite, huge, negative or zero,
    divisions of 0, unknown enumerators, missing tables, thousands of points or records,
    strange layout strings.

    Deterministic for a given seed. Header-only: the libFuzzer target and the tests share it.
    Every vector it fills holds no null entries (the packer needs that). */
class StateMutator
{
public:
    // The seed is the only source of variation; two mutators with the same seed produce identical
    // states and edits.
    explicit StateMutator (juce::int64 seed) : random (seed) {}

    /** A complete, plausible state: some points with offsets, every global parameter, timeline,
        user, grid and layout settings. */
    flat::PluginStateT makeState()
    {
        flat::PluginStateT state;
        state.preset = std::make_unique<flat::PresetT>();
        auto& preset = *state.preset;
        // nextInt (101) yields 0 to 100, so dry/wet is a whole number in that range.
        preset.dryWet = (float) random.nextInt (101);
        preset.delayLines = std::make_unique<flat::DelayLineListT>();
        // Zero to five points, each built by makePoint.
        const auto numPoints = random.nextInt (6);
        for (int i = 0; i < numPoints; ++i)
            preset.delayLines->delayLines.push_back (makePoint());

        // One record per enumerator from 0 to ParameterType_MAX inclusive, in enum order, so every
        // known type appears exactly once.
        for (int type = 0; type <= flat::ParameterType_MAX; ++type)
            preset.parameters.push_back (makeRecord ((flat::ParameterType) type, plausibleValue ((flat::ParameterType) type)));

        preset.timelineSettings = std::make_unique<flat::TimelineSettingsT>();
        // One to sixteen bars; zoom lies in [0.5, 3.5) and the scroll values in [0, 4) and [0, 3).
        preset.timelineSettings->numBars = 1 + random.nextInt (16);
        preset.timelineSettings->zoom = 0.5 + random.nextDouble() * 3.0;
        preset.timelineSettings->scrollX = random.nextDouble() * 4.0;
        preset.timelineSettings->scrollY = random.nextDouble() * 3.0;

        state.userSettings = std::make_unique<flat::UserSettingsT>();
        state.userSettings->snapToGrid = random.nextBool();
        state.userSettings->settingsMenuOpen = random.nextBool();
        state.userSettings->hostSyncEnabled = random.nextBool();
        // A whole-number tempo from 60 to 199.
        state.userSettings->bpm = 60.0 + random.nextInt (140);
        state.userSettings->tooltipsEnabled = random.nextBool();

        state.gridSettings = std::make_unique<flat::GridSettingsT>();
        // A power of two from 1 (1 << 0) to 64 (1 << 6).
        state.gridSettings->division = 1 << random.nextInt (7);
        // Only the values 0 to 2 are chosen here; out-of-range values come from edit case 6.
        state.gridSettings->divisionType = (flat::DivisionType) random.nextInt (3);

        state.channelConfiguration = std::make_unique<flat::PluginChannelConfigurationT>();
        // The empty string is one of the choices, so an empty layout string also occurs in
        // baseline states.
        state.channelConfiguration->inputChannelSet = pick ({ "", "C", "L R" });
        state.channelConfiguration->outputChannelSet = pick ({ "", "C", "L R", "L R C Lfe Ls Rs" });
        return state;
    }

    /** Applies one to four random edits. */
    void mutate (flat::PluginStateT& state)
    {
        // Edits apply in order, and each sees the previous one's result. For example, case 12 may
        // drop the preset, and a later case 1 then recreates it empty before setting dry/wet.
        const auto numEdits = 1 + random.nextInt (4);
        for (int i = 0; i < numEdits; ++i)
            edit (state);
    }

    /** A value that breaks numeric code: not a number, infinities, huge, tiny, negative, zero. */
    double specialValue()
    {
        // Each of the 17 entries is equally likely; callers writing float fields cast the result,
        // so the double extremes also pass through that conversion.
        static const double values[] = { std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::max(),
                                         -std::numeric_limits<double>::max(),
                                         1.0e38, -1.0e38, 3.4e38, 1.0e-320, -1.0e-300,
                                         0.0, -0.0, -1.0, 1.0e9, 1.0e6, 4.0e4, 2.147483648e9 };
        return values[random.nextInt ((int) std::size (values))];
    }

    // Exposes the generator so the fuzz target can take its own random choices from the same
    // seeded stream.
    juce::Random& getRandom() noexcept { return random; }

private:
    // Global records keep negative false; only point offsets pass a random flag.
    std::unique_ptr<flat::ParameterValueT> makeRecord (flat::ParameterType type, float value, bool negative = false)
    {
        auto record = std::make_unique<flat::ParameterValueT>();
        record->type = type;
        record->value = value;
        record->negative = negative;
        return record;
    }

    // Position in [0, 4) and zero to thirteen offsets, each of a known type with a plausible
    // value.
    std::unique_ptr<flat::DelayLineT> makePoint()
    {
        auto point = std::make_unique<flat::DelayLineT>();
        point->position = random.nextDouble() * 4.0;
        const auto numOffsets = random.nextInt (14);
        for (int i = 0; i < numOffsets; ++i)
        {
            const auto type = (flat::ParameterType) random.nextInt (flat::ParameterType_MAX + 1);
            point->parameters.push_back (makeRecord (type, plausibleValue (type), random.nextBool()));
        }
        return point;
    }

    // Ranges per type: Volume and LFE from -100 to 24 (nextFloat 0.5 gives -38), the pan family
    // from -100 to 100, the filters from 20 to 20000, pitch from -12 to 12, centre and dry/wet
    // from 0 to 100, and the enable flags and any other value 0 or 1.
    float plausibleValue (flat::ParameterType type)
    {
        switch (type)
        {
            case flat::ParameterType_Volume:
            case flat::ParameterType_LFE:         return -100.0f + random.nextFloat() * 124.0f;
            case flat::ParameterType_Pan:
            case flat::ParameterType_FrontRear:
            case flat::ParameterType_TopBottom:   return -100.0f + random.nextFloat() * 200.0f;
            case flat::ParameterType_HiPass:
            case flat::ParameterType_LowPass:     return 20.0f + random.nextFloat() * 19980.0f;
            case flat::ParameterType_Pitch:       return -12.0f + random.nextFloat() * 24.0f;
            case flat::ParameterType_Center:
            case flat::ParameterType_DryWet:      return random.nextFloat() * 100.0f;
            case flat::ParameterType_VolumeEnabled:
            case flat::ParameterType_PanEnabled:
            case flat::ParameterType_HiPassLowPassEnabled:
            case flat::ParameterType_PitchEnabled:
            default:                              return (float) random.nextInt (2);
        }
    }

    std::string pick (std::initializer_list<const char*> choices)
    {
        // Uniform over the list; every caller passes a non-empty list, which nextInt needs.
        const auto index = random.nextInt ((int) choices.size());
        return *(choices.begin() + index);
    }

    std::string strangeLayoutString()
    {
        // Five cases are equally likely; case 2 repeats 'L' up to 99999 times and can also give an
        // empty string.
        switch (random.nextInt (5))
        {
            case 0:  return "L R C Lfe Ls Rs Lrs Rrs Ltf Rtf Ltr Rtr";
            case 1:  return "X Y Z";
            case 2:  return std::string ((size_t) random.nextInt (100000), 'L');
            case 3:  return "L L L L";
            default: return "\xff\xfe garbage";
        }
    }

    // Creates the preset on demand, so every preset edit has a target even after case 12 removed
    // it.
    flat::PresetT& preset (flat::PluginStateT& state)
    {
        if (state.preset == nullptr)
            state.preset = std::make_unique<flat::PresetT>();
        return *state.preset;
    }

    // Likewise for the delay line list, creating the preset first if needed.
    flat::DelayLineListT& points (flat::PluginStateT& state)
    {
        auto& p = preset (state);
        if (p.delayLines == nullptr)
            p.delayLines = std::make_unique<flat::DelayLineListT>();
        return *p.delayLines;
    }

    // Appends a fresh point when the list is empty, so the returned pointer is never null and
    // nextInt always gets a positive count.
    flat::DelayLineT* anyPoint (flat::PluginStateT& state)
    {
        auto& list = points (state).delayLines;
        if (list.empty())
            list.push_back (makePoint());
        return list[(size_t) random.nextInt ((int) list.size())].get();
    }

    void edit (flat::PluginStateT& state)
    {
        // Sixteen outcomes, 0 to 15; only 15 reaches the plausible default, so one edit in sixteen
        // stays in range.
        switch (random.nextInt (16))
        {
            case 0:
                if (state.userSettings == nullptr)
                    state.userSettings = std::make_unique<flat::UserSettingsT>();
                state.userSettings->bpm = specialValue();
                break;
            case 1:
                preset (state).dryWet = (float) specialValue();
                break;
            case 2:
            {
                auto& records = preset (state).parameters;
                // Guarantees at least one record before picking an index.
                if (records.empty())
                    records.push_back (makeRecord (flat::ParameterType_Volume, 0.0f));
                records[(size_t) random.nextInt ((int) records.size())]->value = (float) specialValue();
                break;
            }
            case 3:
                anyPoint (state)->position = specialValue();
                break;
            case 4:
            {
                auto* point = anyPoint (state);
                // A known type carrying a special value, appended, so a point can hold several
                // offsets of one type.
                const auto type = (flat::ParameterType) random.nextInt (flat::ParameterType_MAX + 1);
                point->parameters.push_back (makeRecord (type, (float) specialValue(), random.nextBool()));
                break;
            }
            case 5:
            {
                if (state.gridSettings == nullptr)
                    state.gridSettings = std::make_unique<flat::GridSettingsT>();
                // Zero, negatives, a non-power of two, values past 64 and both int extremes, each
                // equally likely.
                const int divisions[] = { 0, -1, -64, 3, 65, 1 << 20, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() };
                state.gridSettings->division = divisions[random.nextInt ((int) std::size (divisions))];
                break;
            }
            case 6:
                if (state.gridSettings == nullptr)
                    state.gridSettings = std::make_unique<flat::GridSettingsT>();
                // Any value from -32768 to 32767, almost all outside the enumerators seen in
                // makeState.
                state.gridSettings->divisionType = (flat::DivisionType) (random.nextInt (65536) - 32768);
                break;
            case 7:
            {
                auto& p = preset (state);
                if (p.timelineSettings == nullptr)
                    p.timelineSettings = std::make_unique<flat::TimelineSettingsT>();
                auto& t = *p.timelineSettings;
                switch (random.nextInt (4))
                {
                    // nextInt() covers the whole int range, negatives and zero included.
                    case 0:  t.numBars = random.nextInt() ; break;
                    case 1:  t.zoom = specialValue(); break;
                    case 2:  t.scrollX = specialValue(); break;
                    default: t.scrollY = specialValue(); break;
                }
                break;
            }
            case 8:
            {
                // Thousands of points, each with an offset or two.
                auto& list = points (state).delayLines;
                // Appends 1000 to 4999 points to whatever list exists, keeping the earlier ones.
                const auto count = 1000 + random.nextInt (4000);
                for (int i = 0; i < count; ++i)
                    list.push_back (makePoint());
                break;
            }
            case 9:
            {
                // Thousands of global parameter records, known and unknown kinds.
                auto& records = preset (state).parameters;
                const auto count = 1000 + random.nextInt (4000);
                for (int i = 0; i < count; ++i)
                    records.push_back (makeRecord ((flat::ParameterType) random.nextInt (256), (float) specialValue()));
                break;
            }
            case 10:
                // Only type values 14 to 255 are used here, with a harmless value of 1.
                anyPoint (state)->parameters.push_back (makeRecord ((flat::ParameterType) (14 + random.nextInt (242)), 1.0f));
                break;
            case 11:
                if (state.channelConfiguration == nullptr)
                    state.channelConfiguration = std::make_unique<flat::PluginChannelConfigurationT>();
                (random.nextBool() ? state.channelConfiguration->inputChannelSet
                                   : state.channelConfiguration->outputChannelSet) = strangeLayoutString();
                break;
            case 12:
                // Six equally likely removals; the last two go through preset(), so a missing
                // preset is recreated before its sub-table is dropped.
                switch (random.nextInt (6))
                {
                    case 0:  state.preset.reset(); break;
                    case 1:  state.userSettings.reset(); break;
                    case 2:  state.gridSettings.reset(); break;
                    case 3:  state.channelConfiguration.reset(); break;
                    case 4:  preset (state).timelineSettings.reset(); break;
                    default: preset (state).delayLines.reset(); break;
                }
                break;
            case 13:
            {
                // Every number of one point broken at once.
                auto* point = anyPoint (state);
                // The position and every offset value of the chosen point get independent special
                // values.
                point->position = specialValue();
                for (auto& record : point->parameters)
                    record->value = (float) specialValue();
                break;
            }
            case 14:
            {
                auto& records = preset (state).parameters;
                // Retypes every global record, so known types can end up duplicated or absent.
                for (auto& record : records)
                    record->type = (flat::ParameterType) random.nextInt (256);
                break;
            }
            default:
                // A plausible edit, so mutations also wander through valid states.
                anyPoint (state)->position = random.nextDouble() * 100.0;
                break;
        }
    }

    // The sole randomness source; reordering calls that use it changes the output for a given
    // seed.
    juce::Random random;
};

} // namespace quivet::fuzz
