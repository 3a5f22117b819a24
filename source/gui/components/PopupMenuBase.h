#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of the drop-down menus: a panel drawn from three pictures (top, stretched middle,
    bottom) inside panelBounds, which the derived menu sets in its resized(). The menu itself is
    as large as the view it covers and transparent outside the panel. */
class PopupMenuBase : public juce::Component
{
public:
    /** A one-pixel horizontal rule between menu rows. */
    class Rectangle : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    PopupMenuBase();

    juce::Image topImage;
    juce::Image middleImage;
    juce::Image bottomImage;
    juce::Rectangle<int> panelBounds;

    void paint (juce::Graphics& g) override;
};
