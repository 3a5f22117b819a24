/*
 * Checks how a point's per-parameter offsets combine with the global parameters into its effective
 * values, read and set on the message thread. The fixture creates one point at 0.5 bars through
 * the context's list and keeps a non-owning pointer to it, so global changes reach it the way they
 * would in the plug-in. The tests follow an offset through normalised and text setters, range
 * limits, resets and inverted rows, and through the saved record, with its magnitude in the
 * parameter's own units and a separate sign, and back. Offsets appear to be held in normalised
 * units: pan's global 0.5 plus an offset of -0.3 gives an effective 0.2, or -60 on the -100..100
 * range.
 */
#include "support/StandInContext.h"
#include "support/TestMessageThread.h"

#include "source/dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using quivet::test::runOnMessageThread;
using quivet::test::StandInContext;

/** One point in a test context's list, its values read and set on the message thread. Global
    changes reach it through the list, as in the plug-in. */
class DelayLineValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context = quivet::test::makeOnMessageThread<StandInContext>();
        // The list is changed only on the message thread; the first id is the point just created.
        runOnMessageThread ([this]
        {
            context->list.createDelayLine (0.5);
            // The list owns the point, so the raw pointer is valid only until the context is
            // destroyed in TearDown.
            line = context->list.getDelayLine (context->list.getIds().front());
        });
    }

    void TearDown() override { quivet::test::destroyOnMessageThread (context); }

    void onMessageThreadDo (const std::function<void()>& fn) { runOnMessageThread (fn); }

    // Reads the point's stored offset for one parameter straight from its atomic.
    float offset (flat::ParameterType type) { return line->findParameter (type)->gridValue.load(); }

    std::unique_ptr<StandInContext> context;
    DelayLine* line = nullptr;
};

TEST_F (DelayLineValues, BindingsFollowTheirOrderAndTheirGlobalParameters)
{
    // The record's parameter rows and the bindings must follow exactly this order; later tests
    // index rows by it.
    const std::vector<flat::ParameterType> order {
        flat::ParameterType_Volume, flat::ParameterType_Center, flat::ParameterType_LFE,
        flat::ParameterType_VolumeEnabled, flat::ParameterType_Pan, flat::ParameterType_FrontRear,
        flat::ParameterType_TopBottom, flat::ParameterType_PanEnabled, flat::ParameterType_HiPass,
        flat::ParameterType_LowPass, flat::ParameterType_HiPassLowPassEnabled, flat::ParameterType_Pitch,
        flat::ParameterType_PitchEnabled,
    };
    const auto record = line->toFlat();
    ASSERT_EQ (record->parameters.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ (record->parameters[i]->type, order[i]) << i;
        // Each binding points at the context's own global parameter of the same type.
        EXPECT_EQ (line->findParameter (order[i])->main, &context->parameter (order[i])) << i;
    }
    EXPECT_EQ (line->findParameter (flat::ParameterType_DryWet), nullptr);
    // Types without a binding, DryWet and 14 among them, give a null binding.
    EXPECT_EQ (line->findParameter ((flat::ParameterType) 14), nullptr);
    EXPECT_TRUE (line->findParameter (flat::ParameterType_Pan)->inverted);
    EXPECT_FALSE (line->findParameter (flat::ParameterType_Volume)->inverted);
}

TEST_F (DelayLineValues, NewPointTakesTheGlobalDefaults)
{
    const auto v = line->getControlValues();
    EXPECT_FLOAT_EQ (v.volumeDb, 0.0f);
    EXPECT_FLOAT_EQ (v.pan, 0.0f);
    EXPECT_FLOAT_EQ (v.centre, 0.0f);
    // A new point's LFE starts at -100 dB, the bottom of its range.
    EXPECT_FLOAT_EQ (v.lfeDb, -100.0f);
    EXPECT_FLOAT_EQ (v.frontRear, 0.0f);
    EXPECT_FLOAT_EQ (v.topBottom, 0.0f);
    EXPECT_FLOAT_EQ (v.hiPassHz, 20.0f);
    EXPECT_FLOAT_EQ (v.lowPassHz, 20000.0f);
    EXPECT_FLOAT_EQ (v.pitchSemitones, 0.0f);
    EXPECT_TRUE (v.volumeEnabled);
    EXPECT_TRUE (v.panEnabled);
    EXPECT_TRUE (v.filtersEnabled);
    EXPECT_FALSE (v.pitchEnabled);

    // Offsets are in normalised units: a new point takes most globals as they are, with -0.5 for
    // centre and LFE, and ±1 for the switches.
    struct Initial { flat::ParameterType type; float offset; };
    const Initial initials[] = {
        { flat::ParameterType_HiPass, 0.0f }, { flat::ParameterType_LowPass, 0.0f },
        { flat::ParameterType_Center, -0.5f }, { flat::ParameterType_LFE, -0.5f },
        { flat::ParameterType_Volume, 0.0f }, { flat::ParameterType_Pan, 0.0f }, { flat::ParameterType_Pitch, 0.0f },
        { flat::ParameterType_VolumeEnabled, 1.0f }, { flat::ParameterType_PanEnabled, 1.0f },
        { flat::ParameterType_HiPassLowPassEnabled, 1.0f }, { flat::ParameterType_PitchEnabled, -1.0f },
    };
    for (const auto& i : initials)
        EXPECT_NEAR (offset (i.type), i.offset, 1.0e-6f) << TypedParameter::getParameterId (i.type);
}

TEST_F (DelayLineValues, PanRowIsUpsideDown)
{
    EXPECT_FLOAT_EQ (line->getNormalisedValue (flat::ParameterType_Pan), 0.5f);
    onMessageThreadDo ([this] { line->setNormalisedValue (flat::ParameterType_Pan, 0.8f); });
    // Pan is inverted, so raising the row to 0.8 stores a negative offset: 0.5 - 0.8 = -0.3.
    EXPECT_NEAR (offset (flat::ParameterType_Pan), -0.3f, 1.0e-6f);
    // The effective pan is the global 0.5 plus -0.3, 0.2 normalised, which is -60 on pan's range.
    EXPECT_FLOAT_EQ (line->getControlValues().pan, -60.0f);
    EXPECT_FLOAT_EQ (line->getNormalisedValue (flat::ParameterType_Pan), 0.8f);
}

TEST_F (DelayLineValues, NormalisedValueBeyondTheRangeReadsBeyondAndSitsAtTheLimit)
{
    context->setGlobal (flat::ParameterType_Volume, 24.0f);
    onMessageThreadDo ([this] { line->findParameter (flat::ParameterType_Volume)->gridValue = 0.2f; });
    // The global at 24 dB sits at 1, so an offset of 0.2 reads back as 1.2, past the top of the
    // range.
    EXPECT_FLOAT_EQ (line->getNormalisedValue (flat::ParameterType_Volume), 1.2f);
    // The effective value stops at the top of the range, 24 dB, and so does its text.
    EXPECT_FLOAT_EQ (line->findParameter (flat::ParameterType_Volume)->getValue(), 24.0f);
    EXPECT_EQ (line->getValueText (flat::ParameterType_Volume), "24.0");

    // Setting 1.5 is setting 1.
    context->setGlobal (flat::ParameterType_Volume, 0.0f);
    // The value is clamped to 1 before it is stored, so with the global at 0 the effective volume
    // is the top of the range, 24 dB.
    onMessageThreadDo ([this] { line->setNormalisedValue (flat::ParameterType_Volume, 1.5f); });
    EXPECT_FLOAT_EQ (line->getNormalisedValue (flat::ParameterType_Volume), 1.0f);
    EXPECT_FLOAT_EQ (line->getControlValues().volumeDb, 24.0f);
}

TEST_F (DelayLineValues, TypedValueBecomesTheEffectiveValueAndThenFollowsTheGlobal)
{
    context->setGlobal (flat::ParameterType_LowPass, 5000.0f);
    // The typed value becomes the effective value at once: the offset is the difference from the
    // current global.
    onMessageThreadDo ([this] { line->setTextValue (flat::ParameterType_LowPass, "1000"); });
    EXPECT_FLOAT_EQ (line->getControlValues().lowPassHz, 1000.0f);
    EXPECT_EQ (line->getValueText (flat::ParameterType_LowPass), "1000.0");

    // The offset stays; the global moves the point from there.
    context->setGlobal (flat::ParameterType_LowPass, 2000.0f);
    // The offset stays fixed in normalised units, so lowering the global lowers the effective
    // cutoff too, but keeps it above the 20 Hz floor.
    EXPECT_LT (line->getControlValues().lowPassHz, 1000.0f);
    EXPECT_GT (line->getControlValues().lowPassHz, 20.0f);
}

TEST_F (DelayLineValues, TextsPrintOneDecimal)
{
    EXPECT_EQ (line->getValueText (flat::ParameterType_Volume), "0.0");
    EXPECT_EQ (line->getValueText (flat::ParameterType_HiPass), "20.0");
    // Types without a binding give an empty text.
    EXPECT_EQ (line->getValueText (flat::ParameterType_DryWet), "");
    onMessageThreadDo ([this] { line->setNormalisedValue (flat::ParameterType_Volume, 0.0f); });
    // Normalised 0 gives the bottom of the volume range, printed with one decimal.
    EXPECT_EQ (line->getValueText (flat::ParameterType_Volume), "-100.0");
}

TEST_F (DelayLineValues, ResetRestoresTheInitialOffset)
{
    onMessageThreadDo ([this]
    {
        line->setTextValue (flat::ParameterType_Center, "80");
        // Resetting goes back to the initial -0.5 offset, not to 0, so centre is back at its
        // effective 0.
        line->resetParameter (flat::ParameterType_Center);
    });
    EXPECT_FLOAT_EQ (offset (flat::ParameterType_Center), -0.5f);
    EXPECT_FLOAT_EQ (line->getControlValues().centre, 0.0f);
}

TEST_F (DelayLineValues, SwitchesFollowTheGlobalAloneAndKeepTheirOffset)
{
    // An offset of +1 with the global off leaves the switch off: the effective state comes from
    // the global alone.
    onMessageThreadDo ([this] { line->setNormalisedValue (flat::ParameterType_PitchEnabled, 1.0f); });
    EXPECT_FALSE (line->getControlValues().pitchEnabled);
    context->setGlobal (flat::ParameterType_PitchEnabled, 1.0f);
    EXPECT_TRUE (line->getControlValues().pitchEnabled);
    // A switch whose offset is +1 from the start still turns off with its global.
    context->setGlobal (flat::ParameterType_VolumeEnabled, 0.0f);
    EXPECT_FALSE (line->getControlValues().volumeEnabled);
}

TEST_F (DelayLineValues, SavedFormCarriesMagnitudeInOwnUnitsAndASign)
{
    onMessageThreadDo ([this] { line->setNormalisedValue (flat::ParameterType_Pan, 0.8f); });
    const auto record = line->toFlat();
    // Each row's value is the range value at the offset's size, with the sign stored apart from
    // it.
    EXPECT_DOUBLE_EQ (record->position, 0.5);

    struct Saved { size_t index; float value; bool negative; };
    // Indexes follow the binding order. A zero offset is stored as the bottom of the range with no
    // sign, so a zero row and a -100 dB row look the same apart from the sign.
    const Saved saved[] = {
        { 0, -100.0f, false }, // Volume 0: the bottom of the range, no sign
        { 1, 50.0f, true },    // Center -0.5
        { 2, TypedParameter::getDefaultRange (flat::ParameterType_LFE).convertFrom0to1 (0.5f), true }, // LFE -0.5
        { 3, 1.0f, false },    // VolumeEnabled +1
        { 4, -40.0f, true },   // Pan -0.3: 0.3 of -100..100
        { 12, 1.0f, true },    // PitchEnabled -1
    };
    for (const auto& s : saved)
    {
        EXPECT_NEAR (record->parameters[s.index]->value, s.value, 1.0e-3f) << s.index;
        EXPECT_EQ (record->parameters[s.index]->negative, s.negative) << s.index;
    }
}

TEST_F (DelayLineValues, SavedFormRoundTripsEveryOffset)
{
    onMessageThreadDo ([this]
    {
        line->setPosition (2.75);
        line->setTextValue (flat::ParameterType_Volume, "-12");
        line->setNormalisedValue (flat::ParameterType_Pan, 0.9f);
        line->setTextValue (flat::ParameterType_HiPass, "300");
        line->setTextValue (flat::ParameterType_Pitch, "-5");
    });

    // The copy shares the same context's parameters, so its bindings point at the same globals.
    DelayLine copy (context->getParameters());
    onMessageThreadDo ([&] { EXPECT_TRUE (copy.fromFlat (line->toFlat())); });

    EXPECT_DOUBLE_EQ (copy.getPosition(), 2.75);
    // Every bound offset comes back within 1e-5 after the round trip through magnitude and sign.
    for (const auto type : DelayLine::getBindingTypes())
        EXPECT_NEAR (copy.findParameter (type)->gridValue.load(), offset (type), 1.0e-5f) << TypedParameter::getParameterId (type);
    const auto a = line->getControlValues(), b = copy.getControlValues();
    EXPECT_FLOAT_EQ (b.volumeDb, a.volumeDb);
    EXPECT_FLOAT_EQ (b.pan, a.pan);
    EXPECT_FLOAT_EQ (b.hiPassHz, a.hiPassHz);
    EXPECT_FLOAT_EQ (b.pitchSemitones, a.pitchSemitones);
}

TEST_F (DelayLineValues, RecordsOfUnboundKindsAreSkippedAndAnEmptyRecordOnlyMoves)
{
    auto record = std::make_unique<flat::DelayLineT>();
    record->position = 1.25;
    // DryWet, 14 and 200 have no binding, so their rows must be skipped.
    for (const auto type : { flat::ParameterType_DryWet, (flat::ParameterType) 14, (flat::ParameterType) 200 })
    {
        auto value = std::make_unique<flat::ParameterValueT>();
        value->type = type;
        value->value = 80.0f;
        record->parameters.push_back (std::move (value));
    }
    // A null row in the list is skipped as well.
    record->parameters.push_back (nullptr);

    const auto before = line->getOffsets();
    onMessageThreadDo ([&] { EXPECT_TRUE (line->fromFlat (record)); });
    EXPECT_DOUBLE_EQ (line->getPosition(), 1.25);
    // Only the position changes; every stored offset stays exactly as it was.
    EXPECT_EQ (line->getOffsets().gridValues, before.gridValues);

    // A null record is refused and leaves the position as it was.
    onMessageThreadDo ([&] { EXPECT_FALSE (line->fromFlat (nullptr)); });
    EXPECT_DOUBLE_EQ (line->getPosition(), 1.25);
}
} // namespace
