#pragma once

#include "PluginContext.h"
#include "source/dsp/DelayLineList.h"

#include "PluginState_generated.h"

#include <functional>

/** Checks a saved state that passed the FlatBuffers verifier before it is restored.

    A verified buffer is well-formed, not sensible: it may come from a damaged project, an older
    or newer build, or anyone who wrote one by hand. Every number is checked here; one that is
    not finite or lies outside its range is replaced by its default and logged at warning level
    with what was wrong, so the restore never hands the engine or the views a value they cannot
    use. Any thread; no shared state.

    Ranges and what a failing value becomes:
    - tempo: 1..1000 BPM, else 120;
    - grid division: 1..64 per bar, else 4; division type Normal, Dotted or Triplet, else Normal;
    - timeline: 1..100 bars, else 4; zoom 0.3..10, else 1; horizontal scroll 0..100 bars and
      vertical scroll 0..100 rows, else 0;
    - dry/wet: 0..100 %, else 50;
    - a global parameter's value: inside its kind's range or equal to its default, else the
      record is dropped (the restore then resets that parameter to its default);
    - a point's position: 0..100 bars (the longest timeline), else 0;
    - a point's offset: inside its kind's range, else the record is dropped (the point keeps the
      offset a new point starts with);
    - records that are missing (null) are dropped.

    Points: at most `maximumDelayLines` are restored; the rest are dropped with one warning.
    Each point holds 10 s of delay memory per input channel (up to 12 channels when the layout
    is passed through), so this bounds the memory a state can make the engine allocate: 128
    points of stereo at 48 kHz take about 0.5 GB. Nobody places that many echoes by hand on a
    timeline of at most 100 bars.
*/
class SavedStateChecker
{
public:
    /** A global parameter's default in its own units (it may lie outside the range). */
    using ParameterDefault = std::function<float (flat::ParameterType)>;

    static constexpr int maximumDelayLines = DelayLineList::maximumPoints;

    static constexpr double minimumBpm = 1.0;
    static constexpr double maximumBpm = 1000.0;
    static constexpr double defaultBpm = PluginContext::defaultBpm;

    static constexpr int minimumDivision = 1;
    static constexpr int maximumDivision = 64;
    static constexpr int defaultDivision = 4;

    static constexpr int minimumNumBars = PluginContext::minimumNumBars;
    static constexpr int maximumNumBars = PluginContext::maximumNumBars;
    static constexpr int defaultNumBars = 4;
    static constexpr double minimumZoom = PluginContext::minimumZoom;
    static constexpr double maximumZoom = PluginContext::maximumZoom;
    static constexpr double defaultZoom = 1.0;
    static constexpr double maximumScrollXBars = 100.0;
    static constexpr double maximumScrollYRows = 100.0;

    static constexpr float defaultDryWet = 50.0f;
    static constexpr double maximumPositionBars = 100.0;

    /** Replaces or drops, in place, everything that fails its check (each logged once). */
    static void check (flat::PluginStateT& state, const ParameterDefault& parameterDefault);
};
