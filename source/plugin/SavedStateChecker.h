#pragma once

#include "PluginContext.h"
#include "source/dsp/DelayLineList.h"

#include "PluginState_generated.h"

#include <functional>

/** Checks a saved state that passed the FlatBuffers verifier before it is restored.

    A verified buffer is well-formed, not sensible: it may come from a damaged project, an older
    or newer build, or anyone who wrote one by hand. Every number is checked here; one the engine
    or the views cannot use is replaced by its default and logged at warning level with what was
    wrong. Values a user can make are kept, even where they lie beyond what the editor shows
    (a point typed at a fast tempo lies beyond the 100-bar timeline). Any thread; no shared state.

    What is kept, and what a failing value becomes:
    - tempo: any finite tempo above 0, else 120;
    - grid division: 1..64 per bar, else 4; division type Normal, Dotted or Triplet, else Normal;
    - timeline: 1..100 bars, else 4; zoom 0.3..10, else 1; scroll positions: any finite value,
      else 0 (the context then applies its own limits);
    - dry/wet: 0..100 %, else 50;
    - a global parameter's value: inside its kind's range or equal to its default, else the
      record is dropped (the restore then resets that parameter to its default);
    - a point's position: any finite number of bars, else 0 (a negative one sounds undelayed,
      one beyond the 10 s limit at the limit);
    - a point's offset: inside its kind's range, else the record is dropped (the point keeps the
      offset a new point starts with);
    - records that are missing (null) are dropped.

    Points: at most `DelayLineList::maximumPoints` are restored; the rest are dropped with one
    warning. This bounds the memory a state can make the engine allocate.
*/
class SavedStateChecker
{
public:
    /** A global parameter's default in its own units (it may lie outside the range). */
    using ParameterDefault = std::function<float (flat::ParameterType)>;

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

    static constexpr float defaultDryWet = 50.0f;

    /** Replaces or drops, in place, everything that fails its check (each logged once). */
    static void check (flat::PluginStateT& state, const ParameterDefault& parameterDefault);
};
