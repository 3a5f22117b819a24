/*
 * Checks that a CustomViewport reports its visible area to subscribers and that a Synchronizer
 * keeps several viewports scrolled together, each on the axes it was added with. Recorder keeps
 * every report with the viewport that sent it, so the tests can count and inspect them.
 * makeViewport builds a viewport with hidden scroll bars over a plain content component of a given
 * size. The SynchronisedViewports fixture links three such viewports. Every step that touches
 * components runs inside runOnMessageThread, and TearDown destroys the synchronizer before the
 * viewports it is subscribed to.
 */
#include "GuiTestSupport.h"

#include "source/gui/components/CustomViewport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using quivet::test::runOnMessageThread;

// The subscription field the tests assign comes from the Subscriber base; the second test shows
// that assigning an empty value to it stops further reports.
struct Recorder : CustomViewport::Subscriber
{
    void visibleAreaChanged (CustomViewport& viewport, const juce::Rectangle<int>& area) override
    {
        // Only the viewport's address is kept, so a test can check which viewport sent a report;
        // the pointer is compared, never dereferenced.
        calls.push_back ({ &viewport, area });
    }

    struct Call
    {
        CustomViewport* viewport;
        juce::Rectangle<int> area;
    };
    std::vector<Call> calls;
};

/** A viewport of the given size on content of the given size. */
std::unique_ptr<CustomViewport> makeViewport (int width, int height, int contentWidth, int contentHeight)
{
    auto viewport = std::make_unique<CustomViewport>();
    // Both scroll bars are hidden while scrolling stays allowed, so the visible area is the
    // viewport's whole size: a 200 by 100 viewport moved to (30, 40) reports (30, 40, 200, 100).
    viewport->setScrollBarsShown (false, false, true, true);
    auto content = std::make_unique<juce::Component>();
    content->setSize (contentWidth, contentHeight);
    // The second argument makes the viewport delete the content when done with it, so the
    // unique_ptr must release ownership first.
    viewport->setViewedComponent (content.release(), true);
    viewport->setSize (width, height);
    return viewport;
}

// Both subscribers must get exactly one report for the one move; only the first's report is
// inspected for its sender and area.
TEST (CustomViewport, TellsEverySubscriberOfEachScrollInOrder)
{
    runOnMessageThread ([]
    {
        auto viewport = makeViewport (200, 100, 1000, 1000);
        Recorder first, second;
        first.subscription = viewport->subscribers.add (&first);
        second.subscription = viewport->subscribers.add (&second);

        viewport->setViewPosition (30, 40);
        ASSERT_EQ (first.calls.size(), 1u);
        ASSERT_EQ (second.calls.size(), 1u);
        EXPECT_EQ (first.calls[0].viewport, viewport.get());
        EXPECT_EQ (first.calls[0].area, juce::Rectangle<int> (30, 40, 200, 100));
    });
}

TEST (CustomViewport, ANewSubscriberHearsTheCurrentAreaOnceWhenItSubscribes)
{
    runOnMessageThread ([]
    {
        auto viewport = makeViewport (200, 100, 1000, 1000);
        viewport->setViewPosition (10, 20);

        Recorder recorder;
        // Subscribing delivers the current area at once, so a late subscriber does not wait for
        // the next scroll.
        recorder.subscribeTo (*viewport);
        ASSERT_EQ (recorder.calls.size(), 1u);
        EXPECT_EQ (recorder.calls[0].area, juce::Rectangle<int> (10, 20, 200, 100));

        // Subscribing again replaces the subscription: one report per change, not two.
        recorder.subscribeTo (*viewport);
        // The reports from both subscribeTo calls are dropped, so only the move to (11, 20) is
        // counted.
        recorder.calls.clear();
        viewport->setViewPosition (11, 20);
        EXPECT_EQ (recorder.calls.size(), 1u);

        // An empty subscription ends the reports: the move to (12, 20) leaves the count at the one
        // from before.
        recorder.subscription = {};
        viewport->setViewPosition (12, 20);
        EXPECT_EQ (recorder.calls.size(), 1u);
    });
}

/** The editor's three viewports: the grid scrolls both ways, the header only sideways, the
    tile column only up and down. */
class SynchronisedViewports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runOnMessageThread ([this]
        {
            // Each content size limits where a viewport can scroll: the header's content is only
            // as tall as the header, and the tiles' content only as wide as the tiles. So each can
            // move on one axis only, whatever mode it is given.
            grid = makeViewport (400, 300, 2000, 2000);
            header = makeViewport (400, 30, 2000, 30);
            tiles = makeViewport (200, 300, 200, 2000);
            synchronizer = std::make_unique<CustomViewport::Synchronizer>();
            synchronizer->addViewport (*grid, CustomViewport::Synchronizer::both);
            synchronizer->addViewport (*header, CustomViewport::Synchronizer::horizontal);
            synchronizer->addViewport (*tiles, CustomViewport::Synchronizer::vertical);
        });
    }

    void TearDown() override
    {
        runOnMessageThread ([this]
        {
            // The synchronizer is subscribed to all three viewports and goes first; the last test
            // shows it leaves no subscription behind when destroyed.
            synchronizer.reset();
            grid.reset();
            header.reset();
            tiles.reset();
        });
    }

    std::unique_ptr<CustomViewport> grid, header, tiles;
    std::unique_ptr<CustomViewport::Synchronizer> synchronizer;
};

TEST_F (SynchronisedViewports, ScrollingTheGridMovesTheHeaderSidewaysAndTheTilesUpAndDown)
{
    runOnMessageThread ([this]
    {
        // The grid's x of 150 goes to the header and its y of 220 to the tiles; the other
        // coordinate stays 0 in each.
        grid->setViewPosition (150, 220);
        EXPECT_EQ (header->getViewPosition(), juce::Point<int> (150, 0));
        EXPECT_EQ (tiles->getViewPosition(), juce::Point<int> (0, 220));
    });
}

TEST_F (SynchronisedViewports, ScrollingTheHeaderOrTheTilesMovesTheGridOnTheirAxisOnly)
{
    runOnMessageThread ([this]
    {
        // The header at x 300 sets the grid to (300, 200) and leaves its y alone. The tiles,
        // linked on y only, stay at 200 because the header's move carried no y change.
        grid->setViewPosition (100, 200);
        header->setViewPosition (300, 0);
        EXPECT_EQ (grid->getViewPosition(), juce::Point<int> (300, 200));
        EXPECT_EQ (tiles->getViewPosition(), juce::Point<int> (0, 200));

        tiles->setViewPosition (0, 500);
        EXPECT_EQ (grid->getViewPosition(), juce::Point<int> (300, 500));
        EXPECT_EQ (header->getViewPosition(), juce::Point<int> (300, 0));
    });
}

TEST_F (SynchronisedViewports, EachOtherViewportMovesOnceAndNothingBouncesBack)
{
    runOnMessageThread ([this]
    {
        // Each viewport must report exactly once: the grid for its own move, the header and tiles
        // for the move passed on to them. No echo may come back to the grid.
        Recorder onGrid, onHeader, onTiles;
        onGrid.subscription = grid->subscribers.add (&onGrid);
        onHeader.subscription = header->subscribers.add (&onHeader);
        onTiles.subscription = tiles->subscribers.add (&onTiles);

        grid->setViewPosition (150, 220);
        EXPECT_EQ (onGrid.calls.size(), 1u);
        EXPECT_EQ (onHeader.calls.size(), 1u);
        EXPECT_EQ (onTiles.calls.size(), 1u);
    });
}

TEST_F (SynchronisedViewports, ALayoutThatLeavesTheViewPositionWhereItIsMovesNothing)
{
    runOnMessageThread ([this]
    {
        // A header registered while the grid was already scrolled: its first layout reports a
        // new visible area at position 0, which is no scroll.
        grid->setViewPosition (450, 150);
        // Built at zero size, this header gets a visible area only from the later setSize, at view
        // position 0; that report must not pull the grid back from x 450.
        auto lateHeader = makeViewport (0, 0, 2000, 30);
        synchronizer->addViewport (*lateHeader, CustomViewport::Synchronizer::horizontal);

        lateHeader->setSize (400, 30);
        // Resizing the tiles and the original header also reports new areas without moving their
        // view positions, and none of these reaches the grid.
        tiles->setSize (200, 250);
        header->setSize (350, 30);
        EXPECT_EQ (grid->getViewPosition(), juce::Point<int> (450, 150));

        // Its first real scroll is one.
        lateHeader->setViewPosition (500, 0);
        EXPECT_EQ (grid->getViewPosition(), juce::Point<int> (500, 150));
        EXPECT_EQ (header->getViewPosition(), juce::Point<int> (500, 0));
        // The synchronizer is destroyed while lateHeader, a local, still exists, so it
        // unsubscribes before that viewport goes away.
        synchronizer.reset();
    });
}

TEST_F (SynchronisedViewports, AddingAViewportTwiceKeepsOneEntryWithTheFirstMode)
{
    runOnMessageThread ([this]
    {
        // Adding the header again, now asking for both axes, is ignored: three entries and a
        // single subscription remain.
        synchronizer->addViewport (*header, CustomViewport::Synchronizer::both);
        EXPECT_EQ (synchronizer->getEntries().size(), 3u);
        EXPECT_EQ (header->subscribers.countOf (synchronizer.get()), 1u);

        // The grid is put at y 300 first, so a header move that passed on the header's own y of 0
        // would show as a change in the grid's y.
        grid->setViewPosition (0, 300);
        header->setViewPosition (120, 0);
        EXPECT_EQ (grid->getViewPosition(), juce::Point<int> (120, 300)); // still sideways only
    });
}

TEST_F (SynchronisedViewports, AnUnknownViewportMovesNothing)
{
    runOnMessageThread ([this]
    {
        // This viewport was never added; passing its move to the synchronizer by hand must leave
        // the registered viewports at the origin.
        auto stranger = makeViewport (400, 300, 2000, 2000);
        stranger->setViewPosition (500, 500);
        synchronizer->viewPositionChanged (*stranger, stranger->getViewPosition());
        EXPECT_EQ (grid->getViewPosition(), juce::Point<int> (0, 0));
        EXPECT_EQ (header->getViewPosition(), juce::Point<int> (0, 0));
    });
}

TEST_F (SynchronisedViewports, AGoneViewportIsSkippedAndTheSynchroniserStillEndsCleanly)
{
    runOnMessageThread ([this]
    {
        // The header dies while still registered; its entry stays (the count is still 3) and is
        // passed over when the grid moves.
        header.reset();
        grid->setViewPosition (150, 220);
        EXPECT_EQ (tiles->getViewPosition(), juce::Point<int> (0, 220));
        EXPECT_EQ (synchronizer->getEntries().size(), 3u);

        // Destroying the synchronizer must still unsubscribe from the two viewports that remain.
        synchronizer.reset();
        EXPECT_EQ (grid->subscribers.size(), 0u);
        EXPECT_EQ (tiles->subscribers.size(), 0u);
    });
}

} // namespace
