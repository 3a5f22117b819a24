#include "ParameterTileBase.h"

#include "Fonts.h"
#include "Palette.h"

#include "BinaryData.h"

#include <algorithm>

ParameterTileBase::ParameterTileBase (juce::Image titleImage)
    : background (juce::ImageCache::getFromMemory (BinaryData::background_parameter_open_png,
                                                   BinaryData::background_parameter_open_pngSize)),
      title (std::move (titleImage))
{
}

void ParameterTileBase::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto x = static_cast<float> (bounds.getX()), y = static_cast<float> (bounds.getY());
    const auto w = static_cast<float> (bounds.getWidth());
    const auto h = bounds.getHeight();

    // The background starts 3 pixels above the tile: its frame's top edge then meets the tile's.
    g.drawImage (background, { x, y - 3.0f, w, 152.0f },
                 juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop), false);
    g.drawImage (title, { x + 12.0f, y, 21.0f, static_cast<float> (h - std::min (h, 10)) },
                 juce::RectanglePlacement (juce::RectanglePlacement::xLeft), false);
}

void ParameterTileBase::addValueLabel (juce::Label& label, juce::Slider& knob, juce::Colour colour,
                                       const juce::String& tooltip)
{
    // The knob's text is the parameter's own (the attachment's); written without notification
    // so that showing a value never counts as an edit.
    knob.onValueChange = [&label, &knob]
    {
        label.setText (knob.getTextFromValue (knob.getValue()), juce::dontSendNotification);
    };
    knob.onValueChange();

    // A committed edit sets the knob; the attachment and the knob's callback follow a moment
    // later on the message thread, and the label then shows the accepted value's own text.
    label.onTextChange = [&label, &knob]
    {
        knob.setValue (knob.getValueFromText (label.getText()), juce::sendNotificationAsync);
    };

    label.setColour (juce::Label::textColourId, colour);
    label.setFont (Fonts::getRalewayBold (0.0f));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (true, false, false);
    label.setTooltip (tooltip);
    addAndMakeVisible (label);
}

std::pair<int, int> ParameterTileBase::getValueRow (juce::Rectangle<int> bounds) noexcept
{
    const auto h = bounds.getHeight();
    const auto h1 = h - std::min (h, 20);
    const auto bh = std::min (h1, 22);
    return { bounds.getY() + h1 - bh, bh };
}

void ParameterTileBase::paintValueBox (juce::Graphics& g, juce::Rectangle<int> box)
{
    g.setColour (Palette::tileBackground);
    g.fillRoundedRectangle (box.toFloat(), valueBoxCorner);
}
