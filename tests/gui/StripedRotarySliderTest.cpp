/*
 * Checks a rotary knob that paints one frame of a vertical strip image chosen by its slider
 * position, and a double knob whose inner and outer sliders are told apart by distance from the
 * centre. The static helpers getFrameIndex, getNumFrames, getFrameDestination and hitsInnerKnob
 * are checked against tables of cases. Windowed fixtures then send mouse events through the peer
 * with PeerMouse to see which slider a press, drag, double click or wheel reaches, how the
 * viewport-ignore-drag flags change, and that knob drags do not scroll a surrounding Viewport.
 * Components are built, used and destroyed on the message thread.
 */
#include "GuiTestSupport.h"
#include "PeerMouse.h"

#include "source/gui/components/DoubleStripedRotarySlider.h"
#include "source/gui/components/StripedRotarySlider.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
using quivet::test::Canvas;
using quivet::test::PeerMouse;
using quivet::test::runOnMessageThread;
using quivet::test::TestWindow;

TEST (StripedRotarySlider, ChoosesTheFrameOfItsPosition)
{
    struct Case
    {
        int numFrames;
        double proportion;
        bool inverted;
        int frame;
    };
    // The frame is proportion * (frames - 1), rounded and mirrored when inverted. For 129 frames
    // at 0.25 this gives 0.25 * 128 = 32, or 128 - 32 = 96 inverted. A single frame always gives
    // 0.
    const Case cases[] = {
        { 129, 0.0, false, 0 },   { 129, 1.0, false, 128 }, { 129, 0.0, true, 128 }, { 129, 1.0, true, 0 },
        { 129, 0.25, false, 32 }, { 129, 0.25, true, 96 },  { 1, 0.0, false, 0 },    { 1, 0.7, false, 0 },
        { 1, 1.0, true, 0 },
        // Halves go to the even frame: 2.5 -> 2, 3.5 -> 4.
        { 6, 0.5, false, 2 },     { 8, 0.5, false, 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (StripedRotarySlider::getFrameIndex (c.numFrames, c.proportion, c.inverted), c.frame)
            << c.numFrames << " frames at " << c.proportion << (c.inverted ? " inverted" : "");
}

TEST (StripedRotarySlider, CountsFramesAndPlacesThemFlushRight)
{
    // 23220 / 180 = 129 frames; zero sizes give 0 frames.
    EXPECT_EQ (StripedRotarySlider::getNumFrames (180, 23220), 129);
    EXPECT_EQ (StripedRotarySlider::getNumFrames (180, 180), 1);
    EXPECT_EQ (StripedRotarySlider::getNumFrames (0, 0), 0);
    EXPECT_EQ (StripedRotarySlider::getNumFrames (180, 0), 0);

    struct Case
    {
        juce::Rectangle<int> bounds, frame;
    };
    // When the bounds are wider than tall, the frame becomes a square as tall as the bounds,
    // pushed to the right edge (120 - 80 = 40). Otherwise it fills the bounds, and zero-width
    // bounds come back unchanged.
    const Case cases[] = {
        { { 0, 0, 120, 80 }, { 40, 0, 80, 80 } },  // wider than tall: a square at the right
        { { 0, 0, 80, 120 }, { 0, 0, 80, 120 } },  // taller than wide: stretched to the full height
        { { 45, 0, 60, 60 }, { 45, 0, 60, 60 } },
        { { 10, 20, 0, 30 }, { 10, 20, 0, 30 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (StripedRotarySlider::getFrameDestination (c.bounds), c.frame) << c.bounds.toString();
}

/** A strip of three 10 x 10 frames: red, green, blue from the top. */
juce::Image threeFrames()
{
    juce::Image strip (juce::Image::ARGB, 10, 30, true, juce::SoftwareImageType());
    juce::Graphics g (strip);
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue };
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (colours[i]);
        g.fillRect (0, i * 10, 10, 10);
    }
    return strip;
}

TEST (StripedRotarySlider, PaintsTheChosenFrameScaledIntoItsPlace)
{
    runOnMessageThread ([]
    {
        StripedRotarySlider knob;
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 100, 20);
        knob.setRange (0.0, 1.0);
        knob.knobImage = threeFrames();
        knob.setSize (120, 80);

        struct Case
        {
            double value;
            bool inverted;
            juce::Colour colour;
        };
        const Case cases[] = {
            { 0.0, false, juce::Colours::red },  { 0.5, false, juce::Colours::lime }, { 1.0, false, juce::Colours::blue },
            { 0.0, true, juce::Colours::blue },  { 1.0, true, juce::Colours::red },
        };
        for (const auto& c : cases)
        {
            knob.inverted = c.inverted;
            knob.setValue (c.value, juce::dontSendNotification);
            Canvas canvas (120, 80);
            juce::Graphics g (canvas.image);
            // paint is called straight onto the canvas, with no window involved.
            knob.paint (g);
            EXPECT_TRUE (quivet::test::colourIs (canvas.at (80, 40), c.colour)) << c.value;
            // (41, 1) lies just inside the top-left corner of the destination square, and columns
            // 0..39 must stay blank.
            EXPECT_TRUE (quivet::test::colourIs (canvas.at (41, 1), c.colour)) << c.value;
            EXPECT_TRUE (quivet::test::isBlank (canvas.image, { 0, 0, 40, 80 })) << c.value;
        }
    });
}

TEST (StripedRotarySlider, WithoutAPicturePaintsNothing)
{
    runOnMessageThread ([]
    {
        // Three images with no usable pixels: a null image, a failed decode of 13 bytes of text,
        // and a zero-sized clip.
        const juce::Image pictures[] = {
            juce::Image(),                                                         // never assigned
            juce::ImageFileFormat::loadFrom ("not a picture", 13),                 // not decoded
            juce::Image (juce::Image::ARGB, 1, 1, true).getClippedImage ({ 0, 0, 0, 0 }), // empty
        };
        for (const auto& picture : pictures)
        {
            StripedRotarySlider knob;
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 100, 20);
            knob.knobImage = picture;
            knob.setSize (90, 90);
            Canvas canvas (90, 90);
            juce::Graphics g (canvas.image);
            knob.paint (g);
            EXPECT_TRUE (quivet::test::isBlank (canvas.image, { 0, 0, 90, 90 }));
        }
    });
}

TEST (DoubleStripedRotarySlider, TheInnerKnobTakesPressesWithinSeventeenPixelsOfTheCentre)
{
    struct Case
    {
        juce::Rectangle<int> bounds;
        juce::Point<float> point;
        bool inner;
    };
    // The centre is the middle of the bounds, and a distance of 17 or less counts as inner,
    // inclusive. In 90 px bounds the centre is (45, 45): (45, 62) is exactly 17 away and (57, 57)
    // is about 16.97. In 91 px bounds the half is truncated to 45, so (62, 45) and (28, 45) are
    // both 17 away, while (27.5, 45) is 17.5 away.
    const Case cases[] = {
        { { 0, 0, 90, 90 }, { 45.0f, 62.0f }, true },   // exactly 17
        { { 0, 0, 90, 90 }, { 45.0f, 62.5f }, false },
        { { 0, 0, 90, 90 }, { 45.0f, 45.0f }, true },
        { { 0, 0, 90, 90 }, { 57.0f, 57.0f }, true },   // 16.97
        { { 0, 0, 90, 90 }, { 58.0f, 58.0f }, false },  // 18.38
        { { 0, 0, 90, 90 }, { 0.0f, 0.0f }, false },
        { { 0, 0, 91, 91 }, { 62.0f, 45.0f }, true },   // the centre's halves are truncated: (45, 45)
        { { 0, 0, 91, 91 }, { 28.0f, 45.0f }, true },
        { { 0, 0, 91, 91 }, { 27.5f, 45.0f }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DoubleStripedRotarySlider::hitsInnerKnob (c.bounds, c.point), c.inner)
            << c.bounds.toString() << " at " << c.point.toString();
}

/** A double knob in a window, both sliders 0..1 starting at 0.5. Built, used and destroyed on
    the message thread. */
class DoubleKnobOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUIVET_REQUIRE_DISPLAY();
        runOnMessageThread ([this]
        {
            owned = std::make_unique<DoubleStripedRotarySlider>();
            for (auto* slider : { &knob().innerSlider, &knob().outerSlider })
            {
                slider->setRange (0.0, 1.0);
                slider->setValue (0.5, juce::dontSendNotification);
                // A double click returns 0.25 rather than the starting 0.5, so the tests can tell
                // which slider was reset.
                slider->setDoubleClickReturnValue (true, 0.25);
            }
            knob().setBounds (20, 20, 90, 90);
            // Puts the knob in a window so that PeerMouse can send it events through the peer.
            window = std::make_unique<TestWindow> (knob());
        });
    }

    void TearDown() override
    {
        runOnMessageThread ([this]
        {
            // The window goes first, while the knob it shows still exists.
            window.reset();
            owned.reset();
        });
    }

    DoubleStripedRotarySlider& knob() { return *owned; }
    double inner() { return knob().innerSlider.getValue(); }
    double outer() { return knob().outerSlider.getValue(); }

    std::unique_ptr<DoubleStripedRotarySlider> owned;
    std::unique_ptr<TestWindow> window;
};

TEST_F (DoubleKnobOnScreen, ADragThatStartsOnTheKnobStaysWithTheKnob)
{
    runOnMessageThread ([this]
    {
        PeerMouse mouse (knob());
        // The centre is 0 px away, so the press goes to the inner slider, and both the knob and
        // that slider set their viewport-ignore-drag flag.
        mouse.down ({ 45, 45 });
        EXPECT_TRUE (knob().getViewportIgnoreDragFlag());
        EXPECT_TRUE (knob().innerSlider.getViewportIgnoreDragFlag());
        // The drag leaves the inner circle and the component, yet only the inner slider moves; the
        // release clears both flags.
        mouse.drag ({ 45, 45 }, { 200, -60 }); // far outside the inner circle, and the component
        mouse.up ({ 200, -60 });

        EXPECT_GT (inner(), 0.5);
        EXPECT_EQ (outer(), 0.5);
        EXPECT_FALSE (knob().getViewportIgnoreDragFlag());
        EXPECT_FALSE (knob().innerSlider.getViewportIgnoreDragFlag());
    });
}

TEST_F (DoubleKnobOnScreen, ADragThatStartsOnTheRingTurnsTheRing)
{
    runOnMessageThread ([this]
    {
        PeerMouse mouse (knob());
        // (45, 8) is 37 px from the centre, on the ring. Dragging down into the inner circle still
        // turns only the outer slider, and lowers it.
        mouse.down ({ 45, 8 });
        mouse.drag ({ 45, 8 }, { 45, 40 }); // into the inner circle, downwards
        mouse.up ({ 45, 40 });

        EXPECT_LT (outer(), 0.5);
        EXPECT_EQ (inner(), 0.5);
        EXPECT_FALSE (knob().outerSlider.getViewportIgnoreDragFlag());
    });
}

TEST_F (DoubleKnobOnScreen, ADoubleClickResetsOnlyTheKnobUnderIt)
{
    runOnMessageThread ([this]
    {
        PeerMouse mouse (knob());
        // (80, 45) is 35 px out, so the outer slider resets to 0.25; (50, 40) is about 7 px out,
        // so the inner one resets.
        mouse.doubleClick ({ 80, 45 });
        EXPECT_EQ (outer(), 0.25);
        EXPECT_EQ (inner(), 0.5);
        mouse.doubleClick ({ 50, 40 });
        EXPECT_EQ (inner(), 0.25);
    });
}

TEST_F (DoubleKnobOnScreen, TheWheelTurnsTheKnobUnderThePointer)
{
    runOnMessageThread ([this]
    {
        PeerMouse mouse (knob());
        // The wheel goes by the pointer's place: the centre reaches the inner slider, and (5, 45),
        // 40 px out, reaches the outer one.
        mouse.wheel ({ 45, 45 }, 0.5f);
        EXPECT_GT (inner(), 0.5);
        EXPECT_EQ (outer(), 0.5);
        mouse.wheel ({ 5, 45 }, -0.5f);
        EXPECT_LT (outer(), 0.5);
    });
}

TEST (DoubleStripedRotarySlider, AWheelTheKnobDoesNotTakeGoesUpToTheParentOnce)
{
    QUIVET_REQUIRE_DISPLAY();
    runOnMessageThread ([]
    {
        struct Parent : juce::Component
        {
            int wheels = 0;
            void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        };
        Parent parent;
        parent.setBounds (0, 0, 200, 200);
        DoubleStripedRotarySlider knob;
        knob.setBounds (20, 20, 90, 90);
        parent.addAndMakeVisible (knob);
        TestWindow window (parent);

        // A slider that does not take the wheel hands it to its parent, the double knob, which
        // must pass it upwards rather than back down (the two would otherwise hand it to each
        // other until the stack runs out).
        knob.innerSlider.setScrollWheelEnabled (false);
        knob.innerSlider.setValue (0.5, juce::dontSendNotification);
        PeerMouse mouse (knob);
        mouse.wheel ({ 45, 45 }, 0.5f);
        // Exactly one wheel event reaches the parent, and the inner slider's value is untouched.
        EXPECT_EQ (parent.wheels, 1);
        EXPECT_EQ (knob.innerSlider.getValue(), 0.5);
    });
}

TEST (DoubleStripedRotarySlider, TheTooltipFollowsThePointerBetweenKnobAndRing)
{
    // The pointer's place is given rather than moved: tests on the same display run at once.
    runOnMessageThread ([]
    {
        DoubleStripedRotarySlider knob;
        knob.setSize (90, 90);
        knob.innerSlider.setTooltip ("inner");
        knob.outerSlider.setTooltip ("outer");
        // The same 17 px rule as hitsInnerKnob: 7.07 px and exactly 17 px give "inner", while 17.5
        // px and 40 px give "outer".
        EXPECT_EQ (knob.getTooltipAt ({ 50.0f, 40.0f }), "inner");
        EXPECT_EQ (knob.getTooltipAt ({ 45.0f, 62.0f }), "inner");
        EXPECT_EQ (knob.getTooltipAt ({ 45.0f, 62.5f }), "outer");
        EXPECT_EQ (knob.getTooltipAt ({ 85.0f, 45.0f }), "outer");
    });
}

TEST (StripedRotarySliderInAViewport, DraggingAKnobNeverScrollsTheViewport)
{
    QUIVET_REQUIRE_DISPLAY();
    runOnMessageThread ([]
    {
        juce::Component content;
        content.setSize (200, 900);
        StripedRotarySlider single;
        single.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        single.setTextBoxStyle (juce::Slider::NoTextBox, false, 100, 20);
        single.setBounds (10, 10, 90, 90);
        DoubleStripedRotarySlider dual;
        dual.setBounds (10, 110, 90, 90);
        content.addAndMakeVisible (single);
        content.addAndMakeVisible (dual);

        juce::Viewport viewport;
        // Any drag on the content would scroll it, and vertical scrolling is allowed with both
        // scroll bars hidden.
        viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
        viewport.setScrollBarsShown (false, false, true, false);
        viewport.setViewedComponent (&content, false);
        viewport.setBounds (0, 0, 200, 300);
        TestWindow window (viewport);

        for (juce::Component* knob : { static_cast<juce::Component*> (&single), static_cast<juce::Component*> (&dual) })
        {
            PeerMouse mouse (*knob);
            mouse.down ({ 45, 45 });
            // Each knob gets the same drag, 85 px upwards from its own centre, and each must leave
            // the view position at 0.
            mouse.drag ({ 45, 45 }, { 45, -40 });
            mouse.up ({ 45, -40 });
            EXPECT_EQ (viewport.getViewPositionY(), 0);
        }

        // Elsewhere the viewport scrolls again.
        PeerMouse mouse (content);
        // (150, 250) lies right of both knobs, which span x 10..100, so this drag reaches the
        // viewport and scrolls the content.
        mouse.down ({ 150, 250 });
        mouse.drag ({ 150, 250 }, { 150, 150 });
        mouse.up ({ 150, 150 });
        EXPECT_GT (viewport.getViewPositionY(), 0);
    });
}

} // namespace
