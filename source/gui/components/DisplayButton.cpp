/*
 * Draws a drop-down value field: the constructor sets up the font and a one-layer inner shadow,
 * resized rebuilds the rounded outline that shadow follows, and paintButton fills the field, draws
 * the optional icon at the right, clips the text to the space left of it, then lays the shadow
 * over everything.
 */
#include "DisplayButton.h"

#include "Fonts.h"
#include "MenuColours.h"

namespace
{
ShadowRenderer makeFieldShadow()
{
    // One shadow layer in the menu's field-shadow colour; this spec is what the field's sunken
    // look rests on.
    const ShadowRenderer::LayerSpec spec { MenuColours::fieldShadow, 3, { 1, 1 }, 0, false };
    return ShadowRenderer (&spec, 1, true);
}
} // namespace

DisplayButton::DisplayButton (const juce::String& name)
    : juce::Button (name), font (Fonts::getRalewayMedium (0.0f)), innerShadow (makeFieldShadow())
{
}

void DisplayButton::resized()
{
    // Cleared first, or each resize would add a second rounded rectangle to the path.
    outline.clear();
    outline.addRoundedRectangle (getLocalBounds().toFloat(), MenuColours::fieldCorner);
}

void DisplayButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const int x = 0, y = 0, w = getWidth(), h = getHeight();

    g.setColour (MenuColours::field);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), MenuColours::fieldCorner);

    g.setColour (highlighted ? MenuColours::hoverText : MenuColours::text);

    const juce::Rectangle<int> textArea { x + 10, y, std::max (w - 20, 0), std::max (h, 0) };
    // The icon gets a square cell as tall as the field: at 200×30 the text area is 180×30, side is
    // 30, the icon sits in x 160..190 shrunk to 20×20, and the text gets 150 px from x 10.
    const int side = std::min (textArea.getWidth(), textArea.getHeight());

    if (icon != nullptr)
    {
        const auto iconArea = juce::Rectangle<int> (textArea.getRight() - side, y, side, h).reduced (5);
        icon->drawWithin (g, iconArea.toFloat(), juce::RectanglePlacement::centred, highlighted ? 1.0f : 0.6f);
    }

    g.setFont (font);
    g.drawText (getButtonText(), juce::Rectangle<int> (x + 10, y, textArea.getWidth() - side, textArea.getHeight()),
                juce::Justification::centredLeft, true);

    // Drawn last so the shadow lies over the fill and the text.
    innerShadow.render (g, outline, false);
}
