#pragma once

#include "StripedRotarySlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Two film-strip knobs on top of each other: an inner knob and an outer ring, each with a
    parameter of its own. Neither takes the mouse itself: every event over this component goes
    to the inner knob when it went down within `innerRadius` of the centre, else to the ring, so
    a drag that starts on the knob stays with the knob wherever the pointer wanders. The hover
    tooltip is the inner knob's near the centre and the ring's elsewhere.

    The owner reaches both sliders directly (pictures, tooltips, callbacks, attachments).
    Message thread. */
class DoubleStripedRotarySlider : public juce::Component,
                                  public juce::TooltipClient
{
public:
    DoubleStripedRotarySlider();

    StripedRotarySlider innerSlider;
    StripedRotarySlider outerSlider;

    static constexpr float innerRadius = 17.0f;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void resized() override;
    juce::String getTooltip() override;

    /** The tooltip for the pointer at a point in this component's coordinates. */
    juce::String getTooltipAt (juce::Point<float> position);

    /** True when a point (in this component's coordinates) belongs to the inner knob: within
        innerRadius of the centre of the bounds, the radius itself included. The centre's
        coordinates are whole pixels (halves truncated). */
    static bool hitsInnerKnob (juce::Rectangle<int> bounds, juce::Point<float> point) noexcept;

private:
    StripedRotarySlider& targetFor (const juce::MouseEvent& e);

    tovk::Subscription dragGuard;
    bool forwardingWheel = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleStripedRotarySlider)
};
