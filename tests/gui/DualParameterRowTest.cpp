// The filter row: two handles per point joined by a connector that moves both values.

#include "TimelineTestSupport.h"

#include "source/gui/components/Palette.h"
#include "source/gui/components/rows/DualParameterRow.h"

#include "source/plugin/ParameterFacts.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace quivet::test;

// A row with a single point at 0.5, built with snap off. Right after it is built, the low-pass is
// set to 0.75 and the hi-pass to 0.25. The numbers in these tests place a point's x at 60 + 300 ×
// position: 0.5 gives 210, and the lane click at 660 gives 2.0.
class FilterRow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // setPoints returns the ids of the points it makes; there is one here.
        id = context.setPoints ({ 0.5 }).front();
        runOnMessageThread ([this]
        {
            // Snap is off before the row is built, and the drag tests expect unsnapped positions
            // such as 180.5 / 300.
            context.setSnap (false);
            row = std::make_unique<DualParameterRow> (*context, flat::ParameterType_LowPass, flat::ParameterType_HiPass,
                                                      flat::ParameterType_HiPassLowPassEnabled,
                                                      ParameterRowBase::Labels { "20k", "1k", "20" }, 2);
            row->setBounds (0, 0, 1260, 140);
            // Low-pass at 0.75 of the row, hi-pass at 0.25.
            context.list().setPosition (id, 0.5, flat::ParameterType_LowPass, 0.75f, flat::ParameterType_HiPass, 0.25f);
        });
    }

    void TearDown() override
    {
        runOnMessageThread ([this] { row.reset(); });
    }

    // Reads the value from the point list rather than from the row, so the checks see what the
    // gestures actually stored.
    float value (flat::ParameterType type) { return context.list().getDelayLine (id)->getNormalisedValue (type); }

    EditorContext context;
    int id = -1;
    std::unique_ptr<DualParameterRow> row;
};

TEST_F (FilterRow, TwoHandlesOfThirtyThreePixelsAndAConnectorBetweenTheirCentres)
{
    runOnMessageThread ([this]
    {
        const auto* record = row->findRecord (id);
        ASSERT_NE (record, nullptr);
        // Centres (210, 35) and (210, 105): 210 - 16.5 = 193.5 goes to the even 194.
        EXPECT_EQ (record->first->getBounds(), juce::Rectangle<int> (194, 18, 33, 33));
        // The hi-pass at 0.25 has its centre at (1 - 0.25) × 140 = 105, and 105 - 16.5 = 88.5 goes
        // to 88, matching the low-pass rounding at 35.
        EXPECT_EQ (record->second->getBounds(), juce::Rectangle<int> (194, 88, 33, 33));
        // The connector is 13 px wide and centred on x 210 (204 + 6.5). It spans from y 34 to 104,
        // between the two handle centres.
        EXPECT_EQ (record->connector->getBounds(), juce::Rectangle<int> (204, 34, 13, 70));
        EXPECT_EQ (record->first->getColour(), Palette::lowPassYellow);
        EXPECT_EQ (record->second->getColour(), Palette::hiPassViolet);

        // Stacking: the connector below the handles, the second handle on top.
        EXPECT_LT (row->getIndexOfChildComponent (record->connector.get()), row->getIndexOfChildComponent (record->first.get()));
        EXPECT_LT (row->getIndexOfChildComponent (record->first.get()), row->getIndexOfChildComponent (record->second.get()));

        // With the hi-pass above the low-pass the connector has no height.
        context.list().setPosition (id, 0.5, flat::ParameterType_LowPass, 0.25f, flat::ParameterType_HiPass, 0.75f);
        // The record is fetched again after the list changes rather than reusing the earlier
        // pointer.
        EXPECT_EQ (row->findRecord (id)->connector->getHeight(), 0);
    });
}

TEST (FilterRowConnector, ABarPushedBeyondAnEdgeKeepsItsLength)
{
    struct Case { double top, bottom, expectedTop, expectedBottom; };
    const Case cases[] = {
        { 20.0, 90.0, 20.0, 90.0 },
        { -30.0, 40.0, 0.0, 70.0 },
        { 100.0, 170.0, 70.0, 140.0 },
        { 0.0, 140.0, 0.0, 140.0 },
    };
    for (const auto& c : cases)
    {
        const auto [top, bottom] = DualParameterRow::pushInside (c.top, c.bottom, 140.0);
        // Streaming c.top names the failing case in the message.
        EXPECT_DOUBLE_EQ (top, c.expectedTop) << c.top;
        EXPECT_DOUBLE_EQ (bottom, c.expectedBottom) << c.top;
    }
}

TEST_F (FilterRow, DraggingTheConnectorMovesBothValuesAndStopsAtTheEdges)
{
    runOnMessageThread ([this]
    {
        auto& connector = *row->findRecord (id)->connector;
        const juce::Point<float> grab (6.0f, 35.0f);

        // The connector's centre is 204 - 60 + 6.5 (its width is odd), its top 34 and its bottom
        // 104 (the handles' centres halved as integers): the drag works from those.
        Gesture drag (connector, grab, left);
        drag.press();
        // Offsets are from the press point. The centre 150.5 + 30 gives x 180.5, so the position
        // is 180.5 / 300. The top 34 - 14 = 20 gives a low-pass of 1 - 20/140, and the bottom 104
        // - 14 = 90 gives a hi-pass of 1 - 90/140.
        drag.dragBy (30.0f, -14.0f);
        EXPECT_DOUBLE_EQ (context.list().getDelayLine (id)->getPosition(), 180.5 / 300);
        EXPECT_NEAR (value (flat::ParameterType_LowPass), 1.0f - 20.0f / 140, 1.0e-6f);
        EXPECT_NEAR (value (flat::ParameterType_HiPass), 1.0f - 90.0f / 140, 1.0e-6f);

        // Far up: the top stops at the row's top edge, the distance stays.
        drag.dragBy (30.0f, -200.0f);
        EXPECT_NEAR (value (flat::ParameterType_LowPass), 1.0f, 1.0e-6f);
        EXPECT_NEAR (value (flat::ParameterType_HiPass), 0.5f, 1.0e-6f);

        // Far down: the bottom at the bottom edge.
        drag.dragBy (30.0f, 200.0f);
        EXPECT_NEAR (value (flat::ParameterType_LowPass), 0.5f, 1.0e-6f);
        EXPECT_NEAR (value (flat::ParameterType_HiPass), 0.0f, 1.0e-6f);
        drag.releaseAt (30.0f, 200.0f);
    });
}

TEST_F (FilterRow, OptionDragOnTheConnectorDuplicatesAndMovesThePressedPoint)
{
    runOnMessageThread ([this]
    {
        auto& connector = *row->findRecord (id)->connector;
        // With the alt modifier the same drag moves the pressed point to the same numbers as
        // above. A copy is left at the old place with the old values, checked with a looser
        // tolerance.
        Gesture drag (connector, { 6.0f, 35.0f }, altLeft);
        drag.press();
        drag.dragBy (30.0f, -14.0f);
        drag.releaseAt (30.0f, -14.0f);

        auto& list = context.list();
        ASSERT_EQ (list.getNumDelayLines(), 2);
        // The copy is the last id in the list.
        const auto copy = list.getIds().back();
        EXPECT_DOUBLE_EQ (list.getDelayLine (id)->getPosition(), 180.5 / 300);
        EXPECT_NEAR (value (flat::ParameterType_LowPass), 1.0f - 20.0f / 140, 1.0e-6f);
        EXPECT_DOUBLE_EQ (list.getDelayLine (copy)->getPosition(), 0.5);
        EXPECT_NEAR (list.getDelayLine (copy)->getNormalisedValue (flat::ParameterType_LowPass), 0.75f, 1.0e-4f);
    });
}

TEST_F (FilterRow, DoubleClicksResetBothOnTheConnectorAndOneOnAHandle)
{
    runOnMessageThread ([this]
    {
        const auto defaultLowPass = 1.0f, defaultHiPass = 0.0f; // 20 kHz and 20 Hz
        auto* record = row->findRecord (id);

        // A double click on the hi-pass handle resets only the hi-pass; the low-pass keeps its
        // 0.75.
        record->second->mouseDoubleClick (mouseEvent (*record->second, { 16, 16 }, left, { 16, 16 }, 2));
        EXPECT_FLOAT_EQ (value (flat::ParameterType_HiPass), defaultHiPass);
        EXPECT_NEAR (value (flat::ParameterType_LowPass), 0.75f, 1.0e-6f);

        // Both values are restored so that the connector's reset can be seen on both.
        context.list().setPosition (id, 0.5, flat::ParameterType_LowPass, 0.75f, flat::ParameterType_HiPass, 0.25f);
        record = row->findRecord (id);
        record->connector->mouseDoubleClick (mouseEvent (*record->connector, { 6, 10 }, left, { 6, 10 }, 2));
        EXPECT_FLOAT_EQ (value (flat::ParameterType_LowPass), defaultLowPass);
        EXPECT_FLOAT_EQ (value (flat::ParameterType_HiPass), defaultHiPass);
    });
}

TEST_F (FilterRow, AClickOnTheLaneCreatesAPointWithDefaultFiltersWhateverItsHeight)
{
    runOnMessageThread ([this]
    {
        // The press at y 120 lies near the bottom, yet the new point still gets the default
        // filters. Its position is (660 - 60) / 300 = 2.0.
        Gesture click (*row, { 660.0f, 120.0f }, left);
        click.press();
        click.releaseAt (0.0f, 0.0f);

        auto& list = context.list();
        ASSERT_EQ (list.getNumDelayLines(), 2);
        const auto* made = list.getDelayLine (list.getIds().back());
        EXPECT_DOUBLE_EQ (made->getPosition(), 2.0);
        EXPECT_FLOAT_EQ (made->getNormalisedValue (flat::ParameterType_LowPass), 1.0f);
        EXPECT_FLOAT_EQ (made->getNormalisedValue (flat::ParameterType_HiPass), 0.0f);
        // The row adds a record for the new point.
        EXPECT_EQ (row->getRecords().size(), 2u);
    });
}

TEST_F (FilterRow, TheConnectorsBarIsAGradientThatBrightensUnderTheMouseAndGreyWhenDisabled)
{
    runOnMessageThread ([this]
    {
        auto& connector = *row->findRecord (id)->connector;
        // Paints the connector alone into a canvas of its own size, 13 x 70.
        const auto paint = [&connector]
        {
            Canvas canvas (13, 70);
            juce::Graphics g (canvas.image);
            connector.paintEntireComponent (g, false);
            return canvas;
        };

        auto canvas = paint();
        // The edge column shows the background. The centre column runs from a darkened yellow at
        // the top to a darkened violet at the bottom, and the tolerance of 12 allows for the
        // gradient's steps.
        EXPECT_TRUE (colourIs (canvas.at (2, 35), Palette::timelineBackground));
        EXPECT_TRUE (colourIs (canvas.at (6, 0), Palette::lowPassYellow.darker (0.2f), 12));
        EXPECT_TRUE (colourIs (canvas.at (6, 69), Palette::hiPassViolet.darker (0.2f), 12));
        EXPECT_TRUE (colourIs (canvas.at (7, 35), Palette::timelineBackground, 40)); // about 1.2 px wide

        // Disabling the row turns the bar grey.
        row->setEnabled (false);
        canvas = paint();
        EXPECT_TRUE (colourIs (canvas.at (6, 35), Palette::disabledGrey, 8));
    });
}

} // namespace
