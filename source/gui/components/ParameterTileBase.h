#pragma once

#include "common/juce/ChannelConfiguration.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A tile of the parameter column: a framed panel with a vertical title picture, which says
    whether its parameter means anything for a channel configuration. Message thread. */
class ParameterTileBase : public juce::Component
{
public:
    /** The title picture: the parameter's name in capitals reading from bottom to top. */
    explicit ParameterTileBase (juce::Image title);

    void paint (juce::Graphics& g) override;

    virtual bool hasParameter (const zorv::ChannelConfiguration& configuration) = 0;

    // Shared by the tiles' value boxes.
    static constexpr float valueBoxCorner = 3.16187f;

    /** The value boxes sit in a row (bottom - 20 - their height), at most 22 high, shrinking
        to nothing on tiles 20 pixels high or lower. Gives the row's top and height. */
    static std::pair<int, int> getValueRow (juce::Rectangle<int> bounds) noexcept;

protected:
    /** Adds the label that shows and edits the knob's value: in the colour, centred, opened by
        a single click (losing the focus commits the typed text like the return key), with the
        tooltip. Label and knob stay in step both ways: the label shows the knob's value as the
        knob's text; a committed edit of the label sets the knob. Both are the tile's members. */
    void addValueLabel (juce::Label& label, juce::Slider& knob, juce::Colour colour, const juce::String& tooltip);

    static void paintValueBox (juce::Graphics& g, juce::Rectangle<int> box);

private:
    juce::Image background;
    juce::Image title;
};
