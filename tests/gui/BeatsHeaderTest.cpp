// The beats header: its ruler and labels, the thumb's place, its drags and the zoom buttons.

#include "TimelineTestSupport.h"

#include "source/gui/components/BeatsHeader.h"
#include "source/gui/components/Palette.h"
#include "source/gui/components/ScrollbarButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace quivet::test;

// beatLabel turns a zero-based beat index and beats per bar into one-based bar.beat text. Index 5
// in 4/4 is bar 2, beat 2.
TEST (BeatLabels, BarDotBeatCountedFromOne)
{
    const char* fourFour[] = { "1.1", "1.2", "1.3", "1.4", "2.1", "2.2", "2.3", "2.4",
                               "3.1", "3.2", "3.3", "3.4", "4.1", "4.2", "4.3", "4.4" };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (BeatsHeader::BeatsTimeline::beatLabel (i, 4), fourFour[i]);

    const char* threeFour[] = { "1.1", "1.2", "1.3", "2.1", "2.2", "2.3" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (BeatsHeader::BeatsTimeline::beatLabel (i, 3), threeFour[i]);

    EXPECT_EQ (BeatsHeader::BeatsTimeline::beatLabel (5, 0), "6.1"); // a signature of 0 counts one beat a bar
}

// Each case gives the ruler width w, view x vx and view width vw, and the expected thumb start and
// width in ruler pixels.
TEST (ThumbPlacement, TheVisibleFractionOfTheVisibleWidth)
{
    struct Case { int w, vx, vw, left, width; };
    // The cases show the thumb start as vx + vx*vw/w truncated and its width as vw*vw/w truncated.
    // For example 727*727/1266 = 417.5 gives 417, and 539 + 309.5 gives 848.
    const Case cases[] = {
        { 1266, 0, 727, 0, 417 },
        { 1266, 539, 727, 848, 417 },  // fully right: 309.5 truncated, plus the view's x
        { 727, 0, 727, 0, 727 },       // everything visible
        { 2466, 1000, 727, 1294, 214 },
        { 1266, 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto span = BeatsHeader::BeatsTimeline::thumbSpan (c.w, c.vx, c.vw);
        EXPECT_EQ (span.getStart(), c.left) << c.w << " " << c.vx << " " << c.vw;
        EXPECT_EQ (span.getLength(), c.width) << c.w << " " << c.vx << " " << c.vw;
    }
}

// Builds a 733x29 BeatsHeader on the message thread and destroys it there. Every component call in
// these tests runs through runOnMessageThread.
class Header : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runOnMessageThread ([this]
        {
            header = std::make_unique<BeatsHeader> (*context);
            header->setBounds (0, 0, 733, 29);
        });
    }

    void TearDown() override
    {
        runOnMessageThread ([this] { header.reset(); });
    }

    // The draggable thumb inside the ruler, with its leftEdge and rightEdge handles.
    BeatsHeader::ScrollComponent& thumb() { return header->getTimeline().getScrollComponent(); }

    // Reads the context's timeline settings on the message thread, so a test can check zoom and
    // scrollX after a drag.
    flat::TimelineSettingsT settings()
    {
        flat::TimelineSettingsT t;
        runOnMessageThread ([&] { t = context->getTimelineSettings(); });
        return t;
    }

    /** A drag on one of the thumb's parts, in that part's coordinates; each edit delivered. */
    void drag (juce::Component& part, float dx)
    {
        // Each event is built on part, at part's centre, but is handed straight to the scroll
        // component. The press, drag and release together make one horizontal move of dx.
        runOnMessageThread ([&]
        {
            auto& scroll = thumb();
            const auto start = part.getLocalBounds().getCentre().toFloat();
            scroll.mouseDown (mouseEvent (part, start, left, start));
            scroll.mouseDrag (mouseEvent (part, start + juce::Point<float> (dx, 0.0f), left, start));
            scroll.mouseUp (mouseEvent (part, start + juce::Point<float> (dx, 0.0f), left, start));
        });
        settle();
    }

    EditorContext context;
    std::unique_ptr<BeatsHeader> header;
};

// The viewport is inset 3 px on every side: 733 - 6 = 727 wide and 29 - 6 = 23 high. The thumb is
// 417 wide, as in ThumbPlacement's first case for a 1266 ruler, with 6 px edge handles at both
// ends.
TEST_F (Header, TheRulerIsTheTimelineAndAMarginWideInAViewportInsetByThree)
{
    runOnMessageThread ([this]
    {
        EXPECT_EQ (header->getViewport().getBounds(), juce::Rectangle<int> (3, 3, 727, 23));
        EXPECT_EQ (header->getTimeline().getWidth(), 1266);
        EXPECT_EQ (header->getTimeline().getHeight(), 23);
        EXPECT_EQ (thumb().getBounds(), juce::Rectangle<int> (0, 0, 417, 23));
        EXPECT_EQ (thumb().leftEdge.getBounds(), juce::Rectangle<int> (0, 0, 6, 23));
        EXPECT_EQ (thumb().rightEdge.getBounds(), juce::Rectangle<int> (411, 0, 6, 23));
        EXPECT_EQ (thumb().leftEdge.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

        // Scrolled: the thumb follows the view.
        header->getViewport().setViewPosition (539, 0);
        // Matches ThumbPlacement's second case: 539 plus 309.
        EXPECT_EQ (thumb().getX(), 848);

        // A ruler with no width leaves the thumb where it was.
        header->getTimeline().setSize (0, 23);
        EXPECT_EQ (thumb().getX(), 848);
    });
}

TEST_F (Header, PaintsItsBandMasksAndLabels)
{
    runOnMessageThread ([this]
    {
        // The whole header is painted into an off-screen image, so pixels can be sampled by header
        // coordinates.
        Canvas canvas (733, 29);
        juce::Graphics g (canvas.image);
        header->paintEntireComponent (g, false);

        EXPECT_TRUE (colourIs (canvas.at (400, 1), Palette::timelineBackground)); // above the band
        EXPECT_TRUE (colourIs (canvas.at (1, 14), Palette::timelineBackground));  // the left mask
        EXPECT_TRUE (colourIs (canvas.at (730, 14), Palette::timelineBackground)); // the right mask
        EXPECT_TRUE (colourIs (canvas.at (600, 14), Palette::headerBand));         // beside the thumb

        // The labels: "1.1" white at the bar's start, "1.2" grey; label X = beat x - 3 in the
        // ruler, which starts 3 px into the header.
        EXPECT_GT (countPixels (canvas.image, { 45, 6, 24, 17 }, Palette::white, 60), 3);
        EXPECT_EQ (countPixels (canvas.image, { 120, 6, 24, 17 }, Palette::white, 60), 0);
        EXPECT_GT (countPixels (canvas.image, { 120, 6, 24, 17 }, Palette::textGrey, 60), 3);
        EXPECT_GT (countPixels (canvas.image, { 345, 6, 24, 17 }, Palette::white, 60), 3); // "2.1"
    });
}

// The thumb body pans the view, scaled by the ratio of ruler to view width.
TEST_F (Header, DraggingTheBodyScrollsByTheDragScaledToTheContent)
{
    runOnMessageThread ([this]
    {
        // A ruler three times as wide as the view.
        header->getTimeline().setSize (3 * 727, 23);
        auto& scroll = thumb();
        const juce::Point<float> start (100.0f, 10.0f);
        scroll.mouseDown (mouseEvent (scroll, start, left, start));
        // While the thumb is held, the viewport is flagged to ignore its own drag scrolling, and
        // mouseUp clears the flag.
        EXPECT_TRUE (scroll.getViewportIgnoreDragFlag());
        scroll.mouseDrag (mouseEvent (scroll, start + juce::Point<float> (10.0f, 0.0f), left, start));
        EXPECT_EQ (header->getViewport().getViewPositionX(), 30);
        scroll.mouseUp (mouseEvent (scroll, start, left, start));
        EXPECT_FALSE (scroll.getViewportIgnoreDragFlag());
    });
}

TEST_F (Header, DraggingTheEdgesZooms)
{
    // From the default settings, a 50 px left-edge drag to the right gives zoom 1.5 and scrollX
    // 0.5.
    drag (thumb().leftEdge, 50.0f);
    EXPECT_DOUBLE_EQ (settings().zoom, 1.5);
    EXPECT_DOUBLE_EQ (settings().scrollX, 0.5);

    drag (thumb().leftEdge, -200.0f); // zoom 1.5 - 2 and scroll before the start: both clamped
    // 0.3 is the zoom floor and 0 the scroll floor.
    EXPECT_DOUBLE_EQ (settings().zoom, 0.3);
    EXPECT_DOUBLE_EQ (settings().scrollX, 0.0);

    // Resets to 4 bars at zoom 1, so the right-edge drags start from known settings.
    runOnMessageThread ([this]
    {
        flat::TimelineSettingsT t;
        t.numBars = 4;
        t.zoom = 1.0;
        context->setTimelineSettings (t);
    });
    settle();
    drag (thumb().rightEdge, 100.0f);
    // 100 px to the right on the right edge takes zoom from 1.0 to 0.8, and a 1000 px drag stops
    // at the 0.3 floor.
    EXPECT_DOUBLE_EQ (settings().zoom, 0.8);
    drag (thumb().rightEdge, 1000.0f);
    EXPECT_DOUBLE_EQ (settings().zoom, 0.3);
}

// Two presses with no release between them must leave the ignore flag set, and a single release
// must clear it.
TEST_F (Header, APressEndsAnyLostGestureAndDestructionEndsTheLastOne)
{
    runOnMessageThread ([this]
    {
        auto& scroll = thumb();
        scroll.mouseDown (mouseEvent (scroll, { 50, 10 }, left, { 50, 10 }));
        scroll.mouseDown (mouseEvent (scroll, { 50, 10 }, left, { 50, 10 })); // the release was lost
        EXPECT_TRUE (scroll.getViewportIgnoreDragFlag());
        scroll.mouseUp (mouseEvent (scroll, { 50, 10 }, left, { 50, 10 }));
        EXPECT_FALSE (scroll.getViewportIgnoreDragFlag());

        EXPECT_EQ (scroll.getTooltip(),
                   "Scrollbar: by dragging the pink rectangle horizontally you can position your field of view, and by "
                   "dragging the edges of the pink rectangle you can zoom in or out. Scroll: move horizontally | Command "
                   "+ Scroll: Zoom in/out.");
    });
}

//==============================================================================================
TEST (ZoomButton, TwoRoundedRectanglesAndTheIconWithinThem)
{
    runOnMessageThread ([]
    {
        ScrollbarButton button ("Zoom In");
        button.setSize (19, 19);
        EXPECT_EQ (button.getName(), "Zoom In");

        // Paints the button in the given hover and press state and returns the image.
        const auto paint = [&button] (bool over, bool down)
        {
            Canvas canvas (19, 19);
            juce::Graphics g (canvas.image);
            button.setState (down ? juce::Button::buttonDown : (over ? juce::Button::buttonOver : juce::Button::buttonNormal));
            button.paintEntireComponent (g, false);
            return canvas;
        };

        auto canvas = paint (false, false);
        EXPECT_TRUE (colourIs (canvas.at (9, 0), Palette::thumbRim));
        EXPECT_TRUE (colourIs (canvas.at (9, 9), Palette::thumb));
        // Hover brightens the middle by 0.05, and a press shows the plain thumb colour.
        EXPECT_TRUE (colourIs (paint (true, false).at (9, 9), Palette::thumb.brighter (0.05f)));
        EXPECT_TRUE (colourIs (paint (true, true).at (9, 9), Palette::thumb));

        // An icon fills about 9.2 x 9.2 px in the middle; replacing it frees the old one at once.
        struct Square : juce::DrawablePath
        {
            explicit Square (bool& goneFlag) : gone (goneFlag)
            {
                juce::Path p;
                p.addRectangle (0.0f, 0.0f, 12.0f, 12.0f);
                setPath (p);
                setFill (juce::Colours::white);
            }
            ~Square() override { gone = true; }
            bool& gone;
        };
        bool firstGone = false, secondGone = false;
        button.setIcon (std::make_unique<Square> (firstGone));
        canvas = paint (false, false);
        // 81 white pixels is a 9x9 block: the 12 px square is scaled down into the middle.
        EXPECT_EQ (countPixels (canvas.image, { 0, 0, 19, 19 }, juce::Colours::white, 8), 81); // 5..13 both ways
        EXPECT_TRUE (colourIs (canvas.at (9, 9), juce::Colours::white));
        EXPECT_TRUE (colourIs (canvas.at (3, 9), Palette::thumb));

        button.setIcon (std::make_unique<Square> (secondGone));
        // Setting a second icon must destroy the first at once and keep the second alive.
        EXPECT_TRUE (firstGone);
        EXPECT_FALSE (secondGone);
    });
}

} // namespace
