// The editor window: its size answers and limits, size updates through the processor, and the
// editor's life next to its processor's.

#include "EditorWindow.h"
#include "TimelineTestSupport.h"

#include "source/gui/components/DelayLookAndFeel.h"
#include "source/gui/components/MainView.h"
#include "source/gui/components/PluginEditor.h"

#include "support/ScopedTemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace quivet::test;
using Set = juce::AudioChannelSet;

// Holds the editor constrainer's minimum and maximum sizes so that a whole set of limits can be
// compared in one expectation.
struct Limits
{
    int minWidth, minHeight, maxWidth, maxHeight;

    bool operator== (const Limits& other) const
    {
        return minWidth == other.minWidth && minHeight == other.minHeight && maxWidth == other.maxWidth && maxHeight == other.maxHeight;
    }

    // Lets gtest print both sides of a failed comparison, for example "900 x 249 .. 1427 x 699",
    // instead of raw bytes.
    friend std::ostream& operator<< (std::ostream& out, const Limits& l)
    {
        return out << l.minWidth << " x " << l.minHeight << " .. " << l.maxWidth << " x " << l.maxHeight;
    }
};

// Each test gets a fresh EditorContext with a stereo-in, stereo-out layout already prepared, and
// opens its editor window only when it calls open().
class Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUIVET_REQUIRE_DISPLAY();
        // The tests expect three rows at this layout (900 x 549); other layouts change the row
        // count and the height limits.
        setLayout (Set::stereo(), Set::stereo());
    }

    void TearDown() override
    {
        // The window and its components are destroyed on the message thread, before the context
        // they show is destroyed.
        runOnMessageThread ([this] { window.reset(); });
    }

    void open()
    {
        runOnMessageThread ([this] { window = std::make_unique<EditorWindow> (*context); });
    }

    void setLayout (const Set& in, const Set& out)
    {
        // ASSERT inside a helper only returns from the helper, so a refused layout stops the
        // preparation but not the calling test.
        ASSERT_TRUE (context.host().setLayout (in, out));
        context.host().prepare();
        settle();
    }

    /** The limits the editor has set. Message thread. */
    Limits limits() const
    {
        // This reads the constrainer without switching threads, so callers must already be inside
        // runOnMessageThread.
        auto* c = window->get().getConstrainer();
        return { c->getMinimumWidth(), c->getMinimumHeight(), c->getMaximumWidth(), c->getMaximumHeight() };
    }

    juce::Rectangle<int> size() const
    {
        juce::Rectangle<int> bounds;
        // The bounds are copied out on the message thread so the test thread can compare them
        // afterwards.
        runOnMessageThread ([&] { bounds = window->get().getLocalBounds(); });
        return bounds;
    }

    // This assumes the top of the root view's stack is a MainView, which holds while no test has
    // popped it.
    MainView& mainView() const { return *dynamic_cast<MainView*> (window->get().getRootView().getComponentStack().top()); }

    EditorContext context;
    std::unique_ptr<EditorWindow> window;
};

TEST_F (Editor, OpensAtTheMainViewsSizeWithinItsLimits)
{
    open();
    runOnMessageThread ([this]
    {
        auto& editor = window->get();
        // The heights fit rows of 150 under 99 for the two headers: 99 + 3 * 150 = 549.
        EXPECT_EQ (editor.getLocalBounds(), juce::Rectangle<int> (900, 549)) << "three rows, the header and the beats header";
        // Never narrower than 900; up to the tile column and the whole grid; one row to all four.
        EXPECT_EQ (limits(), (Limits { 900, 249, 1427, 699 }));
        EXPECT_TRUE (editor.isResizable());

        // The root view fills the editor, the main view on its stack, the resizer in the corner.
        EXPECT_EQ (editor.getRootView().getBounds(), editor.getLocalBounds());
        EXPECT_NE (dynamic_cast<MainView*> (editor.getRootView().getComponentStack().top()), nullptr);
        EXPECT_EQ (editor.getRootView().getComponentStack().size(), 1);
        bool corner = false;
        for (auto* child : editor.getChildren())
            if (auto* resizer = dynamic_cast<juce::ResizableCornerComponent*> (child))
                corner = resizer->getBounds().getBottomRight() == editor.getLocalBounds().getBottomRight();
        EXPECT_TRUE (corner);
        EXPECT_EQ (context->getActiveEditor(), &editor);
        window->snapshot ("editor-default.png");
    });
}

TEST_F (Editor, WithoutAViewThatAnswersItUsesTheFallBacks)
{
    open();
    runOnMessageThread ([this]
    {
        auto& editor = window->get();
        // Popping the main view leaves no view to ask, so updateSize falls back to 900 x 550 and
        // the limits fall back to a 10000 x 1000 maximum.
        editor.getRootView().getComponentStack().pop();
        editor.updateSize();
        EXPECT_EQ (editor.getLocalBounds(), juce::Rectangle<int> (900, 550));
        EXPECT_EQ (limits(), (Limits { 900, 249, 10000, 1000 }));
    });
}

TEST_F (Editor, AMaximumBelowTheMinimumIsRaisedToIt)
{
    // One bar at the smallest zoom: the grid is 150 wide, so the main view's maximum width is 317.
    runOnMessageThread ([this]
    {
        flat::TimelineSettingsT t;
        t.numBars = 1;
        t.zoom = 0.3;
        context->setTimelineSettings (t);
    });
    // The timeline change is allowed to finish before the editor opens, so the editor sizes itself
    // from the one-bar timeline.
    settle();
    open();
    runOnMessageThread ([this]
    {
        EXPECT_EQ (mainView().getMaximumWidth(), 317);
        EXPECT_EQ (limits(), (Limits { 900, 249, 900, 699 }));
        EXPECT_EQ (window->get().getMaximumSizeAnswer(), juce::Rectangle<int> (900, 699));
        EXPECT_EQ (window->get().getWidth(), 900);
    });
}

TEST_F (Editor, SizeRequestsReachOnlyAnOpenEditorAndRunLater)
{
    // With no editor open a request is nothing.
    runOnMessageThread ([this]
    {
        // No editor is open yet, so both requests have no target. The settle afterwards shows that
        // they leave nothing queued for the editor opened later.
        context->scheduleSizeUpdate();
        context->scheduleSizeLimitsUpdate();
    });
    settle();

    open();
    settle();
    runOnMessageThread ([this]
    {
        window->get().setSize (1000, 600);
        context->scheduleSizeUpdate();
        // The scheduled update has not run yet, so the size set just above still stands inside
        // this same message-thread call.
        EXPECT_EQ (window->get().getLocalBounds(), juce::Rectangle<int> (1000, 600)) << "not at once";
    });
    settle();
    // After settling, the pending update has put the editor back to the main view's own 900 x 549.
    EXPECT_EQ (size(), juce::Rectangle<int> (900, 549));

    // Only the limits: the size stays as the user made it.
    runOnMessageThread ([this]
    {
        window->get().setSize (1000, 600);
        // A zoom of 2.0 makes the grid 2460 wide. A limits update only widens the maximum to 167 +
        // 2460 and leaves the user's 1000 x 600 alone.
        context->PluginContext::updateTimelineSettings ([] (flat::TimelineSettingsT& t) { t.zoom = 2.0; }, zorv::CallbackStrategy::sync);
        context->scheduleSizeLimitsUpdate();
    });
    settle();
    runOnMessageThread ([this]
    {
        EXPECT_EQ (limits(), (Limits { 900, 249, 167 + 2460, 699 }));
        EXPECT_EQ (window->get().getLocalBounds(), juce::Rectangle<int> (1000, 600));
    });
}

TEST_F (Editor, TheZoomCommandsMoveTheMaximumWidthAndAResetLeavesIt)
{
    open();
    settle();
    const auto invoke = [this] (juce::CommandID id)
    {
        // Each command runs directly on the main view, and the following settle lets any size
        // update it schedules run before the checks.
        runOnMessageThread ([this, id] { mainView().invokeDirectly (id, false); });
        settle();
    };

    invoke (MainView::zoomInCommand);
    // Each zoom step moves the grid by 240 in these tests: 1260 at reset, 1500 after one zoom in,
    // and 1020 after one zoom out from the reset.
    runOnMessageThread ([this] { EXPECT_EQ (limits().maxWidth, 167 + 1500); });
    invoke (MainView::resetZoomCommand);
    runOnMessageThread ([this]
    {
        EXPECT_EQ (mainView().getGrid().getWidth(), 1260);
        EXPECT_EQ (limits().maxWidth, 167 + 1500) << "until another size update";
        // An explicit updateSizeLimits is needed to make the reset grid width reach the
        // constrainer.
        window->get().updateSizeLimits();
        EXPECT_EQ (limits().maxWidth, 167 + 1260);
    });
    invoke (MainView::zoomOutCommand);
    runOnMessageThread ([this] { EXPECT_EQ (limits().maxWidth, 167 + 1020); });
}

TEST_F (Editor, ANewChannelLayoutResizesTheEditor)
{
    open();
    settle();
    // The user's size is changed first, so the test can see the layout change replace it with the
    // main view's size.
    runOnMessageThread ([this] { window->get().setSize (1000, 400); });

    // The host prepares for 5.1 on its own thread: seven rows now.
    setLayout (Set::stereo(), Set::create5point1());
    runOnMessageThread ([this]
    {
        // The 5.1 output gives seven rows, so the maximum height is 99 + 7 * 150 = 1149. The size
        // goes back to the three-row default of 900 x 549.
        EXPECT_EQ (limits(), (Limits { 900, 249, 1427, 1149 }));
        EXPECT_EQ (window->get().getLocalBounds(), juce::Rectangle<int> (900, 549));
    });
}

TEST_F (Editor, ClosingDropsAPendingUpdateAndTheNextEditorSizesItselfAfresh)
{
    open();
    settle();
    runOnMessageThread ([this]
    {
        window->get().scheduleSizeUpdate();
        context->scheduleSizeLimitsUpdate();
        // Pending updates are queued on both the editor and the context. Closing must let them run
        // later without reaching the closed editor.
        window->closeEditor();
        EXPECT_EQ (context->getActiveEditor(), nullptr);
        context->scheduleSizeUpdate(); // nothing to forward to
    });
    settle();

    // A change while no editor is open reaches the next one through its own questions.
    setLayout (Set::stereo(), Set::create7point1point4());
    // The window left over from the closed editor is destroyed before a new one is opened into the
    // same pointer.
    runOnMessageThread ([this] { window.reset(); });
    open();
    runOnMessageThread ([this]
    {
        EXPECT_EQ (window->get().getLocalBounds(), juce::Rectangle<int> (900, 549));
        EXPECT_EQ (limits(), (Limits { 900, 249, 1427, 1299 }));
    });
}

TEST_F (Editor, EditorsOfTwoInstancesShareOneLook)
{
    EditorContext other;
    std::unique_ptr<EditorWindow> otherWindow;
    open();
    runOnMessageThread ([&]
    {
        // The second editor belongs to a separate processor, yet it must get the same
        // look-and-feel object.
        otherWindow = std::make_unique<EditorWindow> (*other);
        auto& shared = DelayLookAndFeel::getShared();
        EXPECT_EQ (&window->get().getRootView().getLookAndFeel(), &shared);
        EXPECT_EQ (&otherWindow->get().getRootView().getLookAndFeel(), &shared);
        EXPECT_EQ (&mainView().getLookAndFeel(), &shared);

        otherWindow.reset();
        // The shared look stays the default one after one of the two editors is destroyed. The
        // repaint then checks that the remaining view can still draw with it.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &shared);
        EXPECT_EQ (&mainView().getLookAndFeel(), &shared);
        mainView().repaint();
    });
    settle();
}

TEST (EditorWithMeter, TheStartUpOptionPutsTheOutputMeterAtTheRight)
{
    QUIVET_REQUIRE_DISPLAY();
    // The option file in a home of its own, read when the processor is built.
    ScopedTemporaryFolder home;
    ScopedHome scopedHome (home.get());
    // The option file is written before the EditorContext is built, because the processor reads it
    // at construction.
    ASSERT_TRUE (home.get().getChildFile (".quivetdelay").replaceWithText ("show_level_meter = true\n"));

    EditorContext context;
    ASSERT_TRUE (context.host().setLayout (Set::stereo(), Set::stereo()));
    context.host().prepare();
    settle();
    std::unique_ptr<EditorWindow> window;
    runOnMessageThread ([&] { window = std::make_unique<EditorWindow> (*context); });
    settle();

    // Sound through the processor: the meter's bars fill.
    juce::AudioBuffer<float> tone (2, 48000 / 4);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            tone.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0));
    // The tone is processed in blocks of 512 samples. The meter is then polled from snapshots
    // until more than 500 of its pixels show the level colour.
    context.host().process (tone, 512);
    EXPECT_TRUE (waitUntil ([&]
    {
        bool filled = false;
        runOnMessageThread ([&]
        {
            auto* view = dynamic_cast<MainView*> (window->get().getRootView().getComponentStack().top());
            const auto image = window->snapshot();
            filled = countPixels (image, view->getLevelMeter().getBounds(), LevelMeterComponent::levelColour, 8) > 500;
        });
        return filled;
    }));

    runOnMessageThread ([&]
    {
        auto& editor = window->get();
        auto* view = dynamic_cast<MainView*> (editor.getRootView().getComponentStack().top());
        ASSERT_NE (view, nullptr);
        EXPECT_TRUE (view->isLevelMeterShown());
        // The meter sits flush at the right and bottom edges: 756 + 144 = 900 and 70 + 479 = 549.
        EXPECT_EQ (view->getLevelMeter().getBounds(), juce::Rectangle<int> (756, 70, 144, 479));
        // The meter's column is not counted in the maximum width.
        EXPECT_EQ (editor.getConstrainer()->getMaximumWidth(), 167 + 1260);
        window->snapshot ("editor-with-meter.png");
        window.reset();
    });
}

} // namespace
