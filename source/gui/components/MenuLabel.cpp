/*
 * Draws a clickable value: an embedded image fills the widget behind a transparent, centred label,
 * and a press on either runs onClick.
 */
#include "MenuLabel.h"

#include "Fonts.h"
#include "MenuColours.h"

#include "BinaryData.h"

MenuLabel::MenuLabel()
    : background (juce::ImageCache::getFromMemory (BinaryData::subdivision_background_png,
                                                   BinaryData::subdivision_background_pngSize))
{
    // Transparent fills let the background image show through the label.
    label.setColour (juce::Label::backgroundColourId, MenuColours::transparent);
    label.setColour (juce::Label::outlineColourId, MenuColours::transparent);
    label.setColour (juce::Label::textColourId, MenuColours::text);
    label.setFont (Fonts::getRobotoBold (0.0f));
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);

    // The label covers the whole widget; presses on it reach mouseDown through this listener.
    addMouseListener (this, true);
}

MenuLabel::~MenuLabel()
{
    // Removes the listener this component registered on itself in the constructor.
    removeMouseListener (this);
}

// Does nothing while onClick is empty.
void MenuLabel::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void MenuLabel::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat());
}

void MenuLabel::resized()
{
    label.setBounds (getLocalBounds());
}
