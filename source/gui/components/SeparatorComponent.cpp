/*
 * Paints a text centred in the bounds with a line on each side of it. Font and colours come from
 * the look-and-feel when that look provides separator properties.
 */
#include "SeparatorComponent.h"

namespace
{
constexpr int textGapPx = 14; // free space between the text and each line
} // namespace

SeparatorComponent::SeparatorComponent()
{
    // This runs lookAndFeelChanged once at construction, so the style is taken from the current
    // look without waiting for a later change.
    sendLookAndFeelChange();
}

void SeparatorComponent::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void SeparatorComponent::setProperties (Properties newProperties)
{
    font = std::move (newProperties.font);
    textColour = newProperties.textColour;
    lineColour = newProperties.lineColour;
    repaint();
}

void SeparatorComponent::lookAndFeelChanged()
{
    if (auto* provider = dynamic_cast<PropertiesProvider*> (&getLookAndFeel()))
        setProperties (provider->getSeparatorProperties());
}

void SeparatorComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setFont (font);
    g.setColour (textColour);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);

    const int textWidth = font.getStringWidth (text);
    // Each line stops 14 px short of the text. For example, width 200 with text 60 gives side (200
    // - 88) / 2 = 56, so the lines run 0..56 and 144..200.
    const int side = (w - (textWidth + 2 * textGapPx)) / 2;
    const int row = h / 2;

    g.setColour (lineColour);
    g.drawHorizontalLine (row, 0.0f, static_cast<float> (side));
    g.drawHorizontalLine (row, static_cast<float> (side + textWidth + 2 * textGapPx), static_cast<float> (w));
}
