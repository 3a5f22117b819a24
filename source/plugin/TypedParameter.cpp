#include "TypedParameter.h"

#include "common/juce/logging/Logging.h"

#include <cmath>
#include <cstdint>

namespace
{

// Skews stored as literals: 3.2222712 puts 0 dB at half travel of -100..24 dB
// (ln 0.5 / ln (100/124)); 0.22990456 puts 1000 Hz at half travel of 20..20000 Hz
// (ln 0.5 / ln (980/19980)).
constexpr float decibelSkew = 3.2222712f;
constexpr float frequencySkew = 0.22990456f;

constexpr float silenceDb = -100.0f;

juce::NormalisableRange<float> makeRange (float start, float end, float interval, float skew)
{
    juce::NormalisableRange<float> range (start, end, interval);
    range.skew = skew;
    range.symmetricSkew = false;
    return range;
}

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
                       juce::String text (realValue, decimals);
                       return maximumStringLength > 0 ? text.substring (0, maximumStringLength) : text;
                   }),
      textToValue ([] (const juce::String& text) { return text.getFloatValue(); })
{
}

float TypedParameter::getValue() const
{
    return convertTo0to1 (value.load());
}

void TypedParameter::setValue (float normalisedValue)
{
    if (! std::isfinite (normalisedValue))
        return;

    value.exchange (convertFrom0to1 (normalisedValue));
    valueChanged();
}

float TypedParameter::getDefaultValue() const
{
    return convertTo0to1 (defaultValue);
}

int TypedParameter::getNumSteps() const
{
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

    if (isSwitch (type))
        return normalisedValue >= 0.5f ? "On" : "Off";

    const auto realValue = convertFrom0to1 (normalisedValue);

    if (isDecibels (type))
    {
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

    const auto realValue = textToValue (text);

    // "nan", "inf" or a number beyond float's range must not reach the engine.
    if (! std::isfinite (realValue))
    {
        if (isDecibels (type) && realValue < 0.0f)
            return 0.0f; // "-inf dB", the text of silence
        return getValue();
    }

    return convertTo0to1 (realValue);
}

void TypedParameter::resetToDefault()
{
    setValueNotifyingHost (getDefaultValue());
}

std::unique_ptr<flat::ParameterValueT> TypedParameter::toFlat() const
{
    auto record = std::make_unique<flat::ParameterValueT>();
    record->type = type;
    record->value = getRealValue();
    record->negative = false;
    return record;
}

bool TypedParameter::fromFlat (const std::unique_ptr<flat::ParameterValueT>& record)
{
    if (record == nullptr || record->type != type)
        return false;

    if (! std::isfinite (record->value))
    {
        SPDLOG_WARN ("Saved value of parameter {} is not a finite number, keeping {}", getParameterId (type), getRealValue());
        return false;
    }

    setValueNotifyingHost (convertTo0to1 (record->value));
    return true;
}

// ---------------------------------------------------------------------------------------------

bool TypedParameter::isSwitch (flat::ParameterType type) noexcept
{
    switch (type)
    {
        case flat::ParameterType_VolumeEnabled:
        case flat::ParameterType_PanEnabled:
        case flat::ParameterType_HiPassLowPassEnabled:
        case flat::ParameterType_PitchEnabled:
            return true;
        default:
            return false;
    }
}

bool TypedParameter::isDecibels (flat::ParameterType type) noexcept
{
    return type == flat::ParameterType_Volume || type == flat::ParameterType_LFE;
}

juce::String TypedParameter::getParameterId (flat::ParameterType type)
{
    if (! isKnownType (type))
        return {};
    return flat::EnumNameParameterType (type);
}

juce::String TypedParameter::getGlobalName (flat::ParameterType type)
{
    switch (type)
    {
        case flat::ParameterType_Volume:               return "Global Volume";
        case flat::ParameterType_VolumeEnabled:        return "Volume Enabled";
        case flat::ParameterType_Pan:                  return "Global Pan";
        case flat::ParameterType_PanEnabled:           return "Pan Enabled";
        case flat::ParameterType_HiPass:               return "Global Hi-Pass";
        case flat::ParameterType_LowPass:              return "Global Low-Pass";
        case flat::ParameterType_HiPassLowPassEnabled: return "Hi-Pass/Low-Pass Enabled";
        case flat::ParameterType_DryWet:               return "Dry-Wet";
        case flat::ParameterType_Center:               return "Global Center";
        case flat::ParameterType_LFE:                  return "Global LFE";
        case flat::ParameterType_FrontRear:            return "Global FrontRear";
        case flat::ParameterType_TopBottom:            return "Global TopBottom";
        case flat::ParameterType_Pitch:                return "Global Pitch";
        case flat::ParameterType_PitchEnabled:         return "Pitch Enabled";
        default:                                       return "n/a";
    }
}

juce::String TypedParameter::getShortName (flat::ParameterType type)
{
    // The host name without "Global "; the switches and Dry-Wet keep theirs.
    const auto name = getGlobalName (type);
    return name.startsWith ("Global ") ? name.fromFirstOccurrenceOf ("Global ", false, false) : name;
}

juce::NormalisableRange<float> TypedParameter::getDefaultRange (flat::ParameterType type)
{
    switch (type)
    {
        case flat::ParameterType_Volume:
        case flat::ParameterType_LFE:
            return makeRange (silenceDb, 24.0f, 0.01f, decibelSkew);

        case flat::ParameterType_VolumeEnabled:
        case flat::ParameterType_PanEnabled:
        case flat::ParameterType_HiPassLowPassEnabled:
        case flat::ParameterType_PitchEnabled:
            return makeRange (0.0f, 1.0f, 1.0f, 1.0f);

        case flat::ParameterType_Pan:
        case flat::ParameterType_FrontRear:
        case flat::ParameterType_TopBottom:
            return makeRange (-100.0f, 100.0f, 1.0f, 1.0f);

        case flat::ParameterType_HiPass:
        case flat::ParameterType_LowPass:
            return makeRange (20.0f, 20000.0f, 0.1f, frequencySkew);

        case flat::ParameterType_Pitch:
            return makeRange (-12.0f, 12.0f, 0.01f, 1.0f);

        case flat::ParameterType_DryWet:
        case flat::ParameterType_Center:
            return makeRange (0.0f, 100.0f, 1.0f, 1.0f);

        default:
            return makeRange (-1.0f, 1.0f, 0.0f, 1.0f);
    }
}

bool TypedParameter::isAvailableFor (flat::ParameterType type, const zorv::ChannelConfiguration& configuration)
{
    // Named references, not a structured binding: clang before 16 (Apple's included) cannot
    // capture a binding in a lambda.
    const auto& in = configuration.input;
    const auto& out = configuration.output;
    const bool positional = out != in;

    const auto has = [&out] (auto... channelTypes)
    {
        return ((out.getChannelIndexForType (channelTypes) >= 0) || ...);
    };

    switch (type)
    {
        case flat::ParameterType_Volume:
        case flat::ParameterType_VolumeEnabled:
        case flat::ParameterType_PanEnabled:
        case flat::ParameterType_HiPass:
        case flat::ParameterType_LowPass:
        case flat::ParameterType_HiPassLowPassEnabled:
        case flat::ParameterType_DryWet:
        case flat::ParameterType_Pitch:
        case flat::ParameterType_PitchEnabled:
            return true;

        case flat::ParameterType_Pan:
            return (in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::stereo())
                || (positional && out != juce::AudioChannelSet::mono());

        case flat::ParameterType_Center:
            return positional && out != juce::AudioChannelSet::mono() && has (juce::AudioChannelSet::centre);

        case flat::ParameterType_LFE:
            return positional && has (juce::AudioChannelSet::LFE);

        case flat::ParameterType_FrontRear:
            return positional && has (juce::AudioChannelSet::leftSurround, juce::AudioChannelSet::leftSurroundRear);

        case flat::ParameterType_TopBottom:
            return positional && has (juce::AudioChannelSet::topFrontLeft, juce::AudioChannelSet::topSideLeft,
                                      juce::AudioChannelSet::topRearLeft);

        default:
            return false;
    }
}

int TypedParameter::getNumDecimals (float interval)
{
    constexpr int maximumDecimals = 7;

    if (interval == 0.0f)
        return maximumDecimals;

    if (std::trunc (interval) == interval)
        return 0;

    const auto scaled = static_cast<std::int64_t> (std::llround (std::abs (static_cast<double> (interval)) * 1.0e7));
    if (scaled == 0)
        return maximumDecimals; // finer than 10^-7: as many as can be shown

    int decimals = maximumDecimals;
    for (auto rest = scaled; decimals > 0 && rest % 10 == 0; rest /= 10)
        --decimals;
    return decimals;
}

// ---------------------------------------------------------------------------------------------

bool stringToBool (const juce::String& text)
{
    const auto lower = text.toLowerCase();

    if (lower == "on" || lower == "yes" || lower == "true")
        return true;
    if (lower == "off" || lower == "no" || lower == "false")
        return false;
    return text.getIntValue() != 0;
}
