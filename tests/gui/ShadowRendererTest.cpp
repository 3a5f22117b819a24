/*
 * Checks a layered shadow renderer by drawing shadows of paths, strokes and text onto a Canvas and
 * reading pixel alpha or colour at chosen points. Each test builds a ShadowRenderer from an array
 * of LayerSpec values (colour, blur radius, offset, spread, inner flag), a layer count and a flag
 * that turns every layer inner. It then calls render, renderStroked or renderText with a Graphics
 * whose transform supplies the scale. The ShadowCache fixture reads the renderer's cache counters
 * to show which changes render the masks again, which only recomposite, and which reuse both.
 */
#include "GuiTestSupport.h"

#include "common/juce/ShadowRenderer.h"
#include "source/gui/components/Fonts.h"

#include <gtest/gtest.h>

namespace
{
using quivet::test::Canvas;

// An axis-aligned square with its top-left corner at (x, y); render (square (30, 30, 40)) covers
// 30..70 on both axes.
juce::Path square (float x, float y, float side)
{
    juce::Path path;
    path.addRectangle (x, y, side, side);
    return path;
}

// A black drop-shadow layer. The brace order (colour, radius, offset, spread, inner) matches the
// literal specs later on, so drop (6) is a 6 px blur with no offset and no spread.
ShadowRenderer::LayerSpec drop (int radius, juce::Point<int> offset = {}, int spread = 0)
{
    return { juce::Colours::black, radius, offset, spread, false };
}

// A black inner-shadow layer with no spread; a test that needs spread sets the field on the
// returned copy.
ShadowRenderer::LayerSpec inner (int radius, juce::Point<int> offset = {})
{
    return { juce::Colours::black, radius, offset, 0, true };
}

// Only alpha is compared, because every layer built by drop and inner is black.
int alphaAt (const Canvas& canvas, int x, int y)
{
    return canvas.at (x, y).getAlpha();
}

// With the square at 30..70 and a 6 px radius, row 23 lies 7 px above the edge and row 27 lies 3
// px above it. So alpha falls from 255 at the centre, through the edge value, to a smaller value
// at 27 and to 0 at 23.
TEST (ShadowRenderer, DropShadowIsSolidUnderTheShapeAndFadesToNothingBeyondItsRadius)
{
    const auto spec = drop (6);
    // The third argument false keeps each layer's own inner flag.
    ShadowRenderer renderer (&spec, 1, false);
    Canvas canvas (100, 100);
    {
        juce::Graphics g (canvas.image);
        // false lets the Graphics transform decide the scale; here the transform is the identity,
        // so the scale is 1.
        renderer.render (g, square (30, 30, 40), false);
    }

    EXPECT_EQ (alphaAt (canvas, 50, 50), 255);           // centre of the shape
    EXPECT_EQ (alphaAt (canvas, 50, 23), 0);             // 7 px above: beyond the 6 px blur
    EXPECT_EQ (alphaAt (canvas, 23, 50), 0);
    const int edge = alphaAt (canvas, 50, 30);           // the shape's own edge: half covered
    EXPECT_GT (edge, 60);
    EXPECT_LT (edge, 200);
    EXPECT_GT (alphaAt (canvas, 50, 27), 0);             // inside the blur's reach
    EXPECT_LT (alphaAt (canvas, 50, 27), edge);
}

// An offset of (0, 10) moves the shadow to 40..80. Row 35 lies inside the shape but above the
// shadow and reads 0, so the shape itself is not filled. Row 76 is 4 px inside the shadow's bottom
// edge, beyond the 2 px blur, and row 84 is 4 px past it.
TEST (ShadowRenderer, OffsetMovesTheShadowBySoManyLogicalPixels)
{
    const auto spec = drop (2, { 0, 10 });
    ShadowRenderer renderer (&spec, 1, false);
    Canvas canvas (100, 100);
    {
        juce::Graphics g (canvas.image);
        renderer.render (g, square (30, 30, 40), false);
    }

    EXPECT_EQ (alphaAt (canvas, 50, 35), 0);   // the top 10 px of the shape are left bare
    EXPECT_EQ (alphaAt (canvas, 50, 76), 255); // and the shadow shows 10 px below it
    EXPECT_EQ (alphaAt (canvas, 50, 84), 0);
}

// Under a 2x transform the square maps to device pixels 60..140, and the 4 px radius becomes 8
// device pixels. The shadow therefore reaches from 52 to 148: row 54 and column 145 are tinted,
// while row 51 and column 148 are not.
TEST (ShadowRenderer, AtScaleTwoTheBlurCoversTwiceAsManyDevicePixels)
{
    const auto spec = drop (4);
    ShadowRenderer renderer (&spec, 1, false);
    Canvas canvas (200, 200);
    {
        juce::Graphics g (canvas.image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        renderer.render (g, square (30, 30, 40), false);
    }
    // getScale reports the scale the last render took from the Graphics transform.
    EXPECT_FLOAT_EQ (renderer.getScale(), 2.0f);

    // The shape covers device pixels 60..139; the blur reaches 8 device pixels beyond.
    EXPECT_EQ (alphaAt (canvas, 100, 100), 255);
    EXPECT_GT (alphaAt (canvas, 100, 54), 0);
    EXPECT_EQ (alphaAt (canvas, 100, 51), 0);
    EXPECT_GT (alphaAt (canvas, 145, 100), 0);
    EXPECT_EQ (alphaAt (canvas, 148, 100), 0);
}

TEST (ShadowRenderer, UnscaledRenderingStaysAtScaleOne)
{
    const auto spec = drop (4);
    ShadowRenderer renderer (&spec, 1, false);
    Canvas canvas (200, 200);
    juce::Graphics g (canvas.image);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    // Passing true as the last argument ignores the 2x transform, so the renderer works at scale
    // 1.
    renderer.render (g, square (30, 30, 40), true);
    EXPECT_FLOAT_EQ (renderer.getScale(), 1.0f);
}

// The square spans 20..80. A 2 px downward offset makes the shadow strongest 1 px inside the top
// edge (row 21) and weaker 2 px inside the bottom edge (row 78). Row 50 is 30 px from every edge,
// beyond the 4 px radius, and nothing is drawn outside the shape.
TEST (ShadowRenderer, InnerShadowWithADownwardOffsetIsStrongerAlongTheTopInnerEdge)
{
    const auto spec = inner (4, { 0, 2 });
    ShadowRenderer renderer (&spec, 1, false);
    Canvas canvas (100, 100);
    {
        juce::Graphics g (canvas.image);
        renderer.render (g, square (20, 20, 60), false);
    }

    const int top = alphaAt (canvas, 50, 21);
    const int bottom = alphaAt (canvas, 50, 78);
    EXPECT_GT (top, bottom + 40);
    EXPECT_GT (bottom, 0);
    EXPECT_EQ (alphaAt (canvas, 50, 50), 0); // the middle is out of reach
    EXPECT_EQ (alphaAt (canvas, 50, 15), 0); // nothing outside the shape
    EXPECT_EQ (alphaAt (canvas, 15, 50), 0);
}

TEST (ShadowRenderer, TheInnerArgumentTurnsEveryLayerIntoAnInnerShadow)
{
    const auto spec = drop (4);
    // The third argument true forces the drop layer to be inner. Row 17 lies 3 px above the
    // square, inside a 4 px drop blur, yet stays blank.
    ShadowRenderer renderer (&spec, 1, true);
    Canvas canvas (100, 100);
    {
        juce::Graphics g (canvas.image);
        renderer.render (g, square (20, 20, 60), false);
    }
    EXPECT_EQ (alphaAt (canvas, 50, 17), 0); // a drop shadow would show here
    EXPECT_GT (alphaAt (canvas, 50, 21), 0);
}

TEST (ShadowRenderer, SpreadGrowsADropShadowAndShrinksAnInnerOne)
{
    // A spread of 8 grows the 30..70 square to 22..78. Row 24 is then 2 px inside the grown edge,
    // beyond the 1 px blur, so it reads full alpha.
    const ShadowRenderer::LayerSpec grown = drop (1, {}, 8);
    ShadowRenderer dropRenderer (&grown, 1, false);
    Canvas dropCanvas (100, 100);
    {
        juce::Graphics g (dropCanvas.image);
        dropRenderer.render (g, square (30, 30, 40), false);
    }
    EXPECT_EQ (alphaAt (dropCanvas, 50, 24), 255); // 6 px above the shape, within the spread

    // Spread 8 shrinks the 20..80 inner square to 28..72. Row 24 sits between the real rim and the
    // shrunk one, so it is fully shadowed.
    ShadowRenderer::LayerSpec shrunk = inner (1);
    shrunk.spread = 8;
    ShadowRenderer innerRenderer (&shrunk, 1, false);
    Canvas innerCanvas (100, 100);
    {
        juce::Graphics g (innerCanvas.image);
        innerRenderer.render (g, square (20, 20, 60), false);
    }
    EXPECT_EQ (alphaAt (innerCanvas, 50, 24), 255); // the shape shrank by 8: its rim is in shadow
    EXPECT_EQ (alphaAt (innerCanvas, 50, 50), 0);
}

TEST (ShadowRenderer, LayersAreDrawnInOrderWithTheirOwnColours)
{
    // The square spans x 40..80. The red layer, shifted 5 px left, covers 35..75 and the blue
    // layer, shifted 5 px right, covers 45..85. Column 38 is therefore red only, column 82 blue
    // only, and column 60 lies under both.
    const ShadowRenderer::LayerSpec specs[] = {
        { juce::Colours::red, 1, { -5, 0 }, 0, false },
        { juce::Colours::blue, 1, { 5, 0 }, 0, false },
    };
    ShadowRenderer renderer (specs, 2, false);
    Canvas canvas (120, 100);
    {
        juce::Graphics g (canvas.image);
        renderer.render (g, square (40, 30, 40), false);
    }
    EXPECT_TRUE (quivet::test::colourIs (canvas.at (38, 50), juce::Colours::red));
    EXPECT_TRUE (quivet::test::colourIs (canvas.at (82, 50), juce::Colours::blue));
    EXPECT_TRUE (quivet::test::colourIs (canvas.at (60, 50), juce::Colours::blue)); // the later layer on top
}

// Each paint draws onto a fresh 200x200 canvas, so only the renderer's cache and counters carry
// state from one call to the next within a test.
class ShadowCache : public ::testing::Test
{
protected:
    void paint (const juce::Path& path, float scale = 1.0f, bool unscaled = false)
    {
        Canvas canvas (200, 200);
        juce::Graphics g (canvas.image);
        g.addTransform (juce::AffineTransform::scale (scale));
        renderer.render (g, path, unscaled);
    }

    // maskRenders counts how often the blurred masks were produced; composites counts how often
    // they were coloured and combined.
    int masks() const { return renderer.getCacheCounters().maskRenders; }
    int composites() const { return renderer.getCacheCounters().composites; }

    ShadowRenderer::LayerSpec spec { juce::Colours::black.withAlpha (0.5f), 5, { 1, 2 }, 0, false };
    // Declared after spec, so spec is initialised before the renderer takes its address.
    ShadowRenderer renderer { &spec, 1, false };
};

// The same 50 px square at another position leaves both counters at 1: the second paint reuses the
// cached mask and composite and only draws them elsewhere.
TEST_F (ShadowCache, TheSameShapeElsewhereOnlyRedraws)
{
    paint (square (10, 10, 50));
    paint (square (70, 40, 50));
    EXPECT_EQ (masks(), 1);
    EXPECT_EQ (composites(), 1);
}

// A 51 px square instead of 50 px changes the mask's size, so both the mask and the composite are
// produced again.
TEST_F (ShadowCache, AShapeOfAnotherSizeRendersTheMasksAgain)
{
    paint (square (10, 10, 50));
    paint (square (10, 10, 51));
    EXPECT_EQ (masks(), 2);
    EXPECT_EQ (composites(), 2);
}

// Scale 1, then scale 2, gives 2 mask renders. The unscaled paint under 2x runs at scale 1 and
// renders a third time, so the scale-1 masks from the first paint were not kept. The next unscaled
// paint under 3x is also at scale 1, so it reuses the masks and the count stays 3.
TEST_F (ShadowCache, AnotherScaleRendersTheMasksAgain)
{
    paint (square (10, 10, 50));
    paint (square (10, 10, 50), 2.0f);
    EXPECT_EQ (masks(), 2);
    paint (square (10, 10, 50), 2.0f, true);
    EXPECT_EQ (masks(), 3); // back at scale 1
    paint (square (10, 10, 50), 3.0f, true);
    EXPECT_EQ (masks(), 3);
}

TEST_F (ShadowCache, ColourOpacityAndOffsetChangesOnlyRecompositeWhenTheyChangeSomething)
{
    paint (square (10, 10, 50));

    renderer.setColour (spec.colour, 0);
    // 1.0f + 1.0e-8f rounds to 1.0f in float, so the opacity passed equals the current one;
    // together with the unchanged colour and offset, nothing is recomposited.
    renderer.setOpacity (spec.colour.getFloatAlpha() * (1.0f + 1.0e-8f), 0);
    renderer.setOffset (spec.offset, 0);
    paint (square (10, 10, 50));
    EXPECT_EQ (composites(), 1);

    // The colour, opacity and offset each really change once here, adding three composites to the
    // first one for a total of 4. None of them touches the masks.
    renderer.setColour (juce::Colours::red, 0);
    paint (square (10, 10, 50));
    renderer.setOpacity (0.25f, 0);
    paint (square (10, 10, 50));
    renderer.setOffset ({ 3, 3 }, 0);
    paint (square (10, 10, 50));
    EXPECT_EQ (composites(), 4);
    EXPECT_EQ (masks(), 1);
}

// Setting the radius and spread to their current values renders nothing. Radius 7 and then spread
// 2 each force one new mask render: 1 + 2 = 3.
TEST_F (ShadowCache, RadiusAndSpreadChangesRenderTheMasksAgain)
{
    paint (square (10, 10, 50));
    renderer.setRadius (5, 0);
    renderer.setSpread (0, 0);
    paint (square (10, 10, 50));
    EXPECT_EQ (masks(), 1);

    renderer.setRadius (7, 0);
    paint (square (10, 10, 50));
    renderer.setSpread (2, 0);
    paint (square (10, 10, 50));
    EXPECT_EQ (masks(), 3);
}

// With one layer, index 1 is out of range, so each of the five setters is ignored and both
// counters stay at 1.
TEST_F (ShadowCache, SettersIgnoreALayerIndexOutOfRange)
{
    paint (square (10, 10, 50));
    renderer.setRadius (9, 1);
    renderer.setSpread (9, 1);
    renderer.setOffset ({ 9, 9 }, 1);
    renderer.setColour (juce::Colours::red, 1);
    renderer.setOpacity (0.1f, 1);
    paint (square (10, 10, 50));
    EXPECT_EQ (masks(), 1);
    EXPECT_EQ (composites(), 1);
}

TEST_F (ShadowCache, AChangedStrokeRendersAgainAndTheSameStrokeDoesNot)
{
    juce::Path line;
    line.startNewSubPath (20, 20);
    line.lineTo (120, 60);

    Canvas canvas (200, 200);
    juce::Graphics g (canvas.image);
    // The same path and stroke type as the previous call reuse the mask. Widening the stroke from
    // 4 to 6 changes the outline and renders it again.
    renderer.renderStroked (g, line, juce::PathStrokeType (4.0f), false);
    renderer.renderStroked (g, line, juce::PathStrokeType (4.0f), false);
    EXPECT_EQ (masks(), 1);
    renderer.renderStroked (g, line, juce::PathStrokeType (6.0f), false);
    EXPECT_EQ (masks(), 2);
}

TEST (ShadowRenderer, AnEmptyShapeDrawsNothing)
{
    const auto spec = inner (3);
    ShadowRenderer renderer (&spec, 1, false);
    Canvas canvas (50, 50);
    {
        juce::Graphics g (canvas.image);
        // An empty path leaves the canvas blank, even for an inner shadow.
        renderer.render (g, juce::Path(), false);
    }
    EXPECT_TRUE (quivet::test::isBlank (canvas.image, { 0, 0, 50, 50 }));
}

TEST (ShadowRenderer, TextShadowFollowsTheGlyphs)
{
    const auto spec = drop (1);
    ShadowRenderer renderer (&spec, 1, false);
    Canvas canvas (120, 40);
    {
        juce::Graphics g (canvas.image);
        g.setFont (Fonts::getRobotoBold (14.0f));
        // The shadow follows the glyphs of "II", drawn centred in the font set on g. The middle of
        // the canvas gets ink, while the left 20 px stay clear of the narrow centred text.
        renderer.renderText (g, "II", juce::Rectangle<int> (0, 0, 120, 40), juce::Justification::centred);
    }
    EXPECT_FALSE (quivet::test::isBlank (canvas.image, { 40, 5, 40, 30 }));
    EXPECT_TRUE (quivet::test::isBlank (canvas.image, { 0, 0, 20, 40 }));
}

} // namespace
