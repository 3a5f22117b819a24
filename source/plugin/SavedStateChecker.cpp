/*
 * Checks a deserialized plugin state in place before it is restored: tempo and grid at the top
 * level, then the preset's dry/wet, global parameters, timeline and delay points. A scalar that
 * fails its range or finiteness test is replaced by a fixed fallback, and a record in a vector
 * that fails is erased, so the restore sees it as absent. Each failure is logged once at warning
 * level with the bad value. `check` calls each helper only for parts that are present (non-null),
 * and each helper drops null records before it dereferences any entry.
 */
#include "SavedStateChecker.h"

#include "TypedParameter.h"

#include "source/dsp/DelayLineList.h"

#include "common/juce/logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

// Inclusive at both ends: a value equal to lowest or highest is kept.
template <typename T>
bool isWithin (T value, T lowest, T highest)
{
    // Written so that NaN fails.
    return value >= lowest && value <= highest;
}

/** Keeps the value when it is finite and within the limits; otherwise logs and replaces it. */
template <typename T>
void checkValue (T& value, T lowest, T highest, T replacement, const char* what)
{
    if (isWithin (value, lowest, highest))
        return;

    // Logged before the assignment, so the warning shows the rejected value next to its
    // replacement.
    SPDLOG_WARN ("Saved {} is not usable ({}), using {}", what, value, replacement);
    value = replacement;
}

/** Keeps the value when it is finite; otherwise logs and replaces it. */
void checkFinite (double& value, double replacement, const char* what)
{
    if (std::isfinite (value))
        return;

    SPDLOG_WARN ("Saved {} is not usable ({}), using {}", what, value, replacement);
    value = replacement;
}

/** Drops the null entries of a vector of owned records. */
template <typename T>
void dropMissing (std::vector<std::unique_ptr<T>>& records)
{
    // Erase-remove: the remaining records keep their saved order.
    records.erase (std::remove (records.begin(), records.end(), nullptr), records.end());
}

// Tests against the type's default range from the parameter facts, not against a live parameter
// object.
bool isInRange (flat::ParameterType type, float value)
{
    const auto range = TypedParameter::getDefaultRange (type);
    return isWithin (value, range.start, range.end);
}

void checkGlobalParameters (std::vector<std::unique_ptr<flat::ParameterValueT>>& parameters,
                            const SavedStateChecker::ParameterDefault& parameterDefault)
{
    // Null records must go first: the predicates below dereference every entry.
    dropMissing (parameters);

    // Three ways to pass: an unknown type, a value in range, or a finite value exactly equal to
    // the default. With an empty `parameterDefault`, only the first two remain.
    const auto isUsable = [&] (const flat::ParameterValueT& record)
    {
        if (! TypedParameter::isKnownType (record.type))
            return true; // matches no parameter: the restore passes it by

        if (isInRange (record.type, record.value))
            return true;

        // A default may lie outside the range (HiPass starts at 0), and is saved as it is.
        return parameterDefault != nullptr && std::isfinite (record.value)
            && record.value == parameterDefault (record.type);
    };

    // Each dropped record gets its own warning with the parameter id and the rejected value.
    parameters.erase (std::remove_if (parameters.begin(), parameters.end(), [&] (const auto& record)
    {
        if (isUsable (*record))
            return false;

        SPDLOG_WARN ("Saved value of parameter {} is not usable ({}), using its default",
                     TypedParameter::getParameterId (record->type), record->value);
        return true;
    }), parameters.end());
}

void checkDelayLine (flat::DelayLineT& point, int number)
{
    // Only finiteness is tested; any finite position, negative or huge, is kept.
    if (! std::isfinite (point.position))
    {
        SPDLOG_WARN ("Saved position of delay point {} is not usable ({}), using 0", number, point.position);
        point.position = 0.0;
    }

    dropMissing (point.parameters);
    point.parameters.erase (std::remove_if (point.parameters.begin(), point.parameters.end(), [number] (const auto& record)
    {
        // Unlike global parameters, offsets have no default exemption: a known type out of range
        // is always dropped.
        if (! TypedParameter::isKnownType (record->type) || isInRange (record->type, record->value))
            return false;

        SPDLOG_WARN ("Saved {} offset of delay point {} is not usable ({}), keeping its initial offset",
                     TypedParameter::getParameterId (record->type), number, record->value);
        return true;
    }), point.parameters.end());
}

void checkDelayLines (flat::DelayLineListT& list)
{
    auto& points = list.delayLines;
    dropMissing (points);

    // Surplus points are cut from the end, so the first `maximumPoints` in saved order survive;
    // nulls were already removed and do not count.
    if ((int) points.size() > DelayLineList::maximumPoints)
    {
        SPDLOG_WARN ("Saved state holds {} delay points, restoring the first {}", points.size(), DelayLineList::maximumPoints);
        points.resize ((size_t) DelayLineList::maximumPoints);
    }

    // Numbers in the log start at 1 and count the points left after dropping nulls and surplus.
    for (size_t i = 0; i < points.size(); ++i)
        checkDelayLine (*points[i], (int) i + 1);
}

void checkTimeline (flat::TimelineSettingsT& timeline)
{
    using C = SavedStateChecker;
    checkValue (timeline.numBars, C::minimumNumBars, C::maximumNumBars, C::defaultNumBars, "number of bars");
    checkValue (timeline.zoom, C::minimumZoom, C::maximumZoom, C::defaultZoom, "zoom");
    checkFinite (timeline.scrollX, 0.0, "horizontal scroll position");
    checkFinite (timeline.scrollY, 0.0, "vertical scroll position");
}

void checkGrid (flat::GridSettingsT& grid)
{
    using C = SavedStateChecker;
    checkValue (grid.division, C::minimumDivision, C::maximumDivision, C::defaultDivision, "grid division");

    // Accepts any value between the generated enum's first and last enumerators; the casts to int
    // let the enum values be logged as numbers.
    if (! isWithin (grid.divisionType, flat::DivisionType_MIN, flat::DivisionType_MAX))
    {
        SPDLOG_WARN ("Saved grid division type is not usable ({}), using {}", (int) grid.divisionType,
                     (int) flat::DivisionType_Normal);
        grid.divisionType = flat::DivisionType_Normal;
    }
}

} // namespace

void SavedStateChecker::check (flat::PluginStateT& state, const ParameterDefault& parameterDefault)
{
    // Only a present user-settings table is checked, and the test itself is
    // `PluginContext::isUsableBpm`.
    if (auto* user = state.userSettings.get(); user != nullptr && ! PluginContext::isUsableBpm (user->bpm))
    {
        SPDLOG_WARN ("Saved tempo is not usable ({}), using {}", user->bpm, defaultBpm);
        user->bpm = defaultBpm;
    }

    if (state.gridSettings != nullptr)
        checkGrid (*state.gridSettings);

    if (auto* preset = state.preset.get())
    {
        // 0 and 100 are both kept; NaN or 100.5 becomes `defaultDryWet`.
        checkValue (preset->dryWet, 0.0f, 100.0f, defaultDryWet, "dry/wet");
        checkGlobalParameters (preset->parameters, parameterDefault);

        if (preset->timelineSettings != nullptr)
            checkTimeline (*preset->timelineSettings);

        if (preset->delayLines != nullptr)
            checkDelayLines (*preset->delayLines);
    }
}
