/*
 * Builds a tile with two parameters on one stacked knob: the first drives the inner knob, the
 * second the outer ring, each through its own slider attachment. Each knob layer gets its film
 * strip, inversion flag and tooltip, and each value label follows one slider. paint and resized
 * place two value boxes in the row the base gives. hasParameter decides from the two stored
 * parameter types alone.
 */
#include "DualParameterTile.h"

// The types are copied out of the parameters so hasParameter can answer later from them alone.
DualParameterTile::DualParameterTile (TypedParameter& first, TypedParameter& second, juce::Image titleImage,
                                      juce::Colour leftColour, juce::Colour rightColour, juce::Image firstKnobStrip,
                                      juce::Image secondKnobStrip, bool firstInverted, bool secondInverted,
                                      const juce::String& firstKnobTooltip, const juce::String& secondKnobTooltip,
                                      const juce::String& leftDisplayTooltip, const juce::String& rightDisplayTooltip)
    : ParameterTileBase (std::move (titleImage)),
      firstType (first.getType()),
      secondType (second.getType()),
      firstAttachment (first, knob.innerSlider, nullptr),
      secondAttachment (second, knob.outerSlider, nullptr)
{
    knob.innerSlider.knobImage = std::move (firstKnobStrip);
    knob.innerSlider.inverted = firstInverted;
    knob.outerSlider.knobImage = std::move (secondKnobStrip);
    knob.outerSlider.inverted = secondInverted;

    knob.innerSlider.setTooltip (firstKnobTooltip);
    knob.outerSlider.setTooltip (secondKnobTooltip);
    addAndMakeVisible (knob);

    // Left: the ring's (second) parameter; right: the inner knob's (first).
    addValueLabel (leftValueLabel, knob.outerSlider, leftColour, leftDisplayTooltip);
    addValueLabel (rightValueLabel, knob.innerSlider, rightColour, rightDisplayTooltip);
}

void DualParameterTile::paint (juce::Graphics& g)
{
    // The base draws the tile itself first; the value boxes go on top.
    ParameterTileBase::paint (g);
    paintValueBox (g, leftValueBox);
    paintValueBox (g, rightValueBox);
}

void DualParameterTile::resized()
{
    const auto bounds = getLocalBounds();
    // The knob is a fixed 90×90 square, offset 30 right and 23 down.
    knob.setBounds (bounds.getX() + 30, bounds.getY() + 23, 90, 90);

    // The base supplies the value row's y and height for these bounds.
    const auto [rowY, rowHeight] = getValueRow (bounds);
    // Two 47-px boxes with a 9-px gap: the left runs from x 26 to 73, the right from 82 to 129.
    leftValueBox = { bounds.getX() + 26, rowY, 47, rowHeight };
    rightValueBox = { bounds.getX() + 82, rowY, 47, rowHeight };
    // Each label sits 1 px above its box.
    leftValueLabel.setBounds (leftValueBox.translated (0, -1));
    rightValueLabel.setBounds (rightValueBox.translated (0, -1));
}

bool DualParameterTile::hasParameter (const zorv::ChannelConfiguration& configuration)
{
    // The tile counts as present when either of its two parameters exists for the channel
    // configuration, not only when both do.
    return TypedParameter::isAvailableFor (firstType, configuration)
           || TypedParameter::isAvailableFor (secondType, configuration);
}
