#pragma once

#include "ParameterTileBase.h"
#include "StripedRotarySlider.h"

#include "source/plugin/TypedParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A tile with one global parameter: a film-strip knob bound to the host parameter and, under
    it, the parameter's value as text, which a single click opens for typing. Knob and text stay
    in step both ways: host automation moves the knob and rewrites the text; a committed edit
    sets the knob, which the attachment passes to the host. Message thread. */
class SingleParameterTile : public ParameterTileBase
{
public:
    SingleParameterTile (TypedParameter& parameter, juce::Image knobStrip, juce::Image title, juce::Colour colour,
                         const juce::String& knobTooltip, const juce::String& displayTooltip);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool hasParameter (const zorv::ChannelConfiguration& configuration) override;

    flat::ParameterType getType() const noexcept { return type; }
    StripedRotarySlider& getKnob() noexcept { return knob; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    juce::Rectangle<int> getValueBox() const noexcept { return valueBox; }

private:
    const flat::ParameterType type;
    juce::Label valueLabel;
    StripedRotarySlider knob;
    juce::SliderParameterAttachment attachment;
    juce::Rectangle<int> valueBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleParameterTile)
};
