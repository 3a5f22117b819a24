/*
 * Computes timeline geometry from a local copy of the settings. The copy starts at 4 bars, zoom 1
 * and no scroll until the context sends settings. Positions are leftMargin plus zoom times
 * pixelsPerBar times a count of bars. Scroll offsets scale the stored scroll values by the bar
 * width or the row pitch.
 */
#include "Timeline.h"

#include <cmath>

Timeline::Timeline()
{
    timelineSettings.numBars = 4;
    timelineSettings.zoom = 1.0;
    timelineSettings.scrollX = 0.0;
    timelineSettings.scrollY = 0.0;
}

double Timeline::getBarWidth() const noexcept
{
    return timelineSettings.zoom * pixelsPerBar;
}

int Timeline::getWholeBarWidth() const noexcept
{
    // Truncates toward zero: zoom 1.5 gives 450, and zoom 1.001 gives 300.
    return static_cast<int> (getBarWidth());
}

double Timeline::getBeatWidth (int beatsPerBar) const noexcept
{
    return timelineSettings.zoom * pixelsPerBar / std::max (1, beatsPerBar);
}

double Timeline::getTimelineWidth() const noexcept
{
    return timelineSettings.zoom * pixelsPerBar * timelineSettings.numBars + leftMargin;
}

double Timeline::getBarX (int bar) const noexcept
{
    if (bar == 0)
        return leftMargin;
    return timelineSettings.zoom * pixelsPerBar * bar + leftMargin;
}

double Timeline::getBeatX (int beat, int beatsPerBar) const noexcept
{
    if (beat == 0)
        return leftMargin;
    return timelineSettings.zoom * pixelsPerBar * beat / std::max (1, beatsPerBar) + leftMargin;
}

double Timeline::linesPerBar (int division, juce::AudioPlayHead::TimeSignature timeSignature) noexcept
{
    // For example, 4 divisions in 3/4 give 4 * 3 / 4 = 3 lines per bar. A zero denominator gives
    // infinity or NaN, and a zero division gives 0; each of these becomes 1.
    const auto lines = (double) division * timeSignature.numerator / timeSignature.denominator;
    return (std::isfinite (lines) && lines > 0.0) ? lines : 1.0;
}

double Timeline::getGridLineX (int index, int division, juce::AudioPlayHead::TimeSignature timeSignature,
                               std::int16_t divisionType) const noexcept
{
    const auto step = (timelineSettings.zoom * pixelsPerBar) / linesPerBar (division, timeSignature);
    // Index 0 and below sit on leftMargin. At zoom 1 with 3 lines per bar, index 2 lies at 200 +
    // 60, dotted at 300 + 60, and triplet at 133.3 + 60.
    auto x = index >= 1 ? index * step : 0.0;

    if (divisionType == 1)
        x = x * 1.5;
    else if (divisionType == 2)
        x = (x + x) / 3.0;

    return x + leftMargin;
}

double Timeline::getScrollOffsetX() const noexcept
{
    return timelineSettings.zoom * pixelsPerBar * timelineSettings.scrollX;
}

double Timeline::getScrollOffsetY() const noexcept
{
    return timelineSettings.scrollY * rowPitch;
}

void Timeline::timelineSettingsChanged (const flat::TimelineSettingsT& settings)
{
    timelineSettings = settings;
    repaint();
}
