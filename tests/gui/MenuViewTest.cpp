#include "MenuTestSupport.h"

#include "common/juce/SystemInformation.h"
#include "source/gui/components/DesktopServices.h"
#include "source/gui/components/MakerContact.h"
#include "source/gui/components/MenuView.h"

#include "plugin/HostedProcessor.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
using quivet::test::LogCapture;
using quivet::test::StandInContext;
using quivet::test::runOnMessageThread;
using quivet::test::settle;

// The line is compared with a fixed text, then split at the " | build " marker. Each half must
// appear, with its label and line break, in the basic build information, so a change to either
// source fails one of the two contains checks.
TEST (MenuViewText, TheVersionLineIsTheBuildsOwnVersionAndBuildNumber)
{
    EXPECT_EQ (MenuView::versionText(), "v2.5.3 | build 386");

    // Made of the same definitions as the build information of the log and the diagnostics.
    const juce::String buildInformation (zorv::getBasicBuildInformation());
    // Both calls drop the marker itself: upToFirstOccurrenceOf keeps the text before it and
    // fromFirstOccurrenceOf the text after it.
    const auto version = MenuView::versionText().upToFirstOccurrenceOf (" | build ", false, false);
    const auto build = MenuView::versionText().fromFirstOccurrenceOf (" | build ", false, false);
    EXPECT_TRUE (buildInformation.contains ("Project version string:   " + version + "\n"));
    EXPECT_TRUE (buildInformation.contains ("Project build number:     " + build + "\n"));
}

// Each row pairs a division and a type with the text shown. The text is "1/" plus the division,
// then "." for dotted, "t" for triplet and nothing for normal. The row with 3 shows that a
// division which is not a power of two is still written as given.
TEST (MenuViewText, SubdivisionValueTable)
{
    struct Case
    {
        std::int32_t division;
        flat::DivisionType type;
        const char* shown;
    };
    const Case cases[] = {
        { 4, flat::DivisionType_Normal, "1/4" },   { 8, flat::DivisionType_Dotted, "1/8." },
        { 16, flat::DivisionType_Triplet, "1/16t" }, { 32, flat::DivisionType_Triplet, "1/32t" },
        { 1, flat::DivisionType_Normal, "1/1" },   { 3, flat::DivisionType_Normal, "1/3" },
    };
    for (const auto& c : cases)
    {
        // Only division and divisionType are set and every other grid field keeps its default, so
        // the text is expected to depend on these two alone.
        flat::GridSettingsT grid;
        grid.division = c.division;
        grid.divisionType = c.type;
        EXPECT_EQ (MenuView::subdivisionText (grid), c.shown);
    }
}

// An empty optional means the text is refused. Leading spaces and words after the number are
// accepted, as "  95" and "95 bpm" show. Zero, negatives including "-0", non-numbers, infinities
// and NaN are refused. "1e39" is refused because, read as a float, it overflows to infinity.
TEST (MenuViewText, TypedTempoTable)
{
    struct Case
    {
        const char* typed;
        std::optional<double> bpm;
    };
    const Case cases[] = {
        { "95", 95.0 },       { "  95", 95.0 },    { "120.25", 120.25 }, { "1200", 1200.0 },
        { "95 bpm", 95.0 },   { "0.5", 0.5 },      { "abc", {} },        { "", {} },
        { "0", {} },          { "-5", {} },        { "-0", {} },         { "inf", {} },
        { "nan", {} },        { "-inf", {} },      { "1e39", {} }, // beyond a float: infinite
    };
    // The streamed text names the typed string, since a failure would otherwise not tell which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ (MenuView::parseTempo (c.typed), c.bpm) << "typed \"" << c.typed << "\"";
}

TEST (MenuViewText, TempoShownWithOneDecimalHalvesAwayFromZero)
{
    struct Case
    {
        double bpm;
        const char* shown;
    };
    const Case cases[] = {
        { 120.0, "120.0" }, { 120.25, "120.3" }, { 95.0, "95.0" },    { 1200.0, "1200.0" },
        { 120.04, "120.0" }, { 99.95, "100.0" }, { 0.05, "0.1" },     { 60.15, "60.2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MenuView::formatTempo (c.bpm), c.shown) << c.bpm;
}

/** A settings menu on a stand-in context, as large as the main view. */
class MenuViewTest : public ::testing::Test
{
protected:
    // The context is made first because the menu takes it by reference. The 900 by 549 size
    // matches the main view, which is what gives the layout test its fixed numbers.
    void SetUp() override
    {
        runOnMessageThread ([this]
        {
            context = std::make_unique<StandInContext>();
            menu = std::make_unique<MenuView> (*context);
            menu->setBounds (0, 0, 900, 549);
        });
    }

    void TearDown() override
    {
        runOnMessageThread ([this]
        {
            // The menu goes before the context it was built on, the reverse of SetUp, so it never
            // outlives that context.
            menu.reset();
            context.reset();
        });
    }

    std::unique_ptr<StandInContext> context;
    std::unique_ptr<MenuView> menu;
};

// A row's label and its control share one tooltip, so hovering either shows the same text, and the
// channel config button has none. After the table the test checks the captions, the caption font
// height and colour, and the version field: read-only, caret at 0, text equal to versionText.
TEST_F (MenuViewTest, RowsTextsAndTooltips)
{
    runOnMessageThread ([this]
    {
        const auto subdivision = juce::String ("Lets you choose different subdivisions for the Quivet Delay editor window. The "
                                               "subdivisions do not change the tempo of the delays, they just help you "
                                               "visualise the beats better and let you snap to grid to the subdivision of "
                                               "your liking.");
        // fromUTF8 reads the curly quotation marks in these two texts as UTF-8, so they compare
        // equal to the tooltips.
        const auto tempo = juce::String::fromUTF8 ("If “Sync to host” is enabled, this field will show the tempo of the DAW and "
                                                   "the text field becomes read-only. When “Sync to host” is disabled you can "
                                                   "enter a custom tempo.");
        const auto sync = juce::String ("When sync to host is enabled, Quivet Delay will read the BPM and time signature "
                                        "from your DAW and the BPM text field becomes read-only.");
        const auto snap = juce::String::fromUTF8 ("Snap to grid places the delay points exactly on the vertical lines in the "
                                                  "Quivet Delay editor window. You can change the subdivision with the "
                                                  "“Subdivisions” function in the settings menu.");
        const auto tips = juce::String ("Enables/disables the popup window tooltips.");
        const auto about = juce::String ("Link to www.example.com");
        const auto version = juce::String ("Version info for Quivet Delay. When writing support, please provide this "
                                           "info. Double click to select all info.");

        struct Case
        {
            juce::SettableTooltipClient& client;
            juce::String tip;
        };
        const Case cases[] = {
            { menu->subdivisionLabel, subdivision }, { menu->subdivisionValue.label, subdivision },
            { menu->bpmLabel, tempo },               { menu->bpmEditor.editor, tempo },
            { menu->syncToHost.label, sync },        { menu->syncToHost.button, sync },
            { menu->snapToGrid.label, snap },        { menu->snapToGrid.button, snap },
            { menu->tooltips.label, tips },          { menu->tooltips.button, tips },
            { menu->channelConfigButton, {} },       { menu->aboutLabel, about },
            { menu->aboutLink, about },              { menu->versionEditor, version },
        };
        // An index loop is used instead of a range loop so that a failure can name its row.
        for (int i = 0; i < (int) std::size (cases); ++i)
            EXPECT_EQ (cases[i].client.getTooltip(), cases[i].tip) << "row " << i;

        EXPECT_EQ (menu->subdivisionLabel.getText(), "Subdivision");
        EXPECT_EQ (menu->bpmLabel.getText(), "BPM");
        EXPECT_EQ (menu->syncToHost.label.getText(), "Sync to host");
        EXPECT_EQ (menu->snapToGrid.label.getText(), "Snap to grid");
        EXPECT_EQ (menu->tooltips.label.getText(), "Tooltips");
        EXPECT_EQ (menu->channelConfigButton.getButtonText(), "Channel config");
        EXPECT_EQ (menu->channelConfigButton.textMargin, 7);
        EXPECT_EQ (menu->aboutLabel.getText(), "About");
        for (auto* label : { &menu->subdivisionLabel, &menu->bpmLabel, &menu->aboutLabel, &menu->tooltips.label })
        {
            EXPECT_EQ (label->getFont().getHeight(), 15.0f);
            EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffa0a7ac));
        }

        EXPECT_EQ (menu->versionEditor.getText(), "v2.5.3 | build 386");
        EXPECT_TRUE (menu->versionEditor.isReadOnly());
        EXPECT_EQ (menu->versionEditor.getCaretPosition(), 0);
        EXPECT_TRUE (menu->subdivisionValue.getWantsKeyboardFocus());
        EXPECT_FALSE (menu->aboutLink.getClickingTogglesState());
    });
}

// The panel and every child have fixed bounds for a 900 by 549 menu. The table follows the order
// in which children are added, not their position. Snap to grid comes before sync to host although
// it sits lower (185 against 148), and the channel config button comes last but one although it
// sits above the about row (257 against 311).
TEST_F (MenuViewTest, LayoutAndChildOrder)
{
    runOnMessageThread ([this]
    {
        EXPECT_EQ (menu->panelBounds, juce::Rectangle<int> (600, 54, 162, 335));
        struct Case
        {
            juce::Component& child;
            juce::Rectangle<int> bounds;
        };
        // In the order the children are added, back to front.
        const Case cases[] = {
            { menu->subdivisionLabel, { 615, 74, 75, 22 } }, { menu->subdivisionValue, { 695, 74, 47, 22 } },
            { menu->bpmLabel, { 615, 111, 75, 22 } },        { menu->bpmEditor, { 695, 111, 47, 22 } },
            { menu->snapToGrid, { 620, 185, 122, 22 } },     { menu->syncToHost, { 620, 148, 122, 22 } },
            { menu->tooltips, { 620, 222, 122, 22 } },       { menu->separator, { 620, 295, 122, 1 } },
            { menu->aboutLabel, { 615, 311, 100, 22 } },     { menu->aboutLink, { 720, 311, 22, 22 } },
            { menu->channelConfigButton, { 613, 257, 136, 25 } }, { menu->versionEditor, { 615, 348, 122, 21 } },
        };
        // ASSERT ends the test on a different count, because indexing children by table position
        // would then compare the wrong components.
        ASSERT_EQ (menu->getNumChildComponents(), (int) std::size (cases));
        for (int i = 0; i < (int) std::size (cases); ++i)
        {
            EXPECT_EQ (cases[i].child.getBounds(), cases[i].bounds) << "child " << i;
            EXPECT_EQ (menu->getChildComponent (i), &cases[i].child) << "child " << i;
        }

        // The subdivision menu covers the whole settings menu, in front of everything.
        menu->toggleDivisionMenu();
        // One toggle opens the division menu. It must fill the menu's local bounds and be the last
        // child, which puts it in front. ASSERT stops the test on null so the next lines never
        // dereference it.
        ASSERT_NE (menu->getDivisionMenu(), nullptr);
        EXPECT_EQ (menu->getDivisionMenu()->getBounds(), menu->getLocalBounds());
        EXPECT_EQ (menu->getChildComponent (menu->getNumChildComponents() - 1), menu->getDivisionMenu());
        // The second toggle closes it again, leaving getDivisionMenu null.
        menu->toggleDivisionMenu();
        EXPECT_EQ (menu->getDivisionMenu(), nullptr);
    });
}

// The first block reads what the view took from the context at construction. The changes after it
// reach the rows only through notifications, so settle() runs before each block of checks.
TEST_F (MenuViewTest, RowsShowTheContextsValues)
{
    runOnMessageThread ([this]
    {
        // Replayed at construction: host sync on, the host's tempo not known yet.
        EXPECT_EQ (menu->bpmEditor.editor.getText(), "0.0");
        EXPECT_TRUE (menu->bpmEditor.editor.isReadOnly());
        EXPECT_FALSE (menu->bpmEditor.editor.isEnabled());
        EXPECT_TRUE (menu->syncToHost.button.getToggleState());
        EXPECT_FALSE (menu->tooltips.button.getToggleState());
        EXPECT_EQ (menu->subdivisionValue.label.getText(), "1/4");

        // The true argument makes 98 the host's tempo. The synced field then shows 98.0, and once
        // sync is off it shows the own tempo 120.0 instead. Changing only the division type turns
        // 1/4 into 1/4t.
        context->setBpm (98.0, true, nullptr);
        context->updateGridSettings ([] (flat::GridSettingsT& grid) { grid.divisionType = flat::DivisionType_Triplet; });
        context->setTooltipsEnabled (true);
    });
    settle();
    runOnMessageThread ([this]
    {
        EXPECT_EQ (menu->bpmEditor.editor.getText(), "98.0");
        EXPECT_EQ (menu->subdivisionValue.label.getText(), "1/4t");
        EXPECT_TRUE (menu->tooltips.button.getToggleState());

        // Sync off through its row: the field shows the own tempo and becomes editable.
        menu->syncToHost.button.triggerClick();
    });
    settle();
    runOnMessageThread ([this]
    {
        EXPECT_FALSE (context->isHostSyncEnabled());
        EXPECT_FALSE (menu->syncToHost.button.getToggleState());
        EXPECT_EQ (menu->bpmEditor.editor.getText(), "120.0");
        EXPECT_FALSE (menu->bpmEditor.editor.isReadOnly());
        EXPECT_TRUE (menu->bpmEditor.editor.isEnabled());

        // The context switched tooltips on above, so this click turns them off, and the change is
        // read back from the context after settling.
        menu->tooltips.button.triggerClick();
    });
    settle();
    runOnMessageThread ([this] { EXPECT_FALSE (context->isTooltipsEnabled()); });
}

// The row follows the shared value in the context's settings in both directions: writing the value
// updates the button, and clicking the button writes the value.
TEST_F (MenuViewTest, SnapToGridFollowsTheSharedValueBothWays)
{
    runOnMessageThread ([this]
    {
        EXPECT_FALSE (menu->snapToGrid.button.getToggleState());
        context->settings.snapToGrid = true;
    });
    settle(); // a value tells its listeners later
    runOnMessageThread ([this]
    {
        EXPECT_TRUE (menu->snapToGrid.button.getToggleState());
        menu->snapToGrid.button.triggerClick();
    });
    settle();
    runOnMessageThread ([this]
    {
        EXPECT_FALSE (menu->snapToGrid.button.getToggleState());
        // getValue returns a var, so static_cast<bool> turns it into a flag for the check.
        EXPECT_FALSE (static_cast<bool> (context->settings.snapToGrid.getValue()));
    });
}

/** The tempo field: a finite tempo above 0 is applied; anything else changes nothing, is logged
    once and the field shows the tempo in force again. */
TEST_F (MenuViewTest, TypedTempoTable)
{
    struct Case
    {
        const char* typed;
        double bpm;
        const char* shown;
        bool refused;
    };
    // bpm is the own tempo expected after Return; every refused row expects 120.0 because each row
    // starts from 120. shown is the field's text afterwards: the formatted new tempo, or the
    // formatted 120.0 after a refusal. The last row stays "120" as typed, because applying a tempo
    // that is already in force sends no notification.
    const Case cases[] = {
        { "95", 95.0, "95.0", false },    { "120.25", 120.25, "120.3", false }, { "1200", 1200.0, "1200.0", false },
        { "abc", 120.0, "120.0", true },  { "0", 120.0, "120.0", true },         { "-5", 120.0, "120.0", true },
        { "inf", 120.0, "120.0", true },  { "nan", 120.0, "120.0", true },
        // Already in force: the context ignores it, so no notification rewrites the field.
        { "120", 120.0, "120", false },
    };

    // Host sync is turned off first, because while synced the field is read-only and shows the
    // host's tempo, as RowsShowTheContextsValues shows.
    runOnMessageThread ([this] { context->setHostSyncEnabled (false, nullptr); });
    settle();

    for (const auto& c : cases)
    {
        // Every row starts from 120, so a refused text shows up as the tempo staying at 120 and an
        // accepted one as a change.
        runOnMessageThread ([this] { context->setBpm (120.0, false, nullptr); });
        settle();

        // A capture per row makes the count of "Typed tempo" lines belong to this row alone: one
        // for a refused text, none otherwise.
        LogCapture log;
        runOnMessageThread ([&]
        {
            // setText with false sends no change message, so only the onReturnKey call below
            // applies the text.
            menu->bpmEditor.editor.setText (c.typed, false);
            menu->bpmEditor.editor.onReturnKey(); // what Return runs
        });
        settle();
        runOnMessageThread ([&]
        {
            EXPECT_EQ (context->getOwnBpm(), c.bpm) << "typed \"" << c.typed << "\"";
            EXPECT_EQ (menu->bpmEditor.editor.getText(), c.shown) << "typed \"" << c.typed << "\"";
        });
        EXPECT_EQ (log.countContaining ("Typed tempo"), c.refused ? 1 : 0) << "typed \"" << c.typed << "\"";
    }
}

// The hooks route the about link's URL to a lambda that records it and returns answer as the
// result of opening it. The second hook is left null.
TEST_F (MenuViewTest, TheAboutLinkOpensTheMakersAddressThroughTheHook)
{
    std::vector<juce::URL> opened;
    bool answer = true;
    DesktopServices::ScopedHooks hooks ([&] (const juce::URL& url)
    {
        opened.push_back (url);
        return answer;
    }, nullptr);

    LogCapture log;
    runOnMessageThread ([this] { menu->aboutLink.triggerClick(); });
    settle();
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].toString (true), MakerContact::webAddress);
    EXPECT_FALSE (log.contains ("Failed to open URL in default browser."));

    // A false answer means the open failed. The link is still passed to the hook, and an
    // error-level line is expected in the log.
    answer = false;
    runOnMessageThread ([this] { menu->aboutLink.triggerClick(); });
    settle();
    EXPECT_EQ (opened.size(), 2u);
    EXPECT_TRUE (log.contains (spdlog::level::err, "Failed to open URL in default browser."));
}

// With no root view around the menu, the click is expected to open no modal component but still
// set settingsMenuOpen back to false.
TEST_F (MenuViewTest, WithoutARootViewChannelConfigShowsNothingButTheMenuCloses)
{
    runOnMessageThread ([this]
    {
        context->settings.settingsMenuOpen = true;
        menu->channelConfigButton.triggerClick();
    });
    settle();
    runOnMessageThread ([this]
    {
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_FALSE (static_cast<bool> (context->settings.settingsMenuOpen.getValue()));
    });
}

// Once the context is destroyed the menu reports none, and every row action must do nothing. No
// division menu opens, and the typed tempo stays raw text instead of being reformatted. The final
// settle lets any posted message run while the context is gone.
TEST_F (MenuViewTest, WithTheContextGoneTheRowsChangeNothing)
{
    runOnMessageThread ([this]
    {
        context.reset();
        EXPECT_EQ (menu->getPluginContext(), nullptr);
        menu->bpmEditor.editor.setText ("95", false);
        menu->bpmEditor.editor.onReturnKey();
        menu->syncToHost.button.triggerClick();
        menu->tooltips.button.triggerClick();
        menu->toggleDivisionMenu();
        EXPECT_EQ (menu->getDivisionMenu(), nullptr);
        EXPECT_EQ (menu->bpmEditor.editor.getText(), "95"); // typed, never applied
    });
    settle();
}

/** "95", save, restore: the tempo comes back through the processor's saved state. */
TEST (MenuViewTempo, ATypedTempoSurvivesSaveAndRestore)
{
    // The processor serves as the context here. settle lets whatever it posted run before sync is
    // changed and the menu is built on it.
    quivet::test::HostedProcessor source;
    settle();

    std::unique_ptr<MenuView> menu;
    runOnMessageThread ([&] { source->setHostSyncEnabled (false, nullptr); });
    settle();
    runOnMessageThread ([&]
    {
        menu = std::make_unique<MenuView> (*source);
        menu->bpmEditor.editor.setText ("95", false);
        menu->bpmEditor.editor.onReturnKey();
    });
    settle();
    runOnMessageThread ([&]
    {
        EXPECT_EQ (source->getOwnBpm(), 95.0);
        EXPECT_EQ (menu->bpmEditor.editor.getText(), "95.0");
        // The menu is destroyed before saving, so the saved state comes from the processor alone.
        menu.reset();
    });

    // The restored processor must have own tempo 95 and host sync off. A new view on it must show
    // 95.0 straight away, without a settle, from the values it reads at construction.
    const auto state = source.save();
    quivet::test::HostedProcessor restored;
    restored.restore (state);
    settle();
    runOnMessageThread ([&]
    {
        EXPECT_EQ (restored->getOwnBpm(), 95.0);
        EXPECT_FALSE (restored->isHostSyncEnabled());
        MenuView view (*restored);
        EXPECT_EQ (view.bpmEditor.editor.getText(), "95.0");
    });
}

} // namespace
