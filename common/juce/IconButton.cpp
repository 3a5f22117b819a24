/*
 * Draws a button from an optional background image and one of two drawables. setIcon parses the
 * SVG once and keeps a copy with white recoloured to iconColour and a brighter copy for the
 * highlighted state. paintButton picks between the two copies on each paint.
 */
#include "IconButton.h"

namespace zorv
{

IconButton::IconButton() : juce::Button ("IconButton") {}

void IconButton::setIcon (const void* svgData, std::size_t size)
{
    auto parsed = juce::Drawable::createFromImageData (svgData, size);
    if (parsed == nullptr)
        return;

    auto normal = parsed->createCopy();
    auto highlighted = parsed->createCopy();
    if (normal == nullptr || highlighted == nullptr)
        return;

    normal->replaceColour (juce::Colours::white, iconColour);
    highlighted->replaceColour (juce::Colours::white, iconColour.brighter (0.4f));
    icon = std::move (normal);
    iconHighlighted = std::move (highlighted);
    repaint();
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat());

    // A toggling button that is off shows only its background.
    if (! getToggleState() && getClickingTogglesState())
        return;

    // Falls back to the normal icon when no highlighted copy exists. The icon is inset 5 pixels on
    // every side and centred.
    auto* drawing = highlighted && iconHighlighted != nullptr ? iconHighlighted.get() : icon.get();
    if (drawing != nullptr)
        drawing->drawWithin (g, getLocalBounds().reduced (5).toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

} // namespace zorv
