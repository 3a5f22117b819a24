#pragma once

#include "common/juce/ShadowRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A one-line text field on a sunken rounded face. Owners reach the editor directly for the
    text, read-only state, input filter, tooltip and callbacks. Escape gives the focus away and
    keeps the text. */
class MenuTextEditor : public juce::Component
{
public:
    MenuTextEditor();

    juce::TextEditor editor;
    juce::Path outline;
    ShadowRenderer innerShadow;

    void paint (juce::Graphics& g) override;
    void resized() override;
};
