/*
 * Provides the shared lane of the timeline rows and the pixel arithmetic that turns clicks and
 * drags into bars and normalised values. It draws the background, value-step lines, bar, beat and
 * grid lines, and axis labels. Grid settings and the time signature arrive through the
 * PluginContext subscription and only trigger a repaint; snapTime and getGridNoteWidth read them
 * when needed. A click that barely moves becomes createPoint, which each row implements. dragPoint
 * converts a handle drag and sends it straight to the point list. Throughout, values run from 1 at
 * the row's top to 0 at its bottom.
 */
#include "ParameterRowBase.h"

#include "source/gui/components/Fonts.h"
#include "source/gui/components/Palette.h"

#include "source/dsp/DelayLineList.h"
#include "source/plugin/SettingsValues.h"

#include "common/juce/ApproximatelyEqual.h"

#include <algorithm>
#include <cmath>

ParameterRowBase::ParameterRowBase (Labels axisLabels, PluginContext& pluginContext, int numValueSteps)
    : context (pluginContext),
      labels (std::move (axisLabels)),
      valueSteps (numValueSteps)
{
    // A quarter-note grid in 4/4 until the context reports its own settings.
    gridSettings.division = 4;
    gridSettings.divisionType = flat::DivisionType_Normal;
    timeSignature = { 4, 4 };

    PluginContext::Subscriber::subscribe (context);
}

ParameterRowBase::~ParameterRowBase() = default;

//==============================================================================================
void ParameterRowBase::gridSettingsChanged (const flat::GridSettingsT& settings)
{
    // Only the division and its type are kept from the settings.
    gridSettings.division = settings.division;
    gridSettings.divisionType = settings.divisionType;
    repaint();
}

void ParameterRowBase::timeSignatureChanged (const juce::AudioPlayHead::TimeSignature& newTimeSignature)
{
    timeSignature = newTimeSignature;
    repaint();
}

//==============================================================================================
double ParameterRowBase::getGridNoteWidth() const noexcept
{
    // Through the grid's lines per bar: a division or time signature of 0 or below gives one
    // note per bar, never an infinite or negative width.
    auto width = getBarWidth() / linesPerBar (gridSettings.division, timeSignature);

    // A dotted note is half again as wide and a triplet two thirds as wide: with a 200 px bar and
    // 4 lines per bar, 50 px becomes 75 or about 33.3.
    if (gridSettings.divisionType == flat::DivisionType_Dotted)
        width = width * 1.5;
    else if (gridSettings.divisionType == flat::DivisionType_Triplet)
        width = (width * 2.0) / 3.0;

    return width;
}

double ParameterRowBase::nearestMultiple (double p, double spacing) noexcept
{
    // For example, p 110 with spacing 25 gives round(4.4) = 4, so 100.
    return std::round (p / spacing) * spacing;
}

double ParameterRowBase::snapPixels (double p, double barWidth, double beatWidth, double gridNoteWidth) noexcept
{
    const auto bar = nearestMultiple (p, barWidth);
    const auto beat = nearestMultiple (p, beatWidth);
    const auto note = nearestMultiple (p, gridNoteWidth);
    const auto toBar = std::abs (p - bar);
    const auto toBeat = std::abs (p - beat);
    const auto toNote = std::abs (p - note);

    // The nearest of the three wins, and ties go to the coarser line. With bar 200, beat 50 and
    // note 25, p 130 lies 70 from bar 200, 20 from beat 150 and 5 from note 125, so 125 is
    // returned.
    if (toBar <= toBeat && toBar <= toNote)
        return bar;
    if (toBeat <= toNote)
        return beat;
    return note;
}

bool ParameterRowBase::isSnapEnabled() const
{
    return context.getSettingsValues().isSnapToGrid();
}

double ParameterRowBase::snapTime (double bars) const
{
    // With snapping off, the time passes through unchanged.
    if (! isSnapEnabled())
        return bars;

    const auto barWidth = getBarWidth();
    // Snapping works in pixels so the three spacings compare directly, and the result is converted
    // back to bars.
    const auto snapped = snapPixels (bars * barWidth, barWidth, getBeatWidth (timeSignature.numerator), getGridNoteWidth());
    return snapped / barWidth;
}

double ParameterRowBase::snapValue (double y) const
{
    // Fewer than 3 steps means no vertical snapping.
    if (valueSteps < 3)
        return y;

    const auto step = (double) getHeight() / valueSteps;
    if (! (step > 0.0))
        return y; // a row of no height has no steps
    // A 120 px row with 4 steps snaps to multiples of 30, so y 44 becomes 30.
    return nearestMultiple (y, step);
}

juce::Rectangle<int> ParameterRowBase::placeHandle (double bars, float clampedValue, int rowHeight, double barWidth,
                                                   int size) noexcept
{
    // A saved point may lie at any finite position, thousands of bars away or before the start;
    // its handle is kept this far off the grid so the conversion to whole pixels stays defined.
    constexpr double farOffGridPx = 1.0e7;

    const auto half = static_cast<float> (size) / 2.0f;
    // The centre x comes from the time: bar 2 at 100 px per bar lies 200 px right of leftMargin.
    const auto cx = static_cast<float> (juce::jlimit (-farOffGridPx, farOffGridPx, bars * barWidth + leftMargin));
    // A value of 1 puts the centre on the top edge, and 0 puts it on the bottom edge.
    const auto cy = static_cast<float> (rowHeight) * (1.0f - clampedValue);
    return { juce::roundToInt (cx - half), juce::roundToInt (cy - half), size, size };
}

//==============================================================================================
double ParameterRowBase::dragTime (juce::Rectangle<int> b, int distanceX, double factor) const
{
    // The whole-pixel bar width, as the handles are placed in whole pixels.
    const auto x = (b.getX() - leftMargin) + b.getWidth() * 0.5 + distanceX * factor;
    // Clamped to bar 0 or later before snapping, and snapping a time of 0 or more never gives less
    // than 0.
    return snapTime (std::max (0.0, x / getWholeBarWidth()));
}

void ParameterRowBase::dragPoint (int id, juce::Rectangle<int> b, const juce::MouseEvent& e, bool precision,
                                  flat::ParameterType type)
{
    // Precision scales the mouse distance, and both axes use the same factor.
    const auto factor = dragFactor (precision);
    const auto bars = dragTime (b, e.getDistanceFromDragStartX(), factor);
    // The handle's centre at the press plus the scaled vertical drag, snapped to the value steps.
    const auto y = snapValue ((b.getY() + b.getHeight() / 2) + e.getDistanceFromDragStartY() * factor);
    // Not clamped here: y 25 in a 100 px row gives 0.75, and a drag above the row gives more than
    // 1.
    const auto value = static_cast<float> (1.0 - y / getHeight());

    context.getDelayLineList().setPosition (id, bars, type, value);
}

void ParameterRowBase::mouseUp (const juce::MouseEvent& e)
{
    // A press that moved beyond the click tolerance counts as a drag and makes no point; neither
    // does any button but the left one.
    if (e.getDistanceFromDragStart() > clickTolerancePx || ! e.mods.isLeftButtonDown())
        return;

    // Kept at 0 or after, as a drag keeps it: the margin left of bar 0 is no time before it.
    const auto bars = std::max (0.0, snapTime ((e.x - leftMargin) / getBarWidth()));
    const auto y = snapValue (e.y);
    createPoint (bars, static_cast<float> (1.0 - y / getHeight()));
}

//==============================================================================================
void ParameterRowBase::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    g.fillAll (Palette::timelineBackground);

    g.setColour (Palette::rowLine);
    // One-pixel lines along the top and bottom edges.
    g.drawRect (juce::Rectangle<int> (x, y, w, 1), 1);
    g.drawRect (juce::Rectangle<int> (x, y + h - 1, w, 1), 1);

    if (valueSteps >= 2)
    {
        // The step lines start at the left margin.
        const auto margin = (int) leftMargin;
        for (int i = 1; i < valueSteps; ++i)
        {
            // With 4 steps there are lines at a quarter, a half and three quarters of the height,
            // and the half one is brighter.
            g.setColour (i == valueSteps / 2 ? Palette::rowLine.brighter (0.5f) : Palette::rowLine);
            g.drawRect (juce::Rectangle<int> (x + margin, y + (i * h) / valueSteps, std::max (w - margin, 0), 1), 1);
        }
    }

    paintTimeLines (g, bounds);

    g.setFont (Fonts::getRalewayBold (-2.0f));
    g.setColour (Palette::rowLabel);
    const juce::Rectangle<int> labelArea (x + 6, y + 6, std::max (w - 12, 0), std::max (h - 12, 0));
    // The three labels go at the top, middle and bottom of the axis.
    g.drawText (labels[0], labelArea, juce::Justification::topLeft, true);
    g.drawText (labels[1], labelArea, juce::Justification::centredLeft, true);
    g.drawText (labels[2], labelArea, juce::Justification::bottomLeft, true);
}

void ParameterRowBase::paintTimeLines (juce::Graphics& g, juce::Rectangle<int> bounds) const
{
    // A bar of no width would never reach the right edge.
    if (! (getBarWidth() > 0.0 && std::isfinite (getBarWidth())))
        return;

    const auto right = (double) bounds.getRight();
    const auto numerator = timeSignature.numerator;
    const auto barLine = Palette::rowLine.brighter (0.5f);
    const auto beatLine = Palette::rowLine;
    const auto gridLine = Palette::rowLine.darker (0.5f);

    const auto line = [&g, &bounds] (double lineX, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawRect (juce::Rectangle<int> ((int) lineX, bounds.getY(), 1, bounds.getHeight()), 1);
    };

    // One walk over three sequences: where two coincide only the stronger line is drawn. The
    // first line beyond the right edge is drawn too (outside the clip) before the walk stops.
    int bar = 0, beat = 0, note = 0;
    for (;;)
    {
        const auto xb = getBarX (bar);
        const auto xt = getBeatX (beat, numerator);
        const auto xn = getGridLineX (note, gridSettings.division, timeSignature, gridSettings.divisionType);

        // The smallest x of the three next lines is drawn, with a bar winning ties over a beat and
        // a beat over a grid line.
        if (xb <= xt && xb <= xn)
        {
            line (xb, barLine);
            if (xb > right)
                break;
            ++bar;
            // A beat or grid line at the same x is stepped past, so only the bar line is drawn
            // there.
            if (zorv::approximatelyEqual (xt, xb))
                ++beat;
            if (zorv::approximatelyEqual (xn, xb))
                ++note;
        }
        else if (xt <= xn)
        {
            line (xt, beatLine);
            if (xt > right)
                break;
            ++beat;
            if (zorv::approximatelyEqual (xn, xt))
                ++note;
        }
        else
        {
            line (xn, gridLine);
            if (xn > right)
                break;
            // Only the grid sequence advances, and the next pass compares its next line again.
            ++note;
        }
    }
}
