/*
 * Paints a rounded square button in three layers. The rim colour fills the whole bounds, the face
 * fills a one-pixel inset, and the icon, if any, is fitted centred within a further inset.
 */
#include "ScrollbarButton.h"

#include "Palette.h"

ScrollbarButton::ScrollbarButton (const juce::String& name) : juce::Button (name) {}

ScrollbarButton::~ScrollbarButton() = default;

void ScrollbarButton::setIcon (std::unique_ptr<juce::Drawable> newIcon)
{
    icon = std::move (newIcon);
    repaint();
}

void ScrollbarButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();

    g.setColour (Palette::thumbRim);
    g.fillRoundedRectangle (b, rimCorner);

    // The face brightens slightly only while hovered and not pressed.
    g.setColour (highlighted && ! down ? Palette::thumb.brighter (0.05f) : Palette::thumb);
    // Sizes are clamped at zero, so a button narrower than 2 px never gets a negative rectangle.
    g.fillRoundedRectangle (b.getX() + 1.0f, b.getY() + 1.0f, std::max (b.getWidth() - 2.0f, 0.0f),
                            std::max (b.getHeight() - 2.0f, 0.0f), faceCorner);

    if (icon != nullptr)
        icon->drawWithin (g,
                          { b.getX() + iconInset, b.getY() + iconInset, std::max (b.getWidth() - 2.0f * iconInset, 0.0f),
                            std::max (b.getHeight() - 2.0f * iconInset, 0.0f) },
                          juce::RectanglePlacement::centred, 1.0f);
}
