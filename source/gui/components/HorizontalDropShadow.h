#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The shadow strip under the main view's header: black fading quadratically from alpha 60 at
    its top to nothing at its bottom. Paints only; takes no mouse input. Message thread. */
class HorizontalDropShadow : public juce::Component
{
public:
    HorizontalDropShadow();

    void paint (juce::Graphics& g) override;

    /** The gradient for a strip of the given height. */
    static juce::ColourGradient makeGradient (float height);

    static constexpr juce::uint32 baseColour = 0x3c000000;
};
