/*
 * Tests ContextMenu::launchAsynchronously over a root component placed on the desktop. It covers
 * modal placement, closing once the host leaves the foreground, closing on an outside click, a
 * dismissal started by the content, and the error for missing content. SetUp swaps the
 * CallOutBoxCallback foreground check for a lambda that counts its calls and returns inForeground,
 * so each test sets the host's state directly; TearDown empties it again. MenuContent reports its
 * deletion through atomics owned by the fixture, because the test thread reads them while the
 * message thread deletes.
 */
#include "GuiTestSupport.h"

#include "source/gui/components/CallOutBoxCallback.h"
#include "source/gui/components/ContextMenu.h"
#include "source/gui/components/DelayLookAndFeel.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{
using quivet::test::clickThroughPeer;
using quivet::test::runOnMessageThread;
using quivet::test::waitUntil;

/** Content with a button that dismisses its enclosing box, as the point menus do. */
struct MenuContent : juce::Component
{
    MenuContent (std::atomic<bool>& deletedFlag, std::atomic<bool>& deletedDuringClickFlag)
        : deleted (deletedFlag), deletedDuringClick (deletedDuringClickFlag)
    {
        setSize (160, 110);
        button.setBounds (20, 20, 100, 30);
        addAndMakeVisible (button);
        // dismiss is called inside the click handler, and deleted is copied straight after it.
        // deletedDuringClick therefore reads false only if dismiss left the content alive.
        button.onClick = [this]
        {
            if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
                box->dismiss();
            deletedDuringClick = deleted.load(); // still alive here
        };
    }

    ~MenuContent() override { deleted = true; }

    juce::TextButton button { "Delete" };
    std::atomic<bool>& deleted;
    std::atomic<bool>& deletedDuringClick;
};

class OpenContextMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUIVET_REQUIRE_DISPLAY();
        runOnMessageThread ([this]
        {
            // The check captures this and reads atomics, because it is polled on the message
            // thread while the test thread changes inForeground.
            CallOutBoxCallback::setForegroundCheck ([this]
            {
                ++checks;
                return inForeground.load();
            });
            root = std::make_unique<juce::Component>();
            // The look and feel is cleared from root in TearDown before root is released.
            root->setLookAndFeel (&look);
            root->setBounds (100, 100, 600, 400);
            root->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            root->setVisible (true);
        });
    }

    void TearDown() override
    {
        // root stays null when SetUp stopped before building it, as without a display, so there is
        // nothing to close.
        if (root == nullptr)
            return;
        runOnMessageThread ([this]
        {
            // Any menu still open is cancelled first, so noModalWindowLeft can find none before
            // root goes.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        });
        quivet::test::noModalWindowLeft();
        runOnMessageThread ([this]
        {
            root->setLookAndFeel (nullptr);
            root.reset();
            CallOutBoxCallback::setForegroundCheck ({});
        });
    }

    ContextMenu* open()
    {
        ContextMenu* box = nullptr;
        runOnMessageThread ([&]
        {
            // contentComponent is kept so a test can click its button later. It is valid only
            // until the menu deletes the content.
            auto content = std::make_unique<MenuContent> (deleted, deletedDuringClick);
            contentComponent = content.get();
            box = ContextMenu::launchAsynchronously (std::move (content), { 280, 180, 20, 20 }, root.get());
        });
        return box;
    }

    DelayLookAndFeel look;
    std::unique_ptr<juce::Component> root;
    MenuContent* contentComponent = nullptr;
    std::atomic<bool> inForeground { true };
    std::atomic<int> checks { 0 };
    std::atomic<bool> deleted { false }, deletedDuringClick { true };
};

TEST_F (OpenContextMenu, OpensModallyAsAChildOfTheAnchorAroundItsContent)
{
    auto* box = open();
    ASSERT_NE (box, nullptr);
    runOnMessageThread ([&]
    {
        EXPECT_EQ (box->getParentComponent(), root.get());
        EXPECT_TRUE (box->isVisible());
        EXPECT_TRUE (box->isCurrentlyModal());
        EXPECT_EQ (contentComponent->getParentComponent(), box);
        EXPECT_TRUE (root->getLocalBounds().contains (box->getBounds()));
    });
}

TEST_F (OpenContextMenu, StaysOpenWhileTheHostIsInFront)
{
    ASSERT_NE (open(), nullptr);
    // Three polls of the 200 ms check, all answered "in front".
    EXPECT_TRUE (waitUntil ([this] { return checks.load() >= 3; }));
    // The content must still exist after at least three checks answered "in front".
    EXPECT_FALSE (deleted.load());
}

TEST_F (OpenContextMenu, ClosesSoonAfterTheHostLosesTheForeground)
{
    ASSERT_NE (open(), nullptr);
    inForeground = false;
    // The periodic check closes it: no click, no content request.
    EXPECT_TRUE (waitUntil ([this] { return deleted.load(); }));
    // After the foreground is lost, no modal component may remain.
    runOnMessageThread ([] { EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0); });
}

TEST_F (OpenContextMenu, ContentDismissingItsBoxIsDeletedOnlyAfterTheClickHandlerReturns)
{
    auto* box = open();
    ASSERT_NE (box, nullptr);
    // The wait must end in deletion, and the flag must show that deletion came after the handler's
    // own code ran.
    runOnMessageThread ([this] { clickThroughPeer (contentComponent->button, { 10, 10 }); });
    EXPECT_TRUE (waitUntil ([this] { return deleted.load(); }));
    EXPECT_FALSE (deletedDuringClick.load());
}

TEST_F (OpenContextMenu, AClickOutsideClosesIt)
{
    ASSERT_NE (open(), nullptr);
    // (20, 380) lies inside the 600 x 400 root but well away from the menu anchored near (280,
    // 180).
    runOnMessageThread ([this] { clickThroughPeer (*root, { 20, 380 }); });
    EXPECT_TRUE (waitUntil ([this] { return deleted.load(); }));
}

TEST_F (OpenContextMenu, LaunchingWithoutContentOpensNothingAndSaysSo)
{
    // The capture is created before the launch, so the error logged by the null launch is
    // recorded.
    quivet::test::LogCapture log;
    runOnMessageThread ([this]
    {
        EXPECT_EQ (ContextMenu::launchAsynchronously (nullptr, { 0, 0, 10, 10 }, root.get()), nullptr);
        EXPECT_EQ (root->getNumChildComponents(), 0);
    });
    EXPECT_TRUE (log.contains (spdlog::level::err, "A context menu was launched without content."));
}

} // namespace
