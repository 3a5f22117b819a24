// A point's handle: its gestures (through the real rows and point list) and its drawing.

#include "TimelineTestSupport.h"

#include "source/gui/components/Palette.h"
#include "source/gui/components/rows/SingleParameterRow.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using namespace quivet::test;

/** A volume row and a pan row over one point at 0.5 bar, snapping off. */
class Handle : public ::testing::Test
{
protected:
    // setPoints returns the ids of the points it made, and the one id is kept for every test.
    // Snapping is off so drags land exactly where the pixel arithmetic below puts them.
    void SetUp() override
    {
        id = context.setPoints ({ 0.5 }).front();
        runOnMessageThread ([this]
        {
            context.setSnap (false);
            volumeRow = makeSingleRow (*context, flat::ParameterType_Volume, flat::ParameterType_VolumeEnabled, Palette::panGreen);
            panRow = makeSingleRow (*context, flat::ParameterType_Pan, flat::ParameterType_PanEnabled, Palette::panGreen);
        });
    }

    // The rows are components, so they are destroyed on the message thread; the context member is
    // destroyed later, with the fixture, so it outlives them.
    void TearDown() override
    {
        runOnMessageThread ([this]
        {
            volumeRow.reset();
            panRow.reset();
        });
    }

    // Looks the handle up in the volume row and dereferences the result without a check, so it is
    // only used with ids known to have a handle.
    DelayLinePoint& handle (int pointId) { return *volumeRow->findPoint (pointId); }

    /** The centre of a point's volume handle, in its own coordinates. */
    static juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

    // Reads the positions held by the host side, so a test can check the outcome after leaving the
    // message thread.
    std::vector<double> positions() { return context.host().getPointPositions(); }

    EditorContext context;
    int id = -1;
    std::unique_ptr<SingleParameterRow> volumeRow, panRow;
};

TEST_F (Handle, APlainDragMovesThePointInEveryRow)
{
    runOnMessageThread ([this]
    {
        auto& h = handle (id);
        // Gesture offsets are taken from the press, not from the previous drag, as the later tests
        // show.
        Gesture drag (h, centreOf (h), left);
        drag.press();
        // The flag spans the whole gesture: it is set by the press and cleared by the release.
        EXPECT_TRUE (h.getViewportIgnoreDragFlag());
        drag.dragBy (60.0f, -14.0f);
        drag.releaseAt (60.0f, -14.0f);
        EXPECT_FALSE (h.getViewportIgnoreDragFlag());

        const auto* line = context.list().getDelayLine (id);
        // At 300 px a bar, 60 px right is 0.2 bar, taking 0.5 to 0.7. That puts the centre at 60 +
        // 0.7 × 300 = 270 in both rows. 14 px up on a 140 px row is 0.1 of the range, taking 0.5
        // to 0.6.
        EXPECT_DOUBLE_EQ (line->getPosition(), 0.7);
        EXPECT_FLOAT_EQ (line->getNormalisedValue (flat::ParameterType_Volume), 0.6f);
        // Both rows follow the one point.
        EXPECT_EQ (volumeRow->findPoint (id)->getBounds().getCentreX(), 270);
        EXPECT_EQ (panRow->findPoint (id)->getBounds().getCentreX(), 270);
    });
}

TEST_F (Handle, CommandAtThePressMovesATenthAsFar)
{
    runOnMessageThread ([this]
    {
        auto& h = handle (id);
        Gesture drag (h, centreOf (h), commandLeft);
        drag.press();
        EXPECT_TRUE (h.isPrecisionMode());
        drag.dragBy (60.0f, 0.0f, left); // Command may be let go: the press decided
        drag.releaseAt (60.0f, 0.0f);
        // A tenth of 60 px is 6 px, 0.02 bar, so 0.5 becomes 0.52.
        EXPECT_DOUBLE_EQ (context.list().getDelayLine (id)->getPosition(), 0.52);
    });
}

TEST_F (Handle, OptionPressDuplicatesAndTheDragMovesThePressedPointWhileTheCopyStays)
{
    int copy = -1;
    runOnMessageThread ([&]
    {
        auto& h = handle (id);
        Gesture drag (h, centreOf (h), altLeft);
        drag.press();
        // Option at the press creates the copy at once, with a higher id than the original and a
        // handle in both rows.
        copy = h.getDuplicateId();
        ASSERT_GT (copy, id);
        ASSERT_NE (volumeRow->findPoint (copy), nullptr);
        ASSERT_NE (panRow->findPoint (copy), nullptr);

        drag.dragBy (30.0f, 0.0f);           // with Option: the duplicate drag, forwarded without it
        drag.dragBy (60.0f, 0.0f, left);     // Option let go: an ordinary drag of the same point
        drag.releaseAt (60.0f, 0.0f);
        EXPECT_EQ (h.getDuplicateId(), -1);
    });

    runOnMessageThread ([&]
    {
        // The pressed point ends 60 px from the press, 0.2 bar on at 0.7. The copy keeps the press
        // position of 0.5, making two lines in all.
        EXPECT_DOUBLE_EQ (context.list().getDelayLine (id)->getPosition(), 0.7);
        EXPECT_DOUBLE_EQ (context.list().getDelayLine (copy)->getPosition(), 0.5);
        EXPECT_EQ (context.list().getNumDelayLines(), 2);
    });
}

TEST_F (Handle, OptionPressedOnlyAfterAPlainPressMovesNothingUntilLetGo)
{
    runOnMessageThread ([this]
    {
        auto& h = handle (id);
        Gesture drag (h, centreOf (h), left);
        drag.press();
        drag.dragBy (30.0f, 0.0f, altLeft); // no copy exists: neither branch moves it
        EXPECT_DOUBLE_EQ (context.list().getDelayLine (id)->getPosition(), 0.5);
        drag.dragBy (30.0f, 0.0f);
        // Without Option the 30 px offset from the press now applies: 0.1 bar, taking 0.5 to 0.6.
        EXPECT_DOUBLE_EQ (context.list().getDelayLine (id)->getPosition(), 0.6);
        drag.releaseAt (30.0f, 0.0f);
        // Option was not down at the press, so no copy was made.
        EXPECT_EQ (context.list().getNumDelayLines(), 1);
    });
}

TEST_F (Handle, ControlRightPressDeletesThePointAndItsHandlesWithoutAMenu)
{
    LogCapture log;
    runOnMessageThread ([this]
    {
        auto& h = handle (id);
        // The press removes the point, and with it this handle, inside its own mouseDown.
        h.mouseDown (mouseEvent (h, centreOf (h), ctrlRight, centreOf (h)));
        // h is destroyed by its own press, so from here on only the rows are asked.
        EXPECT_EQ (volumeRow->findPoint (id), nullptr);
        EXPECT_EQ (panRow->findPoint (id), nullptr);
        EXPECT_EQ (volumeRow->getNumChildComponents(), 0);
    });
    // The host's list is empty once its only point has gone.
    EXPECT_TRUE (positions().empty());
    // No menu was attempted, so neither menu error appears in the log.
    EXPECT_EQ (log.countContaining ("context menu"), 0);
    EXPECT_EQ (log.countContaining ("root component"), 0);
}

TEST_F (Handle, DoubleClickResetsOnlyThatRowsValue)
{
    runOnMessageThread ([this]
    {
        auto& list = context.list();
        // Both values start at 0.9 so that a reset of either one would show.
        list.setPosition (id, 0.5, flat::ParameterType_Pan, 0.9f);
        list.setPosition (id, 0.5, flat::ParameterType_Volume, 0.9f);

        auto& h = *panRow->findPoint (id);
        h.mouseDoubleClick (mouseEvent (h, centreOf (h), left, centreOf (h), 2));

        const auto* line = list.getDelayLine (id);
        // The double-click was on the pan handle, so pan returns to 0.5 and volume keeps 0.9.
        EXPECT_FLOAT_EQ (line->getNormalisedValue (flat::ParameterType_Pan), 0.5f);
        EXPECT_FLOAT_EQ (line->getNormalisedValue (flat::ParameterType_Volume), 0.9f);
    });
}

TEST_F (Handle, EachFailureToOpenTheMenuIsLoggedAndOpensNothing)
{
    LogCapture log;
    runOnMessageThread ([this]
    {
        // The rows' factory works, but no root view lies above the row.
        auto& h = handle (id);
        h.mouseDown (mouseEvent (h, centreOf (h), right, centreOf (h)));
        h.mouseUp (mouseEvent (h, centreOf (h), right, centreOf (h)));

        // A factory that returns no component: the failure is logged and nothing is launched, so
        // the "launched without content" message never appears.
        h.setContextMenuFactory ([] (int) { return std::unique_ptr<juce::Component>(); });
        h.showContextMenu();

        // An empty function clears the factory, which gives the third error.
        h.setContextMenuFactory ({});
        h.showContextMenu();
    });
    EXPECT_TRUE (log.contains (spdlog::level::err, "Failed to find the root component."));
    EXPECT_TRUE (log.contains (spdlog::level::err, "Failed to create context menu."));
    EXPECT_TRUE (log.contains (spdlog::level::err, "No context menu factory set."));
    EXPECT_EQ (log.countContaining ("launched without content"), 0);
}

TEST_F (Handle, ALostReleaseEndsTheOldGestureAtTheNextPress)
{
    runOnMessageThread ([this]
    {
        auto& h = handle (id);
        Gesture first (h, centreOf (h), altLeft);
        first.press(); // released somewhere we never hear of
        EXPECT_TRUE (h.isGestureInProgress());
        // Option at the press made a copy, so a duplicate id is held while the gesture stays open.
        EXPECT_GE (h.getDuplicateId(), 0);

        Gesture second (h, centreOf (h), left);
        // The new press must end the unreleased gesture. After its own release, no flag, gesture
        // or copy id from either one remains.
        second.press();
        second.releaseAt (0.0f, 0.0f);
        EXPECT_FALSE (h.isGestureInProgress());
        EXPECT_FALSE (h.getViewportIgnoreDragFlag());
        EXPECT_EQ (h.getDuplicateId(), -1);
    });
}

TEST_F (Handle, GesturesOfAStaleHandleChangeNothing)
{
    runOnMessageThread ([this]
    {
        // An id the list does not hold. Neither the Option press nor the Control right press may
        // copy or delete anything, so one line remains.
        DelayLinePoint stale (987654, Palette::panGreen, &context.list(), false);
        stale.setBounds (0, 0, 32, 32);
        stale.mouseDown (mouseEvent (stale, { 16, 16 }, altLeft, { 16, 16 }));
        EXPECT_EQ (stale.getDuplicateId(), -1);
        stale.mouseUp (mouseEvent (stale, { 16, 16 }, altLeft, { 16, 16 }));
        stale.mouseDown (mouseEvent (stale, { 16, 16 }, ctrlRight, { 16, 16 }));
        stale.mouseUp (mouseEvent (stale, { 16, 16 }, ctrlRight, { 16, 16 }));
        EXPECT_EQ (context.list().getNumDelayLines(), 1);
    });
}

TEST_F (Handle, AForwardedDragDiffersFromTheOriginalOnlyInTheRemovedModifiers)
{
    runOnMessageThread ([]
    {
        // A base handle with no list. The drag callback copies the forwarded event so it can be
        // compared field by field afterwards.
        DelayLinePointBase handle (1, nullptr);
        juce::Component other;
        std::unique_ptr<juce::MouseEvent> seen;
        handle.setOnDrag ([&seen] (int, juce::Rectangle<int>, const juce::MouseEvent& e, bool) { seen = std::make_unique<juce::MouseEvent> (e); });

        handle.mouseDown (mouseEvent (handle, { 3.25f, 4.5f }, left, { 3.25f, 4.5f }));
        const auto time = juce::Time::getCurrentTime();
        // Every field gets a distinct value, so a dropped or swapped field would show. The
        // modifiers are Option, left button and Shift.
        const juce::MouseEvent original (juce::Desktop::getInstance().getMainMouseSource(), { 10.5f, 7.25f },
                                         altLeft.withFlags (juce::ModifierKeys::shiftModifier), 0.25f, 0.5f, 0.75f, 0.1f,
                                         -0.2f, &handle, &other, time, { 3.25f, 4.5f }, time - juce::RelativeTime (0.5), 3,
                                         true);
        // Removing Option must keep left button and Shift and carry everything else over
        // unchanged, including the three clicks and the dragged flag.
        handle.forwardMouseDrag (original, juce::ModifierKeys::altModifier);

        ASSERT_NE (seen, nullptr);
        EXPECT_EQ (seen->mods.getRawFlags(), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        EXPECT_EQ (seen->position, original.position);
        EXPECT_EQ (seen->mouseDownPosition, original.mouseDownPosition);
        EXPECT_EQ (seen->pressure, original.pressure);
        EXPECT_EQ (seen->orientation, original.orientation);
        EXPECT_EQ (seen->rotation, original.rotation);
        EXPECT_EQ (seen->tiltX, original.tiltX);
        EXPECT_EQ (seen->tiltY, original.tiltY);
        EXPECT_EQ (seen->eventComponent, original.eventComponent);
        EXPECT_EQ (seen->originalComponent, original.originalComponent);
        EXPECT_EQ (seen->eventTime, original.eventTime);
        EXPECT_EQ (seen->mouseDownTime, original.mouseDownTime);
        EXPECT_EQ (seen->getNumberOfClicks(), 3);
        EXPECT_TRUE (seen->mouseWasDraggedSinceMouseDown());
        handle.mouseUp (original);
    });
}

TEST_F (Handle, TheTooltipSaysEveryGesture)
{
    runOnMessageThread ([this]
    {
        // The whole string is compared, separators and the final full stop included.
        EXPECT_EQ (handle (id).getTooltip(),
                   "Left-Click-Drag: moves delay point | Left-Click: creates a new delay point | Option-Left-Click-Drag "
                   "duplicates delay point | Command-Click-Drag enters precision mode | Right-Click: opens the delay "
                   "point menu | Double-Click: resets delay point | Control-Right-Click: deletes delay point.");
    });
}

//==============================================================================================
TEST_F (Handle, RowsPlaceA32PixelSquareCentredOnThePoint)
{
    struct Case
    {
        double bars;
        float value;
        double zoom;
        juce::Rectangle<int> expected;
    };
    // The arguments are row height 140, 300 px a bar times zoom, and a 32 px handle. The centre is
    // x = 60 + bars × pixels per bar and y = (1 − value) × 140, minus 16 each way: the first case
    // gives (60, 70), hence (44, 54). Far centres stop at ±10,000,000 px, giving 9999984 and
    // −10000016.
    const Case cases[] = {
        { 0.0, 0.5f, 1.0, { 44, 54, 32, 32 } },   // centre (60, 70)
        { 1.5, 0.5f, 1.0, { 494, 54, 32, 32 } },  // centre x 510
        { 1.0, 1.0f, 1.0, { 344, -16, 32, 32 } }, // on the top edge
        { 1.0, 0.0f, 1.0, { 344, 124, 32, 32 } }, // on the bottom edge
        { 0.25, 0.5f, 0.3, { 66, 54, 32, 32 } },  // 82.5 - 16 = 66.5: halves go to even
        { 0.75, 0.5f, 0.3, { 112, 54, 32, 32 } }, // 127.5 - 16 = 111.5: to even, up
        { 1.0e12, 0.5f, 1.0, { 9999984, 54, 32, 32 } },   // a restored point far away stays off the grid
        { -1.0e12, 0.5f, 1.0, { -10000016, 54, 32, 32 } }, // and one far before the start too
    };
    for (const auto& c : cases)
        EXPECT_EQ (ParameterRowBase::placeHandle (c.bars, c.value, 140, 300.0 * c.zoom, 32), c.expected)
            << c.bars << " bars, value " << c.value << ", zoom " << c.zoom;

    // A value beyond the row stays on the edge it passed.
    runOnMessageThread ([this]
    {
        // The list holds value 0, but the handle is set straight to −0.3, past the bottom. resized
        // places it from that value, and the square stays at y 124, the value-0 edge.
        context.list().setPosition (id, 1.0, flat::ParameterType_Volume, 0.0f);
        handle (id).setPosition (1.0, -0.3f);
        volumeRow->resized();
        EXPECT_EQ (handle (id).getBounds(), juce::Rectangle<int> (344, 124, 32, 32));
    });
}

TEST_F (Handle, ARowBuiltOverExistingPointsShowsThemAndFollowsItsEnableSwitch)
{
    // The three points and the disabled switch exist before the row does, so the row must read
    // both when it is built.
    context.setPoints ({ 0.25, 1.0, 2.0 });
    context.host().setParameter (flat::ParameterType_PanEnabled, 0.0f);
    runOnMessageThread ([this]
    {
        auto row = makeSingleRow (*context, flat::ParameterType_Pan, flat::ParameterType_PanEnabled, Palette::panGreen);
        EXPECT_EQ (row->getHandles().size(), 3u);
        EXPECT_FALSE (row->isEnabled());
        EXPECT_FALSE (row->getHandles().front()->isEnabled());

        // The switch's normalised value: 0.49 is off, 0.5 on.
        auto& enable = context.host().parameter (flat::ParameterType_PanEnabled);
        enable.setValueNotifyingHost (0.5f);
        EXPECT_TRUE (row->isEnabled());
        EXPECT_TRUE (row->getHandles().front()->isEnabled());
        enable.setValueNotifyingHost (0.49f);
        EXPECT_FALSE (row->isEnabled());

        // A removal notified for an id without a handle changes nothing.
        row->onDelayLineUpdated (424242, nullptr);
        EXPECT_EQ (row->getHandles().size(), 3u);
    });
}

//==============================================================================================
TEST (HandleGlow, FollowsTheLevelInDecibels)
{
    struct Case { double level; float glow; };
    // Each value fits glow = 1 + 0.3 × log10(level), limited to 0 to 1. 0.1 gives 0.7, 10^(−10/3)
    // is exactly 0, 1.0e-4 would be −0.2 and becomes 0, 4.0 would exceed 1. Zero and negative
    // levels give 0.
    const Case cases[] = {
        { 0.0, 0.0f }, { 1.0e-4, 0.0f }, { std::pow (10.0, -10.0 / 3.0), 0.0f }, { 0.1, 0.7f },
        { 0.5, 1.0f + 0.3f * (float) std::log10 (0.5) }, { 1.0, 1.0f }, { 4.0, 1.0f }, { -1.0, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (DelayLinePoint::getGlow (c.level), c.glow, 1.0e-6f) << c.level;
}

TEST_F (Handle, OnlyTheVolumeRowsHandlesTurnRedOnClipping)
{
    runOnMessageThread ([this]
    {
        const auto& volumeHandle = *volumeRow->findPoint (id);
        const auto& panHandle = *panRow->findPoint (id);
        EXPECT_TRUE (volumeHandle.hasClipIndication());
        EXPECT_FALSE (panHandle.hasClipIndication());

        // The red threshold lies between 1.0009 and 1.001, and only the volume handle uses it. A
        // first argument of 1.0 brightens whichever colour is chosen by brighter(1.0).
        const juce::Colour red (0xffff0000);
        EXPECT_EQ (volumeHandle.getDrawnColour (0.0, 1.001f), red);
        EXPECT_EQ (volumeHandle.getDrawnColour (0.0, 1.0009), Palette::panGreen);
        EXPECT_EQ (panHandle.getDrawnColour (0.0, 2.0), Palette::panGreen);
        EXPECT_EQ (volumeHandle.getDrawnColour (1.0, 1.001f), red.brighter (1.0f));
        EXPECT_EQ (panHandle.getDrawnColour (1.0, 0.0), Palette::panGreen.brighter (1.0f));
    });
}

TEST_F (Handle, TheLevelsShowOnlyAsAGlowOrTheClipRed)
{
    runOnMessageThread ([this]
    {
        const auto& volumeHandle = *volumeRow->findPoint (id);
        const auto& panHandle = *panRow->findPoint (id);

        struct Case { double level, peak; bool volume, pan; };
        // A level shows when its glow is above zero, as 0.1 gives 0.7 but 1.0e-4 gives 0. A peak
        // past the clip threshold shows on the volume handle only.
        const Case cases[] = {
            { 0.0, 0.0, false, false },  { 1.0e-4, 1.0e-4, false, false }, { 0.1, 0.1, true, true },
            { 0.0, 1.001f, true, false }, { 0.0, 1.0009, false, false },
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ (volumeHandle.showsLevels (c.level, c.peak), c.volume) << c.level << " " << c.peak;
            EXPECT_EQ (panHandle.showsLevels (c.level, c.peak), c.pan) << c.level << " " << c.peak;
        }
    });
}

TEST (HandlePainting, ADotInsideTheRowACaretTowardsAValueBeyondIt)
{
    quivet::test::runOnMessageThread ([]
    {
        struct Case
        {
            float value;
            int upperHalf, lowerHalf; // 0: none, 1: some pixels of the colour
            const char* what;
        };
        const Case cases[] = {
            { 0.0f, 1, 1, "the dot at 0" },
            { 1.0f, 1, 1, "the dot at 1" },
            { 1.0001f, 0, 1, "a caret pointing up in the lower half" },
            { -0.0001f, 1, 0, "a caret pointing down in the upper half" },
        };

        for (const auto& c : cases)
        {
            // Each case paints a fresh handle with no list into a 32 by 32 image, so only the
            // value changes the drawing.
            DelayLinePoint handle (-5, Palette::panGreen, nullptr, false);
            handle.setBounds (0, 0, 32, 32);
            handle.setPosition (0.0, c.value);

            Canvas canvas (32, 32);
            juce::Graphics g (canvas.image);
            handle.paintEntireComponent (g, false);

            // Pixels of the colour are counted in each half. A centred dot touches both halves, a
            // caret only the half it sits in.
            const auto upper = countPixels (canvas.image, { 0, 0, 32, 16 }, Palette::panGreen, 8);
            const auto lower = countPixels (canvas.image, { 0, 16, 32, 16 }, Palette::panGreen, 8);
            EXPECT_EQ (upper > 0, c.upperHalf == 1) << c.what;
            EXPECT_EQ (lower > 0, c.lowerHalf == 1) << c.what;
            if (c.upperHalf == 1 && c.lowerHalf == 1)
            {
                EXPECT_TRUE (colourIs (canvas.at (16, 16), Palette::panGreen)) << c.what;  // 12-px dot
                EXPECT_TRUE (canvas.at (16, 8).getAlpha() == 0) << c.what;                 // no glow when silent
            }
        }

        // A disabled handle is grey with a faint grey glow.
        juce::Component parent;
        DelayLinePoint handle (-6, Palette::panGreen, nullptr, false);
        parent.addAndMakeVisible (handle);
        handle.setBounds (0, 0, 32, 32);
        handle.setPosition (0.0, 0.5f);
        // The handle is disabled only through its parent, since a JUCE component counts as
        // disabled when any parent is.
        parent.setEnabled (false);
        Canvas canvas (32, 32);
        juce::Graphics g (canvas.image);
        handle.paintEntireComponent (g, false);
        EXPECT_TRUE (colourIs (canvas.at (16, 16), Palette::disabledGrey));
        // At y 7 the point lies outside the dot, and the glow there is present but faint: alpha
        // above 0 and below 80.
        EXPECT_GT (canvas.at (16, 7).getAlpha(), 0);  // the glow outside the dot
        EXPECT_LT (canvas.at (16, 7).getAlpha(), 80);
    });
}

} // namespace
