/*
 * Checks ParameterFacts, the per-kind table read by parameter rows and points. For each kind it
 * checks the three row labels, the step count, whether a row exists and any fixed point offset. It
 * also checks that the processor's parameter definitions agree with the table on defaults and
 * inversion, and that each kind is made once, with DryWet last. Values past the enumeration fall
 * back to an entry named "n/a" with no row, available for no channel pair.
 */
#include "source/plugin/MainPluginProcessor.h"
#include "source/plugin/ParameterFacts.h"

#include <gtest/gtest.h>

#include <string>

// Names, ranges, texts and availability are pinned through the parameters themselves
// (TypedParameterTest); here what only the points and the rows read.

TEST (ParameterFacts, RowsAndPointOffsetsOfEveryKind)
{
    // Expected facts per kind; empty labels with 0 steps describe a kind that has no row.
    struct Row
    {
        flat::ParameterType type;
        std::string top, middle, bottom;
        int valueSteps;
        bool hasFixedPointOffset;
        // Compared only where hasFixedPointOffset is true; elsewhere the 0 is unused.
        float pointOffset;
    };

    const Row rows[] = {
        { flat::ParameterType_Volume, "24 dB", "0 dB", "-inf dB", 2, false, 0.0f },
        { flat::ParameterType_VolumeEnabled, "", "", "", 0, false, 0.0f },
        { flat::ParameterType_Pan, "Left", "Center", "Right", 2, false, 0.0f },
        { flat::ParameterType_PanEnabled, "", "", "", 0, false, 0.0f },
        { flat::ParameterType_HiPass, "20k", "1k", "20", 2, true, 0.0f },
        { flat::ParameterType_LowPass, "20k", "1k", "20", 2, true, 0.0f },
        { flat::ParameterType_HiPassLowPassEnabled, "", "", "", 0, false, 0.0f },
        { flat::ParameterType_DryWet, "", "", "", 0, false, 0.0f },
        { flat::ParameterType_Center, "100 %", "50 %", "0 %", 2, true, -0.5f },
        { flat::ParameterType_LFE, "24 dB", "0 dB", "-inf dB", 2, true, -0.5f },
        { flat::ParameterType_FrontRear, "Front", "Center", "Rear", 2, false, 0.0f },
        { flat::ParameterType_TopBottom, "Top", "Center", "Bottom", 2, false, 0.0f },
        { flat::ParameterType_Pitch, "12 ST", "0 ST", "-12 ST", 24, false, 0.0f },
        { flat::ParameterType_PitchEnabled, "", "", "", 0, false, 0.0f },
    };

    // The table must list every kind, so adding a kind fails here until a row is added for it.
    ASSERT_EQ (std::size (rows), ParameterFacts::numKinds);
    for (const auto& row : rows)
    {
        const auto& facts = ParameterFacts::of (row.type);
        SCOPED_TRACE (facts.shortName);
        EXPECT_EQ (facts.type, row.type);
        EXPECT_EQ (facts.rowLabels[0], row.top);
        EXPECT_EQ (facts.rowLabels[1], row.middle);
        EXPECT_EQ (facts.rowLabels[2], row.bottom);
        EXPECT_EQ (facts.rowValueSteps, row.valueSteps);
        // A row exists exactly when the kind has a positive step count: Pitch has 24, the others
        // with rows have 2.
        EXPECT_EQ (facts.hasRow(), row.valueSteps > 0);
        EXPECT_EQ (facts.pointOffset.has_value(), row.hasFixedPointOffset);
        if (facts.pointOffset)
        {
            EXPECT_EQ (*facts.pointOffset, row.pointOffset);
        }
    }
}

TEST (ParameterFacts, TheProcessorCreatesEveryKindOnceWithItsFacts)
{
    // Indexed by type value, so this relies on the definitions' types lying in 0..numKinds-1.
    bool seen[ParameterFacts::numKinds] {};
    for (const auto& definition : MainPluginProcessor::getParameterDefinitions())
    {
        const auto& facts = ParameterFacts::of (definition.type);
        EXPECT_EQ (definition.defaultValue, facts.defaultValue) << facts.shortName;
        EXPECT_EQ (definition.inverted, facts.inverted) << facts.shortName;
        // A kind defined twice by the processor fails here.
        EXPECT_FALSE (seen[definition.type]) << facts.shortName;
        seen[definition.type] = true;
    }
    // DryWet comes last, which matches its index 13 in the processor's parameter list.
    EXPECT_EQ (MainPluginProcessor::getParameterDefinitions().back().type, flat::ParameterType_DryWet);
    EXPECT_EQ (MainPluginProcessor::defaultDryWet, ParameterFacts::of (flat::ParameterType_DryWet).defaultValue);
}

TEST (ParameterFacts, ValuesBeyondTheEnumerationHaveNoKind)
{
    // The table has fourteen kinds, so 14 is the first value past them; 200 and 255 lie further
    // out.
    for (int value : { 14, 200, 255 })
    {
        const auto& facts = ParameterFacts::of (static_cast<flat::ParameterType> (value));
        EXPECT_STREQ (facts.hostName, "n/a");
        EXPECT_FALSE (facts.hasRow());
        // Not available even for stereo into 7.1.4, the widest pair used in these tests.
        EXPECT_FALSE (facts.isAvailableFor ({ juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create7point1point4() }));
    }
}
