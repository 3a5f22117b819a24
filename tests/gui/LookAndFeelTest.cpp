/*
 * Tests the embedded font factories and DelayLookAndFeel, mostly by calling look-and-feel methods
 * directly rather than through live components. Each Fonts factory takes an offset added to a 16
 * px height and must hand back the same typeface object on every call, even when the first calls
 * race from several threads. The look-and-feel tests check colour IDs over the dark scheme, font
 * overrides, the frameless call-out box, the shared separator record, scrollbar thumb drawing and
 * tooltip placement and drawing. The Scrollbars and Tooltips fixtures wrap the look's drawing and
 * bounds methods, so each test passes only geometry and reads back pixels or rectangles.
 */
#include "GuiTestSupport.h"

#include "source/gui/components/DelayLookAndFeel.h"
#include "source/gui/components/Fonts.h"
#include "source/gui/components/Palette.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using quivet::test::Canvas;
using quivet::test::colourIs;
using quivet::test::countPixels;
using quivet::test::runOnMessageThread;

// For each factory, offsets from -2.5 to 0 give heights of 16 + offset (-2.5 gives 13.5) with the
// named family and style and no horizontal squeeze.
TEST (Fonts, EachFactoryGivesItsEmbeddedFaceAtSixteenPixelsPlusTheOffset)
{
    struct Case
    {
        juce::Font (*factory) (float);
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        { Fonts::getRalewayBold, "Raleway", "Bold" },
        { Fonts::getRalewaySemiBold, "Raleway", "SemiBold" },
        { Fonts::getRalewayMedium, "Raleway", "Medium" },
        { Fonts::getRobotoBold, "Roboto", "Bold" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.family) + " " + c.style);
        for (float offset : { -2.5f, -2.0f, -1.0f, 0.0f })
        {
            const auto font = c.factory (offset);
            EXPECT_FLOAT_EQ (font.getHeight(), 16.0f + offset);
            EXPECT_EQ (font.getTypefacePtr()->getName(), c.family);
            EXPECT_EQ (font.getTypefacePtr()->getStyle(), c.style);
            EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
        }
        // The typeface pointer is the same at offsets 0 and -1, so the face is loaded once and
        // only the height differs between calls.
        EXPECT_EQ (c.factory (0.0f).getTypefacePtr(), c.factory (-1.0f).getTypefacePtr());
    }
}

// Eight threads make their first call to getRalewayBold at once, each writing only its own slot of
// seen; every slot must hold the same Typeface, so racing first calls do not each create a face.
TEST (Fonts, FirstCallsFromSeveralThreadsShareOneTypeface)
{
    std::vector<juce::Typeface*> seen (8, nullptr);
    std::vector<std::thread> threads;
    // i is captured by value so each thread writes its own slot; seen is captured by reference and
    // is only read after every join.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = Fonts::getRalewayBold (0.0f).getTypefacePtr().get(); });
    for (auto& thread : threads)
        thread.join();

    for (auto* typeface : seen)
        EXPECT_EQ (typeface, seen.front());
}

TEST (DelayLookAndFeel, SetsItsColourIdsOverTheDarkScheme)
{
    runOnMessageThread ([]
    {
        DelayLookAndFeel look;
        EXPECT_EQ (look.findColour (juce::ScrollBar::trackColourId), juce::Colour (0xff393d41));
        EXPECT_EQ (look.findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xffd12766));
        EXPECT_EQ (look.findColour (juce::ScrollBar::backgroundColourId), juce::Colour (0xff393d41));
        EXPECT_EQ (look.findColour (juce::DrawableButton::backgroundOnColourId), juce::Colour (0x00000000));
        EXPECT_EQ (look.findColour (juce::TooltipWindow::backgroundColourId), juce::Colour (0xff424f5b));
        EXPECT_EQ (look.findColour (juce::TooltipWindow::outlineColourId), juce::Colour (0xff333e48));
        EXPECT_EQ (look.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xffcfdae2));

        // Everything else is the framework's dark scheme.
        const auto dark = juce::LookAndFeel_V4::getDarkColourScheme();
        // Colours the look does not set come from the dark scheme: its window background matches,
        // and TextButton::buttonColourId matches a default LookAndFeel_V4.
        EXPECT_EQ (look.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::windowBackground),
                   dark.getUIColour (juce::LookAndFeel_V4::ColourScheme::windowBackground));
        EXPECT_EQ (look.findColour (juce::TextButton::buttonColourId),
                   juce::LookAndFeel_V4().findColour (juce::TextButton::buttonColourId));
    });
}

TEST (DelayLookAndFeel, FixesTheTextButtonFontAndTheKnobValueBoxFont)
{
    runOnMessageThread ([]
    {
        DelayLookAndFeel look;
        juce::TextButton button;
        // The text button font is 16 px Roboto Bold whatever button height is passed, here 10 and
        // 60.
        for (int height : { 10, 60 })
        {
            const auto font = look.getTextButtonFont (button, height);
            EXPECT_FLOAT_EQ (font.getHeight(), 16.0f);
            EXPECT_EQ (font.getTypefacePtr(), Fonts::getRobotoBold (0.0f).getTypefacePtr());
        }

        juce::Slider slider;
        juce::Label valueBox;
        // A label whose parent is a Slider is treated as the knob's value box: its font becomes 16
        // px Raleway Bold although the label was given a 31 px font.
        slider.addChildComponent (valueBox);
        valueBox.setFont (juce::Font (31.0f));
        EXPECT_EQ (look.getLabelFont (valueBox).getTypefacePtr(), Fonts::getRalewayBold (0.0f).getTypefacePtr());
        EXPECT_FLOAT_EQ (look.getLabelFont (valueBox).getHeight(), 16.0f);
        slider.removeChildComponent (&valueBox);

        juce::Component panel;
        juce::Label plain;
        // A label whose parent is a plain Component keeps exactly the font it was given, here
        // Roboto Bold at offset -2.5.
        panel.addChildComponent (plain);
        const auto own = Fonts::getRobotoBold (-2.5f);
        plain.setFont (own);
        EXPECT_EQ (look.getLabelFont (plain), own);
        panel.removeChildComponent (&plain);
    });
}

TEST (DelayLookAndFeel, CallOutBoxesGetNoFrameOfTheLook)
{
    runOnMessageThread ([]
    {
        DelayLookAndFeel look;
        juce::Component parent, content;
        parent.setSize (300, 300);
        content.setSize (50, 50);
        // The box is built around 50 by 50 content in a 300 by 300 parent, pointing at a 10 by 10
        // area in the top left.
        juce::CallOutBox box (content, { 0, 0, 10, 10 }, &parent);
        EXPECT_EQ (look.getCallOutBoxBorderSize (box), 0);
        EXPECT_EQ (look.getCallOutBoxCornerSize (box), 0.0f);

        Canvas canvas (80, 80);
        juce::Graphics g (canvas.image);
        juce::Image cached;
        juce::Path outline;
        outline.addRectangle (0, 0, 80, 80);
        // Drawing the background over a full 80 by 80 outline must leave the canvas blank, so the
        // box's content supplies its whole look.
        look.drawCallOutBoxBackground (box, g, outline, cached);
        EXPECT_TRUE (quivet::test::isBlank (canvas.image, { 0, 0, 80, 80 }));
    });
}

TEST (DelayLookAndFeel, SeparatorsGetRalewaySemiBoldAndTheirColoursFromOneRecord)
{
    runOnMessageThread ([]
    {
        DelayLookAndFeel first, second;
        const auto& properties = first.getSeparatorProperties();
        // Two separate look instances return the same properties object, so the separator style
        // lives in one shared record.
        EXPECT_EQ (&properties, &second.getSeparatorProperties());
        EXPECT_EQ (properties.font.getTypefacePtr(), Fonts::getRalewaySemiBold (0.0f).getTypefacePtr());
        EXPECT_FLOAT_EQ (properties.font.getHeight(), 16.0f);
        EXPECT_EQ (properties.textColour, juce::Colour (0xff999ea2));
        EXPECT_EQ (properties.lineColour, juce::Colour (0xff263039));
    });
}

// Draws scrollbars with one DelayLookAndFeel onto a canvas 10 px larger than the bar each way, so
// drawing that strays outside the bar would show.
class Scrollbars : public ::testing::Test
{
protected:
    Canvas paint (bool vertical, int width, int height, int thumbStart, int thumbSize, bool over = false,
                  bool down = false)
    {
        // The canvas is made on the test's thread and returned by value; only the drawing, which
        // needs a ScrollBar component, runs on the message thread.
        Canvas canvas (width + 10, height + 10);
        runOnMessageThread ([&]
        {
            juce::ScrollBar bar (vertical);
            juce::Graphics g (canvas.image);
            // The bar is passed for the call, but the position, size, thumb start and size and the
            // hover and pressed flags all come from the arguments.
            look.drawScrollbar (g, bar, 0, 0, width, height, vertical, thumbStart, thumbSize, over, down);
        });
        return canvas;
    }

    DelayLookAndFeel look;
};

TEST_F (Scrollbars, OnlyTheThumbIsDrawnTwoPixelsInsideTheBar)
{
    // A 12 by 200 vertical bar with its thumb at 50 to 90: pixel (6, 70) has the thumb colour,
    // everything above 50 and from 90 down is blank, and the strip 2 px wide along the thumb's
    // side is blank.
    const auto canvas = paint (true, 12, 200, 50, 40);
    EXPECT_TRUE (colourIs (canvas.at (6, 70), juce::Colour (0xff603750)));
    EXPECT_TRUE (quivet::test::isBlank (canvas.image, { 0, 0, 12, 50 }));  // the track is not drawn
    EXPECT_TRUE (quivet::test::isBlank (canvas.image, { 0, 90, 12, 110 }));
    EXPECT_TRUE (quivet::test::isBlank (canvas.image, { 0, 52, 2, 36 }));  // 2 px in from the side
    EXPECT_EQ (countPixels (canvas.image, { 0, 0, 12, 200 }, juce::Colour (0xff603750)) > 0, true);

    // The horizontal bar repeats the check with x and y swapped.
    const auto horizontal = paint (false, 200, 12, 50, 40);
    EXPECT_TRUE (colourIs (horizontal.at (70, 6), juce::Colour (0xff603750)));
    EXPECT_TRUE (quivet::test::isBlank (horizontal.image, { 0, 0, 50, 12 }));
    EXPECT_TRUE (quivet::test::isBlank (horizontal.image, { 90, 0, 110, 12 }));
}

TEST_F (Scrollbars, TheThumbBrightensUnderTheMouse)
{
    // Hover and pressed each give the thumb colour brightened by 0.05, matched with zero
    // tolerance.
    const auto brighter = juce::Colour (0xff603750).brighter (0.05f);
    EXPECT_TRUE (colourIs (paint (true, 12, 200, 50, 40, true).at (6, 70), brighter, 0));
    EXPECT_TRUE (colourIs (paint (true, 12, 200, 50, 40, false, true).at (6, 70), brighter, 0));
}

TEST_F (Scrollbars, ThumbsOfFourPixelsOrLessAndBarsNarrowerThanFourDrawNothing)
{
    // A 4 px or 1 px thumb, or a bar only 3 px across in either direction, leaves the whole canvas
    // blank, margin included.
    EXPECT_TRUE (quivet::test::isBlank (paint (true, 12, 200, 50, 4).image, { 0, 0, 22, 210 }));
    EXPECT_TRUE (quivet::test::isBlank (paint (true, 12, 200, 50, 1).image, { 0, 0, 22, 210 }));
    EXPECT_TRUE (quivet::test::isBlank (paint (true, 3, 200, 50, 40).image, { 0, 0, 13, 210 }));
    EXPECT_TRUE (quivet::test::isBlank (paint (false, 200, 3, 50, 40).image, { 0, 0, 210, 13 }));
}

TEST_F (Scrollbars, DefaultWidthIsTwelve)
{
    EXPECT_EQ (look.getDefaultScrollbarWidth(), 12);
}

// bounds asks the look for a tooltip rectangle on the message thread; layoutSize gives the text
// layout's size plus 14 across and 6 down, the padded size the expected rectangles are built from.
class Tooltips : public ::testing::Test
{
protected:
    juce::Rectangle<int> bounds (const juce::String& text, juce::Point<int> at, juce::Rectangle<int> parent)
    {
        juce::Rectangle<int> result;
        runOnMessageThread ([&] { result = look.getTooltipBounds (text, at, parent); });
        return result;
    }

    juce::Point<int> layoutSize (const juce::String& text)
    {
        const auto layout = DelayLookAndFeel::makeTooltipLayout (text, juce::Colours::black);
        // The casts truncate, so fractional layout sizes round down before the padding is
        // compared.
        return { static_cast<int> (layout.getWidth() + 14.0f), static_cast<int> (layout.getHeight() + 6.0f) };
    }

    DelayLookAndFeel look;
    const juce::Rectangle<int> screen { 0, 0, 1000, 800 };
};

TEST_F (Tooltips, OpenBelowRightOfThePointerInTheTopLeftOfTheArea)
{
    const auto size = layoutSize ("Snap to grid");
    // At pointer (100, 100) the box opens at x 120 (100 + 24 - 4) and y 102 (100 + 6 - 4), grown
    // by 4 px on each side to size.x + 8 by size.y + 8.
    EXPECT_EQ (bounds ("Snap to grid", { 100, 100 }, screen),
               juce::Rectangle<int> (100 + 24 - 4, 100 + 6 - 4, size.x + 8, size.y + 8));
}

TEST_F (Tooltips, OpenLeftOfAndAboveThePointerNearTheRightAndBottom)
{
    const auto size = layoutSize ("Snap to grid");
    // Near the bottom right the box flips: at (900, 700) its padded size plus 12 is taken off x
    // and plus 6 off y, with the same 4 px margin on top.
    EXPECT_EQ (bounds ("Snap to grid", { 900, 700 }, screen),
               juce::Rectangle<int> (900 - (size.x + 12) - 4, 700 - (size.y + 6) - 4, size.x + 8, size.y + 8));
}

TEST_F (Tooltips, NeverReachOutsideTheArea)
{
    const juce::Rectangle<int> area { 50, 40, 300, 200 };
    // Points just inside two corners and on either side of the centre of an area offset from the
    // origin must all give a box wholly inside it.
    for (auto at : { juce::Point<int> (51, 41), juce::Point<int> (349, 239), juce::Point<int> (199, 139),
                     juce::Point<int> (201, 141) })
    {
        const auto b = bounds ("A tip that is somewhat long", at, area);
        EXPECT_TRUE (area.contains (b)) << b.toString() << " at " << at.toString();
    }
}

TEST_F (Tooltips, WrapAtFourHundredPixelsAndAreCutToANarrowArea)
{
    // Repeating "delay point " 30 times forces wrapping: the padded width stays within 400 + 14
    // and the height exceeds two single lines.
    const juce::String longText = juce::String::repeatedString ("delay point ", 30);
    const auto oneLine = layoutSize ("delay point");
    const auto wrapped = layoutSize (longText);
    EXPECT_LE (wrapped.x, 400 + 14);
    EXPECT_GT (wrapped.y, 2 * oneLine.y);

    const juce::Rectangle<int> narrow { 0, 0, 200, 800 };
    // In a 200 wide area the box is pinned to x 0 and cut to 200 wide, but its height stays
    // wrapped.y + 8, the height from the 400 px wrap, so narrowing does not rewrap the text.
    const auto b = bounds (longText, { 10, 10 }, narrow);
    EXPECT_EQ (b.getX(), 0);
    EXPECT_EQ (b.getWidth(), 200);
    EXPECT_EQ (b.getHeight(), wrapped.y + 8);
}

TEST_F (Tooltips, DrawARoundedFaceAndTheTextInItsColourWithoutOutline)
{
    Canvas canvas (200, 40);
    runOnMessageThread ([&]
    {
        juce::Graphics g (canvas.image);
        look.drawTooltip (g, "Tooltips", 200, 40);
    });
    // Edge pixels show the face colour rather than a line, since no outline is drawn.
    EXPECT_TRUE (colourIs (canvas.at (100, 1), juce::Colour (0xff424f5b))); // no outline on the edge
    EXPECT_TRUE (colourIs (canvas.at (1, 20), juce::Colour (0xff424f5b)));
    EXPECT_EQ (canvas.at (0, 0).getAlpha(), 0);                              // rounded corner
    // More than 10 pixels close to the text colour (tolerance 10) lie in the inner area, and none
    // lie in the top 6 rows even at tolerance 40, so the text sits inset from the top.
    EXPECT_GT (countPixels (canvas.image, { 8, 6, 100, 28 }, juce::Colour (0xffcfdae2), 10), 10);
    EXPECT_EQ (countPixels (canvas.image, { 0, 0, 200, 6 }, juce::Colour (0xffcfdae2), 40), 0);
}

} // namespace
