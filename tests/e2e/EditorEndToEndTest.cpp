// The editor end to end, in this process: a host's processor opens its editor in a window, and a
// user drives it with the mouse and the keyboard through the window's peer, as the window
// system would. What the user sees is checked by pixel probes at places computed from the
// layout; what the user hears by rendering audio through the processor.

#include "gui/EditorWindow.h"
#include "gui/PeerMouse.h"
#include "gui/RootWindow.h"
#include "gui/TimelineTestSupport.h"

#include "source/gui/components/ChannelConfigurationPopup.h"
#include "source/gui/components/MenuColours.h"
#include "source/gui/components/Palette.h"
#include "source/gui/components/MainView.h"
#include "source/gui/components/MenuView.h"
#include "source/gui/components/PopupMenu.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace quivet::test;
using Set = juce::AudioChannelSet;

class EditorSession : public ::testing::Test
{
protected:
    void SetUp() override { QUIVET_REQUIRE_DISPLAY(); }

    void TearDown() override
    {
        runOnMessageThread ([this] { window.reset(); });
        noModalWindowLeft();
    }

    void open (const Set& output)
    {
        ASSERT_TRUE (context.host().setLayout (Set::stereo(), output));
        context.host().prepare (48000.0, 512);
        settle();
        runOnMessageThread ([this] { window = std::make_unique<EditorWindow> (*context); });
        settle();
    }

    PluginEditor& editor() const { return window->get(); }
    MainView& mainView() const { return *dynamic_cast<MainView*> (editor().getRootView().getComponentStack().top()); }
    MenuView& menu() const { return mainView().getSettingsMenu(); }

    /** The centre of a component, in the editor's coordinates. Message thread. */
    juce::Point<int> centreOf (juce::Component& c) const
    {
        return editor().getLocalArea (&c, c.getLocalBounds()).getCentre();
    }

    /** A left click at a point of the editor, through the window's peer. */
    void click (juce::Point<int> inEditor)
    {
        runOnMessageThread ([&] { PeerMouse (editor()).click (inEditor); });
        settle();
    }

    void clickOn (juce::Component& c)
    {
        juce::Point<int> at;
        runOnMessageThread ([&] { at = centreOf (c); });
        click (at);
    }

    /** Clicks at a point of the editor until the component given has the keyboard, then sends
        the keys through the window's peer. Both happen in one turn of the message loop: windows
        of other tests on the display may take the window system's focus at any time, and the
        framework lets go of the keyboard when that news arrives. */
    bool clickAndType (juce::Point<int> inEditor, juce::Component& mustHaveKeyboard, const std::vector<juce::KeyPress>& keys)
    {
        bool typed = false;
        for (int attempt = 0; attempt < 50 && ! typed; ++attempt)
        {
            runOnMessageThread ([&]
            {
                PeerMouse (editor()).click (inEditor);
                if (! mustHaveKeyboard.hasKeyboardFocus (true))
                    return;
                for (const auto& key : keys)
                    editor().getPeer()->handleKeyPress (key);
                typed = true;
            });
        }
        settle();
        return typed;
    }

    static std::vector<juce::KeyPress> keysOf (const juce::String& text)
    {
        std::vector<juce::KeyPress> keys;
        for (auto c : text)
            keys.emplace_back ((int) c, juce::ModifierKeys(), c);
        return keys;
    }

    juce::Image snapshot (const juce::String& name = {})
    {
        juce::Image image;
        runOnMessageThread ([&] { image = window->snapshot (name); });
        return image;
    }

    EditorContext context;
    std::unique_ptr<EditorWindow> window;
};

/** Where a point of a grid row lies in the editor, with the grid scrolled to its start. */
juce::Point<int> inGrid (int x, int y)
{
    return { MainView::parameterColumnWidth + x, MainView::heightAboveGrid + y };
}

/** The first row's (Volume's) pixel at a time line's x in the grid, clear of its value lines. */
constexpr int probeY = 30;

TEST_F (EditorSession, SettingsTempoAndSubdivisionFromTheMenu)
{
    open (Set::stereo());
    const auto separatorProbe = [this]
    {
        juce::Point<int> at;
        runOnMessageThread ([&] { at = editor().getLocalArea (&menu().separator, menu().separator.getLocalBounds()).getCentre(); });
        return at;
    }();
    auto image = snapshot ("session-0-opened.png");
    EXPECT_TRUE (colourIs (image.getPixelAt (separatorProbe.x, separatorProbe.y), Palette::timelineBackground));

    // Settings opens the menu.
    clickOn (mainView().getHeader().getSettingsButton());
    runOnMessageThread ([this] { EXPECT_TRUE (menu().isVisible()); });
    image = snapshot ("session-1-settings.png");
    EXPECT_TRUE (colourIs (image.getPixelAt (separatorProbe.x, separatorProbe.y), MenuColours::rule));

    // Tooltips: the root view makes its tooltip window.
    runOnMessageThread ([this] { EXPECT_EQ (editor().getRootView().getTooltipWindow(), nullptr); });
    clickOn (menu().tooltips.button);
    runOnMessageThread ([this]
    {
        EXPECT_TRUE (context->isTooltipsEnabled());
        EXPECT_NE (editor().getRootView().getTooltipWindow(), nullptr);
    });

    // Sync off: the tempo field can be typed into; 95 and Return.
    runOnMessageThread ([this] { EXPECT_TRUE (menu().bpmEditor.editor.isReadOnly()); });
    clickOn (menu().syncToHost.button);
    runOnMessageThread ([this] { EXPECT_FALSE (menu().bpmEditor.editor.isReadOnly()); });
    juce::Point<int> field;
    runOnMessageThread ([&] { field = centreOf (menu().bpmEditor); });
    auto keys = keysOf ("95");
    keys.insert (keys.begin(), juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a')); // select all
    keys.emplace_back (juce::KeyPress::returnKey);
    ASSERT_TRUE (clickAndType (field, menu().bpmEditor.editor, keys));
    runOnMessageThread ([this]
    {
        EXPECT_EQ (menu().bpmEditor.editor.getText(), "95.0");
        EXPECT_FALSE (context->isHostSyncEnabled());
        EXPECT_DOUBLE_EQ (context->getOwnBpm(), 95.0);
    });
    snapshot ("session-2-tempo.png");

    // The taps moved: 0.25 bar of 4/4 at 95 BPM is 30315.8 samples at 48 kHz (the host's play
    // head still says 120, which would put it at 24000).
    {
        const auto output = context.host().process (HostedProcessor::impulse (2, 64000), 512);
        const auto loudestNear = [&output] (int from, int to)
        {
            int at = from;
            float peak = 0.0f;
            for (int i = from; i < to; ++i)
                if (const auto v = std::abs (output.getSample (0, i)); v > peak)
                {
                    peak = v;
                    at = i;
                }
            return std::make_pair (at, peak);
        };
        const auto [first, firstPeak] = loudestNear (1000, 45000);
        const auto [second, secondPeak] = loudestNear (45000, 64000);
        const auto beat = 60.0 / 95.0 * 48000.0;
        EXPECT_NEAR (first, beat, 1.0);
        EXPECT_NEAR (second, 2.0 * beat, 1.0);
        EXPECT_GT (firstPeak, 0.1f);
        EXPECT_GT (secondPeak, 0.1f);
        EXPECT_LT (std::abs (output.getSample (0, 24000)), 1.0e-3f);
    }

    // Subdivision 1/16: a grid line every 18.75 px, the first at 60 + 18.75 in the grid.
    const auto gridLine = inGrid (78, probeY);
    image = snapshot();
    EXPECT_TRUE (colourIs (image.getPixelAt (gridLine.x, gridLine.y), Palette::timelineBackground));
    clickOn (menu().subdivisionValue);
    runOnMessageThread ([this] { ASSERT_NE (menu().getDivisionMenu(), nullptr); });
    snapshot ("session-3-subdivision.png");
    clickOn (*menu().getDivisionMenu()->divisionButtons[4]);
    runOnMessageThread ([this]
    {
        EXPECT_EQ (context->getGridSettings().division, 16);
        EXPECT_EQ (menu().subdivisionValue.label.getText(), "1/16");
    });
    image = snapshot ("session-4-sixteenths.png");
    EXPECT_TRUE (colourIs (image.getPixelAt (gridLine.x, gridLine.y), Palette::rowLine.darker (0.5f)));

    // A press outside the panel (over the grid) closes the menu and makes no point.
    click (inGrid (400, 60));
    runOnMessageThread ([this]
    {
        EXPECT_FALSE (menu().isVisible());
        EXPECT_FALSE ((bool) context->getSettingsValues().settingsMenuOpen.getValue());
        EXPECT_EQ (context->getDelayLineList().getIds().size(), 4u);
    });
    image = snapshot ("session-5-closed.png");
    EXPECT_TRUE (colourIs (image.getPixelAt (separatorProbe.x, separatorProbe.y), Palette::timelineBackground));
}

TEST_F (EditorSession, ChoosingFivePointOneShowsSevenTiles)
{
    // A 7.1.4 host with stereo chosen: four tiles and rows.
    ASSERT_TRUE (context.host().setLayout (Set::stereo(), Set::create7point1point4()));
    runOnMessageThread ([this] { context->getPluginChannelConfiguration().setPreferredChannelSet (Set::stereo(), false); });
    open (Set::create7point1point4());

    const auto visibleTiles = [this]
    {
        int n = 0;
        runOnMessageThread ([&]
        {
            for (auto* tile : mainView().getParameterColumn().getTiles())
                n += tile->isVisible() ? 1 : 0;
        });
        return n;
    };
    // The second tile and the second row: green (Pan) in stereo, blue (Center) in 5.1.
    const auto secondTile = juce::Rectangle<int> (0, MainView::heightAboveGrid + 150, MainView::parameterColumnWidth, 140);
    const auto secondRow = juce::Rectangle<int> (MainView::parameterColumnWidth, MainView::heightAboveGrid + 150, 733, 140);
    EXPECT_EQ (visibleTiles(), 4);
    auto image = snapshot ("session-6-stereo.png");
    EXPECT_GT (countPixels (image, secondTile, Palette::panGreen, 40), 50);
    EXPECT_EQ (countPixels (image, secondTile, Palette::volumeBlue, 40), 0);
    EXPECT_GT (countPixels (image, secondRow, Palette::panGreen, 40), 100);

    clickOn (mainView().getHeader().getSettingsButton());
    clickOn (menu().channelConfigButton);
    ChannelConfigurationPopup* popup = nullptr;
    runOnMessageThread ([&]
    {
        if (auto* dialog = RootWindow::currentDialog())
            popup = dynamic_cast<ChannelConfigurationPopup*> (dialog->getContentComponent());
        EXPECT_FALSE (menu().isVisible()) << "the menu closes as the popup opens";
    });
    ASSERT_NE (popup, nullptr);
    snapshot ("session-7-channels.png");

    clickOn (popup->outputButton);
    juce::Component* fivePointOne = nullptr;
    runOnMessageThread ([&]
    {
        auto* list = RootWindow::currentDialog();
        ASSERT_NE (list, nullptr);
        std::function<void (juce::Component&)> find = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* row = dynamic_cast<PopupMenu::TextItem*> (child); row != nullptr && row->text == "5.1 Surround")
                    fivePointOne = row;
                find (*child);
            }
        };
        find (*list);
    });
    ASSERT_NE (fivePointOne, nullptr);
    snapshot ("session-8-output-list.png");
    clickOn (*fivePointOne);
    runOnMessageThread ([&]
    {
        EXPECT_EQ (context->getPluginChannelConfiguration().getRunningChannelConfiguration().output, Set::create5point1());
        EXPECT_EQ (popup->outputButton.getButtonText(), "5.1 Surround");
    });
    clickOn (popup->closeButton);
    EXPECT_TRUE (noModalWindowLeft());
    settle();

    EXPECT_EQ (visibleTiles(), 7);
    runOnMessageThread ([this] { EXPECT_EQ (mainView().getGrid().getNumVisibleRows(), 7); });
    image = snapshot ("session-9-five-point-one.png");
    EXPECT_GT (countPixels (image, secondTile, Palette::volumeBlue, 40), 50);
    EXPECT_EQ (countPixels (image, secondTile, Palette::panGreen, 40), 0);
    EXPECT_GT (countPixels (image, secondRow, Palette::volumeBlue, 40), 100);
}

TEST_F (EditorSession, ControlShiftPlusZoomsAndTheMaximumWidthFollows)
{
    open (Set::stereo());
    runOnMessageThread ([this] { EXPECT_EQ (editor().getConstrainer()->getMaximumWidth(), 167 + 1260); });

    // At zoom 1.2 a beat is 90 px: a beat line at 60 + 90 in the grid, where there was none.
    const auto beatLine = inGrid (150, probeY);
    auto image = snapshot();
    EXPECT_TRUE (colourIs (image.getPixelAt (beatLine.x, beatLine.y), Palette::timelineBackground));

    // A click on the header's empty part gives the main view the keyboard.
    const auto zoomIn = juce::KeyPress ('+', juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier), '+');
    ASSERT_TRUE (clickAndType ({ 258, 35 }, mainView(), { zoomIn }));
    runOnMessageThread ([this]
    {
        EXPECT_DOUBLE_EQ (context->getTimelineSettings().zoom, 1.2);
        EXPECT_EQ (mainView().getGrid().getWidth(), 1500);
        EXPECT_EQ (editor().getConstrainer()->getMaximumWidth(), 167 + 1500);
    });
    image = snapshot ("session-10-zoomed.png");
    EXPECT_TRUE (colourIs (image.getPixelAt (beatLine.x, beatLine.y), Palette::rowLine));

    // Ctrl+Shift+) resets, Ctrl+Z is taken and does nothing.
    const auto shiftCtrl = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (clickAndType ({ 258, 35 }, mainView(),
                               { juce::KeyPress (')', shiftCtrl, ')'), juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z') }));
    runOnMessageThread ([this]
    {
        EXPECT_DOUBLE_EQ (context->getTimelineSettings().zoom, 1.0);
        EXPECT_EQ (context->getDelayLineList().getIds().size(), 4u);
    });
}

} // namespace
