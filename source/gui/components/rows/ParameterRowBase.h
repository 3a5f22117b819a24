#pragma once

#include "source/gui/components/Timeline.h"

#include "common/juce/ChannelConfiguration.h"

#include "PluginState_generated.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The common base of the timeline's parameter rows. It paints the lane (background, value
    guides, bar, beat and grid lines, three axis labels), creates a delay point where the lane
    is clicked, turns the drag of a point's handle into a new time and value, and snaps times to
    the nearest bar, beat or grid note and values to the row's value steps. Whether the
    parameter exists and how a point is made are the derived rows'.

    Times are bars from bar 0; pixel values are doubles in the row's coordinates, where bar 0
    lies `Timeline::leftMargin` from the left edge. A value is 1 at the row's top edge and 0 at
    its bottom edge. Message thread.
*/
class ParameterRowBase : public Timeline
{
public:
    /** The axis labels: top, middle, bottom. */
    using Labels = std::array<juce::String, 3>;

    /** valueSteps: the row's number of value levels; values snap to them from 3 on. Subscribes
        to the context, whose replay fills the grid settings, time signature and timeline. */
    ParameterRowBase (Labels labels, PluginContext& context, int valueSteps);
    ~ParameterRowBase() override;

    /** A left click that moved at most 2 px creates a point at the click: the time snapped and
        then kept at 0 or after, the value from the click's height (snapped). */
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    virtual bool hasParameter (const zorv::ChannelConfiguration& configuration) const = 0;
    virtual void createPoint (double bars, float normalisedValue) = 0;

    /** The instance's shared snap-to-grid setting. */
    bool isSnapEnabled() const;

    void gridSettingsChanged (const flat::GridSettingsT& settings) override;
    void timeSignatureChanged (const juce::AudioPlayHead::TimeSignature& newTimeSignature) override;

    /** Pixels of one grid note: (bar width / numerator x denominator) / division, x 1.5 dotted,
        x 2 / 3 triplet. */
    double getGridNoteWidth() const noexcept;

    /** With snapping on, the nearest bar, beat or grid note (ties to the bar, then the beat);
        otherwise bars unchanged. */
    double snapTime (double bars) const;

    /** y snapped to whole value steps of the row's height (from 3 steps on); halves away from
        zero. */
    double snapValue (double y) const;

    /** A handle's drag: its centre at mouse-down moved by the drag (a tenth of it with
        precision), the time kept at 0 or after and snapped, the value snapped and not limited;
        then the point moves through the list. */
    void dragPoint (int id, juce::Rectangle<int> boundsAtMouseDown, const juce::MouseEvent& e, bool precision,
                    flat::ParameterType type);

    /** The time a handle's drag reaches: (b.x - margin + b.w / 2 + dx x factor) / the whole-pixel
        bar width, kept at 0 or after, then snapped. */
    double dragTime (juce::Rectangle<int> boundsAtMouseDown, int distanceX, double factor) const;

    /** (p / spacing) rounded, halves away from zero, times spacing. */
    static double nearestMultiple (double p, double spacing) noexcept;

    /** Chooses among the nearest bar, beat and grid note of p (pixels from bar 0): the bar when
        it is no farther than the others, else the beat when no farther than the grid note. */
    static double snapPixels (double p, double barWidth, double beatWidth, double gridNoteWidth) noexcept;

    /** Where a handle of the given size goes for a point at bars with a value within 0..1, on a
        row of the given height and bar width: centred on (bars x bar width + margin, height x
        (1 - value)), in single precision, rounded to the nearest pixel (halves to even). */
    static juce::Rectangle<int> placeHandle (double bars, float clampedValue, int rowHeight, double barWidth,
                                             int size) noexcept;

    /** 0.1 with precision (Command at the press), else 1. */
    static double dragFactor (bool precision) noexcept { return precision ? 0.1 : 1.0; }

    static constexpr int clickTolerancePx = 2;

    const Labels& getLabels() const noexcept { return labels; }
    int getValueSteps() const noexcept { return valueSteps; }
    const flat::GridSettingsT& getGridSettings() const noexcept { return gridSettings; }
    juce::AudioPlayHead::TimeSignature getTimeSignature() const noexcept { return timeSignature; }

protected:
    PluginContext& context;

private:
    void paintTimeLines (juce::Graphics& g, juce::Rectangle<int> bounds) const;

    Labels labels;
    flat::GridSettingsT gridSettings;
    juce::AudioPlayHead::TimeSignature timeSignature;
    int valueSteps;
};
