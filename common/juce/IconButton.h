#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

namespace zorv
{

/** A toggle drawn as an optional background picture with a white SVG icon recoloured to
    iconColour (brighter while the mouse is over it). The icon shows while the button is on,
    or always when clicks do not toggle it. */
class IconButton : public juce::Button
{
public:
    IconButton();

    /** Parses SVG data and installs its two recoloured copies. Data that does not parse leaves
        the current icons in place. Set iconColour first. */
    void setIcon (const void* svgData, std::size_t size);

    juce::Image background;
    std::unique_ptr<juce::Drawable> icon;
    std::unique_ptr<juce::Drawable> iconHighlighted;
    juce::Colour iconColour;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

} // namespace zorv
