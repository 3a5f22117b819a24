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

    // The knob's text is the parameter's own (the attachment's); written without notification
    // so that showing a value never counts as an edit.
    knob.onValueChange = [this] { valueLabel.setText (knob.getTextFromValue (knob.getValue()), juce::dontSendNotification); };
    knob.onValueChange();
    knob.setTooltip (knobTooltip);

    setUpValueLabel (valueLabel, colour);
    // A committed edit sets the knob; the attachment and the knob's callback follow a moment
    // later on the message thread, and the label then shows the accepted value's own text.
    valueLabel.onTextChange = [this]
    {
        knob.setValue (knob.getValueFromText (valueLabel.getText()), juce::sendNotificationAsync);
    };
    valueLabel.setTooltip (displayTooltip);
    addAndMakeVisible (valueLabel);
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
    valueLabel.setBounds (valueBox.translated (0, -1));
}

bool SingleParameterTile::hasParameter (const zorv::ChannelConfiguration& configuration)
{
    return TypedParameter::isAvailableFor (type, configuration);
}
