// The grid of rows: which rows show, its size answers, the wheel, and the scroll position kept
// in the context through building, laying out, zooming and closing, in the main view's order.

#include "TimelineTestSupport.h"

#include "source/gui/components/BeatsHeader.h"
#include "source/gui/components/CustomViewport.h"
#include "source/gui/components/GridView.h"
#include "source/gui/components/rows/DualParameterRow.h"
#include "source/gui/components/rows/SingleParameterRow.h"

#include "source/plugin/PluginChannelConfiguration.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace quivet::test;
using Set = juce::AudioChannelSet;

flat::TimelineSettingsT timeline (int numBars, double zoom, double scrollX, double scrollY)
{
    flat::TimelineSettingsT t;
    t.numBars = numBars;
    t.zoom = zoom;
    t.scrollX = scrollX;
    t.scrollY = scrollY;
    return t;
}

/** The part of the main view around the grid, in its order: the grid viewport and the grid, the
    beats header, the tile column's viewport, and the synchroniser over the three (destroyed
    first, as the main view destroys it); laid out as
    the main view lays them out below its 70-px header. At 900 x 479 the grid viewport is
    733 x 450. */
class GridArea : public juce::Component
{
public:
    explicit GridArea (PluginContext& context)
        : grid (context, gridViewport),
          beatsHeader (context)
    {
        addAndMakeVisible (gridViewport);
        addAndMakeVisible (beatsHeader);
        tilesViewport.setViewedComponent (&tiles, false);
        tilesViewport.setScrollBarsShown (false, false, true, false);
        addAndMakeVisible (tilesViewport);

        synchronizer.addViewport (gridViewport, CustomViewport::Synchronizer::both);
        synchronizer.addViewport (beatsHeader.getViewport(), CustomViewport::Synchronizer::horizontal);
        synchronizer.addViewport (tilesViewport, CustomViewport::Synchronizer::vertical);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        auto column = area.removeFromLeft (167);
        column.removeFromTop (29);
        tilesViewport.setBounds (column);
        tiles.setSize (167, 600);
        beatsHeader.setBounds (area.removeFromTop (29));
        gridViewport.setBounds (area);
        grid.setSize (grid.getWidth(), grid.getMaximumHeight().value_or (300));
    }

    CustomViewport gridViewport;
    GridView grid;
    BeatsHeader beatsHeader;
    juce::Component tiles; // outlives the viewport that shows it
    CustomViewport tilesViewport;
    CustomViewport::Synchronizer synchronizer; // goes first, before any viewport lets go of its content
};

class Grid : public ::testing::Test
{
protected:
    // Prepared for stereo, as a host has it before it opens the editor.
    void SetUp() override { setLayout (Set::stereo(), Set::stereo()); }

    void TearDown() override
    {
        runOnMessageThread ([this] { area.reset(); });
    }

    void build()
    {
        runOnMessageThread ([this]
        {
            area = std::make_unique<GridArea> (*context);
            area->setBounds (0, 0, 900, 479);
        });
    }

    /** The context's scroll: bars, rows. */
    std::pair<double, double> scroll()
    {
        std::pair<double, double> result;
        runOnMessageThread ([&]
        {
            const auto& t = context->getTimelineSettings();
            result = { t.scrollX, t.scrollY };
        });
        return result;
    }

    void setLayout (const Set& in, const Set& out)
    {
        ASSERT_TRUE (context.host().setLayout (in, out));
        context.host().prepare(); // the running pair follows the host's
        settle();
    }

    EditorContext context;
    std::unique_ptr<GridArea> area;
};

TEST_F (Grid, StereoShowsFourRowsAndAnswersForThem)
{
    build();
    runOnMessageThread ([this]
    {
        auto& grid = area->grid;
        const auto& rows = grid.getRows();
        ASSERT_EQ (rows.size(), 8u);
        EXPECT_EQ (grid.getNumVisibleRows(), 4);
        EXPECT_TRUE (rows[0]->isVisible());  // Volume
        EXPECT_FALSE (rows[1]->isVisible()); // Center
        EXPECT_TRUE (rows[3]->isVisible());  // Pan
        EXPECT_TRUE (rows[6]->isVisible());  // filters
        EXPECT_TRUE (rows[7]->isVisible());  // Pitch
        EXPECT_EQ (grid.getHeight(), 600);
        EXPECT_EQ (grid.getWidth(), 1260);
        EXPECT_EQ (grid.getRequestedHeight(), 450);
        EXPECT_EQ (grid.getMinimumHeight(), 150);
        EXPECT_EQ (grid.getMaximumHeight(), 600);
        EXPECT_EQ (rows[3]->getBounds(), juce::Rectangle<int> (0, 150, 1260, 140)); // after the hidden two
        EXPECT_EQ (rows[7]->getBounds(), juce::Rectangle<int> (0, 450, 1260, 140));

        // The rows' make-up: colours, labels and steps.
        const auto* pitch = dynamic_cast<SingleParameterRow*> (rows[7].get());
        ASSERT_NE (pitch, nullptr);
        EXPECT_EQ (pitch->getColour(), juce::Colour (0xffd43c74));
        EXPECT_EQ (pitch->getValueSteps(), 24);
        EXPECT_EQ (pitch->getLabels()[0], "12 ST");
        const auto* filters = dynamic_cast<DualParameterRow*> (rows[6].get());
        ASSERT_NE (filters, nullptr);
        EXPECT_EQ (filters->getFirstType(), flat::ParameterType_LowPass);
        EXPECT_EQ (filters->getLabels()[1], "1k");
    });
}

TEST_F (Grid, ASurroundOutputShowsEveryRow)
{
    setLayout (Set::stereo(), Set::create7point1point4());
    build();
    runOnMessageThread ([this]
    {
        auto& grid = area->grid;
        EXPECT_EQ (grid.getNumVisibleRows(), 8);
        EXPECT_EQ (grid.getHeight(), 1200);
        EXPECT_EQ (grid.getRequestedHeight(), 450);
        EXPECT_EQ (grid.getMaximumHeight(), 1200);
    });

    // Back to stereo: the rows go and the view shrinks at once.
    setLayout (Set::stereo(), Set::stereo());
    runOnMessageThread ([this] { EXPECT_EQ (area->grid.getHeight(), 600); });
}

TEST_F (Grid, TheWidthFollowsTheTimeline)
{
    build();
    runOnMessageThread ([this] { context->PluginContext::updateTimelineSettings ([] (flat::TimelineSettingsT& t) { t.zoom = 2.0; }, zorv::CallbackStrategy::sync); });
    runOnMessageThread ([this]
    {
        EXPECT_EQ (area->grid.getWidth(), 2460);
        EXPECT_EQ (area->grid.getRows().front()->getWidth(), 2460);
        EXPECT_EQ (area->beatsHeader.getTimeline().getWidth(), 2466);
    });
}

TEST_F (Grid, CommandWheelZoomsAndOptionWheelChangesTheDivision)
{
    build();
    const auto wheel = [this] (juce::ModifierKeys mods, float dy)
    {
        runOnMessageThread ([&]
        {
            auto& grid = area->grid;
            juce::MouseWheelDetails details { 0.0f, dy, false, false, false };
            grid.mouseWheelMove (mouseEvent (grid, { 500, 100 }, mods, { 500, 100 }), details);
        });
        settle();
    };
    const auto zoom = [this] { double z = 0; runOnMessageThread ([&] { z = context->getTimelineSettings().zoom; }); return z; };
    const auto division = [this] { int d = 0; runOnMessageThread ([&] { d = context->getGridSettings().division; }); return d; };

    wheel (juce::ModifierKeys::commandModifier, 0.5f);
    EXPECT_DOUBLE_EQ (zoom(), 1.5);
    wheel (juce::ModifierKeys::commandModifier, -0.25f);
    EXPECT_DOUBLE_EQ (zoom(), 1.25);

    // The whole timeline in view: nothing left to zoom out of, but zooming in still works.
    runOnMessageThread ([this] { context->PluginContext::updateTimelineSettings ([] (flat::TimelineSettingsT& t) { t.zoom = 0.3; }, zorv::CallbackStrategy::sync); });
    wheel (juce::ModifierKeys::commandModifier, -0.25f);
    EXPECT_DOUBLE_EQ (zoom(), 0.3);
    wheel (juce::ModifierKeys::commandModifier, 0.25f);
    EXPECT_DOUBLE_EQ (zoom(), 0.55);

    wheel (juce::ModifierKeys::altModifier, 0.1f); // up: coarser
    EXPECT_EQ (division(), 2);
    wheel (juce::ModifierKeys::altModifier, -0.1f); // down: finer
    wheel (juce::ModifierKeys::altModifier, -0.1f);
    EXPECT_EQ (division(), 8);
    wheel (juce::ModifierKeys::altModifier, 0.0f); // no movement counts as up
    EXPECT_EQ (division(), 4);

    // Both held: only the zoom.
    wheel (juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier), 0.25f);
    EXPECT_DOUBLE_EQ (zoom(), 0.8);
    EXPECT_EQ (division(), 4);
}

//==============================================================================================
TEST_F (Grid, BuildingLayingOutAndClosingKeepTheSavedScroll)
{
    runOnMessageThread ([this] { context->setTimelineSettings (timeline (4, 1.0, 1.5, 1.0)); });
    settle();
    ASSERT_EQ (scroll(), std::make_pair (1.5, 1.0));

    runOnMessageThread ([this] { area = std::make_unique<GridArea> (*context); });
    EXPECT_EQ (scroll(), std::make_pair (1.5, 1.0)) << "after building";

    runOnMessageThread ([this] { area->setBounds (0, 0, 900, 479); });
    EXPECT_EQ (scroll(), std::make_pair (1.5, 1.0)) << "after the first layout";

    settle();
    runOnMessageThread ([this]
    {
        EXPECT_EQ (area->gridViewport.getWidth(), 733);
        EXPECT_EQ (area->gridViewport.getHeight(), 450);
        EXPECT_EQ (area->grid.getBounds().getWidth(), 1260);
        EXPECT_EQ (area->gridViewport.getViewPosition(), juce::Point<int> (450, 150));
        EXPECT_EQ (area->beatsHeader.getViewport().getViewPositionX(), 450);

        // The tile column follows once the owner aligns the viewports after the layout.
        area->synchronizer.alignTo (area->gridViewport);
        EXPECT_EQ (area->tilesViewport.getViewPositionY(), 150);
    });
    EXPECT_EQ (scroll(), std::make_pair (1.5, 1.0)) << "after pumping";

    runOnMessageThread ([this] { area.reset(); });
    EXPECT_EQ (scroll(), std::make_pair (1.5, 1.0)) << "after closing";

    // And a user's scroll is still one.
    build();
    runOnMessageThread ([this] { area->gridViewport.setViewPosition (300, 0); });
    EXPECT_EQ (scroll(), std::make_pair (1.0, 0.0));
    runOnMessageThread ([this] { EXPECT_EQ (area->beatsHeader.getViewport().getViewPositionX(), 300); });
    runOnMessageThread ([this] { area->beatsHeader.getViewport().setViewPosition (150, 0); });
    EXPECT_EQ (scroll(), std::make_pair (0.5, 0.0));
}

TEST_F (Grid, ZoomingInAtTheRightEndKeepsTheViewWhereItWas)
{
    build();
    runOnMessageThread ([this] { area->gridViewport.setViewPosition (100000, 0); });
    const auto before = scroll().first;
    runOnMessageThread ([this]
    {
        // Fully right: the grid's 1260 px less the view's 721 (733 less the vertical bar).
        EXPECT_EQ (area->gridViewport.getViewPositionX(), 1260 - area->gridViewport.getViewWidth());
        context->PluginContext::updateTimelineSettings ([] (flat::TimelineSettingsT& t) { t.zoom = t.zoom + 0.2 * t.zoom; }, zorv::CallbackStrategy::async);
    });
    settle();

    EXPECT_DOUBLE_EQ (scroll().first, before);
    runOnMessageThread ([this, before]
    {
        EXPECT_DOUBLE_EQ (context->getTimelineSettings().zoom, 1.2);
        EXPECT_EQ (area->beatsHeader.getViewport().getViewPositionX(), area->gridViewport.getViewPositionX());
        EXPECT_EQ (area->gridViewport.getViewPositionX(), juce::roundToInt (360.0 * before));
    });
}

} // namespace
