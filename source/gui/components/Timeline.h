#pragma once

#include "source/plugin/PluginContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of every timeline view: maps bars to pixels from its own copy of the timeline
    settings, which the derived view keeps current by subscribing to the context.

    Bar 0 lies leftMargin pixels from the left edge; a bar is pixelsPerBar x zoom pixels wide;
    vertical scroll counts rows of rowPitch pixels. Every value is evaluated left to right in
    doubles, so all views agree to the pixel. Message thread.
*/
class Timeline : public juce::Component,
                 public PluginContext::Subscriber
{
public:
    static constexpr double leftMargin = 60.0;
    static constexpr double pixelsPerBar = 300.0;
    static constexpr double rowPitch = 150.0;

    Timeline();

    int getNumBars() const noexcept { return timelineSettings.numBars; }
    double getZoom() const noexcept { return timelineSettings.zoom; }
    double getScrollX() const noexcept { return timelineSettings.scrollX; }

    double getBarWidth() const noexcept;
    int getWholeBarWidth() const noexcept;
    /** A beatsPerBar below 1 counts as 1 (a host may report a time signature of 0). */
    double getBeatWidth (int beatsPerBar) const noexcept;
    double getTimelineWidth() const noexcept;
    double getBarX (int bar) const noexcept;
    double getBeatX (int beat, int beatsPerBar) const noexcept;

    /** The x of grid line `index` for notes of value 1/division in the time signature, plain,
        dotted (divisionType 1) or triplet (2). A grid that would have no lines per bar (division
        or time signature of 0) draws one line per bar. */
    double getGridLineX (int index, int division, juce::AudioPlayHead::TimeSignature timeSignature,
                         std::int16_t divisionType) const noexcept;

    double getScrollOffsetX() const noexcept;
    double getScrollOffsetY() const noexcept;

    void timelineSettingsChanged (const flat::TimelineSettingsT& settings) override;

    /** The grid's lines per bar, at least a positive finite number. */
    static double linesPerBar (int division, juce::AudioPlayHead::TimeSignature timeSignature) noexcept;

protected:
    flat::TimelineSettingsT timelineSettings;
};
