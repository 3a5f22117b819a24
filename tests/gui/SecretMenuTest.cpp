/*
 * Tests SecretMenu: its button's layout, opening it in a CallOutBox inside a root view from an
 * anchor component, and the diagnostics save flow from the button through a save dialog to an
 * alert with the outcome. The SecretMenuOnScreen fixture puts a 700 × 400 root view in a desktop
 * window with a holder and an anchor. It installs DesktopServices::ScopedHooks so that opened
 * links and revealed files are recorded and each save dialog's request and callback are queued.
 * chooseAndWaitForBox plays the user's choice by running the queued callback, then returns the
 * single alert window that appears, if there is one.
 */
#include "GuiTestSupport.h"
#include "MessageBoxDriver.h"
#include "RootWindow.h"

#include "source/gui/components/DesktopServices.h"
#include "source/gui/components/RootView.h"
#include "source/gui/components/SecretMenu.h"

#include "support/StandInContext.h"
#include "support/LogCapture.h"
#include "support/ScopedTemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
using quivet::test::StandInContext;
using quivet::test::MessageBoxDriver;
using quivet::test::RootWindow;
using quivet::test::runOnMessageThread;
using quivet::test::ScopedTemporaryFolder;
using quivet::test::settle;
using quivet::test::waitUntil;

TEST (SecretMenu, LaysItsButtonOutUnderAFiveMarginAtMostThirtyHigh)
{
    runOnMessageThread ([]
    {
        SecretMenu menu;
        EXPECT_EQ (menu.getButton().getButtonText(), "Generate diagnostics");
        EXPECT_EQ (menu.getButton().getName(), "Generate diagnostics");
        struct Case
        {
            int height;
            juce::Rectangle<int> button;
        };
        // The button height is the menu height minus the 5-pixel top margin, capped at 30. A
        // height of 39 gives 30 and 20 gives 15. At height 3 the top is clamped to 3 and the
        // height to 0.
        const Case cases[] = { { 39, { 0, 5, 160, 30 } }, { 20, { 0, 5, 160, 15 } }, { 3, { 0, 3, 160, 0 } }, { 60, { 0, 5, 160, 30 } } };
        for (const auto& c : cases)
        {
            menu.setSize (160, c.height);
            EXPECT_EQ (menu.getButton().getBounds(), c.button) << c.height;
        }
    });
}

/** A root view in a window with a logo-like anchor inside it, and the desktop's hooks. */
class SecretMenuOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUIVET_REQUIRE_DISPLAY();
        runOnMessageThread ([this]
        {
            context = std::make_unique<StandInContext>();
            // An empty factory gives a root view with no first view, and the holder is added to
            // that view directly.
            window = std::make_unique<RootWindow> (*context, RootView::ViewFactory {}, 700, 400);
            holder = std::make_unique<juce::Component>();
            anchorComponent = std::make_unique<juce::Component>();
            holder->setBounds (0, 0, 700, 70);
            // These are the anchor bounds the opening test expects the box to appear near.
            anchor().setBounds (21, 0, 225, 70);
            holder->addAndMakeVisible (anchor());
            root().addAndMakeVisible (*holder);
        });
    }

    void TearDown() override
    {
        if (window == nullptr)
            return;
        // Open boxes are cancelled and allowed to settle before the window, anchor, holder and
        // context are destroyed, in that order.
        runOnMessageThread ([] { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); });
        settle();
        runOnMessageThread ([this]
        {
            window.reset();
            anchorComponent.reset();
            holder.reset();
            context.reset();
        });
    }

    // Returns the first CallOutBox among the parent's direct children, or null if there is none.
    static juce::CallOutBox* openBox (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                return box;
        return nullptr;
    }

    /** Lets the hooked save dialog report the given file and waits for the outcome's box. */
    juce::AlertWindow* chooseAndWaitForBox (const juce::File& chosen)
    {
        // Exactly one dialog is expected. The callback is moved out and the queue cleared before
        // it runs, so any dialog it opens lands in an empty queue.
        EXPECT_EQ (pendingDialogs.size(), 1u);
        if (pendingDialogs.empty())
            return nullptr;
        auto report = std::move (pendingDialogs.front());
        pendingDialogs.clear();
        // Running the callback with the file reports that file as the user's choice.
        runOnMessageThread ([&] { report (chosen); });
        settle();
        juce::AlertWindow* alert = nullptr;
        runOnMessageThread ([&]
        {
            const auto open = MessageBoxDriver::openAlertWindows();
            // Only a single open alert counts, and none or several alerts give null.
            if (open.size() == 1)
                alert = open.getFirst();
        });
        return alert;
    }

    std::shared_ptr<DiagnosticsFile> diagnosticsIn (const ScopedTemporaryFolder& temp)
    {
        const auto logs = temp.get().getChildFile ("logs");
        // The logs folder gets one log file, and the DiagnosticsFile is built from this folder and
        // the temporary folder.
        logs.createDirectory();
        logs.getChildFile ("Quivet_Delay.log").replaceWithText ("a log line\n");
        return std::make_shared<DiagnosticsFile> (logs, temp.get());
    }

    juce::Component& anchor() { return *anchorComponent; }
    RootView& root() { return window->view(); }

    // Components are made and destroyed on the message thread only.
    std::unique_ptr<StandInContext> context;
    std::unique_ptr<RootWindow> window;
    std::unique_ptr<juce::Component> holder, anchorComponent;

    juce::Array<juce::File> revealed;
    std::vector<DesktopServices::SaveDialog> dialogs;
    std::vector<DesktopServices::SaveDialogResult> pendingDialogs;
    // The hooks are a member, so they stay installed for the fixture's whole life and apply to
    // every test in it.
    DesktopServices::ScopedHooks hooks {
        [] (const juce::URL&) { return true; },
        [this] (const juce::File& file)
        {
            revealed.add (file);
            return true;
        },
        [this] (const DesktopServices::SaveDialog& dialog, DesktopServices::SaveDialogResult onResult)
        {
            // The dialog is not answered here. Its result callback waits in pendingDialogs until a
            // test runs it.
            dialogs.push_back (dialog);
            pendingDialogs.push_back (std::move (onResult));
        }
    };
};

TEST_F (SecretMenuOnScreen, OpensAtItsAnchorInsideTheRootView)
{
    runOnMessageThread ([this]
    {
        SecretMenu::show (anchor());
        auto* box = openBox (root());
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (box->isCurrentlyModal());
        auto* menu = dynamic_cast<SecretMenu*> (box->getChildComponent (0));
        ASSERT_NE (menu, nullptr);
        // A height of 39 leaves 5 for the margin, 30 for the capped button and 4 below it.
        EXPECT_EQ (menu->getWidth(), 160);
        EXPECT_EQ (menu->getHeight(), 39);
        // Next to the anchor's area (21, 0, 225, 70) of the root view.
        EXPECT_TRUE (box->getBounds().intersects (juce::Rectangle<int> (0, 0, 700, 120)));
    });
}

TEST_F (SecretMenuOnScreen, WithoutARootViewAboveNothingOpensAndNothingIsLogged)
{
    quivet::test::LogCapture log;
    runOnMessageThread ([]
    {
        juce::Component alone;
        alone.setSize (225, 70);
        juce::Component logo;
        alone.addAndMakeVisible (logo);
        // The logo's only ancestor is a plain component, not a root view, so nothing opens.
        SecretMenu::show (logo);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    });
    EXPECT_TRUE (log.lines().empty());
}

TEST_F (SecretMenuOnScreen, TheButtonAsksWhereToSaveAndClosesTheMenu)
{
    runOnMessageThread ([this] { SecretMenu::show (anchor()); });
    SecretMenu* menu = nullptr;
    // The menu is the box's first child.
    runOnMessageThread ([&] { menu = dynamic_cast<SecretMenu*> (openBox (root())->getChildComponent (0)); });
    ASSERT_NE (menu, nullptr);

    runOnMessageThread ([&] { menu->getButton().triggerClick(); });
    // The click closes the box asynchronously, so the test polls until it is gone.
    EXPECT_TRUE (waitUntil ([this]
    {
        bool closed = false;
        runOnMessageThread ([&] { closed = openBox (root()) == nullptr; });
        return closed;
    }));
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Please select the folder where you want to save the diagnostics file");
    EXPECT_EQ (dialogs[0].initialFile.getFileName(), "Quivet Delay diagnostics.zip");
    // The texts are written before the user has chosen.
    EXPECT_TRUE (DiagnosticsFile::getDiagnosticsDirectory().getChildFile ("build_info.txt").existsAsFile());
    pendingDialogs.clear(); // cancelled with the test
}

TEST_F (SecretMenuOnScreen, ASavedArchiveIsReportedAndOnlyRevealShowsIt)
{
    ScopedTemporaryFolder temp;
    const auto archive = temp.get().getChildFile ("saved.zip");
    struct Case
    {
        int pressed; // -1: Escape
        bool reveals;
    };
    // Button 1 is Reveal and button 0 is Ok, and only Reveal reaches the reveal hook.
    const Case cases[] = { { 1, true }, { 0, false }, { -1, false } };
    for (const auto& c : cases)
    {
        // Each pass starts a fresh save and clears what the previous pass revealed.
        revealed.clear();
        runOnMessageThread ([&] { SecretMenu::saveDiagnosticsFile (diagnosticsIn (temp)); });
        auto* alert = chooseAndWaitForBox (archive);
        ASSERT_NE (alert, nullptr);
        runOnMessageThread ([&]
        {
            EXPECT_EQ (alert->getName(), "Diagnostics saved");
            EXPECT_EQ (alert->getDescription(),
                       "Diagnostics saved. Diagnostics file has been saved to: " + archive.getFullPathName());
            EXPECT_EQ (MessageBoxDriver::buttonTextsOf (*alert), juce::StringArray ({ "Ok", "Reveal" }));
        });
        if (c.pressed < 0)
            MessageBoxDriver::pressEscape (*alert);
        else
            MessageBoxDriver::press (*alert, c.pressed);

        EXPECT_EQ (revealed.size(), c.reveals ? 1 : 0) << "pressed " << c.pressed;
        if (c.reveals)
        {
            EXPECT_EQ (revealed[0], archive);
        }
        // Every choice, Escape included, closes the alert.
        runOnMessageThread ([] { EXPECT_TRUE (MessageBoxDriver::openAlertWindows().isEmpty()); });
    }
    // The chosen archive exists once the saves are done.
    EXPECT_TRUE (archive.existsAsFile());
}

TEST_F (SecretMenuOnScreen, AFailedArchiveIsReported)
{
    ScopedTemporaryFolder temp;
    const auto blocker = temp.get().getChildFile ("file");
    // A plain file sits where a folder is needed, so writing saved.zip beneath it fails.
    blocker.replaceWithText ("not a folder");

    quivet::test::LogCapture log;
    runOnMessageThread ([&] { SecretMenu::saveDiagnosticsFile (diagnosticsIn (temp)); });
    auto* alert = chooseAndWaitForBox (blocker.getChildFile ("saved.zip"));
    ASSERT_NE (alert, nullptr);
    runOnMessageThread ([&]
    {
        EXPECT_EQ (alert->getName(), "Diagnostics not saved");
        EXPECT_EQ (alert->getDescription(), "Diagnostics not saved. Failed to save diagnostics file");
        EXPECT_EQ (MessageBoxDriver::buttonTextsOf (*alert), juce::StringArray ({ "Ok" }));
    });
    // The failure is logged exactly once.
    EXPECT_EQ (log.countContaining ("Failed to generate diagnostics file to: "), 1);
    MessageBoxDriver::press (*alert, 0);
    EXPECT_TRUE (revealed.isEmpty());
}

TEST_F (SecretMenuOnScreen, ACancelledDialogShowsNothing)
{
    ScopedTemporaryFolder temp;
    quivet::test::LogCapture log;
    runOnMessageThread ([&] { SecretMenu::saveDiagnosticsFile (diagnosticsIn (temp)); });
    // Reporting juce::File() ends the flow without an alert and without any log line that mentions
    // diagnostics.
    EXPECT_EQ (chooseAndWaitForBox (juce::File()), nullptr);
    EXPECT_EQ (log.countContaining ("diagnostics"), 0);
}

} // namespace
