/*
 * Paints a menu text row. While highlighted, it shows a hover fill and brighter text; the text is
 * fitted on one line after a left margin no wider than the button.
 */
#include "TextButton.h"

#include "Fonts.h"
#include "MenuColours.h"

TextButton::TextButton() : juce::Button (juce::String()), font (Fonts::getRalewayMedium (0.0f)) {}

void TextButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto bounds = getLocalBounds();
    g.fillAll (highlighted ? MenuColours::hoverRow : MenuColours::transparent);

    g.setFont (font);
    g.setColour (highlighted ? MenuColours::hoverText : MenuColours::text);

    const int margin = std::min (bounds.getWidth(), textMargin);
    g.drawFittedText (getButtonText(), bounds.withTrimmedLeft (margin), justification, 1, 0.0f);
}
