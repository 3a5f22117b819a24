// The main view: its layout at any size, the optional level meter, its size answers, the key
// commands, the settings menu following the shared flag, the viewports in step, and the shadow.

#include "TimelineTestSupport.h"

#include "source/gui/components/HorizontalDropShadow.h"
#include "source/gui/components/MainView.h"

#include "common/juce/StartupOptions.h"
#include "source/plugin/MainPluginProcessor.h"
#include "source/plugin/SettingsValues.h"

#include "support/LogCapture.h"
#include "support/ScopedTemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace quivet::test;
using Set = juce::AudioChannelSet;
using Rect = juce::Rectangle<int>;

/** The processor's engine, settings, command manager and meter behind a context of its own:
    its start-up options come from the given text (none: no file), and it counts the size
    requests the views make. */
class ViewContext : public PluginContext
{
public:
    // Keeps a reference to the processor, so the processor must outlive this context. The start-up
    // options are read from the given file, which may not exist.
    ViewContext (MainPluginProcessor& p, const juce::File& optionsFile) : processor (p), options (optionsFile) {}

    // Every getter from here to the meter forwards to the processor, so the view under test shares
    // the processor's engine, settings, command manager and meter. Only the start-up options
    // belong to this context.
    DelayLineList& getDelayLineList() override { return processor.getDelayLineList(); }
    const juce::Array<juce::AudioProcessorParameter*>& getParameters() const override { return processor.getParameters(); }
    SettingsValues& getSettingsValues() override { return processor.getSettingsValues(); }
    juce::ApplicationCommandManager& getCommandManager() override { return processor.getCommandManager(); }
    LevelMeter& getLevelMeter() override { return processor.getLevelMeter(); }
    StartupOptions& getStartupOptions() override { return options; }
    PluginChannelConfiguration& getPluginChannelConfiguration() override { return processor.getPluginChannelConfiguration(); }
    // These two only count their calls and schedule nothing with a host. Tests can then check how
    // often the view asked for a new size or for new size limits.
    void scheduleSizeUpdate() override { ++sizeUpdates; }
    void scheduleSizeLimitsUpdate() override { ++sizeLimitsUpdates; }

    // Touched only on the message thread, through runOnMessageThread in the tests.
    int sizeUpdates = 0;
    int sizeLimitsUpdates = 0;

private:
    MainPluginProcessor& processor;
    StartupOptions options;
};

// Each test gets a fresh processor and temporary folder. The context and view are created in
// build, and each later build replaces them.
class MainViewTest : public ::testing::Test
{
protected:
    // Prepared for stereo, as a host has it before it opens the editor.
    void SetUp() override { setLayout (Set::stereo(), Set::stereo()); }

    // The view is released before the context it was built over. Both are released on the message
    // thread, where JUCE components must be destroyed.
    void TearDown() override
    {
        runOnMessageThread ([this]
        {
            view.reset();
            viewContext.reset();
        });
    }

    // A failed layout change aborts only this helper, not the calling test. settle lets whatever
    // the preparation queued run before a view is built.
    void setLayout (const Set& in, const Set& out)
    {
        ASSERT_TRUE (processor.host().setLayout (in, out));
        processor.host().prepare();
        settle();
    }

    /** Builds the view over a context whose options file holds the text (none: no file). */
    void build (const std::optional<std::string>& options = std::nullopt, int width = 900, int height = 549)
    {
        // The file is deleted first, so a case without text cannot read the file a previous case
        // wrote.
        const auto file = folder.get().getChildFile (".quivetdelay");
        file.deleteFile();
        if (options.has_value())
        {
            ASSERT_TRUE (file.replaceWithText (*options));
        }
        runOnMessageThread ([&]
        {
            // The old view goes before its context is replaced, so it never outlives the context
            // it was built over.
            view.reset();
            viewContext = std::make_unique<ViewContext> (*processor, file);
            view = std::make_unique<MainView> (*viewContext);
            // Setting the bounds triggers the layout the tests then inspect.
            view->setBounds (0, 0, width, height);
        });
    }

    // Reads the zoom held in the shared timeline settings on the message thread, after whatever
    // settle has already run.
    double zoom() const
    {
        double z = 0.0;
        runOnMessageThread ([&] { z = viewContext->getTimelineSettings().zoom; });
        return z;
    }

    EditorContext processor;
    ScopedTemporaryFolder folder;
    std::unique_ptr<ViewContext> viewContext;
    std::unique_ptr<MainView> view;
};

//==============================================================================================
TEST_F (MainViewTest, LaysOutEveryAreaAtAnySize)
{
    // Expected bounds for each child at one size. An empty meter rectangle marks cases without the
    // meter, where it is not checked.
    struct Case
    {
        int width, height;
        bool meter;
        Rect header, shadow, levelMeter, parameters, beatsHeader, zoomIn, zoomOut, grid;
    };
    // Worked numbers at 900 x 549: the header takes 70 pixels, the beats header the next 29 (70 to
    // 99), and the grid the remaining 450. The column is 167 wide, leaving the grid 900 - 167 =
    // 733. With the meter, its 144-pixel column leaves 756, so the grid shrinks to 589. The zoom
    // buttons then move from 875 and 854 to 731 and 710: still 25 and 46 pixels in from the right
    // edge.
    const Case cases[] = {
        // The editor's opening size.
        { 900, 549, false, { 0, 0, 900, 70 }, { 0, 70, 900, 8 }, {}, { 0, 99, 167, 450 }, { 167, 70, 733, 29 },
          { 875, 75, 19, 19 }, { 854, 75, 19, 19 }, { 167, 99, 733, 450 } },
        // The meter's column at the right, from under the header to the bottom.
        { 900, 549, true, { 0, 0, 900, 70 }, { 0, 70, 900, 8 }, { 756, 70, 144, 479 }, { 0, 99, 167, 450 },
          { 167, 70, 589, 29 }, { 731, 75, 19, 19 }, { 710, 75, 19, 19 }, { 167, 99, 589, 450 } },
        // Narrower than the column and the meter: the meter first, the column what is left.
        { 200, 549, true, { 0, 0, 200, 70 }, { 0, 70, 200, 8 }, { 56, 70, 144, 479 }, { 0, 99, 56, 450 },
          { 56, 70, 0, 29 }, { 56, 75, 0, 19 }, { 56, 75, 0, 19 }, { 56, 99, 0, 450 } },
        // Lower than the header: it takes everything.
        { 900, 50, false, { 0, 0, 900, 50 }, { 0, 50, 900, 8 }, {}, { 0, 50, 167, 0 }, { 167, 50, 733, 0 },
          { 875, 50, 19, 0 }, { 854, 50, 19, 0 }, { 167, 50, 733, 0 } },
    };

    // Each case rebuilds the view, so one case's options file cannot affect the next.
    for (const auto& c : cases)
    {
        build (c.meter ? std::optional<std::string> ("show_level_meter = true\n") : std::nullopt, c.width, c.height);
        runOnMessageThread ([&]
        {
            const auto label = juce::String (c.width) + " x " + juce::String (c.height) + (c.meter ? " with meter" : "");
            // The settings menu covers the whole view at every size, including the narrow and the
            // low case.
            EXPECT_EQ (view->getSettingsMenu().getBounds(), Rect (0, 0, c.width, c.height)) << label;
            EXPECT_EQ (view->getHeader().getBounds(), c.header) << label;
            EXPECT_EQ (view->getShadow().getBounds(), c.shadow) << label;
            if (c.meter)
            {
                EXPECT_EQ (view->getLevelMeter().getBounds(), c.levelMeter) << label;
            }
            EXPECT_EQ (view->getParameterViewport().getBounds(), c.parameters) << label;
            EXPECT_EQ (view->getBeatsHeader().getBounds(), c.beatsHeader) << label;
            EXPECT_EQ (view->getZoomInButton().getBounds(), c.zoomIn) << label;
            EXPECT_EQ (view->getZoomOutButton().getBounds(), c.zoomOut) << label;
            EXPECT_EQ (view->getGridViewport().getBounds(), c.grid) << label;

            // The contents: the column as tall as its visible tiles (four in stereo), the grid
            // as wide as the timeline (4 bars at zoom 1) and as tall as all its rows.
            EXPECT_EQ (view->getParameterColumn().getBounds(), Rect (0, 0, 167, 600)) << label;
            // The grid widths in this file (1260 at zoom 1, 1500 at 1.2, 2460 at 2) all fit 60
            // plus 1200 times the zoom.
            EXPECT_EQ (view->getGrid().getWidth(), 1260) << label;
            // Four stereo rows of 150 each give 600, the same height as the column.
            EXPECT_EQ (view->getGrid().getHeight(), 600) << label;
        });
    }
}

TEST_F (MainViewTest, StacksItsChildrenWithTheMenuBehindTheColumnAndTheButtons)
{
    for (const bool meter : { false, true })
    {
        build (meter ? std::optional<std::string> ("show_level_meter = 1\n") : std::nullopt);
        runOnMessageThread ([&]
        {
            auto& v = *view;
            // The expected order is the child order, back to front in JUCE. The settings menu sits
            // above the grid, the beats header and the shadow, but below the parameter viewport,
            // the meter and both zoom buttons.
            std::vector<juce::Component*> expected { &v.getHeader(), &v.getGridViewport(), &v.getBeatsHeader(), &v.getShadow(),
                                                     &v.getSettingsMenu(), &v.getParameterViewport() };
            // The meter is a child only when shown, and then it comes just before the two buttons.
            if (meter)
                expected.push_back (&v.getLevelMeter());
            expected.push_back (&v.getZoomInButton());
            expected.push_back (&v.getZoomOutButton());

            const auto& children = v.getChildren();
            // The count is asserted first so the index loop cannot read past the children.
            ASSERT_EQ ((size_t) children.size(), expected.size()) << meter;
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ (children[(int) i], expected[i]) << meter << " at " << i;

            EXPECT_EQ (v.getParameterColumn().getParentComponent(), v.getParameterViewport().getViewedComponent()->getParentComponent());
            EXPECT_EQ (v.getGridViewport().getViewedComponent(), &v.getGrid());
            EXPECT_EQ (v.getZoomInButton().getName(), "Zoom In");
            EXPECT_EQ (v.getZoomOutButton().getName(), "Zoom Out");
            EXPECT_NE (v.getZoomInButton().getIcon(), nullptr);
            EXPECT_NE (v.getZoomOutButton().getIcon(), nullptr);

            // The column's viewport scrolls by dragging anywhere and shows no bars.
            auto& parameters = v.getParameterViewport();
            EXPECT_EQ (parameters.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::all);
            EXPECT_FALSE (parameters.isVerticalScrollBarShown());
            EXPECT_FALSE (parameters.isHorizontalScrollBarShown());
        });
    }
}

// Each case writes its own options file, or none, and rebuilds the view before checking it.
TEST_F (MainViewTest, TheStartUpOptionsDecideOnTheLevelMeter)
{
    struct Case
    {
        std::optional<std::string> file;
        bool shown;
    };
    // Only a boolean true or a nonzero integer shows the meter. A missing file, empty text, false,
    // zero, a string, a float such as 1.5 and an array all leave it hidden.
    const Case cases[] = {
        { std::nullopt, false },
        { "", false },
        { "show_level_meter = false\n", false },
        { "show_level_meter = 0\n", false },
        { "show_level_meter = \"yes\"\n", false },
        { "show_level_meter = 1.5\n", false },
        { "show_level_meter = true\n", true },
        { "show_level_meter = 5\n", true },
        { "show_level_meter = [ 1 ]\n", false },
    };
    for (const auto& c : cases)
    {
        build (c.file);
        runOnMessageThread ([&]
        {
            const auto label = c.file.value_or ("no file");
            EXPECT_EQ (view->isLevelMeterShown(), c.shown) << label;
            auto& meter = view->getLevelMeter();
            // Hidden means the meter is never added to the view, not just made invisible.
            EXPECT_EQ (meter.getParentComponent() == view.get(), c.shown) << label;
            EXPECT_EQ (meter.isVisible(), c.shown) << label;
            // Subscribed to the processor's stereo output meter only when shown.
            EXPECT_EQ (meter.getNumChannels(), c.shown ? 2 : 0) << label;
            // Without the meter the grid reaches the right edge.
            EXPECT_EQ (view->getGridViewport().getRight(), c.shown ? 756 : 900) << label;
        });
    }
}

//==============================================================================================
TEST_F (MainViewTest, AnswersTheEditorsSizeQuestionsFromTheGrid)
{
    struct Case
    {
        Set output;
        int requested, minimum, maximum;
    };
    // Three rows at most are asked for; one is the least; all the visible rows the most.
    const Case cases[] = {
        { Set::stereo(), 549, 249, 699 },
        { Set::create5point1(), 549, 249, 1149 },
        { Set::create7point1point4(), 549, 249, 1299 },
    };
    // Rows are 150 pixels under the 99-pixel headers. Requested 549 = 99 + 3 x 150, minimum 249 =
    // 99 + 150. The maximum is 99 plus 150 per visible row: 699 for four stereo rows, and 1149 and
    // 1299 for 7 and 8 rows.
    for (const auto& c : cases)
    {
        // The output layout decides how many rows the grid has. The input stays stereo throughout.
        setLayout (Set::stereo(), c.output);
        build();
        runOnMessageThread ([&]
        {
            const auto label = c.output.getDescription();
            EXPECT_EQ (view->getRequestedHeight(), c.requested) << label;
            EXPECT_EQ (view->getMinimumHeight(), c.minimum) << label;
            EXPECT_EQ (view->getMaximumHeight(), c.maximum) << label;
            // No width is requested and there is no minimum width. The maximum is the column plus
            // the grid, 167 + 1260 at zoom 1.
            EXPECT_EQ (view->getRequestedWidth(), std::nullopt) << label;
            EXPECT_EQ (view->getMinimumWidth(), std::nullopt) << label;
            EXPECT_EQ (view->getMaximumWidth(), 167 + 1260) << label;
        });
    }

    // The maximum width follows the grid's width, the meter's column not counted.
    build ("show_level_meter = true\n");
    runOnMessageThread ([this]
    {
        // With the sync strategy the new zoom reaches the grid within this call, so its width is
        // already 2460 on the next line.
        viewContext->updateTimelineSettings ([] (flat::TimelineSettingsT& t) { t.zoom = 2.0; }, zorv::CallbackStrategy::sync);
        EXPECT_EQ (view->getGrid().getWidth(), 2460);
        // Even with the meter shown, only the column and the grid count: 167 + 2460.
        EXPECT_EQ (view->getMaximumWidth(), 167 + 2460);
    });
}

//==============================================================================================
TEST_F (MainViewTest, RegistersFourCommandsWithTheirDefaultKeys)
{
    build();
    runOnMessageThread ([this]
    {
        juce::Array<juce::CommandID> ids;
        view->getAllCommands (ids);
        // The ids come back in this order. The same ids are used below through MainView's
        // zoomInCommand, zoomOutCommand, resetZoomCommand and undoCommand.
        EXPECT_EQ (ids, (juce::Array<juce::CommandID> { 1, 2, 3, 4 }));

        // The three zoom keys need both shift and command. Undo needs command alone.
        const auto shiftCommand = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier);
        struct Case
        {
            juce::CommandID id;
            const char* name;
            const char* category;
            juce::KeyPress key;
        };
        const Case cases[] = {
            { 1, "Zoom In", "Zoom", juce::KeyPress (43, shiftCommand, 0) },
            { 2, "Zoom Out", "Zoom", juce::KeyPress (95, shiftCommand, 0) },
            { 3, "Reset Zoom", "Zoom", juce::KeyPress (41, shiftCommand, 0) },
            { 4, "Undo", "Undo/Redo", juce::KeyPress (122, juce::ModifierKeys::commandModifier, 0) },
        };
        // The processor's manager is checked as well as the view's own answers, so registration is
        // tested rather than assumed.
        auto& manager = viewContext->getCommandManager();
        for (const auto& c : cases)
        {
            juce::ApplicationCommandInfo info (c.id);
            view->getCommandInfo (c.id, info);
            EXPECT_EQ (info.shortName, c.name);
            EXPECT_EQ (info.description, c.name);
            EXPECT_EQ (info.categoryName, c.category);
            EXPECT_EQ (info.flags, 0);
            // Asserted so the index 0 read below is valid.
            ASSERT_EQ (info.defaultKeypresses.size(), 1) << c.name;
            EXPECT_EQ (info.defaultKeypresses[0], c.key) << c.name;

            // Registered with the processor's manager, keys included.
            const auto* registered = manager.getCommandForID (c.id);
            ASSERT_NE (registered, nullptr) << c.name;
            EXPECT_EQ (registered->shortName, c.name);
            // Checks the manager's key mapping table too, not only the default key list.
            EXPECT_TRUE (manager.getKeyMappings()->getKeyPressesAssignedToCommand (c.id).contains (c.key)) << c.name;
        }

        // Any other id leaves the info as it was.
        juce::ApplicationCommandInfo other (9);
        // Id 9 is outside the four commands, so the view must leave this info untouched.
        other.shortName = "untouched";
        view->getCommandInfo (9, other);
        EXPECT_EQ (other.shortName, "untouched");
        EXPECT_TRUE (other.defaultKeypresses.isEmpty());

        // With no next target, commands the view does not handle go no further along the chain.
        EXPECT_EQ (view->getNextCommandTarget(), nullptr);
    });
}

TEST_F (MainViewTest, ZoomCommandsStepByAFifthAndStopAtTheLimits)
{
    build();
    // Runs the command on the message thread, then settles so queued updates land. It returns
    // whether the view claimed the command.
    const auto perform = [this] (juce::CommandID id)
    {
        bool handled = false;
        runOnMessageThread ([&] { handled = view->perform (juce::ApplicationCommandTarget::InvocationInfo (id)); });
        settle();
        return handled;
    };
    const auto limitsUpdates = [this]
    {
        int n = 0;
        runOnMessageThread ([&] { n = viewContext->sizeLimitsUpdates; });
        return n;
    };

    // Zoom in multiplies by 1.2 (1 to 1.2). Zoom out multiplies by 0.8 (1.2 to 0.96), so one step
    // out does not undo one step in. Each step asks once for new size limits.
    EXPECT_TRUE (perform (MainView::zoomInCommand));
    EXPECT_DOUBLE_EQ (zoom(), 1.2);
    EXPECT_EQ (limitsUpdates(), 1);
    EXPECT_TRUE (perform (MainView::zoomOutCommand));
    EXPECT_DOUBLE_EQ (zoom(), 0.96);
    EXPECT_EQ (limitsUpdates(), 2);

    // A reset goes straight back to 1.0 from 0.96.
    EXPECT_TRUE (perform (MainView::resetZoomCommand));
    EXPECT_DOUBLE_EQ (zoom(), 1.0);
    EXPECT_EQ (limitsUpdates(), 2) << "a reset asks for no new limits";

    // Forty steps overshoot both limits. 1.2 to the 13th is about 10.7, so the zoom stops at 10.0.
    // From 10, sixteen steps of 0.8 give about 0.28, so it stops at 0.3.
    for (int i = 0; i < 40; ++i)
        perform (MainView::zoomInCommand);
    EXPECT_DOUBLE_EQ (zoom(), 10.0);
    for (int i = 0; i < 40; ++i)
        perform (MainView::zoomOutCommand);
    EXPECT_DOUBLE_EQ (zoom(), 0.3);
    EXPECT_TRUE (perform (MainView::resetZoomCommand));
    EXPECT_DOUBLE_EQ (zoom(), 1.0);

    // The zoom reaches the grid later, on the message thread: it is not applied at once.
    runOnMessageThread ([this]
    {
        // Within one message-thread call the queued update has not run yet, so the grid is still
        // 1260 wide. Only after settle does it reach 1500.
        view->perform (juce::ApplicationCommandTarget::InvocationInfo (MainView::zoomInCommand));
        EXPECT_EQ (view->getGrid().getWidth(), 1260);
    });
    settle();
    runOnMessageThread ([this] { EXPECT_EQ (view->getGrid().getWidth(), 1500); });
}

TEST_F (MainViewTest, UndoOnlyLogsAndOtherCommandsAreNotHandled)
{
    build();
    LogCapture log;
    runOnMessageThread ([this]
    {
        // Undo is claimed but only logs. Ids 5 and 0 are not claimed, and perform returns false
        // for them.
        EXPECT_TRUE (view->perform (juce::ApplicationCommandTarget::InvocationInfo (MainView::undoCommand)));
        EXPECT_FALSE (view->perform (juce::ApplicationCommandTarget::InvocationInfo (5)));
        EXPECT_FALSE (view->perform (juce::ApplicationCommandTarget::InvocationInfo (0)));
    });
    settle();
    EXPECT_TRUE (log.contains (spdlog::level::info, "Silently ignoring undo command."));
    // Nothing else moved: the zoom is unchanged and neither size counter was bumped.
    EXPECT_DOUBLE_EQ (zoom(), 1.0);
    runOnMessageThread ([this]
    {
        EXPECT_EQ (viewContext->sizeLimitsUpdates, 0);
        EXPECT_EQ (viewContext->sizeUpdates, 0);
    });
}

TEST_F (MainViewTest, TheZoomButtonsRunTheZoomCommands)
{
    build();
    // JUCE delivers triggerClick asynchronously, so settle runs the click before the zoom is read.
    runOnMessageThread ([this] { view->getZoomInButton().triggerClick(); });
    settle();
    EXPECT_DOUBLE_EQ (zoom(), 1.2);
    runOnMessageThread ([this] { view->getZoomOutButton().triggerClick(); });
    settle();
    EXPECT_DOUBLE_EQ (zoom(), 0.96);
    // Two clicks made two limit requests, matching the commands they run.
    runOnMessageThread ([this] { EXPECT_EQ (viewContext->sizeLimitsUpdates, 2); });
}

//==============================================================================================
TEST_F (MainViewTest, TheSettingsMenuFollowsTheSharedFlag)
{
    // The flag lives in the processor's settings, so it survives each rebuild of the view within
    // this test.
    auto& flag = processor->getSettingsValues().settingsMenuOpen;

    // Closed when built: hidden at once.
    build();
    // Checked straight after build with no settle, so hiding a closed menu happens during
    // construction.
    runOnMessageThread ([this] { EXPECT_FALSE (view->getSettingsMenu().isVisible()); });

    // Opened by the header's button: shown on the next turn of the message loop.
    runOnMessageThread ([this]
    {
        // The click is asynchronous here too; the settle after it runs the click and then the
        // flag's update of the menu.
        view->getHeader().getSettingsButton().triggerClick();
    });
    settle();
    runOnMessageThread ([&]
    {
        EXPECT_TRUE ((bool) flag.getValue());
        EXPECT_TRUE (view->getSettingsMenu().isVisible());

        // A press outside the menu's panel closes it through the view's close function.
        auto& menu = view->getSettingsMenu();
        // The press sets the flag false at once, inside this call. The menu and the header's
        // button only follow after the next settle.
        menu.mouseDown (mouseEvent (menu, { 100.0f, 300.0f }, left, { 100.0f, 300.0f }));
        EXPECT_FALSE ((bool) flag.getValue());
    });
    settle();
    runOnMessageThread ([this]
    {
        EXPECT_FALSE (view->getSettingsMenu().isVisible());
        // The header's settings button mirrors the flag, so it is untoggled once the flag closes
        // the menu.
        EXPECT_FALSE (view->getHeader().getSettingsButton().getToggleState());
    });

    // Open when built: shown at once.
    runOnMessageThread ([&] { flag = true; });
    build();
    // With the flag already true, the new view reads it while being built and shows the menu
    // without a settle.
    runOnMessageThread ([this] { EXPECT_TRUE (view->getSettingsMenu().isVisible()); });
    // Puts the shared flag back and lets its pending update run while the view still exists.
    runOnMessageThread ([&] { flag = false; });
    settle();
}

//==============================================================================================
TEST_F (MainViewTest, TheThreeViewportsScrollInStep)
{
    build();
    // Reads all three positions in one message-thread call: grid, beats header, then parameter
    // column.
    const auto positions = [this]
    {
        std::array<juce::Point<int>, 3> p;
        runOnMessageThread ([&]
        {
            p = { view->getGridViewport().getViewPosition(), view->getBeatsHeader().getViewport().getViewPosition(),
                  view->getParameterViewport().getViewPosition() };
        });
        return p;
    };

    // The tiles up and down: the grid follows, the beats header stays.
    runOnMessageThread ([this] { view->getParameterViewport().setViewPosition (0, 150); });
    // No settle is needed here: the other viewports follow within the same call.
    auto p = positions();
    EXPECT_EQ (p[0], juce::Point<int> (0, 150));
    EXPECT_EQ (p[1], juce::Point<int> (0, 0));

    // The grid sideways: the beats header follows, the tiles stay.
    runOnMessageThread ([this] { view->getGridViewport().setViewPosition (300, 150); });
    p = positions();
    EXPECT_EQ (p[1].getX(), 300);
    EXPECT_EQ (p[2], juce::Point<int> (0, 150));

    // The beats header sideways: the grid follows on that axis only.
    runOnMessageThread ([this] { view->getBeatsHeader().getViewport().setViewPosition (150, 0); });
    p = positions();
    // The grid keeps the vertical 150 it had before; only its x follows the beats header.
    EXPECT_EQ (p[0], juce::Point<int> (150, 150));
    EXPECT_EQ (p[2], juce::Point<int> (0, 150));
}

TEST_F (MainViewTest, OpensAtTheSavedScrollOnEveryViewport)
{
    // This name is never created in the folder, so the context has no options file and shows no
    // meter.
    const auto file = folder.get().getChildFile ("none");
    runOnMessageThread ([&]
    {
        viewContext = std::make_unique<ViewContext> (*processor, file);
        flat::TimelineSettingsT t;
        t.numBars = 4;
        t.zoom = 1.0;
        t.scrollX = 1.5;
        t.scrollY = 1.0;
        // The settings are stored before any view exists, so the view must take its start scroll
        // from them.
        viewContext->setTimelineSettings (t);
    });
    settle();
    runOnMessageThread ([&]
    {
        view = std::make_unique<MainView> (*viewContext);
        view->setBounds (0, 0, 900, 549);
    });
    settle();
    runOnMessageThread ([&]
    {
        // Scroll is held in bars and rows. 1.5 bars x 300 pixels per bar at zoom 1 (1200 / 4 bars)
        // gives 450. 1.0 row x 150 pixels (600 / 4 rows) gives 150.
        EXPECT_EQ (view->getGridViewport().getViewPosition(), juce::Point<int> (450, 150));
        EXPECT_EQ (view->getBeatsHeader().getViewport().getViewPositionX(), 450);
        EXPECT_EQ (view->getParameterViewport().getViewPositionY(), 150);
        // The saved values are unchanged after layout, so opening the view did not write back a
        // different scroll.
        EXPECT_DOUBLE_EQ (viewContext->getTimelineSettings().scrollX, 1.5);
        EXPECT_DOUBLE_EQ (viewContext->getTimelineSettings().scrollY, 1.0);
    });
}

//==============================================================================================
TEST (HorizontalDropShadow, FadesQuadraticallyFromAlphaSixtyToNothing)
{
    runOnMessageThread ([]
    {
        // The gradient has 12 stops: one at the start, ten in between, and one at the end with
        // zero alpha.
        const auto gradient = HorizontalDropShadow::makeGradient (8.0f);
        ASSERT_EQ (gradient.getNumColours(), 12);
        EXPECT_EQ (gradient.getColour (0), juce::Colour (0x3c000000));
        EXPECT_EQ (gradient.getColour (11).getAlpha(), 0);
        // Stop k (by position) at 0.05 + 0.1 k: alpha 60 x (1 - position)^2.
        for (int k = 0; k < 10; ++k)
        {
            const auto position = 0.05 + 0.1 * k;
            EXPECT_NEAR (gradient.getColourPosition (k + 1), position, 1.0e-9);
            // Worked: k = 0 sits at 0.05, with alpha 60 x 0.9025 = 54.15. k = 9 sits at 0.95, with
            // alpha 60 x 0.0025 = 0.15. The tolerance of 1 allows for alpha being a whole number.
            EXPECT_NEAR (gradient.getColour (k + 1).getAlpha(), 60.0 * (1.0 - position) * (1.0 - position), 1.0) << position;
        }

        HorizontalDropShadow shadow;
        shadow.setSize (50, 8);
        bool takesClicks = true, childrenTakeClicks = true;
        // The shadow takes no clicks, so presses pass through to whatever lies beneath it.
        shadow.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        EXPECT_FALSE (takesClicks) << "presses reach the beats header under it";
        // The canvas matches the shadow's 50 x 8 size, so every pixel painted can be read.
        Canvas canvas (50, 8);
        juce::Graphics g (canvas.image);
        shadow.paint (g);
        // Starts above the largest alpha, 255, so the first row always passes. Each row after it
        // must then be strictly lighter than the one above.
        int previous = 256;
        for (int y = 0; y < 8; ++y)
        {
            const auto pixel = canvas.at (25, y);
            // Red stays at zero: the shadow is black, and only its alpha changes.
            EXPECT_EQ (pixel.getRed(), 0);
            EXPECT_LT (pixel.getAlpha(), previous) << y;
            previous = pixel.getAlpha();
        }
        EXPECT_GE (canvas.at (25, 0).getAlpha(), 45);
        EXPECT_LE (canvas.at (25, 7).getAlpha(), 2);
        // The same across the width.
        EXPECT_EQ (canvas.at (0, 3), canvas.at (49, 3));
    });
}

} // namespace
