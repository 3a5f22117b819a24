/*
 * Builds single and dual parameter tiles on a test context and checks their layout at many
 * heights, their painting, tooltips and colours, and how their value labels follow and drive
 * parameters. The fixture creates the context and tiles on the message thread and destroys the
 * tiles before the context. hostSets changes a parameter from a separate thread, as a host would,
 * then drains the message thread twice so the tiles' updates land before any check. type commits
 * label text synchronously and drains in the same way.
 */
#include "GuiTestSupport.h"
#include "support/StandInContext.h"
#include "support/TestMessageThread.h"

#include "source/gui/components/DualParameterTile.h"
#include "source/gui/components/SingleParameterTile.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using quivet::test::StandInContext;
using quivet::test::runOnMessageThread;
using T = flat::ParameterType;

// The tile colours; the tests check that they reach the value labels and the knob's text.
const juce::Colour blue { 0xff14c4fc };
const juce::Colour violet { 0xff8471fd };
const juce::Colour yellow { 0xffeafd71 };

class Tiles : public ::testing::Test
{
protected:
    void SetUp() override { context = quivet::test::makeOnMessageThread<StandInContext>(); }

    // The tiles are built from references to the context's parameters, so they go first.
    void TearDown() override
    {
        runOnMessageThread ([this]
        {
            single.reset();
            dual.reset();
        });
        quivet::test::destroyOnMessageThread (context);
    }

    TypedParameter& parameter (T type) { return context->parameter (type); }

    void makeSingle (T type = T::ParameterType_Volume)
    {
        runOnMessageThread ([&]
        {
            // Empty images; the tooltip texts are checked in CarryTheirTooltipsColoursAndPictures.
            single = std::make_unique<SingleParameterTile> (parameter (type), juce::Image(), juce::Image(), blue, "knob tip",
                                                            "display tip");
            single->setSize (161, 150);
        });
    }

    void makeFilters()
    {
        runOnMessageThread ([&]
        {
            // Low-pass comes first and hi-pass second; the tests below show the low-pass on the
            // inner slider and right label, and the hi-pass on the outer ring and left label.
            dual = std::make_unique<DualParameterTile> (parameter (T::ParameterType_LowPass), parameter (T::ParameterType_HiPass),
                                                        juce::Image(), violet, yellow, juce::Image(), juce::Image(), true,
                                                        false, "first knob", "second knob", "left display", "right display");
            dual->setSize (161, 150);
        });
    }

    /** Sets a parameter from its real value as the host does, from the host's thread. */
    void hostSets (T type, float realValue)
    {
        // setValueNotifyingHost takes a 0 to 1 value, so the real value is converted first.
        // Joining makes sure the change has happened before draining.
        std::thread host ([&] { parameter (type).setValueNotifyingHost (parameter (type).convertTo0to1 (realValue)); });
        host.join();
        // Messages posted while the first drain runs get a second drain, so the tile is current
        // before any check.
        quivet::test::drainMessageThread();
        quivet::test::drainMessageThread();
    }

    /** Types a text into a label and commits it, as the return key does. */
    static void type (juce::Label& label, const juce::String& text)
    {
        runOnMessageThread ([&] { label.setText (text, juce::sendNotificationSync); });
        quivet::test::drainMessageThread(); // the knob's asynchronous update
        quivet::test::drainMessageThread();
    }

    static juce::String textOf (juce::Label& label)
    {
        juce::String text;
        runOnMessageThread ([&] { text = label.getText(); });
        return text;
    }

    std::unique_ptr<StandInContext> context;
    std::unique_ptr<SingleParameterTile> single;
    std::unique_ptr<DualParameterTile> dual;
};

TEST_F (Tiles, LayTheirKnobAndValueBoxesOutForAnyHeight)
{
    makeSingle();
    makeFilters();
    struct Case
    {
        int height;
        int rowY, rowHeight;
    };
    // The boxes sit 20 above the bottom, at most 22 high, and vanish on tiles 20 high or lower.
    const Case cases[] = { { 150, 108, 22 }, { 60, 18, 22 }, { 42, 0, 22 }, { 30, 0, 10 }, { 20, 0, 0 }, { 10, 0, 0 }, { 0, 0, 0 } };
    // Trace: at height 150 the box sits at 150 − 20 − 22 = 108; at 30 the row is 30 − 20 = 10 high
    // from y 0; at 20 or less it has no height. The knob keeps its bounds at every height, and
    // each label sits 1 px above its box.
    for (const auto& c : cases)
    {
        runOnMessageThread ([&]
        {
            single->setSize (161, c.height);
            dual->setSize (161, c.height);
            EXPECT_EQ (single->getKnob().getBounds(), juce::Rectangle<int> (30, 23, 90, 90));
            EXPECT_EQ (single->getValueBox(), juce::Rectangle<int> (45, c.rowY, 66, c.rowHeight)) << c.height;
            EXPECT_EQ (single->getValueLabel().getBounds(), juce::Rectangle<int> (45, c.rowY - 1, 66, c.rowHeight)) << c.height;

            EXPECT_EQ (dual->getKnob().getBounds(), juce::Rectangle<int> (30, 23, 90, 90));
            EXPECT_EQ (dual->getLeftValueBox(), juce::Rectangle<int> (26, c.rowY, 47, c.rowHeight)) << c.height;
            EXPECT_EQ (dual->getRightValueBox(), juce::Rectangle<int> (82, c.rowY, 47, c.rowHeight)) << c.height;
            EXPECT_EQ (dual->getLeftValueLabel().getBounds(), juce::Rectangle<int> (26, c.rowY - 1, 47, c.rowHeight)) << c.height;
            EXPECT_EQ (dual->getRightValueLabel().getBounds(), juce::Rectangle<int> (82, c.rowY - 1, 47, c.rowHeight)) << c.height;

            // Paints each layout; max keeps the snapshot area at least 1 px high for the height 0
            // case.
            single->createComponentSnapshot (single->getLocalBounds().withHeight (std::max (c.height, 1)));
        });
    }
}

TEST_F (Tiles, PaintTheirValueBoxesInTheTileColour)
{
    makeSingle();
    runOnMessageThread ([this]
    {
        quivet::test::Canvas canvas (161, 150);
        juce::Graphics g (canvas.image);
        // paint draws only the tile itself, so the knob and labels cannot cover the sampled
        // pixels.
        single->paint (g);
        // Inside the box, away from its rounded corners and the text.
        EXPECT_TRUE (quivet::test::colourIs (canvas.at (47, 110), juce::Colour (0xff283139)));
        EXPECT_TRUE (quivet::test::colourIs (canvas.at (108, 128), juce::Colour (0xff283139)));
    });
}

TEST_F (Tiles, ShowTheParameterAtOnceAndFollowTheHost)
{
    // Set before the tile exists, so the label must show the value at construction.
    hostSets (T::ParameterType_Volume, -6.5f);
    makeSingle();
    EXPECT_EQ (textOf (single->getValueLabel()), "-6.50 dB");

    hostSets (T::ParameterType_Volume, 12.0f);
    EXPECT_EQ (textOf (single->getValueLabel()), "+12.00 dB");
    runOnMessageThread ([this] { EXPECT_NEAR (single->getKnob().getValue(), 12.0, 1.0e-4); });

    // The bottom of the range shows as -inf.
    hostSets (T::ParameterType_Volume, -100.0f);
    EXPECT_EQ (textOf (single->getValueLabel()), "-inf dB");
}

TEST_F (Tiles, ATypedValueReachesTheHostAndShowsInTheParameterOwnForm)
{
    makeSingle (T::ParameterType_Volume);
    struct Case
    {
        const char* typed;
        float value;
        const char* shown;
    };
    const Case cases[] = {
        { "-12", -12.0f, "-12.00 dB" },
        { "3.456 dB", 3.46f, "+3.46 dB" },  // snapped to the range's 0.01
        { "99", 24.0f, "+24.00 dB" },       // the top of the range
        { "abc", 0.0f, "+0.00 dB" },        // no number reads as 0
        { "-inf", -100.0f, "-inf dB" },
    };
    for (const auto& c : cases)
    {
        type (single->getValueLabel(), c.typed);
        EXPECT_NEAR (parameter (T::ParameterType_Volume).getRealValue(), c.value, 1.0e-4f) << c.typed;
        EXPECT_EQ (textOf (single->getValueLabel()), c.shown) << c.typed;
    }

    // An edit that leaves the value where it is leaves the typed text.
    type (single->getValueLabel(), "-100");
    EXPECT_EQ (textOf (single->getValueLabel()), "-100");
}

TEST_F (Tiles, TheFilterTileShowsTheRingLeftAndTheKnobRight)
{
    // Both set before the tile exists, so it must show them at once.
    hostSets (T::ParameterType_HiPass, 120.0f);
    hostSets (T::ParameterType_LowPass, 8000.0f);
    makeFilters();
    EXPECT_EQ (textOf (dual->getLeftValueLabel()), "120.0");
    EXPECT_EQ (textOf (dual->getRightValueLabel()), "8000.0");

    hostSets (T::ParameterType_LowPass, 5000.0f);
    EXPECT_EQ (textOf (dual->getRightValueLabel()), "5000.0");
    runOnMessageThread ([this] { EXPECT_NEAR (dual->getKnob().innerSlider.getValue(), 5000.0, 0.01); });

    // Editing the left text moves only the ring and the hi-pass.
    type (dual->getLeftValueLabel(), "440");
    EXPECT_NEAR (parameter (T::ParameterType_HiPass).getRealValue(), 440.0f, 1.0e-3f);
    EXPECT_NEAR (parameter (T::ParameterType_LowPass).getRealValue(), 5000.0f, 1.0e-3f);
    EXPECT_EQ (textOf (dual->getLeftValueLabel()), "440.0");
    runOnMessageThread ([this] { EXPECT_NEAR (dual->getKnob().outerSlider.getValue(), 440.0, 0.01); });

    // 30000 is clamped to the top of the low-pass range, 20000.
    type (dual->getRightValueLabel(), "30000");
    EXPECT_NEAR (parameter (T::ParameterType_LowPass).getRealValue(), 20000.0f, 1.0e-3f);
    EXPECT_EQ (textOf (dual->getRightValueLabel()), "20000.0");
}

TEST_F (Tiles, CarryTheirTooltipsColoursAndPictures)
{
    makeSingle();
    makeFilters();
    runOnMessageThread ([this]
    {
        EXPECT_EQ (single->getKnob().getTooltip(), "knob tip");
        EXPECT_EQ (single->getValueLabel().getTooltip(), "display tip");
        EXPECT_EQ (single->getValueLabel().findColour (juce::Label::textColourId), blue);
        EXPECT_EQ (single->getKnob().findColour (juce::Slider::textBoxTextColourId), blue);
        EXPECT_EQ (single->getKnob().findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0x00000000));
        EXPECT_TRUE (single->getValueLabel().isEditableOnSingleClick());
        EXPECT_FALSE (single->getValueLabel().isEditableOnDoubleClick());
        EXPECT_FALSE (single->getValueLabel().doesLossOfFocusDiscardChanges());
        EXPECT_EQ (single->getValueLabel().getFont().getHeight(), 16.0f);

        auto& knob = dual->getKnob();
        EXPECT_EQ (knob.innerSlider.getTooltip(), "first knob");
        EXPECT_EQ (knob.outerSlider.getTooltip(), "second knob");
        EXPECT_TRUE (knob.innerSlider.inverted);
        EXPECT_FALSE (knob.outerSlider.inverted);
        EXPECT_EQ (dual->getLeftValueLabel().getTooltip(), "left display");
        EXPECT_EQ (dual->getRightValueLabel().getTooltip(), "right display");
        EXPECT_EQ (dual->getLeftValueLabel().findColour (juce::Label::textColourId), violet);
        EXPECT_EQ (dual->getRightValueLabel().findColour (juce::Label::textColourId), yellow);
    });
}

TEST_F (Tiles, ADualTileHasItsParameterWhenEitherTypeIsAvailable)
{
    const zorv::ChannelConfiguration mono { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono() };
    struct Case
    {
        T first, second;
        bool has;
    };
    // hasParameter holds when either parameter is available in the configuration; in mono, pan and
    // centre are not, so only the last pair with neither is false.
    const Case cases[] = {
        { T::ParameterType_Pan, T::ParameterType_Volume, true },   // the first is not, the second is
        { T::ParameterType_Volume, T::ParameterType_Pan, true },
        { T::ParameterType_Pan, T::ParameterType_Center, false },
        { T::ParameterType_LowPass, T::ParameterType_HiPass, true },
    };
    runOnMessageThread ([&]
    {
        for (const auto& c : cases)
        {
            DualParameterTile tile (parameter (c.first), parameter (c.second), {}, violet, yellow, {}, {}, false, false, {}, {},
                                    {}, {});
            EXPECT_EQ (tile.hasParameter (mono), c.has) << int (c.first) << ", " << int (c.second);
        }
        SingleParameterTile pan (parameter (T::ParameterType_Pan), {}, {}, blue, {}, {});
        EXPECT_FALSE (pan.hasParameter (mono));
        // The same pan parameter is available once the layout is stereo.
        EXPECT_TRUE (pan.hasParameter ({ juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() }));
    });
}

} // namespace
