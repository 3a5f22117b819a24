#pragma once

#include "common/juce/ChannelConfiguration.h"

#include "PluginState_generated.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

/** A host parameter bound to one `flat::ParameterType`, which fixes its id (the enumerator
    name), names, range, text form and the channel layouts it means anything for.

    Threads: the host may call setValue from its audio thread while the message thread reads
    getValue, getText or getRealValue; the value is one atomic float in the parameter's own units
    (dB, %, Hz, semitones, 0 or 1). The static helpers hold no state: any thread.

    A type value of 14 or more is no parameter type: the helpers answer it with an empty id, the
    name "n/a", the range {-1, 1}, no availability, and the texts with an empty text or 0.
*/
class TypedParameter : public juce::RangedAudioParameter
{
public:
    /** defaultValue is in real units and may lie outside the range (it is kept as given, while
        the normalised default is clamped). inverted marks a row drawn upside down; the host never
        sees it. */
    TypedParameter (flat::ParameterType type, const juce::NormalisableRange<float>& range,
                    float defaultValue, bool inverted, int versionHint);

    float getValue() const override;

    /** Stores the range's value for the normalised value (clamped, mapped, snapped), then calls
        valueChanged. A value that is not a finite number is ignored. */
    void setValue (float normalisedValue) override;

    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;

    /** Decibels as "-inf dB", "-6.50 dB", "+0.00 dB" (no length limit); switches as "On"/"Off";
        the rest with the decimals of the range's interval, cut to maximumStringLength if above 0. */
    juce::String getText (float normalisedValue, int maximumStringLength) const override;

    /** Switches read stringToBool; the rest the text's leading number. A number that is not finite
        gives the current value, except negative infinity for decibels, which is silence. */
    float getValueForText (const juce::String& text) const override;

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** Called after every setValue, on the caller's thread. */
    virtual void valueChanged() {}

    flat::ParameterType getType() const noexcept { return type; }
    bool isInverted() const noexcept { return inverted; }

    /** In the parameter's own units. Any thread. */
    float getRealValue() const noexcept { return value.load(); }

    bool isOn() const { return getValue() >= 0.5f; }

    /** Sets the normalised default and tells the host. */
    void resetToDefault();

    /** This parameter's saved record: its type and current real value. */
    std::unique_ptr<flat::ParameterValueT> toFlat() const;

    /** Applies a saved record of this parameter's type (host told); false, changing nothing, for
        no record, a record of another type or a value that is not a finite number. */
    bool fromFlat (const std::unique_ptr<flat::ParameterValueT>& record);

    /** The parameter of a type among a processor's parameters, or null when none is. */
    static TypedParameter* find (const juce::Array<juce::AudioProcessorParameter*>& parameters, flat::ParameterType type);

    static juce::String getParameterId (flat::ParameterType type);
    static juce::String getGlobalName (flat::ParameterType type);
    static juce::String getShortName (flat::ParameterType type);
    static juce::NormalisableRange<float> getDefaultRange (flat::ParameterType type);

    /** Whether the type means anything for the input/output pair: the positional kinds need an
        output that differs from the input (pan also passes stereo to stereo). */
    static bool isAvailableFor (flat::ParameterType type, const zorv::ChannelConfiguration& configuration);

    /** Decimals printed for a range interval: 7 for 0, 0 for whole numbers, otherwise 7 less the
        trailing zeros of round(|interval| x 10^7) (0.1 gives 1, 0.01 gives 2). */
    static int getNumDecimals (float interval);

    static bool isKnownType (flat::ParameterType type) noexcept { return type <= flat::ParameterType_MAX; }
    static bool isSwitch (flat::ParameterType type) noexcept;
    static bool isDecibels (flat::ParameterType type) noexcept;

private:
    const flat::ParameterType type;
    std::atomic<float> value; // real units; written by any caller of setValue, read by all
    const juce::NormalisableRange<float> range;
    const float defaultValue; // real units
    const bool inverted;

    const std::function<juce::String (float realValue, int maximumStringLength)> valueToText;
    const std::function<float (const juce::String&)> textToValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TypedParameter)
};

/** True for "on", "yes", "true" in any case, false for "off", "no", "false"; otherwise whether
    the text's leading integer is non-zero. No white space is trimmed. */
bool stringToBool (const juce::String& text);
