/*
 * Implements a JUCE ranged parameter whose value lives in one atomic float in real units and is
 * converted to and from 0..1 through the range on every host read and write. Per-type facts
 * (switch, decibels, names, range, availability) come from `ParameterFacts` through static
 * helpers. Text takes three paths: On/Off for switches, signed decibels with a silence floor, or
 * the formatter built in the constructor with decimals taken from the range's interval. `toFlat`
 * and `fromFlat` convert to and from the saved record, and `fromFlat` goes through
 * `setValueNotifyingHost` so the host hears of restored values.
 */
#include "TypedParameter.h"

#include "ParameterFacts.h"

#include "common/juce/logging/Logging.h"

#include <cmath>
#include <cstdint>

namespace
{
// Decibel values at or below this are shown as "-inf dB".
constexpr float silenceDb = -100.0f;
} // namespace

// ---------------------------------------------------------------------------------------------

TypedParameter::TypedParameter (flat::ParameterType parameterType, const juce::NormalisableRange<float>& parameterRange,
                                float defaultRealValue, bool isInvertedRow, int versionHint)
    : juce::RangedAudioParameter (juce::ParameterID { getParameterId (parameterType), versionHint },
                                  getGlobalName (parameterType),
                                  juce::AudioProcessorParameterWithIDAttributes()
                                      .withLabel ({})
                                      .withCategory (juce::AudioProcessorParameter::genericParameter)
                                      .withMeta (false)
                                      .withAutomatable (true)
                                      .withInverted (false)),
      type (parameterType),
      value (defaultRealValue),
      range (parameterRange),
      defaultValue (defaultRealValue),
      inverted (isInvertedRow),
      valueToText ([decimals = getNumDecimals (parameterRange.interval)] (float realValue, int maximumStringLength)
                   {
                       // `decimals` is fixed once at construction: an interval of 0.01 gives 2, so
                       // 0.5 prints as "0.50".
                       juce::String text (realValue, decimals);
                       return maximumStringLength > 0 ? text.substring (0, maximumStringLength) : text;
                   }),
      textToValue ([] (const juce::String& text) { return text.getFloatValue(); })
{
}

float TypedParameter::getValue() const
{
    // The stored real value is snapped and normalised on each read; nothing normalised is cached.
    return convertTo0to1 (value.load());
}

void TypedParameter::setValue (float normalisedValue)
{
    // A NaN or infinity leaves the stored value untouched and does not call `valueChanged`.
    if (! std::isfinite (normalisedValue))
        return;

    // `convertFrom0to1` clamps to 0..1, maps through the range and snaps before the store;
    // `valueChanged` then runs on the same thread.
    value.exchange (convertFrom0to1 (normalisedValue));
    valueChanged();
}

float TypedParameter::getDefaultValue() const
{
    return convertTo0to1 (defaultValue);
}

int TypedParameter::getNumSteps() const
{
    // Switches report two steps; every other type takes the step count the base class derives from
    // the range.
    return isSwitch (type) ? 2 : juce::RangedAudioParameter::getNumSteps();
}

bool TypedParameter::isDiscrete() const
{
    return isSwitch (type);
}

bool TypedParameter::isBoolean() const
{
    return isSwitch (type);
}

juce::String TypedParameter::getText (float normalisedValue, int maximumStringLength) const
{
    if (! isKnownType (type))
        return {};

    // At or above 0.5 is "On", so the normalised default of a switch decides its starting text the
    // same way `isOn` does.
    if (isSwitch (type))
        return normalisedValue >= 0.5f ? "On" : "Off";

    const auto realValue = convertFrom0to1 (normalisedValue);

    if (isDecibels (type))
    {
        // -100 or below gives "-inf dB", and -6.5 gives "-6.50 dB"; decibel text ignores
        // `maximumStringLength`.
        if (realValue <= silenceDb)
            return "-inf dB";
        // + 0.0f turns a negative zero into zero, so it prints as "+0.00".
        return (realValue >= 0.0f ? "+" : "") + juce::String (realValue + 0.0f, 2) + " dB";
    }

    return valueToText (realValue, maximumStringLength);
}

float TypedParameter::getValueForText (const juce::String& text) const
{
    if (! isKnownType (type))
        return 0.0f;

    if (isSwitch (type))
        return stringToBool (text) ? 1.0f : 0.0f;

    // `getFloatValue` reads the leading number, so "-6.50 dB" parses as -6.5 and `getText` output
    // reads back.
    const auto realValue = textToValue (text);

    // "nan", "inf" or a number beyond float's range must not reach the engine.
    if (! std::isfinite (realValue))
    {
        // For decibels, negative infinity maps to normalised 0, the bottom of the range; positive
        // infinity or NaN keeps the current value.
        if (isDecibels (type) && realValue < 0.0f)
            return 0.0f; // "-inf dB", the text of silence
        return getValue();
    }

    // A finite number outside the range is clamped and snapped by the conversion, so typing 1000
    // into a 0..100 range gives 1.
    return convertTo0to1 (realValue);
}

void TypedParameter::resetToDefault()
{
    // Goes through the host-notifying setter, so automation and listeners see the reset as well as
    // the audio side.
    setValueNotifyingHost (getDefaultValue());
}

std::unique_ptr<flat::ParameterValueT> TypedParameter::toFlat() const
{
    auto record = std::make_unique<flat::ParameterValueT>();
    record->type = type;
    record->value = getRealValue();
    // Records written here always carry `negative` false.
    record->negative = false;
    return record;
}

bool TypedParameter::fromFlat (const std::unique_ptr<flat::ParameterValueT>& record)
{
    // A record for another type is refused, so a caller may offer every record to every parameter.
    if (record == nullptr || record->type != type)
        return false;

    if (! std::isfinite (record->value))
    {
        SPDLOG_WARN ("Saved value of parameter {} is not a finite number, keeping {}", getParameterId (type), getRealValue());
        return false;
    }

    // The saved value passes through its 0..1 form, so it is snapped and clamped to the range
    // before it is stored.
    setValueNotifyingHost (convertTo0to1 (record->value));
    return true;
}

// ---------------------------------------------------------------------------------------------

bool TypedParameter::isSwitch (flat::ParameterType type) noexcept
{
    return ParameterFacts::of (type).isSwitch();
}

bool TypedParameter::isDecibels (flat::ParameterType type) noexcept
{
    return ParameterFacts::of (type).isDecibels();
}

TypedParameter* TypedParameter::find (const juce::Array<juce::AudioProcessorParameter*>& parameters, flat::ParameterType type)
{
    // Linear scan returning the first match; `dynamic_cast` skips parameters of any other class.
    for (auto* parameter : parameters)
        if (auto* typed = dynamic_cast<TypedParameter*> (parameter); typed != nullptr && typed->getType() == type)
            return typed;
    return nullptr;
}

juce::String TypedParameter::getParameterId (flat::ParameterType type)
{
    // Unknown values get an empty id; known ones get the enumerator name from the generated table.
    if (! isKnownType (type))
        return {};
    return flat::EnumNameParameterType (type);
}

juce::String TypedParameter::getGlobalName (flat::ParameterType type)
{
    return ParameterFacts::of (type).hostName;
}

juce::String TypedParameter::getShortName (flat::ParameterType type)
{
    return ParameterFacts::of (type).shortName;
}

juce::NormalisableRange<float> TypedParameter::getDefaultRange (flat::ParameterType type)
{
    return ParameterFacts::of (type).getRange();
}

bool TypedParameter::isAvailableFor (flat::ParameterType type, const zorv::ChannelConfiguration& configuration)
{
    return ParameterFacts::of (type).isAvailableFor (configuration);
}

int TypedParameter::getNumDecimals (float interval)
{
    constexpr int maximumDecimals = 7;

    // An interval of 0 marks a continuous range, which is printed with the most decimals.
    if (interval == 0.0f)
        return maximumDecimals;

    // Whole intervals such as 1 or 5 need no decimals.
    if (std::trunc (interval) == interval)
        return 0;

    // Worked example: 0.25 becomes 2500000, which has five trailing zeros, so 7 - 5 = 2 decimals.
    // Rounding absorbs float error, so 0.1 gives 1000000 and therefore 1 decimal.
    const auto scaled = static_cast<std::int64_t> (std::llround (std::abs (static_cast<double> (interval)) * 1.0e7));
    if (scaled == 0)
        return maximumDecimals; // finer than 10^-7: as many as can be shown

    int decimals = maximumDecimals;
    // Each trailing zero removes one decimal; the `decimals > 0` guard stops at 0.
    for (auto rest = scaled; decimals > 0 && rest % 10 == 0; rest /= 10)
        --decimals;
    return decimals;
}

// ---------------------------------------------------------------------------------------------

bool stringToBool (const juce::String& text)
{
    // Lowercasing makes "ON", "On" and "on" equal.
    const auto lower = text.toLowerCase();

    if (lower == "on" || lower == "yes" || lower == "true")
        return true;
    if (lower == "off" || lower == "no" || lower == "false")
        return false;
    // Fallback on the leading integer: "2" is true, while "0" and "maybe" are false.
    return text.getIntValue() != 0;
}
