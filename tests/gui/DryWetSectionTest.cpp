/*
 * Tests a DryWetSection built on the message thread inside a StandInContext. The tests cover how
 * the title and knob are laid out at three sizes and how the knob behaves before and after it is
 * bound to a parameter. They also check that typed text in the box reaches the parameter, that
 * host changes come back to the box, and that a second binding replaces the first. The section's
 * fixed texts, font, colours and text-box settings are checked too. Every call on the section goes
 * through runOnMessageThread, and the fixture sizes it to 190 x 70 before each test.
 */
#include "GuiTestSupport.h"
#include "support/StandInContext.h"
#include "support/TestMessageThread.h"

#include "source/gui/components/DryWetSection.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using quivet::test::StandInContext;
using quivet::test::runOnMessageThread;
using T = flat::ParameterType;

// Returns the first Label child of the slider, which is its text box, or nullptr when the slider
// has no Label child.
juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

class DryWet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context = quivet::test::makeOnMessageThread<StandInContext>();
        runOnMessageThread ([this]
        {
            section = std::make_unique<DryWetSection>();
            section->setSize (190, 70);
        });
    }

    void TearDown() override
    {
        // The section is destroyed first, so that it is gone before the context whose parameters
        // the tests bind it to.
        runOnMessageThread ([this] { section.reset(); });
        quivet::test::destroyOnMessageThread (context);
    }

    TypedParameter& parameter (T type) { return context->parameter (type); }

    std::unique_ptr<StandInContext> context;
    std::unique_ptr<DryWetSection> section;
};

TEST_F (DryWet, LaysOutTitleKnobPercentageBoxAndFrame)
{
    runOnMessageThread ([this]
    {
        auto& knob = section->getKnob();
        // At 190 wide the title runs from x 9 to 85, and the knob takes the remaining 190 - 85 =
        // 105 px, inset 5 px at the top and bottom.
        EXPECT_EQ (section->getTitle().getBounds(), juce::Rectangle<int> (9, 0, 76, 70));
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (85, 5, 105, 60));

        const auto layout = knob.getLookAndFeel().getSliderLayout (knob);
        EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 20, 40, 20));
        // The frame is a 60 x 60 square at the right of the 105-px knob (45 + 60 = 105), to the
        // right of the 40-px text box.
        EXPECT_EQ (StripedRotarySlider::getFrameDestination (layout.sliderBounds), juce::Rectangle<int> (45, 0, 60, 60));

        // At 60 wide the title still starts at 9 and takes the rest (51), which leaves the knob no
        // width at all.
        section->setSize (60, 70);
        EXPECT_EQ (section->getTitle().getBounds(), juce::Rectangle<int> (9, 0, 51, 70));
        EXPECT_EQ (knob.getWidth(), 0);
        // Below the title's inset every size collapses to zero rather than going negative, and
        // painting a snapshot at that size must still work.
        section->setSize (5, 6);
        EXPECT_EQ (section->getTitle().getWidth(), 0);
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (5, 5, 0, 0));
        section->createComponentSnapshot ({ 0, 0, 5, 6 });
    });
}

TEST_F (DryWet, DrivesNothingUntilItIsBoundThenShowsTheParameterAtOnce)
{
    runOnMessageThread ([this]
    {
        auto& knob = section->getKnob();
        // While unbound, the knob moves only itself: the parameter stays at its 50.
        knob.setValue (7.0, juce::sendNotificationSync); // the slider's own range, 0 to 10
        EXPECT_EQ (knob.getValue(), 7.0);
        EXPECT_EQ (parameter (T::ParameterType_DryWet).getRealValue(), 50.0f);

        // Binding copies the parameter's value and its 0 to 100 range into the knob at once, and
        // shows the value as a percentage.
        section->setParameter (parameter (T::ParameterType_DryWet));
        EXPECT_EQ (knob.getValue(), 50.0);
        EXPECT_EQ (knob.getMaximum(), 100.0);
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "50%");
    });
}

TEST_F (DryWet, TheBoxTakesATypedPercentageForTheHost)
{
    runOnMessageThread ([this]
    {
        section->setParameter (parameter (T::ParameterType_DryWet));
        auto* box = textBoxOf (section->getKnob());
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getText(), "50%");
        box->setText ("75%", juce::sendNotificationSync);
    });
    // The typed value reaches the parameter only once the queued messages have run, so the check
    // comes after the drain and off the message thread.
    quivet::test::drainMessageThread();
    EXPECT_EQ (parameter (T::ParameterType_DryWet).getRealValue(), 75.0f);

    // And the host's changes show in the box.
    std::thread host ([this] { parameter (T::ParameterType_DryWet).setValueNotifyingHost (0.2f); });
    // The host writes from its own thread; joining it and then draining lets the update reach the
    // box before the box is read, where 0.2 shows as "20%".
    host.join();
    quivet::test::drainMessageThread();
    runOnMessageThread ([this] { EXPECT_EQ (textBoxOf (section->getKnob())->getText(), "20%"); });
}

TEST_F (DryWet, ASecondBindingEndsTheFirst)
{
    runOnMessageThread ([this]
    {
        section->setParameter (parameter (T::ParameterType_DryWet));
        // The knob is now bound to Center only, so moving it to 90 leaves DryWet at its 50.
        section->setParameter (parameter (T::ParameterType_Center));
        section->getKnob().setValue (90.0, juce::sendNotificationSync);
        EXPECT_EQ (parameter (T::ParameterType_Center).getRealValue(), 90.0f);
        EXPECT_EQ (parameter (T::ParameterType_DryWet).getRealValue(), 50.0f);
    });
}

TEST_F (DryWet, CarriesItsTextsByteForByte)
{
    runOnMessageThread ([this]
    {
        // The knob's tooltip holds a typographic apostrophe, U+2019.
        const std::string knobTip = section->getKnob().getTooltip().toStdString();
        // Converting to std::string compares the UTF-8 bytes exactly.
        EXPECT_EQ (knobTip,
                   "Dry/Wet knob: let\xe2\x80\x99s you dial in your preferred dry/wet percentage. The dry/wet acts as a "
                   "mixer between the dry and wet signal, by turning the knob clockwise, the dry signal gets attenuated "
                   "while the wet signal gets increased.");
        EXPECT_EQ (section->getTitle().getTooltip(),
                   "Dry/Wet display and text-box, here you can enter the exact percentage of dry/wet.");
        EXPECT_EQ (section->getTitle().getText(), "DRY/WET");
        EXPECT_EQ (section->getTitle().getFont().getHeight(), 13.5f);
        EXPECT_EQ (section->getTitle().findColour (juce::Label::textColourId), juce::Colour (0xff92989c));
        EXPECT_FALSE (section->getTitle().isEditable());
        // The value box uses the accent colour, sits left of the knob and accepts typing.
        EXPECT_EQ (section->getKnob().findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xffd43c74));
        EXPECT_EQ (section->getKnob().getTextBoxPosition(), juce::Slider::TextBoxLeft);
        EXPECT_TRUE (section->getKnob().isTextBoxEditable());
    });
}

} // namespace
