/*
 * Paints PopupBackgroundComponent and a ContextMenu into test canvases and samples pixels to check
 * where the shadow margin, the rim band and the face fall. paintBackground builds and paints the
 * component on the message thread, then returns the canvas so the checks can run after that call.
 * The context menu test attaches DelayLookAndFeel only for its paint and detaches it again before
 * the menu and the look go out of scope.
 */
#include "GuiTestSupport.h"

#include "source/gui/components/ContextMenu.h"
#include "source/gui/components/DelayLookAndFeel.h"
#include "source/gui/components/PopupBackgroundComponent.h"

#include <gtest/gtest.h>

namespace
{
using quivet::test::Canvas;
using quivet::test::colourIs;
using quivet::test::runOnMessageThread;

const juce::Colour rim { 0xff333e48 };
const juce::Colour face { 0xff424f5b };

// The component is made and painted inside the message-thread call, and the canvas is captured by
// reference and returned once that call has run.
Canvas paintBackground (int width, int height)
{
    Canvas canvas (width, height);
    runOnMessageThread ([&]
    {
        PopupBackgroundComponent popup;
        popup.setSize (width, height);
        juce::Graphics g (canvas.image);
        // Passing true makes the paint ignore the component's alpha level, so the pixels show only
        // what the frame draws.
        popup.paintEntireComponent (g, true);
    });
    return canvas;
}

TEST (PopupFrame, ShadowMarginRimAndFaceSitWhereTheFrameSays)
{
    const auto canvas = paintBackground (200, 120);

    EXPECT_TRUE (colourIs (canvas.at (100, 60), face));
    EXPECT_TRUE (colourIs (canvas.at (12, 60), face));     // the face starts at 11.5
    EXPECT_TRUE (colourIs (canvas.at (10, 60), rim));      // the rim band: 10 .. 11.5
    EXPECT_TRUE (colourIs (canvas.at (100, 10), rim));
    EXPECT_TRUE (colourIs (canvas.at (189, 60), rim));

    // The margin holds only the shadow: translucent black, darker below (offset 0, 2).
    const auto above = canvas.at (100, 8);
    const auto below = canvas.at (100, 111);
    EXPECT_LT (above.getAlpha(), 100);
    EXPECT_GT (below.getAlpha(), above.getAlpha());
    EXPECT_EQ (below.getRed(), 0);
    // The outermost corner and the top edge carry no shadow at all, so the shadow fades out before
    // it reaches the canvas border.
    EXPECT_EQ (canvas.at (0, 0).getAlpha(), 0);
    EXPECT_EQ (canvas.at (100, 0).getAlpha(), 0);
}

TEST (PopupFrame, ARoundedPanelLeavesItsCornersToTheShadow)
{
    const auto canvas = paintBackground (200, 120);
    const auto corner = canvas.at (10, 10);
    EXPECT_LT (corner.getAlpha(), 255);
    EXPECT_FALSE (colourIs (corner, rim));
}

TEST (PopupFrame, TinyPopupsDrawNoPanelOrNoFace)
{
    const auto tiny = paintBackground (18, 18); // no panel at all: nothing but the empty shape
    EXPECT_TRUE (quivet::test::isBlank (tiny.image, { 0, 0, 18, 18 }));

    const auto small = paintBackground (22, 60); // a panel 2 px wide: rim but no face
    // countPixels with a tolerance of 6 finds no face-coloured pixel, while the alpha check below
    // shows that something was still drawn.
    EXPECT_EQ (quivet::test::countPixels (small.image, { 0, 0, 22, 60 }, face, 6), 0);
    EXPECT_GT (small.at (10, 30).getAlpha(), 0);
}

TEST (PopupFrame, TheContextMenuPaintsTheSameFrameAroundItsContent)
{
    Canvas canvas (200, 150);
    runOnMessageThread ([&]
    {
        juce::Component parent;
        parent.setSize (600, 400);
        juce::Component content;
        content.setSize (160, 110);
        // The menu is placed against a 20 x 20 target in the middle of a 600 x 400 parent and
        // sizes itself around the 160 x 110 content. The canvas then takes the menu's final size.
        ContextMenu menu (content, { 280, 180, 20, 20 }, &parent);
        DelayLookAndFeel look; // draws no call-out frame of its own
        menu.setLookAndFeel (&look);
        canvas = Canvas (menu.getWidth(), menu.getHeight());
        juce::Graphics g (canvas.image);
        menu.paint (g);
        // The look is detached before it is destroyed at the end of the lambda, and the menu
        // leaves the parent before both go out of scope.
        menu.setLookAndFeel (nullptr);
        parent.removeChildComponent (&menu);
    });

    const int w = canvas.image.getWidth(), h = canvas.image.getHeight();
    EXPECT_TRUE (colourIs (canvas.at (w / 2, h / 2), face));
    EXPECT_TRUE (colourIs (canvas.at (10, h / 2), rim));
    EXPECT_TRUE (colourIs (canvas.at (w / 2, 10), rim));
    // At y = 5 the band above the rim holds shadow only and is translucent, as it is in the plain
    // background.
    EXPECT_LT (canvas.at (w / 2, 5).getAlpha(), 100);
}

} // namespace
