#pragma once

#include "common/juce/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A label with a tick box at its right end. Owners set the label text and tooltips, and bind
    the button's toggle state or give it an onClick. */
class CheckBoxWithLabel : public juce::Component
{
public:
    CheckBoxWithLabel();

    juce::Label label;
    zorv::IconButton button;

    void resized() override;
};
