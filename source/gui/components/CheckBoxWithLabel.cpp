/*
 * Builds a text label with a square tick button at its right end. The button's side equals the
 * component's height, and the label takes the width that is left.
 */
#include "CheckBoxWithLabel.h"

#include "Fonts.h"
#include "MenuColours.h"

#include "BinaryData.h"

CheckBoxWithLabel::CheckBoxWithLabel()
{
    label.setFont (Fonts::getRalewayMedium (-1.0f));
    label.setColour (juce::Label::textColourId, MenuColours::text);
    label.setJustificationType (juce::Justification::centredLeft);

    button.iconColour = MenuColours::icon;
    const auto background = juce::ImageCache::getFromMemory (BinaryData::check_button_background_png,
                                                             BinaryData::check_button_background_pngSize);
    // If the background resource is missing, the button keeps its own background.
    if (background.isValid())
        button.background = background;
    button.setIcon (BinaryData::check_svg, static_cast<std::size_t> (BinaryData::check_svgSize));
    button.setClickingTogglesState (true);

    addAndMakeVisible (label);
    addAndMakeVisible (button);
}

void CheckBoxWithLabel::resized()
{
    const int w = getWidth(), h = getHeight();
    // For a 200 × 24 box: the button spans x 176 to 200 and the label spans x -5 to 171.
    const int side = h;
    button.setBounds (w - side, 0, side, h);
    // The label insets its text by 5 px: starting 5 px to the left lines the text up with our edge.
    label.setBounds (-5, 0, w - side, h);
}
