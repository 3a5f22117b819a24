#pragma once

#include "common/juce/Subscription.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A knob drawn from a film strip: a picture of equally sized square frames stacked from top
    to bottom, one per knob position (the frame's side is the picture's width). It shows the frame
    that matches its position, and while the mouse button is held on it an enclosing viewport does
    not scroll, so a drag turns the knob.

    Everything else is plain juce::Slider behaviour set up by the owner (style, text box,
    colours, tooltip, parameter attachment). Message thread. */
class StripedRotarySlider : public juce::Slider
{
public:
    StripedRotarySlider() = default;

    /** The film strip; empty until the owner assigns it. An empty or undecoded picture paints
        nothing. */
    juce::Image knobImage;

    /** Frames used in reverse order. */
    bool inverted = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** Frames in a picture: its longer side over its shorter side; 0 when a side is below 1. */
    static int getNumFrames (int imageWidth, int imageHeight) noexcept;

    /** The frame shown at a proportion 0..1 of the travel: (frames - 1) x proportion rounded to
        the nearest integer, halves to even; counted from the end when inverted. */
    static int getFrameIndex (int numFrames, double proportion, bool inverted) noexcept;

    /** Where the frame goes within the slider's bounds: a square of the smaller side flush right
        when the bounds are wider than tall; the whole bounds, stretched, when taller than wide. */
    static juce::Rectangle<int> getFrameDestination (juce::Rectangle<int> sliderBounds) noexcept;

private:
    tovk::Subscription dragGuard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripedRotarySlider)
};
