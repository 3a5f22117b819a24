// The lane under the handles: snapping, creating points by a click, the drag arithmetic and
// the painting, on the real rows with a processor's point list.

#include "TimelineTestSupport.h"

#include "source/gui/components/Palette.h"
#include "source/gui/components/rows/SingleParameterRow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using namespace quivet::test;

// No scroll, so pixel positions depend on zoom alone; four bars by default.
flat::TimelineSettingsT timeline (double zoom, int numBars = 4)
{
    flat::TimelineSettingsT t;
    t.numBars = numBars;
    t.zoom = zoom;
    t.scrollX = 0.0;
    t.scrollY = 0.0;
    return t;
}

// At zoom 1 in 4/4, division 8 gives a grid note of 300 / 8 = 37.5 px, as
// GridNoteWidthsOfTheThreeDivisionTypes checks.
flat::GridSettingsT grid (int division, flat::DivisionType type)
{
    flat::GridSettingsT g;
    g.division = division;
    g.divisionType = type;
    return g;
}

class ParameterRow : public ::testing::Test
{
protected:
    // Starts every test with no points and snapping on. Both rows use the volume-enabled parameter
    // and volume colour; they differ in the value parameter, which sets the pitch row's steps.
    void SetUp() override
    {
        context.setPoints ({});
        runOnMessageThread ([this]
        {
            context.setSnap (true);
            row = makeSingleRow (*context, flat::ParameterType_Volume, flat::ParameterType_VolumeEnabled, Palette::volumeBlue);
            pitchRow = makeSingleRow (*context, flat::ParameterType_Pitch, flat::ParameterType_VolumeEnabled, Palette::volumeBlue);
        });
    }

    // The rows are components, so they are destroyed here on the message thread rather than later
    // on the test thread.
    void TearDown() override
    {
        runOnMessageThread ([this]
        {
            row.reset();
            pitchRow.reset();
        });
    }

    /** The ids and positions of the points, in list order. */
    std::vector<double> positions() { return context.host().getPointPositions(); }

    EditorContext context;
    std::unique_ptr<SingleParameterRow> row, pitchRow;
};

//==============================================================================================
TEST (ParameterRowSnapping, NearestBarBeatOrGridNoteWithTiesToTheBarThenTheBeat)
{
    struct Case
    {
        const char* what;
        double pixels, gridNote, expected;
    };
    // 4/4 at zoom 1: bars of 300 px, beats of 75 px.
    const Case cases[] = {
        { "100 px, quarter grid: beat and note tie at 25, the beat wins", 100.0, 75.0, 75.0 },
        { "160 px goes to the half bar", 160.0, 75.0, 150.0 },
        { "triplet eighths: 110 px to the note at 100", 110.0, 25.0, 100.0 },
        { "37.5 px: bar and beat tie, the bar wins", 37.5, 75.0, 0.0 },
        { "37.5 px with eighths: the note sits on it", 37.5, 37.5, 37.5 },
        { "290 px goes to the bar", 290.0, 75.0, 300.0 },
        { "dotted quarters: 90 px to the beat at 75", 90.0, 112.5, 75.0 },
        { "dotted quarters: 110 px to the note at 112.5", 110.0, 112.5, 112.5 },
        { "before bar 0: the nearest candidate", -40.0, 75.0, -75.0 },
    };
    // Arguments are bar width 300 and beat width 75. Trace of the 37.5 px case: the bar candidate
    // is 0 and the beat candidate 75, both 37.5 away, so the bar wins and the result is 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (ParameterRowBase::snapPixels (c.pixels, 300.0, 75.0, c.gridNote), c.expected) << c.what;

    // Halves away from zero: 37.5 px is half a beat, so the beat candidate is 75, not 0.
    EXPECT_DOUBLE_EQ (ParameterRowBase::nearestMultiple (37.5, 75.0), 75.0);
    // The negative half mirrors the positive one: -37.5 rounds away from zero to -75.
    EXPECT_DOUBLE_EQ (ParameterRowBase::nearestMultiple (-37.5, 75.0), -75.0);
}

TEST_F (ParameterRow, TimesSnapThroughTheRowsGridAndTimeSignature)
{
    runOnMessageThread ([this]
    {
        struct Case
        {
            const char* what;
            int numerator, denominator, division;
            flat::DivisionType type;
            double zoom, bars, expected;
        };
        const Case cases[] = {
            { "4/4 quarters, 100 px", 4, 4, 4, flat::DivisionType_Normal, 1.0, 100.0 / 300, 0.25 },
            { "4/4 quarters, 160 px", 4, 4, 4, flat::DivisionType_Normal, 1.0, 160.0 / 300, 0.5 },
            { "4/4 triplet eighths, 110 px", 4, 4, 8, flat::DivisionType_Triplet, 1.0, 110.0 / 300, 1.0 / 3 },
            { "the 37.5 tie", 4, 4, 4, flat::DivisionType_Normal, 1.0, 37.5 / 300, 0.0 },
            { "3/4: beats every third", 3, 4, 4, flat::DivisionType_Normal, 1.0, 0.3, 1.0 / 3 },
            { "zoom 2, 4/4 quarters", 4, 4, 4, flat::DivisionType_Normal, 2.0, 0.3, 0.25 },
            { "division 0 gives one note per bar", 4, 4, 0, flat::DivisionType_Normal, 1.0, 0.3, 0.25 },
            { "a time signature of 0/0", 0, 0, 4, flat::DivisionType_Normal, 1.0, 0.45, 0.0 },
        };
        // Each case sets time signature, grid and zoom before snapping, so nothing carries over
        // from the previous case. The 3/4 case puts beats at thirds, so 0.3 bar goes to 1/3; the
        // zoom 2 case doubles the bar width, and 0.3 bar still lands on the 0.25 beat.
        for (const auto& c : cases)
        {
            row->timeSignatureChanged ({ c.numerator, c.denominator });
            row->gridSettingsChanged (grid (c.division, c.type));
            row->Timeline::timelineSettingsChanged (timeline (c.zoom));
            EXPECT_NEAR (row->snapTime (c.bars), c.expected, 1.0e-12) << c.what;
            // Division 0 and a 0/0 signature must still give a finite grid note width rather than
            // dividing by zero.
            EXPECT_TRUE (std::isfinite (row->getGridNoteWidth())) << c.what;
        }

        // With snapping off, snapTime returns its input unchanged.
        context.setSnap (false);
        EXPECT_DOUBLE_EQ (row->snapTime (0.123), 0.123);
    });
}

TEST_F (ParameterRow, GridNoteWidthsOfTheThreeDivisionTypes)
{
    runOnMessageThread ([this]
    {
        row->gridSettingsChanged (grid (8, flat::DivisionType_Normal));
        // The dotted note is 1.5 × 37.5 = 56.25 px and the triplet note is 2/3 × 37.5 = 25 px.
        EXPECT_DOUBLE_EQ (row->getGridNoteWidth(), 37.5);
        row->gridSettingsChanged (grid (8, flat::DivisionType_Dotted));
        EXPECT_DOUBLE_EQ (row->getGridNoteWidth(), 56.25);
        row->gridSettingsChanged (grid (8, flat::DivisionType_Triplet));
        EXPECT_DOUBLE_EQ (row->getGridNoteWidth(), 25.0);
    });
}

TEST_F (ParameterRow, ValuesSnapOnlyOnRowsWithMoreThanTwoSteps)
{
    runOnMessageThread ([this]
    {
        const auto step = 140.0 / 24; // one semitone of the pitch row
        struct Case { double y, expected; };
        // 10 px is 10 / 5.83 = 1.71 steps, so 2 steps; 150 px is 25.7 steps, so 26, even past the
        // 140 px row.
        const Case cases[] = {
            { 10.0, 2 * step },       // 1.71 steps
            { 2.5 * step, 3 * step }, // halves away from zero
            { -2.5 * step, -3 * step },
            { 70.0, 70.0 },           // the middle is a step
            { 150.0, 26 * step },     // beyond the row, still in steps
        };
        for (const auto& c : cases)
            EXPECT_NEAR (pitchRow->snapValue (c.y), c.expected, 1.0e-9) << c.y;

        // The volume row returns y unchanged, even on a half pitch step.
        EXPECT_DOUBLE_EQ (row->snapValue (10.0), 10.0);
        EXPECT_DOUBLE_EQ (row->snapValue (2.5 * step), 2.5 * step);
    });
}

//==============================================================================================
TEST_F (ParameterRow, AShortLeftClickOnTheLaneCreatesAPointThere)
{
    runOnMessageThread ([this]
    {
        // 100 px right of bar 0, three quarters up: 0.25 bar, value 0.75.
        Gesture click (*row, { 160.0f, 35.0f }, left);
        click.press();
        // Releasing where it pressed makes this a click, which creates a point.
        click.releaseAt (0.0f, 0.0f);
    });
    ASSERT_EQ (positions(), std::vector<double> { 0.25 });
    runOnMessageThread ([this]
    {
        const auto* line = context.list().getDelayLine (context.list().getIds().front());
        EXPECT_FLOAT_EQ (line->getNormalisedValue (flat::ParameterType_Volume), 0.75f);
    });
}

TEST_F (ParameterRow, MovedRightOrInTheMarginClicksAreHandledAsTheyShouldBe)
{
    runOnMessageThread ([this]
    {
        Gesture moved (*row, { 160.0f, 35.0f }, left);
        moved.press();
        moved.releaseAt (3.0f, 0.0f); // 3 px: a drag, not a click

        Gesture rightClick (*row, { 160.0f, 35.0f }, right);
        rightClick.press();
        // A right click creates no point, even without movement.
        rightClick.releaseAt (0.0f, 0.0f);
    });
    EXPECT_TRUE (positions().empty());

    runOnMessageThread ([this]
    {
        Gesture twoPixels (*row, { 161.0f, 35.0f }, left);
        twoPixels.press();
        // A 2 px move still counts as a click, while 3 px was a drag, so the limit lies between
        // them.
        twoPixels.releaseAt (2.0f, 0.0f);
    });
    EXPECT_EQ (positions().size(), 1u);

    // In the margin left of bar 0: never before it, with snapping on and off.
    context.setPoints ({});
    runOnMessageThread ([this]
    {
        // x 15 is 45 px left of bar 0. Both snap modes must keep the time at 0, and the two points
        // at the same time are both kept.
        for (bool snap : { true, false })
        {
            context.setSnap (snap);
            Gesture margin (*row, { 15.0f, 35.0f }, left);
            margin.press();
            margin.releaseAt (0.0f, 0.0f);
        }
    });
    EXPECT_EQ (positions(), (std::vector<double> { 0.0, 0.0 }));
}

//==============================================================================================
TEST_F (ParameterRow, DraggingMovesTheHandlesCentreByTheScaledDrag)
{
    const auto ids = context.setPoints ({ 0.5 });
    const auto id = ids.front();
    // Snapping off, so the positions below follow the drag arithmetic exactly.
    runOnMessageThread ([this] { context.setSnap (false); });

    // Trace of the first case: the point sits at 150 px; 100 px right gives 250 / 300 bar, and 14
    // of 140 px up adds 0.1, giving value 0.6. With precision the drag is 10 px and 1.4 px, so 160
    // / 300 bar and 0.51.
    struct Case
    {
        const char* what;
        double zoom;
        bool precision;
        int dx, dy;
        double expectedBars;
        float expectedValue;
    };
    // The handle of a point at 0.5 bar, value 0.5: centre (210, 70) at zoom 1, bounds (194, 54, 32, 32).
    const Case cases[] = {
        { "100 px right, 14 px up", 1.0, false, 100, -14, 250.0 / 300, 0.6f },
        { "with precision a tenth as far", 1.0, true, 100, -14, 160.0 / 300, 0.51f },
        { "far left stops at 0", 1.0, false, -500, 0, 0.0, 0.5f },
        { "above the row goes beyond 1", 1.0, false, 0, -140, 150.0 / 300, 1.5f },
        // At zoom 1.14 the bar is 341.99999999999994 px: the drag divides by the whole 341 px.
        { "zoom 1.14 divides by the truncated bar", 1.14, false, 0, 0, 342.0 / 341, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        runOnMessageThread ([&]
        {
            auto& list = context.list();
            // Resets the point before each drag so results never accumulate; the zoom 1.14 case
            // starts at 1 bar, and its undragged result shows the division by 341.
            list.setPosition (id, c.zoom == 1.0 ? 0.5 : 1.0, flat::ParameterType_Volume, 0.5f);
            row->Timeline::timelineSettingsChanged (timeline (c.zoom));
            // Lays the handles out again so their bounds follow the new zoom before findPoint
            // reads them.
            row->resized();

            const auto bounds = row->findPoint (id)->getBounds();
            auto e = mouseEvent (*row, bounds.getCentre().toFloat() + juce::Point<float> ((float) c.dx, (float) c.dy), left,
                                 bounds.getCentre().toFloat());
            row->dragPoint (id, bounds, e, c.precision, flat::ParameterType_Volume);

            const auto* line = list.getDelayLine (id);
            EXPECT_NEAR (line->getPosition(), c.expectedBars, 1.0e-12);
            // The stored value stops at 1, so the case above the row is checked against 1 rather
            // than 1.5.
            EXPECT_NEAR (line->getNormalisedValue (flat::ParameterType_Volume), std::min (c.expectedValue, 1.0f), 1.0e-6f);
        });
    }
}

TEST_F (ParameterRow, DraggedTimesSnapAfterTheyAreKeptAtZero)
{
    const auto id = context.setPoints ({ 0.5 }).front();
    runOnMessageThread ([&]
    {
        const auto bounds = row->findPoint (id)->getBounds();
        // 38 px after bar 0: the first beat (37 px away) is nearer than the bar.
        auto e = mouseEvent (*row, bounds.getCentre().toFloat() + juce::Point<float> (-112.0f, 0.0f), left,
                             bounds.getCentre().toFloat());
        row->dragPoint (id, bounds, e, false, flat::ParameterType_Volume);
        EXPECT_DOUBLE_EQ (context.list().getDelayLine (id)->getPosition(), 0.25);

        auto farLeft = mouseEvent (*row, bounds.getCentre().toFloat() + juce::Point<float> (-900.0f, 0.0f), left,
                                   bounds.getCentre().toFloat());
        // 900 px left lands far before bar 0. The time is kept at 0 first and then snapped, and it
        // stays on bar 0.
        row->dragPoint (id, bounds, farLeft, false, flat::ParameterType_Volume);
        EXPECT_DOUBLE_EQ (context.list().getDelayLine (id)->getPosition(), 0.0);
    });
}

//==============================================================================================
TEST_F (ParameterRow, PaintsTheLaneItsGuidesItsTimeLinesAndItsLabels)
{
    runOnMessageThread ([this]
    {
        // Eighth-note grid so the beat, eighth and bar lines can be told apart by colour.
        row->gridSettingsChanged (grid (8, flat::DivisionType_Normal));
        Canvas canvas (1260, 140);
        juce::Graphics g (canvas.image);
        row->paintEntireComponent (g, false);

        const auto barLine = Palette::rowLine.brighter (0.5f);
        EXPECT_TRUE (colourIs (canvas.at (30, 100), Palette::timelineBackground));
        EXPECT_TRUE (colourIs (canvas.at (500, 0), Palette::rowLine));   // top edge
        EXPECT_TRUE (colourIs (canvas.at (500, 139), Palette::rowLine)); // bottom edge
        EXPECT_TRUE (colourIs (canvas.at (1000, 70), Palette::rowLine.brighter (0.5f))); // the middle guide
        EXPECT_TRUE (colourIs (canvas.at (50, 70), Palette::timelineBackground));        // not in the margin
        // Bar 0 is at x 60 after the margin and bar 1 at 360; the beat below is at 60 + 75 = 135,
        // and the eighth at 60 + 37.5 = 97.5 is drawn in pixel 97 only, as pixel 98 shows.
        EXPECT_TRUE (colourIs (canvas.at (60, 100), barLine));
        EXPECT_TRUE (colourIs (canvas.at (360, 100), barLine));
        EXPECT_TRUE (colourIs (canvas.at (135, 100), Palette::rowLine));                  // a beat
        EXPECT_TRUE (colourIs (canvas.at (97, 100), Palette::rowLine.darker (0.5f)));     // an eighth
        EXPECT_TRUE (colourIs (canvas.at (98, 100), Palette::timelineBackground));
        EXPECT_GT (countPixels (canvas.image, { 6, 6, 54, 20 }, Palette::rowLabel, 40), 10);   // "24 dB"
        EXPECT_GT (countPixels (canvas.image, { 6, 114, 54, 20 }, Palette::rowLabel, 40), 10); // "-inf dB"

        // The pitch row: 23 guides, the 12th bright.
        Canvas pitch (1260, 140);
        juce::Graphics pg (pitch.image);
        pitchRow->paintEntireComponent (pg, false);
        // Counts non-background pixels down the x 1000 column, skipping the edge lines; 24 steps
        // in 140 px give 23 inner guides.
        int guides = 0;
        for (int y = 1; y < 139; ++y)
            if (! colourIs (pitch.at (1000, y), Palette::timelineBackground))
                ++guides;
        EXPECT_EQ (guides, 23);
        EXPECT_TRUE (colourIs (pitch.at (1000, 70), Palette::rowLine.brighter (0.5f)));
        EXPECT_TRUE (colourIs (pitch.at (1000, 5), Palette::rowLine));
    });
}

TEST_F (ParameterRow, DottedGridLinesMeetABarLineOnlyEveryThirdBar)
{
    runOnMessageThread ([this]
    {
        // A dotted quarter is 1.5 × 75 = 112.5 px; it first meets a 300 px bar line after 900 px,
        // that is 3 bars and 8 notes, at x 60 + 900 = 960.
        row->gridSettingsChanged (grid (4, flat::DivisionType_Dotted));
        Canvas canvas (1260, 140);
        juce::Graphics g (canvas.image);
        row->paintEntireComponent (g, false);

        const auto gridLine = Palette::rowLine.darker (0.5f);
        EXPECT_TRUE (colourIs (canvas.at (172, 100), gridLine)); // 112.5 px after bar 0
        // x 285 is 60 + 225, where the second dotted note falls on the fourth beat.
        EXPECT_TRUE (colourIs (canvas.at (285, 100), Palette::rowLine)); // 225 px: the beat's line
        EXPECT_TRUE (colourIs (canvas.at (397, 100), gridLine)); // 337.5
        EXPECT_TRUE (colourIs (canvas.at (960, 100), Palette::rowLine.brighter (0.5f))); // bar 3 and note 8 coincide
    });
}

} // namespace
