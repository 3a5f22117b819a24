/*
 * Wraps a one-line text editor in a painted field. paint fills a rounded rectangle, then draws a
 * one-layer inner shadow along an outline that resized rebuilds for the current bounds.
 */
#include "MenuTextEditor.h"

#include "Fonts.h"
#include "MenuColours.h"

namespace
{
ShadowRenderer makeFieldShadow()
{
    const ShadowRenderer::LayerSpec spec { MenuColours::fieldShadow, 3, { 1, 1 }, 0, false };
    return ShadowRenderer (&spec, 1, true);
}
} // namespace

// A zero password character leaves the typed text visible.
MenuTextEditor::MenuTextEditor() : editor (juce::String(), 0), innerShadow (makeFieldShadow())
{
    editor.setColour (juce::TextEditor::outlineColourId, MenuColours::transparent);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, MenuColours::transparent);
    editor.setColour (juce::TextEditor::backgroundColourId, MenuColours::transparent);
    editor.setColour (juce::TextEditor::textColourId, MenuColours::text);
    editor.setJustification (juce::Justification::centred);
    editor.setIndents (4, 1);
    editor.setFont (Fonts::getRobotoBold (0.0f));
    editor.setClicksOutsideDismissVirtualKeyboard (true);
    editor.onEscapeKey = [this] { editor.giveAwayKeyboardFocus(); };
    addAndMakeVisible (editor);
}

void MenuTextEditor::paint (juce::Graphics& g)
{
    g.setColour (MenuColours::field);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), MenuColours::fieldCorner);
    // The outline comes from resized; before the first resize it is empty, so no shadow is drawn.
    innerShadow.render (g, outline, false);
}

void MenuTextEditor::resized()
{
    editor.setBounds (getLocalBounds());
    // Cleared first, since addRoundedRectangle appends to the path and repeated resizes would
    // stack outlines.
    outline.clear();
    outline.addRoundedRectangle (getLocalBounds().toFloat(), MenuColours::fieldCorner);
}
