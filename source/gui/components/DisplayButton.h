#pragma once

#include "common/juce/ShadowRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A value field that opens a chooser: a sunken rounded field showing the button text at the
    left and an optional icon (such as a down arrow) at the right. */
class DisplayButton : public juce::Button
{
public:
    explicit DisplayButton (const juce::String& name);

    juce::Font font;
    juce::Path outline;
    ShadowRenderer innerShadow;
    std::unique_ptr<juce::Drawable> icon;

    void resized() override;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
