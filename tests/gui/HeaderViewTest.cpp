#include "GuiTestSupport.h"
#include "MessageBoxDriver.h"
#include "support/StandInContext.h"
#include "support/TestMessageThread.h"
#include "PeerMouse.h"

#include "source/gui/components/CallOutBoxCallback.h"
#include "source/gui/components/DelayLookAndFeel.h"
#include "source/gui/components/MainHeaderView.h"
#include "source/gui/components/MakerContact.h"
#include "source/gui/components/RootView.h"
#include "source/gui/components/SecretMenu.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using quivet::test::StandInContext;
using quivet::test::mouseEvent;
using quivet::test::PeerMouse;
using quivet::test::runOnMessageThread;
using quivet::test::TestWindow;
using quivet::test::waitUntil;
using T = flat::ParameterType;

// Each row gives a header width and the expected logo and content bounds at height 70. At 1000 the
// logo starts at x 21 and is 225 wide, and content starts at 267 (21 + 225 + 21) and takes the
// remaining 733. At 267 the content has zero width, at 100 the logo is cut at the right edge to
// width 79, and at 10 even the logo's x is clamped to the edge.
TEST (HeaderView, LeavesTheWidthRightOfTheLogoToItsContent)
{
    runOnMessageThread ([]
    {
        struct Case
        {
            int width;
            juce::Rectangle<int> logo, content;
        };
        const Case cases[] = {
            { 1000, { 21, 0, 225, 70 }, { 267, 0, 733, 70 } },
            { 267, { 21, 0, 225, 70 }, { 267, 0, 0, 70 } },
            { 100, { 21, 0, 79, 70 }, { 100, 0, 0, 70 } },  // the logo shrinks to what is left
            { 10, { 10, 0, 0, 70 }, { 10, 0, 0, 70 } },
        };
        // One header is resized through every case, so each layout must depend only on the current
        // size and not on the sizes before it.
        HeaderView header;
        for (const auto& c : cases)
        {
            header.setSize (c.width, 70);
            EXPECT_EQ (header.getLogoButton().getBounds(), c.logo) << c.width;
            EXPECT_EQ (header.getContentBounds(), c.content) << c.width;
        }
    });
}

TEST (HeaderView, PaintsItsBackgroundWithARuleAlongTheBottom)
{
    runOnMessageThread ([]
    {
        HeaderView header;
        header.setSize (300, 70);
        quivet::test::Canvas canvas (300, 70);
        juce::Graphics g (canvas.image);
        header.paint (g);
        // The body colour is sampled at mid height and again on row 68, just above the rule, to
        // show the fill reaches down to the rule.
        EXPECT_TRUE (quivet::test::colourIs (canvas.at (150, 30), juce::Colour (0xff424f5b)));
        EXPECT_TRUE (quivet::test::colourIs (canvas.at (150, 68), juce::Colour (0xff424f5b)));
        // All 300 pixels of row 69 must be the rule colour, so the rule spans the full width and
        // is one pixel high.
        EXPECT_EQ (quivet::test::countPixels (canvas.image, { 0, 69, 300, 1 }, juce::Colour (0xff414346)), 300);
    });
}

TEST (HeaderView, TheLogoCarriesTheMakersWelcome)
{
    runOnMessageThread ([]
    {
        HeaderView header;
        auto& logo = header.getLogoButton();
        EXPECT_EQ (logo.getName(), "Orrinfold DSP");
        EXPECT_EQ (logo.getStyle(), juce::DrawableButton::ImageFitted);
        ASSERT_NE (logo.getNormalImage(), nullptr);
        // The drawable is 888 by 80, wider than the 225 by 70 slot the logo gets, so ImageFitted
        // scales it down while keeping its proportions.
        EXPECT_EQ (logo.getNormalImage()->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 888.0f, 80.0f));
        // The tooltip must contain the support address from MakerContact, mention the community
        // and end with the sign-off text.
        const auto tip = logo.getTooltip();
        EXPECT_TRUE (tip.contains (MakerContact::supportEmail));
        EXPECT_TRUE (tip.contains ("community"));
        EXPECT_TRUE (tip.endsWith ("Happy delaying! Hallek"));
    });
}

/** A header in a root view on screen, with its logo's long presses counted. */
class LogoOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUIVET_REQUIRE_DISPLAY();
        context = quivet::test::makeOnMessageThread<StandInContext>();
        runOnMessageThread ([this]
        {
            // The foreground check is forced to report true, so whether the menu's call-out box
            // opens does not depend on which window the system treats as in front.
            CallOutBoxCallback::setForegroundCheck ([] { return true; });
            root = std::make_unique<RootView> (*context);
            header = std::make_unique<HeaderView>();
            // The header is 700 wide inside a 700 by 300 root, so the logo at x 21 to 246 contains
            // the press point onLogo (100, 35).
            header->setBounds (0, 0, 700, 70);
            root->addAndMakeVisible (*header);
            window = std::make_unique<TestWindow> (*root, juce::Rectangle<int> (100, 100, 700, 300));
            root->setBounds (0, 0, 700, 300);
        });
    }

    void TearDown() override
    {
        // If SetUp stopped before making the context, nothing else was built and there is nothing
        // to release.
        if (context == nullptr)
            return;
        // Open call-out boxes are modal; they are cancelled and the message queue settled before
        // any component goes, so no box is left on a root being destroyed.
        runOnMessageThread ([] { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); });
        quivet::test::settle();
        runOnMessageThread ([this]
        {
            // The window goes first since it shows the root; the header is then released while its
            // parent root still exists, and the foreground check is cleared so later tests get the
            // default.
            window.reset();
            header.reset();
            root.reset();
            CallOutBoxCallback::setForegroundCheck ({});
        });
        quivet::test::destroyOnMessageThread (context);
    }

    // Counts call-out boxes among the root's children whose first child is a SecretMenu; any other
    // call-out box is ignored. The walk runs on the message thread, where the child list changes.
    int openMenus()
    {
        int count = 0;
        runOnMessageThread ([&]
        {
            for (auto* child : root->getChildren())
                if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                    if (dynamic_cast<SecretMenu*> (box->getChildComponent (0)) != nullptr)
                        ++count;
        });
        return count;
    }

    bool waiting()
    {
        bool result = false;
        // Whether the logo is currently timing a long press, read on the message thread.
        runOnMessageThread ([&] { result = header->getLogoButton().isWaiting(); });
        return result;
    }

    std::unique_ptr<StandInContext> context;
    std::unique_ptr<RootView> root;
    std::unique_ptr<HeaderView> header;
    std::unique_ptr<TestWindow> window;
};

/** Where the logo is pressed. Presses and releases go to the logo's mouse listener directly:
    under a virtual display the window system reports no held button, and the framework would
    soon release one pressed through the window. */
const juce::Point<float> onLogo { 100.0f, 35.0f };

TEST_F (LogoOnScreen, HoldingTheLogoForASecondOpensTheMenuOnce)
{
    std::chrono::steady_clock::time_point start;
    runOnMessageThread ([this, &start]
    {
        auto& logo = header->getLogoButton();
        // The start time is taken just before the press, so the measured interval covers the whole
        // wait until the menu appears.
        start = std::chrono::steady_clock::now();
        logo.mouseDown (mouseEvent (logo, onLogo, juce::ModifierKeys::leftButtonModifier, onLogo));
    });
    // Right after the press the logo is timing and no menu is open yet.
    EXPECT_EQ (openMenus(), 0);
    EXPECT_TRUE (waiting());

    // waitUntil polls until exactly one menu is on the root; a false result means it never opened
    // in time.
    EXPECT_TRUE (waitUntil ([this] { return openMenus() == 1; }));
    // The framework's timers count whole milliseconds and may fire a few of them early.
    EXPECT_GE (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (980));

    // No second wait while the button stays down, and the release adds nothing.
    EXPECT_FALSE (waiting());
    runOnMessageThread ([this]
    {
        auto& logo = header->getLogoButton();
        logo.mouseUp (mouseEvent (logo, onLogo, {}, onLogo));
    });
    // Messages posted by the release run before the count is read, so a second menu opened through
    // the queue would still be seen.
    quivet::test::drainMessageThread();
    EXPECT_EQ (openMenus(), 1);
}

TEST_F (LogoOnScreen, AClickOnTheLogoDoesNothing)
{
    int clicks = 0;
    runOnMessageThread ([&]
    {
        auto& logo = header->getLogoButton();
        // clicks counts onClick calls; a full press and release through PeerMouse must leave it at
        // 0.
        logo.onClick = [&clicks] { ++clicks; };
        PeerMouse mouse (logo);
        mouse.down ({ 100, 35 });
        EXPECT_EQ (logo.getCurrentImage(), logo.getNormalImage()); // no pressed look
        mouse.up ({ 100, 35 });
    });
    // After the short press the logo has stopped timing, and once queued messages have run neither
    // a click nor a menu has come from it.
    EXPECT_FALSE (waiting());
    quivet::test::drainMessageThread();
    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (openMenus(), 0);
}

// A right-button press starts the same wait as the left, and releasing before it ends stops the
// wait without opening a menu.
TEST_F (LogoOnScreen, AnyMouseButtonStartsTheWait)
{
    runOnMessageThread ([this]
    {
        PeerMouse mouse (header->getLogoButton());
        mouse.down ({ 100, 35 }, juce::ModifierKeys::rightButtonModifier);
        EXPECT_TRUE (header->getLogoButton().isWaiting());
        mouse.up ({ 100, 35 });
        EXPECT_FALSE (header->getLogoButton().isWaiting());
    });
    EXPECT_EQ (openMenus(), 0);
}

/** The main header of an instance, on the context's shared values. */
class MainHeader : public ::testing::Test
{
protected:
    // Only the context is made here; the header is made later by build, so a test can change the
    // context first, as the missing dry/wet case does.
    void SetUp() override { context = quivet::test::makeOnMessageThread<StandInContext>(); }

    void TearDown() override
    {
        // The header is released before the context it was built on.
        runOnMessageThread ([this] { header.reset(); });
        quivet::test::destroyOnMessageThread (context);
    }

    void build (int width = 1000)
    {
        runOnMessageThread ([&]
        {
            header = std::make_unique<MainHeaderView> (*context);
            header->setSize (width, 70);
        });
    }

    std::unique_ptr<StandInContext> context;
    std::unique_ptr<MainHeaderView> header;
};

// At 1000 the button bar starts at 289 and the dry/wet section ends 7 px inside the right edge
// (803 + 190 = 993; at 700, 576 + 117 = 693). As the header narrows the bar is clipped at the
// right edge (at 500, 289 + 211) and reaches zero width at x 200, while the settings button keeps
// its 56 by 39 size and moves left.
TEST_F (MainHeader, PlacesButtonsSettingsAndDryWetRightOfTheLogo)
{
    build();
    struct Case
    {
        int width;
        juce::Rectangle<int> bar, settings, dryWet;
    };
    const Case cases[] = {
        { 1000, { 289, 16, 287, 39 }, { 661, 20, 56, 39 }, { 803, 0, 190, 70 } },
        { 700, { 289, 16, 287, 39 }, { 548, 20, 56, 39 }, { 576, 0, 117, 70 } }, // no room left for the button
        { 500, { 289, 16, 211, 39 }, { 472, 20, 56, 39 }, { 500, 0, 0, 70 } },
        { 200, { 200, 16, 0, 39 }, { 172, 20, 56, 39 }, { 200, 0, 0, 70 } },
    };
    for (const auto& c : cases)
    {
        runOnMessageThread ([&]
        {
            header->setSize (c.width, 70);
            EXPECT_EQ (header->getButtonBar().getBounds(), c.bar) << c.width;
            EXPECT_EQ (header->getSettingsButton().getBounds(), c.settings) << c.width;
            EXPECT_EQ (header->getDryWetSection().getBounds(), c.dryWet) << c.width;
        });
    }
}

TEST_F (MainHeader, TheSettingsButtonIsTheSharedMenuOpenValue)
{
    build();
    runOnMessageThread ([this]
    {
        auto& button = header->getSettingsButton();
        EXPECT_EQ (button.getName(), "Settings");
        EXPECT_EQ (button.getTooltip(), "Opens the Settings menu.");
        // The button toggles on click and has a down image distinct from its normal one, so the on
        // state shows its own picture.
        EXPECT_TRUE (button.getClickingTogglesState());
        ASSERT_NE (button.getNormalImage(), nullptr);
        EXPECT_EQ (button.getNormalImage()->getDrawableBounds().getWidth(), 200.0f);
        EXPECT_NE (button.getDownImage(), button.getNormalImage()); // the "on" picture

        // triggerClick delivers the click through the message queue, so the queue is drained
        // before the shared value is read.
        button.triggerClick();
    });
    quivet::test::drainMessageThread();
    runOnMessageThread ([this]
    {
        EXPECT_TRUE (static_cast<bool> (context->getSettingsValues().settingsMenuOpen.getValue()));
        // The menu closing itself sets the value back: the button follows without a click.
        context->getSettingsValues().settingsMenuOpen = false;
    });
    // The button learns of the value's change through a notification, so the queue is drained
    // again before its toggle state is read.
    quivet::test::drainMessageThread();
    runOnMessageThread ([this] { EXPECT_FALSE (header->getSettingsButton().getToggleState()); });
}

TEST_F (MainHeader, HandsTheDryWetParameterToItsSection)
{
    build();
    runOnMessageThread ([this]
    {
        auto& knob = header->getDryWetSection().getKnob();
        // The knob starts at the parameter's real value of 50, and a synchronous change to 80
        // lands on the parameter as 80, so the knob works in real units rather than 0 to 1.
        EXPECT_EQ (knob.getValue(), 50.0);
        knob.setValue (80.0, juce::sendNotificationSync);
        EXPECT_EQ (context->parameter (T::ParameterType_DryWet).getRealValue(), 80.0f);
    });
}

TEST_F (MainHeader, WithoutADryWetParameterTheSectionIsStillShown)
{
    // The parameter is hidden before build, so the header is constructed without one to attach.
    runOnMessageThread ([this] { context->hide (T::ParameterType_DryWet); });
    build();
    runOnMessageThread ([this]
    {
        auto& section = header->getDryWetSection();
        EXPECT_TRUE (section.isVisible());
        EXPECT_EQ (section.getKnob().getMaximum(), 10.0); // the slider's own range
        section.getKnob().setValue (3.0, juce::sendNotificationSync);
        // With no parameter behind it, moving the knob to 3 leaves the context's dry/wet value at
        // 50.
        EXPECT_EQ (context->parameter (T::ParameterType_DryWet).getRealValue(), 50.0f);
    });
}

TEST_F (MainHeader, WritesASnapshotForPeopleToLookAt)
{
    // At scale 2.0 the 1100 px wide header gives a 2200 px wide image.
    build (1100);
    juce::Image snapshot;
    runOnMessageThread ([&]
    {
        // The shared look is set only for the snapshot and cleared straight after, so the header
        // holds no pointer to it when it is destroyed.
        header->setLookAndFeel (&DelayLookAndFeel::getShared());
        snapshot = header->createComponentSnapshot (header->getLocalBounds(), true, 2.0f);
        header->setLookAndFeel (nullptr);
    });
    ASSERT_EQ (snapshot.getWidth(), 2200);
    EXPECT_TRUE (quivet::test::colourIs (snapshot.getPixelAt (4, 4), juce::Colour (0xff424f5b)));

    // The test fails only if writing header.png fails; the image is for people to inspect.
    ASSERT_TRUE (quivet::test::writeArtefact (snapshot, "header.png"));
}

} // namespace
