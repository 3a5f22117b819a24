/*
 * Checks TypedParameter against tables of expected behaviour: the per-type ids, names, default
 * ranges and texts, how texts parse back to normalised values, how setValue clamps and snaps, how
 * a parameter saves to and restores from a flat::ParameterValueT record, which types a channel
 * layout makes available, and how many decimals an interval implies. Both helpers build a
 * parameter from its type's default range with a version hint of 1. The table-driven tests loop
 * under SCOPED_TRACE, so a failure names the row that broke.
 */
#include "source/plugin/TypedParameter.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using quivet::test::LogCapture;

namespace
{

TypedParameter makeParameter (flat::ParameterType type, float defaultValue)
{
    // The boolean argument is true only for Pan, which keeps it in step with the table, where
    // isInverted() is expected true for Pan alone.
    return TypedParameter (type, TypedParameter::getDefaultRange (type), defaultValue, type == flat::ParameterType_Pan, 1);
}

// Same construction as makeParameter, on the heap and with a default value of 0 unless given;
// tests that parse texts overwrite the value with setValue anyway.
std::unique_ptr<TypedParameter> newParameter (flat::ParameterType type, float defaultValue = 0.0f)
{
    return std::make_unique<TypedParameter> (type, TypedParameter::getDefaultRange (type), defaultValue,
                                             type == flat::ParameterType_Pan, 1);
}

} // namespace

TEST (TypedParameter, EveryGlobalParameterHasItsIdNamesRangeDefaultAndTexts)
{
    // One expected record per type; the three texts are what getText returns, with no length
    // limit, at normalised 0, at the normalised default and at 1.
    struct Row
    {
        flat::ParameterType type;
        const char* id;
        const char* name;
        const char* shortName;
        // Compared with exact float equality below, so these literals must match getDefaultRange
        // bit for bit.
        float start, end, interval, skew;
        float defaultValue;
        bool inverted;
        bool isSwitch;
        const char* textAtZero;
        const char* textAtDefault;
        const char* textAtOne;
    };

    // In the order the processor registers them.
    const Row rows[] = {
        { flat::ParameterType_Volume, "Volume", "Global Volume", "Volume", -100.0f, 24.0f, 0.01f, 3.2222712f, 0.0f, false, false, "-inf dB", "+0.00 dB", "+24.00 dB" },
        { flat::ParameterType_Center, "Center", "Global Center", "Center", 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, false, false, "0", "50", "100" },
        { flat::ParameterType_LFE, "LFE", "Global LFE", "LFE", -100.0f, 24.0f, 0.01f, 3.2222712f, 0.0f, false, false, "-inf dB", "+0.00 dB", "+24.00 dB" },
        { flat::ParameterType_Pan, "Pan", "Global Pan", "Pan", -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, true, false, "-100", "0", "100" },
        { flat::ParameterType_FrontRear, "FrontRear", "Global FrontRear", "FrontRear", -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, false, false, "-100", "0", "100" },
        { flat::ParameterType_TopBottom, "TopBottom", "Global TopBottom", "TopBottom", -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, false, false, "-100", "0", "100" },
        // The default below the range: the normalised default is the bottom, 20 Hz.
        { flat::ParameterType_HiPass, "HiPass", "Global Hi-Pass", "Hi-Pass", 20.0f, 20000.0f, 0.1f, 0.22990456f, 0.0f, false, false, "20.0", "20.0", "20000.0" },
        { flat::ParameterType_LowPass, "LowPass", "Global Low-Pass", "Low-Pass", 20.0f, 20000.0f, 0.1f, 0.22990456f, 20000.0f, false, false, "20.0", "20000.0", "20000.0" },
        { flat::ParameterType_Pitch, "Pitch", "Global Pitch", "Pitch", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, false, false, "-12.00", "0.00", "12.00" },
        { flat::ParameterType_VolumeEnabled, "VolumeEnabled", "Volume Enabled", "Volume Enabled", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, false, true, "Off", "On", "On" },
        { flat::ParameterType_PanEnabled, "PanEnabled", "Pan Enabled", "Pan Enabled", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, false, true, "Off", "On", "On" },
        { flat::ParameterType_HiPassLowPassEnabled, "HiPassLowPassEnabled", "Hi-Pass/Low-Pass Enabled", "Hi-Pass/Low-Pass Enabled", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, false, true, "Off", "On", "On" },
        { flat::ParameterType_PitchEnabled, "PitchEnabled", "Pitch Enabled", "Pitch Enabled", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, false, true, "Off", "Off", "On" },
        { flat::ParameterType_DryWet, "DryWet", "Dry-Wet", "Dry-Wet", 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, false, false, "0", "50", "100" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        EXPECT_EQ (TypedParameter::getParameterId (row.type), row.id);
        EXPECT_EQ (TypedParameter::getGlobalName (row.type), row.name);
        EXPECT_EQ (TypedParameter::getShortName (row.type), row.shortName);

        // symmetricSkew must be false for every type, whatever its skew.
        const auto range = TypedParameter::getDefaultRange (row.type);
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_EQ (range.interval, row.interval);
        EXPECT_EQ (range.skew, row.skew);
        EXPECT_FALSE (range.symmetricSkew);

        const auto parameter = newParameter (row.type, row.defaultValue);
        parameter->setValue (0.3f); // the default must come from the default value, not the current one
        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        // A limit of 100 is longer than any name in the table, so no name is cut.
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (parameter->isInverted(), row.inverted);
        EXPECT_FALSE (parameter->isOrientationInverted());
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (parameter->isBoolean(), row.isSwitch);
        EXPECT_EQ (parameter->isDiscrete(), row.isSwitch);
        // Continuous types count every interval step including both ends, for example Pan: (100 -
        // -100) / 1 + 1 = 201. Switches always report 2.
        EXPECT_EQ (parameter->getNumSteps(), row.isSwitch ? 2 : static_cast<int> ((row.end - row.start) / row.interval) + 1);

        // A length of 0 places no limit on the text, as the length-limit test below shows with
        // "20000.0".
        EXPECT_EQ (parameter->getText (0.0f, 0), row.textAtZero);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 0), row.textAtDefault);
        EXPECT_EQ (parameter->getText (1.0f, 0), row.textAtOne);
    }
}

// The skew literals must put normalised 0.5 at 0 dB for Volume and LFE, and at 1000 Hz for both
// filters, within the stated tolerances.
TEST (TypedParameter, SkewsPutTheirCentresAtHalfTravel)
{
    EXPECT_NEAR (TypedParameter::getDefaultRange (flat::ParameterType_Volume).convertFrom0to1 (0.5f), 0.0f, 0.001f);
    EXPECT_NEAR (TypedParameter::getDefaultRange (flat::ParameterType_LFE).convertFrom0to1 (0.5f), 0.0f, 0.001f);
    EXPECT_NEAR (TypedParameter::getDefaultRange (flat::ParameterType_HiPass).convertFrom0to1 (0.5f), 1000.0f, 0.1f);
    EXPECT_NEAR (TypedParameter::getDefaultRange (flat::ParameterType_LowPass).convertFrom0to1 (0.5f), 1000.0f, 0.1f);
}

// The HiPass default of 0 lies below its 20..20000 range.
TEST (TypedParameter, HiPassKeepsItsDefaultBelowTheRangeUntilChanged)
{
    auto hiPass = makeParameter (flat::ParameterType_HiPass, 0.0f);

    // Until setValue is called, the real value, the normalised default, the normalised value and
    // the saved record all report the raw 0, not the clamped 20.
    EXPECT_EQ (hiPass.getRealValue(), 0.0f);
    EXPECT_EQ (hiPass.getDefaultValue(), 0.0f);
    EXPECT_EQ (hiPass.getValue(), 0.0f);
    EXPECT_EQ (hiPass.toFlat()->value, 0.0f);

    // Any setValue converts through the range, so normalised 0 lands on the bottom, 20.
    hiPass.setValue (0.0f);
    EXPECT_EQ (hiPass.getRealValue(), 20.0f);
}

TEST (TypedParameter, TextsParseToValuesAndUnusableNumbersKeepThePreviousValue)
{
    // previousNormalised is applied before parsing because texts that give no finite number fall
    // back to it.
    struct Case
    {
        flat::ParameterType type;
        float previousNormalised;
        const char* text;
        const char* expectedText; // of the value the text parses to
    };

    const auto volume = flat::ParameterType_Volume;
    const auto onOff = flat::ParameterType_VolumeEnabled;
    const auto pan = flat::ParameterType_Pan;
    const auto lowPass = flat::ParameterType_LowPass;

    // Pan at 0.625 is -100 + 0.625 × 200 = 25, which is why nan and both infinities read back as
    // "25". Text with no number at all reads as zero ("abc" gives +0.00 dB). Numbers beyond the
    // range clamp ("30" to +24 dB, "5" to 20). "1e39" overflows float, so it keeps the previous
    // end of the LowPass range. Volume reads "-inf" as its bottom, while Pan keeps its previous
    // value for it. Switch texts go through stringToBool, so " on" with its leading space is Off,
    // and any non-zero leading integer is On.
    const Case cases[] = {
        { volume, 0.7f, "-inf dB", "-inf dB" },
        { volume, 0.7f, "-inf", "-inf dB" },
        { volume, 0.7f, "-6.5 dB", "-6.50 dB" },
        { volume, 0.7f, "30", "+24.00 dB" },
        { volume, 0.7f, "abc", "+0.00 dB" },
        { volume, 0.0f, "nan", "-inf dB" },
        { volume, 1.0f, "nan", "+24.00 dB" },
        { volume, 1.0f, "inf", "+24.00 dB" },
        { volume, 0.0f, "inf dB", "-inf dB" },

        { onOff, 1.0f, "Yes", "On" },
        { onOff, 0.0f, "yes", "On" },
        { onOff, 0.0f, "TRUE", "On" },
        { onOff, 0.0f, "On", "On" },
        { onOff, 0.0f, "2", "On" },
        { onOff, 0.0f, "-1", "On" },
        { onOff, 1.0f, " on", "Off" },
        { onOff, 1.0f, "OFF", "Off" },
        { onOff, 1.0f, "no", "Off" },
        { onOff, 1.0f, "abc", "Off" },
        { onOff, 1.0f, "nan", "Off" },
        { onOff, 1.0f, "-inf dB", "Off" },
        { onOff, 1.0f, "0", "Off" },

        { pan, 0.625f, "-100", "-100" },
        { pan, 0.625f, "12.4", "12" },
        { pan, 0.625f, "nan", "25" },
        { pan, 0.625f, "-inf", "25" },
        { pan, 0.625f, "inf", "25" },

        { lowPass, 1.0f, "440", "440.0" },
        { lowPass, 1.0f, "440 Hz", "440.0" },
        { lowPass, 1.0f, "1e39", "20000.0" },
        { lowPass, 0.0f, "1e39", "20.0" },
        { lowPass, 0.0f, "NaN", "20.0" },
        { lowPass, 0.0f, "5", "20.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (TypedParameter::getParameterId (c.type).toStdString() + " \"" + c.text + "\"");
        const auto parameter = newParameter (c.type);
        // The previous value is set in normalised terms, the same terms getValueForText returns.
        parameter->setValue (c.previousNormalised);

        const auto normalised = parameter->getValueForText (c.text);
        // Whatever the text, the result must be a finite normalised value inside 0..1. ASSERT ends
        // this case before getText can see a bad value.
        ASSERT_TRUE (std::isfinite (normalised));
        EXPECT_GE (normalised, 0.0f);
        EXPECT_LE (normalised, 1.0f);
        EXPECT_EQ (parameter->getText (normalised, 0), c.expectedText);
    }
}

TEST (TypedParameter, StringToBoolReadsWordsThenLeadingIntegers)
{
    // Words match regardless of case but not with surrounding spaces (" on" and "yes " are false).
    // Otherwise a leading integer decides, non-zero being true: "10 dB" is true, while "0.9" reads
    // as 0 and is false. Empty text is false.
    const std::pair<const char*, bool> cases[] = {
        { "on", true }, { "Yes", true }, { "TRUE", true }, { "2", true }, { "10 dB", true },
        { "off", false }, { "No", false }, { "False", false }, { " on", false }, { "yes ", false },
        { "abc", false }, { "", false }, { "0", false }, { "0.9", false },
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ (stringToBool (text), expected) << '"' << text << '"';
}

TEST (TypedParameter, TextRespectsTheLengthLimitExceptForDecibels)
{
    const auto lowPass = newParameter (flat::ParameterType_LowPass, 20000.0f);
    // A length of 3 keeps the first three characters of "20000.0".
    EXPECT_EQ (lowPass->getText (1.0f, 3), "200");
    EXPECT_EQ (lowPass->getText (1.0f, 0), "20000.0");

    const auto volume = newParameter (flat::ParameterType_Volume);
    // Decibel texts ignore the limit and keep their full signed two-decimal form.
    EXPECT_EQ (volume->getText (1.0f, 3), "+24.00 dB");
    EXPECT_EQ (volume->getText (volume->convertTo0to1 (-6.5f), 0), "-6.50 dB");

    const auto toggle = newParameter (flat::ParameterType_PitchEnabled);
    // A switch treats normalised 0.5 and above as On, and anything below as Off.
    EXPECT_EQ (toggle->getText (0.5f, 0), "On");
    EXPECT_EQ (toggle->getText (0.49f, 0), "Off");
}

TEST (TypedParameter, SetValueClampsToTheRangeAndIgnoresNonFiniteValues)
{
    const auto pitch = newParameter (flat::ParameterType_Pitch);

    // Normalised values beyond 0..1 clamp to the range ends: 1.7 gives the top, 12, and -0.2 gives
    // the bottom, -12.
    pitch->setValue (1.7f);
    EXPECT_EQ (pitch->getRealValue(), 12.0f);
    pitch->setValue (-0.2f);
    EXPECT_EQ (pitch->getRealValue(), -12.0f);

    // -12 + 0.75 × 24 = 6, compared with a float tolerance.
    pitch->setValue (0.75f);
    EXPECT_FLOAT_EQ (pitch->getRealValue(), 6.0f);
    EXPECT_TRUE (pitch->isOn());
    // NaN and infinity are ignored rather than clamped, so the value stays 6.
    pitch->setValue (std::numeric_limits<float>::quiet_NaN());
    pitch->setValue (std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ (pitch->getRealValue(), 6.0f);

    // Snapped to the interval.
    const auto pan = newParameter (flat::ParameterType_Pan);
    // 0.5037 maps to -100 + 0.5037 × 200 = 0.74, which snaps to the interval of 1 and reads as 1.
    pan->setValue (0.5037f);
    EXPECT_EQ (pan->getRealValue(), 1.0f);
}

TEST (TypedParameter, SavedRecordsApplyOnlyToTheirOwnType)
{
    auto center = makeParameter (flat::ParameterType_Center, 50.0f);
    center.setValue (center.convertTo0to1 (70.0f));

    // The record carries the type and the real value, 70, not the normalised one.
    const auto saved = center.toFlat();
    EXPECT_EQ (saved->type, flat::ParameterType_Center);
    EXPECT_EQ (saved->value, 70.0f);
    EXPECT_FALSE (saved->negative);

    auto restored = makeParameter (flat::ParameterType_Center, 50.0f);
    EXPECT_TRUE (restored.fromFlat (saved));
    EXPECT_EQ (restored.getRealValue(), 70.0f);

    auto other = std::make_unique<flat::ParameterValueT>();
    other->type = flat::ParameterType_DryWet;
    other->value = 10.0f;
    // A record of another type, or a null pointer, is refused and leaves the value untouched.
    EXPECT_FALSE (restored.fromFlat (other));
    EXPECT_FALSE (restored.fromFlat (nullptr));
    EXPECT_EQ (restored.getRealValue(), 70.0f);

    // The capture is created before the damaged record is applied, so the warning lands in it. The
    // message names the parameter id and the value it keeps.
    LogCapture log;
    auto damaged = std::make_unique<flat::ParameterValueT>();
    damaged->type = flat::ParameterType_Center;
    damaged->value = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (restored.fromFlat (damaged));
    EXPECT_EQ (restored.getRealValue(), 70.0f);
    EXPECT_TRUE (log.contains (spdlog::level::warn, "Saved value of parameter Center is not a finite number, keeping 70"));

    // Reset returns to the constructor's default of 50, not to the value last restored.
    restored.resetToDefault();
    EXPECT_EQ (restored.getRealValue(), 50.0f);
}

TEST (TypedParameter, AvailabilityFollowsTheOutputLayout)
{
    using Set = juce::AudioChannelSet;
    // This order must match the bool fields of Case and the expected array built from them, so the
    // three change together.
    const flat::ParameterType positional[] = { flat::ParameterType_Pan, flat::ParameterType_Center, flat::ParameterType_LFE,
                                               flat::ParameterType_FrontRear, flat::ParameterType_TopBottom };
    struct Case
    {
        zorv::ChannelConfiguration configuration;
        bool pan, center, lfe, frontRear, topBottom;
    };
    // In this table, equal input and output layouts leave every positional parameter unavailable.
    // Only the 7.1.2 and 7.1.4 outputs enable TopBottom, and the 5.0 output leaves out LFE.
    const Case cases[] = {
        { { Set::mono(), Set::mono() }, false, false, false, false, false },
        { { Set::mono(), Set::stereo() }, true, false, false, false, false },
        { { Set::stereo(), Set::stereo() }, true, false, false, false, false },
        { { Set::stereo(), Set::create5point1() }, true, true, true, true, false },
        { { Set::mono(), Set::create7point1point2() }, true, true, true, true, true },
        { { Set::stereo(), Set::create7point1point4() }, true, true, true, true, true },
        { { Set::create5point1(), Set::create5point1() }, false, false, false, false, false },
        { { Set::create7point1point4(), Set::create7point1point4() }, false, false, false, false, false },
        { { Set::stereo(), Set::create5point0() }, true, true, false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.configuration.input.getDescription() + " -> " + c.configuration.output.getDescription());
        const bool expected[] = { c.pan, c.center, c.lfe, c.frontRear, c.topBottom };
        for (size_t i = 0; i < std::size (positional); ++i)
            EXPECT_EQ (TypedParameter::isAvailableFor (positional[i], c.configuration), expected[i]) << TypedParameter::getParameterId (positional[i]);

        // These types must be available under every layout in the table.
        for (auto always : { flat::ParameterType_Volume, flat::ParameterType_VolumeEnabled, flat::ParameterType_PanEnabled,
                             flat::ParameterType_HiPass, flat::ParameterType_LowPass, flat::ParameterType_HiPassLowPassEnabled,
                             flat::ParameterType_DryWet, flat::ParameterType_Pitch, flat::ParameterType_PitchEnabled })
            EXPECT_TRUE (TypedParameter::isAvailableFor (always, c.configuration)) << TypedParameter::getParameterId (always);

        // A type value outside the known ones is reported unavailable for each layout.
        EXPECT_FALSE (TypedParameter::isAvailableFor (static_cast<flat::ParameterType> (14), c.configuration));
    }
}

TEST (TypedParameter, DecimalsComeFromTheInterval)
{
    // An interval of 0, and any interval at or below 1e-7, gives the maximum of 7 decimals.
    // Negative intervals count by their magnitude (-0.01 gives 2), whole numbers give 0, 0.25
    // needs 2 and 2.5 needs 1.
    const std::pair<float, int> cases[] = {
        { 0.0f, 7 }, { 1.0f, 0 }, { 5.0f, 0 }, { 0.1f, 1 }, { 0.01f, 2 }, { 0.001f, 3 }, { 0.5f, 1 },
        { 0.25f, 2 }, { 2.5f, 1 }, { -0.01f, 2 }, { 0.0000001f, 7 }, { 1.0e-9f, 7 },
    };
    for (auto [interval, decimals] : cases)
        EXPECT_EQ (TypedParameter::getNumDecimals (interval), decimals) << interval;
}

TEST (TypedParameter, TypesBeyondTheEnumerationAreNoParameter)
{
    // The id is empty and both this value and 255 are named "n/a".
    const auto unknown = static_cast<flat::ParameterType> (14);
    EXPECT_EQ (TypedParameter::getParameterId (unknown), "");
    EXPECT_EQ (TypedParameter::getGlobalName (unknown), "n/a");
    EXPECT_EQ (TypedParameter::getGlobalName (static_cast<flat::ParameterType> (255)), "n/a");

    // An unknown type falls back to a -1..1 range with interval 0 and skew 1.
    const auto range = TypedParameter::getDefaultRange (unknown);
    EXPECT_EQ (range.start, -1.0f);
    EXPECT_EQ (range.end, 1.0f);
    EXPECT_EQ (range.interval, 0.0f);
    EXPECT_EQ (range.skew, 1.0f);

    const TypedParameter parameter (unknown, range, 0.0f, false, 1);
    // Its texts are empty, and any parsed text gives normalised 0.
    EXPECT_EQ (parameter.getText (0.5f, 0), "");
    EXPECT_EQ (parameter.getValueForText ("0.5"), 0.0f);
}
