/*
 * Paints a menu row as a toggle button: a highlight fill, a tick in one of two colours, and the
 * text to the right of a square. Both tinted ticks are made once at construction, so painting only
 * has to pick one.
 */
#include "CheckButton.h"

#include "Fonts.h"
#include "MenuColours.h"

#include "BinaryData.h"

namespace
{
std::unique_ptr<juce::Drawable> makeTick (juce::Colour colour)
{
    auto drawable = juce::Drawable::createFromImageData (BinaryData::check_svg, BinaryData::check_svgSize);
    // If the SVG cannot be parsed this returns nullptr, and painting then draws no tick.
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::white, colour);
    return drawable;
}
} // namespace

CheckButton::CheckButton()
    : juce::Button (juce::String()), tick (makeTick (MenuColours::icon)), tickHighlighted (makeTick (MenuColours::hoverIcon))
{
    setClickingTogglesState (true);
}

void CheckButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const int x = 0, y = 0, w = getWidth(), h = getHeight();

    g.fillAll (highlighted ? MenuColours::hoverRow : MenuColours::transparent);
    const int side = std::min (w, h);

    // A button whose clicks do not toggle it stands for a choice that is always made.
    if (getToggleState() || ! getClickingTogglesState())
    {
        // A highlighted row falls back to the normal tick when the highlighted copy is missing.
        auto* drawing = highlighted && tickHighlighted != nullptr ? tickHighlighted.get() : tick.get();
        if (drawing != nullptr)
            drawing->drawWithin (g,
                                 juce::Rectangle<int> (x + 5, y + 6, std::max (side - 10, 0), std::max (h - 10, 0)).toFloat(),
                                 juce::RectanglePlacement::centred, 1.0f);
    }

    g.setFont (Fonts::getRalewayMedium (0.0f));
    g.setColour (highlighted ? MenuColours::hoverText : MenuColours::text);
    // The gap is at most 10 px and shrinks to whatever width is left beside the square. At 200 ×
    // 30 the square is 30 px and the text starts at x 40, 160 px wide.
    const int gap = std::min (w - side, 10);
    g.drawFittedText (getButtonText(), { x + side + gap, y, w - side - gap, h }, juce::Justification::centredLeft, 1,
                      0.0f);
}
