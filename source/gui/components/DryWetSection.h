#pragma once

#include "StripedRotarySlider.h"

#include "source/plugin/TypedParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The dry/wet control at the right of the header: the title "DRY/WET", and a film-strip knob
    with an editable percentage box on its left, over a background picture. The knob drives the
    dry/wet host parameter once the header hands it over. Message thread. */
class DryWetSection : public juce::Component
{
public:
    DryWetSection();

    /** Binds the knob to the parameter, ending any earlier binding. */
    void setParameter (TypedParameter& parameter);

    void paint (juce::Graphics& g) override;
    void resized() override;

    StripedRotarySlider& getKnob() noexcept { return knob; }
    juce::Label& getTitle() noexcept { return title; }

    static const juce::String knobTooltip;
    static const juce::String titleTooltip;

private:
    juce::Image background;
    StripedRotarySlider knob;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::Label title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DryWetSection)
};
