/*
 * Paints the menu widgets into offscreen canvases and checks their pixels and their set-up, from
 * buttons and fields to the sliced menu panel, the rule and the separator. Painted exposes a
 * button's paintButton, so any state can be drawn with or without the mouse over it and without a
 * window. The colour constants name the palette that countPixels and colourIs look for, and some
 * checks pass a tolerance for antialiased edges. Each widget is built and painted on the message
 * thread. PlainDefaultLook swaps the process-wide default look for a test and puts the previous
 * one back afterwards.
 */
#include "GuiTestSupport.h"

#include "common/juce/IconButton.h"
#include "source/gui/components/CheckBoxWithLabel.h"
#include "source/gui/components/CheckButton.h"
#include "source/gui/components/DelayLookAndFeel.h"
#include "source/gui/components/DisplayButton.h"
#include "source/gui/components/Fonts.h"
#include "source/gui/components/MenuLabel.h"
#include "source/gui/components/MenuTextEditor.h"
#include "source/gui/components/PopupMenuBase.h"
#include "source/gui/components/SeparatorComponent.h"
#include "source/gui/components/TextButton.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
using quivet::test::Canvas;
using quivet::test::colourIs;
using quivet::test::countPixels;
using quivet::test::isBlank;
using quivet::test::runOnMessageThread;

// The palette the checks look for: row and text colours idle and under the mouse, the sunken field
// fill, and the icon colour idle and under the mouse.
const juce::Colour hoverRow { 0xff333e48 };
const juce::Colour text { 0xffa0a7ac };
const juce::Colour hoverText { 0xffffffff };
const juce::Colour field { 0xff26323b };
const juce::Colour icon { 0xff91979b };
const juce::Colour hoverIcon { 0xffb0b4b7 };

/** Paints a button as the framework would with the mouse over it or not. */
template <typename ButtonType>
struct Painted : ButtonType
{
    using ButtonType::ButtonType;

    // Draws onto a fresh canvas of the button's own size. highlighted is passed as the mouse-over
    // flag and false as the down flag, so each state is painted without real mouse events.
    Canvas paint (bool highlighted)
    {
        Canvas canvas (this->getWidth(), this->getHeight());
        juce::Graphics g (canvas.image);
        this->paintButton (g, highlighted, false);
        return canvas;
    }
};

// Idle, the row has no fill (alpha 0 at 150,2), its text is in the text colour only, and the first
// 10 pixels stay blank as the margin. Under the mouse the row is filled with hoverRow, inside the
// margin too, and the text turns white.
TEST (TextButton, FillsItsRowAndBrightensItsTextUnderTheMouse)
{
    runOnMessageThread ([]
    {
        Painted<TextButton> button;
        button.setButtonText ("Channel config");
        button.setSize (160, 30);

        const auto idle = button.paint (false);
        EXPECT_EQ (idle.at (150, 2).getAlpha(), 0);
        // Regions are x, y, width, height, so this is the 150 pixels right of the margin.
        EXPECT_GT (countPixels (idle.image, { 10, 0, 150, 30 }, text), 10);
        EXPECT_EQ (countPixels (idle.image, { 10, 0, 150, 30 }, hoverText), 0);
        EXPECT_TRUE (isBlank (idle.image, { 0, 0, 10, 30 })); // the 10 px margin

        const auto hovered = button.paint (true);
        EXPECT_TRUE (colourIs (hovered.at (150, 2), hoverRow));
        EXPECT_TRUE (colourIs (hovered.at (2, 15), hoverRow));
        EXPECT_GT (countPixels (hovered.image, { 10, 0, 150, 30 }, hoverText), 10);
    });
}

// Fonts are compared by typeface pointer, so the height asked of getRalewayMedium plays no part;
// the button's height is checked on its own.
TEST (TextButton, StartsWithRalewayMediumSixteenAndATenPixelMargin)
{
    runOnMessageThread ([]
    {
        TextButton button;
        EXPECT_EQ (button.font.getTypefacePtr(), Fonts::getRalewayMedium (0.0f).getTypefacePtr());
        EXPECT_FLOAT_EQ (button.font.getHeight(), 16.0f);
        EXPECT_EQ (button.textMargin, 10);
        EXPECT_EQ (button.justification, juce::Justification (juce::Justification::centredLeft));
    });
}

// At 8 pixels wide the whole button lies inside the 10 pixel margin, so not a single pixel may be
// drawn.
TEST (TextButton, NarrowerThanItsMarginDrawsNoText)
{
    runOnMessageThread ([]
    {
        Painted<TextButton> button;
        button.setButtonText ("Channel config");
        button.setSize (8, 30);
        EXPECT_TRUE (isBlank (button.paint (false).image, { 0, 0, 8, 30 }));
    });
}

TEST (DisplayButton, DrawsAFieldWithTextLeftAndTheIconRight)
{
    runOnMessageThread ([]
    {
        Painted<DisplayButton> button ("Output configuration");
        button.setButtonText ("Stereo");
        button.icon = juce::Drawable::createFromImageData (BinaryData::down_arrow_svg, BinaryData::down_arrow_svgSize);
        button.setSize (150, 30);

        const auto idle = button.paint (false);
        EXPECT_TRUE (colourIs (idle.at (100, 15), field));
        EXPECT_TRUE (colourIs (idle.at (75, 28), field, 40)); // the inner shadow darkens only the top left
        EXPECT_LT (idle.at (75, 1).getBrightness(), field.getBrightness());
        // A tolerance of 30 lets antialiased text pixels near the text colour count in the left
        // part of the field.
        EXPECT_GT (countPixels (idle.image, { 10, 0, 60, 30 }, text, 30), 5);

        // Icon square: s = min(130, 30) = 30 at the text area's right (140), reduced by 5.
        const juce::Rectangle<int> iconArea { 115, 5, 20, 20 };
        // The red channel serves as a brightness measure over the icon square. The icon must stand
        // more than 60 above the field's red, and be brighter still under the mouse.
        int idleBright = 0, hoveredBright = 0;
        const auto hovered = button.paint (true);
        for (int y = iconArea.getY(); y < iconArea.getBottom(); ++y)
            for (int x = iconArea.getX(); x < iconArea.getRight(); ++x)
            {
                idleBright = std::max (idleBright, (int) idle.at (x, y).getRed());
                hoveredBright = std::max (hoveredBright, (int) hovered.at (x, y).getRed());
            }
        EXPECT_GT (idleBright, field.getRed() + 60);
        EXPECT_GT (hoveredBright, idleBright); // opacity 1.0 against 0.6
        EXPECT_GT (countPixels (hovered.image, { 10, 0, 60, 30 }, hoverText, 30), 5);
    });
}

// At 20 wide there is no room for text or icon, but the field fill must still show at 12,20, and
// no near-white pixel may appear even under the mouse.
TEST (DisplayButton, TwentyPixelsWideHasNoTextOrIconButStillItsField)
{
    runOnMessageThread ([]
    {
        Painted<DisplayButton> button ("Input configuration");
        button.setButtonText ("Stereo");
        button.icon = juce::Drawable::createFromImageData (BinaryData::down_arrow_svg, BinaryData::down_arrow_svgSize);
        button.setSize (20, 30);
        const auto canvas = button.paint (true);
        EXPECT_TRUE (colourIs (canvas.at (12, 20), field, 10));
        EXPECT_EQ (countPixels (canvas.image, { 0, 0, 20, 30 }, hoverText, 60), 0);
    });
}

// The tick drawables are installed at construction and clicks toggle by default. Off, the tick
// square stays blank both idle and under the mouse, while hover fills the row with hoverRow. On,
// the tick appears in icon, or in hoverIcon under the mouse.
TEST (CheckButton, DrawsItsTickOnlyWhenOnAndBrighterUnderTheMouse)
{
    runOnMessageThread ([]
    {
        Painted<CheckButton> button;
        button.setButtonText ("1/8");
        button.setSize (120, 30);
        ASSERT_NE (button.tick, nullptr);
        ASSERT_NE (button.tickHighlighted, nullptr);
        EXPECT_TRUE (button.getClickingTogglesState());

        // The tick square: (5, 6, 20, 20).
        const juce::Rectangle<int> tickArea { 5, 6, 20, 20 };
        const auto off = button.paint (false);
        EXPECT_TRUE (isBlank (off.image, tickArea));
        EXPECT_GT (countPixels (off.image, { 40, 0, 80, 30 }, text), 5); // text after s + 10 = 40
        // The strip from 26 to 40, between the tick square and the text, stays blank.
        EXPECT_TRUE (isBlank (off.image, { 26, 0, 14, 30 }));

        const auto offHovered = button.paint (true);
        EXPECT_EQ (countPixels (offHovered.image, tickArea, hoverIcon), 0);
        EXPECT_TRUE (colourIs (offHovered.at (10, 10), hoverRow));

        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_GT (countPixels (button.paint (false).image, tickArea, icon), 5);
        EXPECT_GT (countPixels (button.paint (true).image, tickArea, hoverIcon), 5);
        EXPECT_GT (countPixels (button.paint (true).image, { 40, 0, 80, 30 }, hoverText), 5);
    });
}

// When clicks do not toggle, the tick is drawn even though the toggle state is off.
TEST (CheckButton, AlwaysShowsItsTickWhenClicksDoNotToggleIt)
{
    runOnMessageThread ([]
    {
        Painted<CheckButton> button;
        button.setClickingTogglesState (false);
        button.setSize (120, 30);
        EXPECT_GT (countPixels (button.paint (false).image, { 5, 6, 20, 20 }, icon), 5);
    });
}

// Data that fails to parse leaves the installed drawable in place, as the unchanged pointer shows.
// While clicks toggle, off paints nothing (there is no background) and on paints the icon inset by
// 5. Once toggling is off, the icon shows whatever the toggle state.
TEST (IconButton, RecoloursTheWhiteIconAndKeepsItWhenNewDataDoesNotParse)
{
    runOnMessageThread ([]
    {
        Painted<zorv::IconButton> button;
        EXPECT_EQ (button.getName(), "IconButton");
        button.iconColour = icon;
        button.setIcon (BinaryData::check_svg, static_cast<std::size_t> (BinaryData::check_svgSize));
        ASSERT_NE (button.icon, nullptr);
        auto* installed = button.icon.get();

        const char notSvg[] = "not a picture";
        // sizeof counts the terminating zero along with the text; either way the bytes are not a
        // picture.
        button.setIcon (notSvg, sizeof (notSvg));
        EXPECT_EQ (button.icon.get(), installed);

        button.setSize (22, 22);
        button.setClickingTogglesState (true);
        EXPECT_TRUE (isBlank (button.paint (false).image, { 0, 0, 22, 22 })); // off, no background
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_GT (countPixels (button.paint (false).image, { 5, 5, 12, 12 }, icon), 3);
        EXPECT_GT (countPixels (button.paint (true).image, { 5, 5, 12, 12 }, hoverIcon), 3);
        EXPECT_TRUE (isBlank (button.paint (false).image, { 0, 0, 22, 4 })); // reduced by 5

        button.setToggleState (false, juce::dontSendNotification);
        button.setClickingTogglesState (false);
        EXPECT_GT (countPixels (button.paint (false).image, { 5, 5, 12, 12 }, icon), 3);
    });
}

// In a 200 by 22 row the box is a 22 pixel square at the right edge (178 = 200 - 22). The label
// takes the remaining 178 pixels, shifted 5 left to start at -5. The label is child 0, so the
// button is drawn over it.
TEST (CheckBoxWithLabel, PutsTheBoxSquareAtTheRightAndTheLabelFivePixelsLeftOfTheEdge)
{
    runOnMessageThread ([]
    {
        CheckBoxWithLabel box;
        box.setSize (200, 22);
        EXPECT_EQ (box.button.getBounds(), juce::Rectangle<int> (178, 0, 22, 22));
        EXPECT_EQ (box.label.getBounds(), juce::Rectangle<int> (-5, 0, 178, 22));
        EXPECT_TRUE (box.button.background.isValid());
        EXPECT_NE (box.button.icon, nullptr);
        EXPECT_TRUE (box.button.getClickingTogglesState());
        EXPECT_EQ (box.button.iconColour, icon);
        EXPECT_FLOAT_EQ (box.label.getFont().getHeight(), 15.0f);
        EXPECT_EQ (box.label.findColour (juce::Label::textColourId), text);
        EXPECT_EQ (box.getIndexOfChildComponent (&box.label), 0);
    });
}

// The inner editor fills the component, and its background and outlines are transparent. What
// shows is therefore the field painted underneath: the field colour lower down, darker near the
// top edge, and a rounded corner that leaves 0,0 partly transparent.
TEST (MenuTextEditor, SetsUpItsEditorOnASunkenField)
{
    runOnMessageThread ([]
    {
        MenuTextEditor editor;
        editor.setSize (80, 30);
        EXPECT_EQ (editor.editor.getBounds(), juce::Rectangle<int> (0, 0, 80, 30));
        EXPECT_EQ (editor.editor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
        EXPECT_EQ (editor.editor.findColour (juce::TextEditor::outlineColourId), juce::Colour (0x00000000));
        EXPECT_EQ (editor.editor.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0x00000000));
        EXPECT_EQ (editor.editor.findColour (juce::TextEditor::textColourId), text);
        EXPECT_EQ (editor.editor.getLeftIndent(), 4);
        EXPECT_EQ (editor.editor.getTopIndent(), 1);
        EXPECT_FLOAT_EQ (editor.editor.getFont().getHeight(), 16.0f);

        Canvas canvas (80, 30);
        juce::Graphics g (canvas.image);
        editor.paint (g);
        EXPECT_TRUE (colourIs (canvas.at (60, 22), field));
        EXPECT_LT (canvas.at (40, 1).getBrightness(), field.getBrightness());
        EXPECT_EQ (canvas.at (0, 0).getAlpha() < 255, true); // corner 4
    });
}

// The label child fills the component and centres its text in the bold font. paint draws only the
// stretched background, since children are not painted by it, so 23,15 must be within 12 of the
// background's colour.
TEST (MenuLabel, StretchesItsBackgroundAndCentresRobotoBoldText)
{
    runOnMessageThread ([]
    {
        MenuLabel label;
        label.setSize (47, 22);
        EXPECT_TRUE (label.background.isValid());
        EXPECT_EQ (label.label.getBounds(), label.getLocalBounds());
        EXPECT_EQ (label.label.getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_EQ (label.label.getFont().getTypefacePtr(), Fonts::getRobotoBold (0.0f).getTypefacePtr());

        Canvas canvas (47, 22);
        juce::Graphics g (canvas.image);
        label.paint (g);
        EXPECT_TRUE (colourIs (canvas.at (23, 15), juce::Colour (0xff253039), 12));
    });
}

// Paints a PopupMenuBase with given panel bounds and compares it pixel for pixel with the three
// background slices drawn by hand.
class MenuPanel : public ::testing::Test
{
protected:
    // Each call builds a fresh 240 by 200 menu on the message thread. The canvas is made outside
    // the lambda and captured by reference, so it survives to be returned.
    static Canvas paint (juce::Rectangle<int> panel)
    {
        Canvas canvas (240, 200);
        runOnMessageThread ([&]
        {
            PopupMenuBase menu;
            menu.setSize (240, 200);
            menu.panelBounds = panel;
            juce::Graphics g (canvas.image);
            menu.paint (g);
        });
        return canvas;
    }

    /** The slices drawn by hand where they should go. */
    static Canvas expected (juce::Rectangle<int> panel, int top, int middle, int bottom)
    {
        Canvas canvas (240, 200);
        juce::Graphics g (canvas.image);
        // Top, then bottom, then middle are drawn. An empty area is skipped, so a zero middle
        // draws nothing at all.
        auto load = [] (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); };
        auto draw = [&] (const juce::Image& image, juce::Rectangle<int> area)
        {
            if (! area.isEmpty())
                g.drawImage (image, area.toFloat());
        };
        draw (load (BinaryData::menu_background_top_png, BinaryData::menu_background_top_pngSize),
              panel.withHeight (top));
        draw (load (BinaryData::menu_background_bottom_png, BinaryData::menu_background_bottom_pngSize),
              { panel.getX(), panel.getBottom() - bottom, panel.getWidth(), bottom });
        draw (load (BinaryData::menu_background_middle_png, BinaryData::menu_background_middle_pngSize),
              { panel.getX(), panel.getY() + top, panel.getWidth(), middle });
        return canvas;
    }

    // An exact comparison with no tolerance. Only a's size is walked, so b must be at least as
    // large.
    static bool same (const Canvas& a, const Canvas& b)
    {
        for (int y = 0; y < a.image.getHeight(); ++y)
            for (int x = 0; x < a.image.getWidth(); ++x)
                if (a.at (x, y) != b.at (x, y))
                    return false;
        return true;
    }
};

// At 30 pixels the panel holds only the 18 pixel top and a 12 pixel bottom, with no middle; the
// tall panel gets a 24 pixel bottom. The second check proves that a 24 pixel bottom here would not
// match.
TEST_F (MenuPanel, ThirtyPixelsHighIsAnEighteenPixelTopAndATwelvePixelBottom)
{
    const juce::Rectangle<int> panel { 20, 30, 174, 30 };
    EXPECT_TRUE (same (paint (panel), expected (panel, 18, 0, 12)));
    EXPECT_FALSE (same (paint (panel), expected (panel, 18, 0, 24)));
}

// 150 = 18 top + 108 middle + 24 bottom, the middle taking whatever the two fixed slices leave.
TEST_F (MenuPanel, ATallPanelStretchesItsMiddle)
{
    const juce::Rectangle<int> panel { 20, 30, 174, 150 };
    const auto canvas = paint (panel);
    EXPECT_TRUE (same (canvas, expected (panel, 18, 108, 24)));
    EXPECT_TRUE (colourIs (canvas.at (107, 100), juce::Colour (0xff424f5b), 3));
    EXPECT_TRUE (isBlank (canvas.image, { 0, 0, 240, 30 }));  // nothing outside the panel
    EXPECT_TRUE (isBlank (canvas.image, { 0, 180, 240, 20 }));
    EXPECT_TRUE (isBlank (canvas.image, { 0, 0, 20, 200 }));
}

// Empty panel bounds leave the whole canvas blank.
TEST_F (MenuPanel, NoPanelBoundsDrawNothing)
{
    EXPECT_TRUE (isBlank (paint ({}).image, { 0, 0, 240, 200 }));
}

// Every one of the 50 pixels must match the rule colour exactly, with tolerance 0.
TEST (MenuRule, FillsItsBoundsWithTheRuleColour)
{
    Canvas canvas (50, 1);
    runOnMessageThread ([&]
    {
        PopupMenuBase::Rectangle rule;
        rule.setSize (50, 1);
        juce::Graphics g (canvas.image);
        rule.paint (g);
    });
    EXPECT_EQ (countPixels (canvas.image, { 0, 0, 50, 1 }, juce::Colour (0xff253138), 0), 50);
}

/** Makes a look that provides no separator style the process default while alive: an editor's
    root view built earlier in the same process leaves its own look as the default. */
struct PlainDefaultLook
{
    // The current default is saved before it is replaced and put back by the destructor, so later
    // tests see the default they had. The plain look is a member, so it lives exactly as long as
    // it is the default.
    PlainDefaultLook() : previous (&juce::LookAndFeel::getDefaultLookAndFeel())
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&plain);
    }
    ~PlainDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (previous); }

    juce::LookAndFeel_V4 plain;
    juce::LookAndFeel* previous;
};

// On the plain look the separator has transparent text and line colours. On DelayLookAndFeel it
// takes that look's colours and semi-bold font. Switching to a look that provides no style keeps
// the colours it had.
TEST (Separator, TakesItsStyleFromALookThatProvidesIt)
{
    runOnMessageThread ([]
    {
        PlainDefaultLook plainDefault;
        SeparatorComponent plain;
        EXPECT_EQ (plain.getTextColour(), juce::Colour (0x00000000));
        EXPECT_EQ (plain.getLineColour(), juce::Colour (0x00000000));

        DelayLookAndFeel look;
        SeparatorComponent styled;
        styled.setLookAndFeel (&look);
        EXPECT_EQ (styled.getTextColour(), juce::Colour (0xff999ea2));
        EXPECT_EQ (styled.getLineColour(), juce::Colour (0xff263039));
        EXPECT_EQ (styled.getFont().getTypefacePtr(), Fonts::getRalewaySemiBold (0.0f).getTypefacePtr());

        // A look that provides nothing keeps what the separator had.
        juce::LookAndFeel_V4 other;
        styled.setLookAndFeel (&other);
        EXPECT_EQ (styled.getLineColour(), juce::Colour (0xff263039));
        // Clearing the look here keeps the separator from pointing at other, which is destroyed
        // before it at the end of the scope.
        styled.setLookAndFeel (nullptr);
    });
}

// The lines run in from each edge to side, leaving 14 pixels free on each side of the text, with
// side = (200 - (w + 28)) / 2. A 40 pixel wide text gives side 66 and a right line starting at 66
// + 40 + 28 = 134. The line is one pixel high on row 10, and row 9 stays empty.
TEST (Separator, DrawsTheTextBetweenTwoLinesWithFourteenPixelsFreeEachSide)
{
    runOnMessageThread ([]
    {
        DelayLookAndFeel look;
        SeparatorComponent separator;
        separator.setLookAndFeel (&look);
        separator.setText ("Grid");
        separator.setSize (200, 20);

        Canvas canvas (200, 20);
        {
            juce::Graphics g (canvas.image);
            separator.paint (g);
        }
        separator.setLookAndFeel (nullptr);

        const int textWidth = Fonts::getRalewaySemiBold (0.0f).getStringWidth ("Grid");
        const int side = (200 - (textWidth + 28)) / 2;
        const juce::Colour line { 0xff263039 };
        EXPECT_TRUE (colourIs (canvas.at (0, 10), line, 0));
        EXPECT_TRUE (colourIs (canvas.at (side - 1, 10), line, 0));
        EXPECT_EQ (canvas.at (side + 1, 10).getAlpha(), 0);
        EXPECT_EQ (canvas.at (side + textWidth + 27, 10).getAlpha(), 0);
        EXPECT_TRUE (colourIs (canvas.at (side + textWidth + 28, 10), line, 0));
        EXPECT_TRUE (colourIs (canvas.at (199, 10), line, 0));
        EXPECT_EQ (canvas.at (0, 9).getAlpha(), 0);
        EXPECT_GT (countPixels (canvas.image, { side + 14, 0, textWidth, 20 }, juce::Colour (0xff999ea2), 20), 5);
    });
}

// With no look that provides a style, the transparent colours leave text and lines invisible, so
// the whole canvas stays blank.
TEST (Separator, WithoutAProvidingLookDrawsNothingVisible)
{
    runOnMessageThread ([]
    {
        PlainDefaultLook plainDefault;
        SeparatorComponent separator;
        separator.setText ("Grid");
        separator.setSize (200, 20);
        Canvas canvas (200, 20);
        juce::Graphics g (canvas.image);
        separator.paint (g);
        EXPECT_TRUE (isBlank (canvas.image, { 0, 0, 200, 20 }));
    });
}

} // namespace
