#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A flat text row of the menus: transparent, filled while the mouse is over it, its text
    brightening with it. Owners set the three fields after construction. */
class TextButton : public juce::Button
{
public:
    TextButton();

    juce::Font font;
    int textMargin = 10; // left inset of the text, px
    juce::Justification justification { juce::Justification::centredLeft };

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
