#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A radio-style row of the menus: a tick in a square at the left when on, then the text.
    Toggles on click; owners give it a radio group. */
class CheckButton : public juce::Button
{
public:
    CheckButton();

    std::unique_ptr<juce::Drawable> tick;
    std::unique_ptr<juce::Drawable> tickHighlighted;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
