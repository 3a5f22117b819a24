/*
 * Lays out a tile with one parameter. The knob is bound to the parameter through a slider
 * attachment and sits in a fixed 90 px square. The value label sits in a box on the row the base
 * tile reports, and the box is painted by the base.
 */
#include "SingleParameterTile.h"

SingleParameterTile::SingleParameterTile (TypedParameter& parameter, juce::Image knobStrip, juce::Image titleImage,
                                          juce::Colour colour, const juce::String& knobTooltip,
                                          const juce::String& displayTooltip)
    : ParameterTileBase (std::move (titleImage)),
      type (parameter.getType()),
      attachment (parameter, knob, nullptr)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 100, 20);
    knob.knobImage = std::move (knobStrip);
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    knob.setColour (juce::Slider::textBoxTextColourId, colour);
    addAndMakeVisible (knob);

    knob.setTooltip (knobTooltip);

    addValueLabel (valueLabel, knob, colour, displayTooltip);
}

void SingleParameterTile::paint (juce::Graphics& g)
{
    ParameterTileBase::paint (g);
    paintValueBox (g, valueBox);
}

void SingleParameterTile::resized()
{
    const auto bounds = getLocalBounds();
    knob.setBounds (bounds.getX() + 30, bounds.getY() + 23, 90, 90);

    const auto [rowY, rowHeight] = getValueRow (bounds);
    valueBox = { bounds.getX() + 45, rowY, 66, rowHeight };
    // The label is placed one pixel above the painted box.
    valueLabel.setBounds (valueBox.translated (0, -1));
}

bool SingleParameterTile::hasParameter (const zorv::ChannelConfiguration& configuration)
{
    return TypedParameter::isAvailableFor (type, configuration);
}
