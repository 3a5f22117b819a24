#pragma once

#include "DoubleStripedRotarySlider.h"
#include "ParameterTileBase.h"

#include "source/plugin/TypedParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A tile with two global parameters on one double knob: the first on the inner knob, the
    second on the outer ring. Two value texts sit under it: the left one shows and edits the
    second parameter, the right one the first. Message thread. */
class DualParameterTile : public ParameterTileBase
{
public:
    DualParameterTile (TypedParameter& first, TypedParameter& second, juce::Image title, juce::Colour leftColour,
                       juce::Colour rightColour, juce::Image firstKnobStrip, juce::Image secondKnobStrip,
                       bool firstInverted, bool secondInverted, const juce::String& firstKnobTooltip,
                       const juce::String& secondKnobTooltip, const juce::String& leftDisplayTooltip,
                       const juce::String& rightDisplayTooltip);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Whether either parameter means anything for the configuration. */
    bool hasParameter (const zorv::ChannelConfiguration& configuration) override;

    DoubleStripedRotarySlider& getKnob() noexcept { return knob; }
    juce::Label& getLeftValueLabel() noexcept { return leftValueLabel; }
    juce::Label& getRightValueLabel() noexcept { return rightValueLabel; }
    juce::Rectangle<int> getLeftValueBox() const noexcept { return leftValueBox; }
    juce::Rectangle<int> getRightValueBox() const noexcept { return rightValueBox; }

private:
    const flat::ParameterType firstType, secondType;
    DoubleStripedRotarySlider knob;
    juce::Label leftValueLabel, rightValueLabel;
    juce::Rectangle<int> leftValueBox, rightValueBox;
    juce::SliderParameterAttachment firstAttachment, secondAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualParameterTile)
};
