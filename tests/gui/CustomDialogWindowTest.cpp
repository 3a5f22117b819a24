/*
 * Tests CustomDialogWindow in two parts: the bare arithmetic of computePosition for each position
 * code, and real launches over a desktop-level parent holding an anchor child. The launch tests
 * cover placement as a modal child, closing by an outside click or by deleting the anchor or the
 * parent, opening as a desktop window without a parent, and ignoring null content. Content flags
 * its deletion through an atomic, so the test thread can wait for a closed window without touching
 * components. options() gives the shared default: anchored, parented, position 7 and no drop
 * shadow.
 */
#include "GuiTestSupport.h"

#include "common/juce/CustomDialogWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{
using quivet::test::clickThroughPeer;
using quivet::test::runOnMessageThread;
using quivet::test::waitUntil;

TEST (CustomDialogWindowPlacement, EachPositionCodeAgainstTheAnchor)
{
    // Content 100 x 50 against a 40 x 20 anchor at (200, 100): cx = 170, cy = 85.
    struct Case
    {
        int position;
        juce::Point<int> expected;
    };
    // Each expected point is written as offsets from cx and cy so each term can be traced. Codes 9
    // and −1 both give the centred point of code 1.
    const Case cases[] = {
        { 0, { 170 - 50 - 10, 85 } },      { 1, { 170, 85 } },      { 2, { 170 + 50 + 10, 85 } },
        { 3, { 170 - 50 + 40, 85 - 30 } }, { 4, { 170, 85 - 30 } }, { 5, { 170 + 50 - 40, 85 - 30 } },
        { 6, { 170 + 50 - 40, 115 } },     { 7, { 170, 115 } },     { 8, { 170 - 50 + 40, 115 } },
        { 9, { 170, 85 } },                { -1, { 170, 85 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CustomDialogWindow::computePosition (c.position, { 200, 100, 40, 20 }, 100, 50), c.expected)
            << "position " << c.position;
}

TEST (CustomDialogWindowPlacement, CentresOnTheAnchorWithHalvesRoundedTowardZero)
{
    // A 260 x 230 content centred on a 600 x 400 anchor at the origin gives ((600 − 260) / 2, (400
    // − 230) / 2) = (170, 85).
    EXPECT_EQ (CustomDialogWindow::computePosition (1, { 0, 0, 600, 400 }, 260, 230), juce::Point<int> (170, 85));
    // (41 - 100) / 2 = -29 (not -30); 101 / 2 = 50.
    EXPECT_EQ (CustomDialogWindow::computePosition (1, { 0, 0, 41, 21 }, 100, 50), juce::Point<int> (-29, -14));
    // The centred x is (41 − 101) / 2 = −30. Code 2 then moves it right by the truncated half
    // width and a 10 px gap.
    EXPECT_EQ (CustomDialogWindow::computePosition (2, { 0, 0, 41, 21 }, 101, 50), juce::Point<int> (-30 + 50 + 10, -14));
}

/** A content that notes its deletion, so that a closed window is seen without reading any
    component from the test's thread. */
struct Content : juce::Component
{
    // The content sets its own 100 x 50 size, matching the content size passed to computePosition
    // in the placement table.
    explicit Content (std::atomic<bool>& deletedFlag) : deleted (deletedFlag) { setSize (100, 50); }
    ~Content() override { deleted = true; }
    std::atomic<bool>& deleted;
};

class OpenDialogWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUIVET_REQUIRE_DISPLAY();
        runOnMessageThread ([this]
        {
            parent = std::make_unique<juce::Component>();
            parent->setBounds (100, 100, 600, 400);
            parent->setOpaque (true);
            parent->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            parent->setVisible (true);

            anchor = std::make_unique<juce::Component>();
            // The anchor uses the placement table's rectangle in parent coordinates, so position 7
            // should land at (170, 115).
            anchor->setBounds (200, 100, 40, 20);
            parent->addAndMakeVisible (*anchor);
        });
    }

    void TearDown() override
    {
        runOnMessageThread ([this]
        {
            anchor.reset();
            parent.reset();
        });
        quivet::test::noModalWindowLeft();
    }

    CustomDialogWindow::Options options()
    {
        CustomDialogWindow::Options o;
        o.anchor = anchor.get();
        o.parent = parent.get();
        o.position = 7;
        // The drop shadow is turned off in every test, so the window's bounds are only the
        // content's.
        o.dropShadow = false;
        return o;
    }

    CustomDialogWindow* launch (const CustomDialogWindow::Options& o)
    {
        CustomDialogWindow* window = nullptr;
        runOnMessageThread ([&]
        {
            // launch returns nothing. The window is taken as the currently modal component in the
            // same message-thread call and is null if nothing became modal.
            CustomDialogWindow::launch (o, std::make_unique<Content> (deleted));
            window = dynamic_cast<CustomDialogWindow*> (juce::Component::getCurrentlyModalComponent());
        });
        return window;
    }

    std::unique_ptr<juce::Component> parent, anchor;
    std::atomic<bool> deleted { false };
};

TEST_F (OpenDialogWindow, OpensModalAsAChildOfTheParentAtItsPlace)
{
    auto* window = launch (options());
    ASSERT_NE (window, nullptr);
    runOnMessageThread ([&]
    {
        EXPECT_EQ (window->getParentComponent(), parent.get());
        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (170, 115, 100, 50));
        // No frame: the content keeps its own size and fills the window.
        EXPECT_EQ (window->getContentComponent()->getBounds(), juce::Rectangle<int> (0, 0, 100, 50));
        // Painted by its parent: the transparent background stays transparent round the content.
        EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0x00000000));
        EXPECT_FALSE (window->isOpaque());
        EXPECT_TRUE (window->isVisible());
        EXPECT_TRUE (window->isCurrentlyModal());
        EXPECT_FALSE (window->isOnDesktop());
        EXPECT_EQ (window->getTitleBarHeight(), 0);
        EXPECT_FALSE (window->isResizable());
        // Leaving the modal state must lead to the content's deletion, which the test then waits
        // for.
        window->exitModalState (0);
    });
    EXPECT_TRUE (waitUntil ([this] { return deleted.load(); }));
}

TEST_F (OpenDialogWindow, AClickOutsideClosesAndDeletesIt)
{
    ASSERT_NE (launch (options()), nullptr);
    // (500, 350) in the parent is outside the window, which covers x 170–270 and y 115–165.
    runOnMessageThread ([this] { clickThroughPeer (*parent, { 500, 350 }); });
    EXPECT_TRUE (waitUntil ([this] { return deleted.load(); }));
}

TEST_F (OpenDialogWindow, AClickOutsideLeavesItOpenWhenAskedTo)
{
    auto o = options();
    o.closeOnClickOutside = false;
    auto* window = launch (o);
    ASSERT_NE (window, nullptr);
    runOnMessageThread ([this] { clickThroughPeer (*parent, { 500, 350 }); });
    // The message thread is drained twice to give any deferred close a chance to run before the
    // check that the window stayed open.
    quivet::test::drainMessageThread();
    quivet::test::drainMessageThread();
    EXPECT_FALSE (deleted.load());
    runOnMessageThread ([&] { window->closeButtonPressed(); });
    EXPECT_TRUE (waitUntil ([this] { return deleted.load(); }));
}

TEST_F (OpenDialogWindow, DeletingTheAnchorClosesIt)
{
    ASSERT_NE (launch (options()), nullptr);
    runOnMessageThread ([this] { anchor.reset(); });
    // The window must notice its anchor being deleted and close itself.
    EXPECT_TRUE (waitUntil ([this] { return deleted.load(); }));
}

TEST_F (OpenDialogWindow, DeletingTheParentClosesIt)
{
    auto o = options();
    // Without an anchor, only the parent's deletion can be what closes the window.
    o.anchor = nullptr;
    ASSERT_NE (launch (o), nullptr);
    runOnMessageThread ([this] { parent.reset(); });
    EXPECT_TRUE (waitUntil ([this] { return deleted.load(); }));
}

TEST_F (OpenDialogWindow, WithoutAParentItIsADesktopWindowPlacedOnTheScreen)
{
    auto o = options();
    o.parent = nullptr;
    runOnMessageThread ([&]
    {
        // Read at once, before a window manager gets a say.
        CustomDialogWindow::launch (o, std::make_unique<Content> (deleted));
        auto* window = dynamic_cast<CustomDialogWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (window->isOnDesktop());
        EXPECT_EQ (window->getScreenPosition(),
                   CustomDialogWindow::computePosition (7, anchor->getScreenBounds(), 100, 50));
        window->exitModalState (0);
    });
    EXPECT_TRUE (waitUntil ([this] { return deleted.load(); }));
}

TEST_F (OpenDialogWindow, NullContentOpensNothing)
{
    runOnMessageThread ([this]
    {
        // Null content must leave no modal component and add no child to the parent.
        CustomDialogWindow::launch (options(), nullptr);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ (parent->getNumChildComponents(), 1); // just the anchor
    });
}

} // namespace
