// The settings menu in an editor's root view, driven by presses and keys through the window.

#include "MenuTestSupport.h"
#include "PeerMouse.h"
#include "RootWindow.h"

#include "source/gui/components/ChannelConfigurationPopup.h"
#include "source/gui/components/MenuView.h"
#include "source/gui/components/TextButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using quivet::test::clickThroughPeer;
using quivet::test::PeerMouse;
using quivet::test::StandInContext;
using quivet::test::RootWindow;
using quivet::test::runOnMessageThread;
using quivet::test::settle;
using quivet::test::waitUntil;

/** Stands in for the main view: the menu over the whole view, a column in front of it, and a
    close function that hides the menu as the main view does (through the shared value). */
class MenuHost : public juce::Component,
                 private juce::Value::Listener
{
public:
    explicit MenuHost (PluginContext& context) : menu (context), menuOpen (context.getSettingsValues().settingsMenuOpen)
    {
        addAndMakeVisible (menu);
        front.setButtonText ("In front");
        front.onClick = [this] { ++frontClicks; };
        addAndMakeVisible (front);

        menu.setOnClose ([this]
        {
            ++closes;
            menuOpen = 0;
        });
        menuOpen.addListener (this);
        valueChanged (menuOpen);
    }

    ~MenuHost() override { menuOpen.removeListener (this); }

    void resized() override
    {
        menu.setBounds (getLocalBounds());
        front.setBounds (0, 99, 167, 100);
    }

    MenuView menu;
    TextButton front;
    juce::Value menuOpen;
    int closes = 0;
    int frontClicks = 0;

private:
    void valueChanged (juce::Value& value) override { menu.setVisible (static_cast<bool> (value.getValue())); }
};

class SettingsMenuWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUIVET_REQUIRE_DISPLAY();
        runOnMessageThread ([this]
        {
            context = std::make_unique<StandInContext>();
            context->channels.setPluginChannelConfiguration ({ juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() });
            context->settings.settingsMenuOpen = true;
            window = std::make_unique<RootWindow> (*context, [this] (PluginContext& c)
            {
                auto made = std::make_unique<MenuHost> (c);
                host = made.get();
                return made;
            });
        });
        settle();
    }

    void TearDown() override
    {
        runOnMessageThread ([this]
        {
            window.reset();
            context.reset();
        });
        quivet::test::noModalWindowLeft();
    }

    MenuView& menu() const { return host->menu; }

    void press (juce::Point<int> inMenu)
    {
        runOnMessageThread ([&] { clickThroughPeer (menu(), inMenu); });
        settle();
    }

    bool menuShown() const
    {
        bool shown = false;
        runOnMessageThread ([&] { shown = menu().isVisible(); });
        return shown;
    }

    bool divisionMenuOpen() const
    {
        bool open = false;
        runOnMessageThread ([&] { open = menu().getDivisionMenu() != nullptr; });
        return open;
    }

    std::unique_ptr<StandInContext> context;
    std::unique_ptr<RootWindow> window;
    MenuHost* host = nullptr;
};

TEST_F (SettingsMenuWindow, APressInsideThePanelKeepsItOpenAndOneOutsideClosesIt)
{
    ASSERT_TRUE (menuShown());
    runOnMessageThread ([this] { window->snapshot ("settings-menu.png"); });

    press ({ 606, 300 }); // the panel, between rows
    EXPECT_TRUE (menuShown());
    EXPECT_EQ (host->closes, 0);

    press ({ 300, 300 }); // the transparent surroundings
    EXPECT_FALSE (menuShown());
    EXPECT_GE (host->closes, 1);
    runOnMessageThread ([this] { EXPECT_FALSE (static_cast<bool> (context->settings.settingsMenuOpen.getValue())); });
}

TEST_F (SettingsMenuWindow, APressOnAComponentInFrontWorksItAndClosesTheMenu)
{
    runOnMessageThread ([this] { clickThroughPeer (host->front, { 50, 50 }); });
    settle();
    EXPECT_EQ (host->frontClicks, 1);
    EXPECT_FALSE (menuShown());
}

TEST_F (SettingsMenuWindow, TheSubdivisionMenuOpensUnderItsValueAndClosesStepByStep)
{
    press ({ 718, 85 }); // the subdivision value
    ASSERT_TRUE (divisionMenuOpen());
    runOnMessageThread ([this] { window->snapshot ("subdivision-menu.png"); });

    // A press on one of its rows works the row and leaves both menus open.
    press ({ 760, 234 }); // 1/16
    EXPECT_TRUE (divisionMenuOpen());
    runOnMessageThread ([this]
    {
        EXPECT_EQ (context->getGridSettings().division, 16);
        EXPECT_EQ (menu().subdivisionValue.label.getText(), "1/16");
    });

    // A press on the settings panel beside it closes only the subdivision menu, and the row
    // under the press ("Channel config") is not operated.
    press ({ 640, 270 });
    EXPECT_FALSE (divisionMenuOpen());
    EXPECT_TRUE (menuShown());
    runOnMessageThread ([] { EXPECT_EQ (RootWindow::currentDialog(), nullptr); });

    // A press on the value itself while open closes it too, rather than opening it again.
    press ({ 718, 85 });
    ASSERT_TRUE (divisionMenuOpen());
    press ({ 718, 85 });
    EXPECT_FALSE (divisionMenuOpen());

    // Outside both panels: both close.
    press ({ 718, 85 });
    ASSERT_TRUE (divisionMenuOpen());
    press ({ 300, 450 });
    EXPECT_FALSE (divisionMenuOpen());
    EXPECT_FALSE (menuShown());
}

TEST_F (SettingsMenuWindow, ChannelConfigOpensThePopupCentredOnTheEditorAndHidesTheMenu)
{
    press ({ 640, 270 });
    juce::DialogWindow* dialog = nullptr;
    ASSERT_TRUE (waitUntil ([&]
    {
        runOnMessageThread ([&] { dialog = RootWindow::currentDialog(); });
        return dialog != nullptr;
    }));
    runOnMessageThread ([&]
    {
        ASSERT_NE (dynamic_cast<ChannelConfigurationPopup*> (dialog->getContentComponent()), nullptr);
        const auto root = window->view().getLocalBounds();
        EXPECT_EQ (dialog->getParentComponent(), &window->view());
        EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> ((root.getWidth() - 260) / 2, (root.getHeight() - 230) / 2, 260, 230));
    });
    EXPECT_FALSE (menuShown());
    runOnMessageThread ([this] { EXPECT_FALSE (static_cast<bool> (context->settings.settingsMenuOpen.getValue())); });
}

TEST_F (SettingsMenuWindow, TypingATempoAndReturnAppliesIt)
{
    runOnMessageThread ([this] { context->setHostSyncEnabled (false, nullptr); });
    settle();

    auto& field = host->menu.bpmEditor.editor;
    bool focused = false;
    // The window may have to ask for the focus more than once while other tests' windows come
    // and go.
    for (int attempt = 0; attempt < 50 && ! focused; ++attempt)
        runOnMessageThread ([&]
        {
            clickThroughPeer (field, { 20, 10 });
            focused = field.hasKeyboardFocus (false);
        });
    ASSERT_TRUE (focused);

    runOnMessageThread ([&]
    {
        auto* peer = field.getPeer();
        for (const auto key : { juce::KeyPress ('9', {}, '9'), juce::KeyPress ('5', {}, '5'),
                                juce::KeyPress (juce::KeyPress::returnKey) })
            peer->handleKeyPress (key);
    });
    EXPECT_TRUE (waitUntil ([&]
    {
        juce::String shown;
        runOnMessageThread ([&] { shown = field.getText(); });
        return shown == "95.0";
    }));
    runOnMessageThread ([&]
    {
        EXPECT_EQ (context->getOwnBpm(), 95.0);
        EXPECT_FALSE (field.hasKeyboardFocus (true));
    });
}

TEST_F (SettingsMenuWindow, ADoubleClickSelectsTheWholeVersionLine)
{
    runOnMessageThread ([this]
    {
        auto& version = host->menu.versionEditor;
        ASSERT_NE (version.getPeer(), nullptr);
        PeerMouse (version).doubleClick ({ 12, 10 });
        EXPECT_EQ (version.getHighlightedText(), "v2.5.3 | build 386");
    });
}

} // namespace
