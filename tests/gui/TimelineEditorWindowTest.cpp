// The timeline editor in a window, driven as a user drives it: the mouse and the keyboard
// reach the views through the window's peer. The grid holds the real rows over a prepared
// processor's point list; each step leaves a picture in build/artefacts/grid-<step>.png.

#include "RootWindow.h"
#include "TimelineTestSupport.h"

#include "source/gui/components/BeatsHeader.h"
#include "source/gui/components/CustomViewport.h"
#include "source/gui/components/GridView.h"
#include "source/gui/components/RootView.h"
#include "source/gui/components/ScrollbarButton.h"
#include "source/gui/components/rows/PointContextMenu.h"
#include "source/gui/components/rows/SingleParameterRow.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace quivet::test;

/** The timeline part of the editor: the beats header with the two zoom buttons at its right
    end, the grid below it, kept in step. */
class TimelineView : public juce::Component
{
public:
    explicit TimelineView (PluginContext& c)
        : context (c),
          grid (c, gridViewport),
          beatsHeader (c)
    {
        addAndMakeVisible (gridViewport);
        addAndMakeVisible (beatsHeader);
        synchronizer.addViewport (gridViewport, CustomViewport::Synchronizer::both);
        synchronizer.addViewport (beatsHeader.getViewport(), CustomViewport::Synchronizer::horizontal);

        zoomIn.setIcon (makeIcon (true));
        zoomOut.setIcon (makeIcon (false));
        zoomIn.onClick = [this] { zoomBy (0.2); };
        zoomOut.onClick = [this] { zoomBy (-0.2); };
        addAndMakeVisible (zoomIn);
        addAndMakeVisible (zoomOut);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        auto strip = area.removeFromTop (BeatsHeader::height);
        beatsHeader.setBounds (strip);
        strip.reduce (0, 5);
        strip.removeFromRight (6);
        zoomIn.setBounds (strip.removeFromRight (19));
        strip.removeFromRight (2);
        zoomOut.setBounds (strip.removeFromRight (19));
        gridViewport.setBounds (area);
        grid.setSize (grid.getWidth(), grid.getMaximumHeight().value_or (300));
    }

    void zoomBy (double proportion)
    {
        context.updateTimelineSettings ([proportion] (flat::TimelineSettingsT& t) { t.zoom = t.zoom + proportion * t.zoom; },
                                        zorv::CallbackStrategy::async);
    }

    static std::unique_ptr<juce::Drawable> makeIcon (bool plus)
    {
        return plus ? juce::Drawable::createFromImageData (BinaryData::zoom_in_plus_svg, BinaryData::zoom_in_plus_svgSize)
                    : juce::Drawable::createFromImageData (BinaryData::zoom_out_minus_svg, BinaryData::zoom_out_minus_svgSize);
    }

    PluginContext& context;
    CustomViewport gridViewport;
    GridView grid;
    BeatsHeader beatsHeader;
    ScrollbarButton zoomIn { "Zoom In" };
    ScrollbarButton zoomOut { "Zoom Out" };
    CustomViewport::Synchronizer synchronizer;
};

/** Mouse input through the window's peer, as the window system delivers it. Key modifiers are
    the framework's current ones, set for each gesture. Message thread. */
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& windowContent) : window (windowContent) {}

    void press (juce::Component& target, juce::Point<int> local, juce::ModifierKeys buttonsAndKeys)
    {
        keys = buttonsAndKeys.withoutMouseButtons();
        buttons = buttonsAndKeys.withOnlyMouseButtons();
        pressedAt = toPeer (target, local); // the pressed component may move while dragged
        send (pressedAt, juce::ModifierKeys()); // arrive there first
        send (pressedAt, buttons);
    }

    void dragBy (int dx, int dy) { send (pressedAt + juce::Point<float> ((float) dx, (float) dy), buttons); }

    /** Changes the keys held from now on. */
    void hold (juce::ModifierKeys newKeys) { keys = newKeys; }

    void releaseAfter (int dx, int dy)
    {
        send (pressedAt + juce::Point<float> ((float) dx, (float) dy), juce::ModifierKeys());
        keys = {};
        juce::ModifierKeys::currentModifiers = {};
    }

    void click (juce::Component& target, juce::Point<int> local, juce::ModifierKeys buttonsAndKeys)
    {
        press (target, local, buttonsAndKeys);
        releaseAfter (0, 0);
    }

    void wheel (juce::Component& target, juce::Point<int> local, juce::ModifierKeys held, float dy)
    {
        juce::ModifierKeys::currentModifiers = held;
        time += 100;
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, toPeer (target, local), time,
                                            { 0.0f, dy, false, false, false });
        juce::ModifierKeys::currentModifiers = {};
    }

private:
    juce::Point<float> toPeer (juce::Component& target, juce::Point<int> local)
    {
        return window.getPeer()->getComponent().getLocalPoint (&target, local).toFloat();
    }

    void send (juce::Point<float> inPeer, juce::ModifierKeys mouseButtons)
    {
        juce::ModifierKeys::currentModifiers = keys.withFlags (mouseButtons.getRawFlags());
        time += 400; // never a double click
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mouseButtons,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& window;
    juce::ModifierKeys keys, buttons;
    juce::Point<float> pressedAt; // in the peer's coordinates
    juce::int64 time = juce::Time::currentTimeMillis();
};

class TimelineEditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUIVET_REQUIRE_DISPLAY();
        ASSERT_TRUE (context.host().setLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
        context.host().prepare (48000.0, 512);
        context.useOwnTempo (120.0);
        context.setPoints ({});
        open();
    }

    void TearDown() override
    {
        if (window == nullptr)
            return;
        close();
        EXPECT_TRUE (noModalWindowLeft());
    }

    void open()
    {
        runOnMessageThread ([this]
        {
            window = std::make_unique<RootWindow> (*context, [] (PluginContext& c) { return std::make_unique<TimelineView> (c); },
                                                   760, 479);
            mouse = std::make_unique<PeerMouse> (window->view());
        });
        settle();
    }

    void close()
    {
        runOnMessageThread ([this]
        {
            mouse.reset();
            window.reset();
        });
    }

    RootView& root() { return window->view(); }
    TimelineView& view() { return *dynamic_cast<TimelineView*> (root().getComponentStack().top()); }
    GridView& grid() { return view().grid; }
    ParameterRowBase& row (int index) { return *grid().getRows()[(size_t) index]; }
    SingleParameterRow& singleRow (int index) { return dynamic_cast<SingleParameterRow&> (row (index)); }

    void snapshot (const char* step)
    {
        runOnMessageThread ([this, step] { window->snapshot (juce::String ("grid-") + step + ".png"); });
    }

    /** Positions of the points, in list order. */
    std::vector<double> positions() { return context.host().getPointPositions(); }

    /** The x of a point's (first) handle centre in every visible row, in grid coordinates. */
    std::vector<int> handleCentres (int id)
    {
        std::vector<int> centres;
        for (const auto& r : grid().getRows())
        {
            if (! r->isVisible())
                continue;
            for (auto* child : r->getChildren())
                if (auto* handle = dynamic_cast<DelayLinePoint*> (child); handle != nullptr && handle->getId() == id)
                {
                    centres.push_back (handle->getBounds().getCentreX());
                    break;
                }
        }
        return centres;
    }

    EditorContext context;
    std::unique_ptr<RootWindow> window;
    std::unique_ptr<PeerMouse> mouse;
};

TEST_F (TimelineEditorWindow, AUserPlacesMovesDuplicatesDeletesAndTypesPoints)
{
    snapshot ("01-built");
    runOnMessageThread ([this]
    {
        EXPECT_EQ (grid().getNumVisibleRows(), 4);
        EXPECT_EQ (view().gridViewport.getBounds(), juce::Rectangle<int> (0, 29, 760, 450));
        EXPECT_EQ (view().zoomIn.getBounds(), juce::Rectangle<int> (735, 5, 19, 19));
        EXPECT_EQ (view().zoomOut.getBounds(), juce::Rectangle<int> (714, 5, 19, 19));
    });

    // A click on the volume lane, a beat and a bit after bar 0, three quarters up.
    runOnMessageThread ([this] { mouse->click (row (0), { 215, 35 }, left); });
    ASSERT_EQ (positions(), std::vector<double> { 0.5 }); // snapped to the half bar
    const auto id = context.list().getIds().front();
    runOnMessageThread ([this, id]
    {
        EXPECT_FLOAT_EQ (context.list().getDelayLine (id)->getNormalisedValue (flat::ParameterType_Volume), 0.75f);
        EXPECT_EQ (handleCentres (id), (std::vector<int> { 210, 210, 210, 210 }));
    });
    snapshot ("02-created");

    // Dragged half a bar right and 14 px up.
    runOnMessageThread ([this, id]
    {
        auto& handle = *singleRow (0).findPoint (id);
        mouse->press (handle, { 16, 16 }, left);
        for (int step = 1; step <= 5; ++step)
            mouse->dragBy (30 * step, -14 * step / 5);
        mouse->releaseAfter (150, -14);
        EXPECT_EQ (handleCentres (id), (std::vector<int> { 360, 360, 360, 360 }));
        EXPECT_NEAR (context.list().getDelayLine (id)->getNormalisedValue (flat::ParameterType_Volume), 0.85f, 1.0e-6f);
    });
    EXPECT_EQ (positions(), std::vector<double> { 1.0 });
    snapshot ("03-dragged");

    // Option-drag on the pan row: the copy stays at the bar, the pressed point goes to the half bar.
    int copy = -1;
    runOnMessageThread ([&]
    {
        auto& handle = *singleRow (3).findPoint (id);
        mouse->press (handle, { 16, 16 }, altLeft);
        mouse->dragBy (-75, 0);
        mouse->dragBy (-150, 0);
        mouse->releaseAfter (-150, 0);
        copy = context.list().getIds().back();
        EXPECT_NE (copy, id);
        EXPECT_EQ (handleCentres (copy), (std::vector<int> { 360, 360, 360, 360 }));
        EXPECT_EQ (handleCentres (id), (std::vector<int> { 210, 210, 210, 210 }));
    });
    EXPECT_EQ (positions(), (std::vector<double> { 0.5, 1.0 }));
    snapshot ("04-duplicated");

    // Ctrl + right press on the copy's volume handle deletes it: the handle goes inside its own
    // press, and the window goes on.
    runOnMessageThread ([&]
    {
        auto& handle = *singleRow (0).findPoint (copy);
        mouse->click (handle, { 16, 16 }, ctrlRight);
        EXPECT_TRUE (handleCentres (copy).empty());
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0); // no menu
    });
    EXPECT_EQ (positions(), std::vector<double> { 0.5 });
    snapshot ("05-deleted");

    // A right press opens the point's menu, anchored at the root view.
    PointContextMenu* menu = nullptr;
    runOnMessageThread ([&]
    {
        mouse->click (*singleRow (0).findPoint (id), { 16, 16 }, right);
        auto* box = dynamic_cast<juce::CallOutBox*> (root().getChildComponent (root().getNumChildComponents() - 1));
        ASSERT_NE (box, nullptr);
        menu = dynamic_cast<PointContextMenu*> (box->getChildComponent (0));
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (menu->getBounds().getWidth(), 160);
        EXPECT_EQ (menu->timeEditor.editor.getText(), "1000.0");
        EXPECT_EQ (menu->valueRows.front()->editor.editor.getText(), "17.9"); // 0.85 of the volume's travel, in dB
    });
    ASSERT_NE (menu, nullptr);
    snapshot ("06-menu");

    // Typed: 1500 ms and Return.
    bool focused = false;
    for (int attempt = 0; attempt < 50 && ! focused; ++attempt)
        runOnMessageThread ([&]
        {
            if (attempt == 0)
                mouse->click (menu->timeEditor.editor, { 30, 15 }, left);
            menu->timeEditor.editor.grabKeyboardFocus();
            focused = menu->timeEditor.editor.hasKeyboardFocus (false);
        });
    ASSERT_TRUE (focused);
    runOnMessageThread ([&]
    {
        auto* peer = root().getPeer();
        menu->timeEditor.editor.selectAll();
        for (auto c : { '1', '5', '0', '0' })
            peer->handleKeyPress (juce::KeyPress (c, {}, (juce::juce_wchar) c));
        EXPECT_EQ (menu->timeEditor.editor.getText(), "1500");
        snapshot ("07-typed");
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    });
    EXPECT_TRUE (noModalWindowLeft());
    EXPECT_EQ (positions(), std::vector<double> { 0.75 });
    // The filter row's handles are 33 px: 285 - 16.5 goes to the even 268.
    runOnMessageThread ([&] { EXPECT_EQ (handleCentres (id), (std::vector<int> { 285, 285, 284, 285 })); });
    snapshot ("08-applied");

    // The engine moved with it: 1500 ms at 48 kHz.
    auto output = context.host().process (HostedProcessor::impulse (2, 80000), 512);
    int firstTap = -1;
    for (const auto& hit : HostedProcessor::hits (output))
        if (hit.index > 1000 && (firstTap < 0 || hit.index < firstTap))
            firstTap = hit.index;
    EXPECT_EQ (firstTap, 72000);
}

TEST_F (TimelineEditorWindow, WheelZoomsAndChangesTheDivisionAndTheScrollOutlivesTheEditor)
{
    context.setPoints ({ 0.25, 0.5, 0.75, 1.0 });
    runOnMessageThread ([this] { mouse->wheel (row (0), { 400, 70 }, juce::ModifierKeys::ctrlModifier, 0.5f); });
    settle();
    runOnMessageThread ([this]
    {
        EXPECT_DOUBLE_EQ (context->getTimelineSettings().zoom, 1.5);
        EXPECT_EQ (grid().getWidth(), 1860);
        EXPECT_EQ (view().beatsHeader.getTimeline().getWidth(), 1866);
    });
    snapshot ("09-zoomed");

    runOnMessageThread ([this] { mouse->wheel (row (3), { 400, 70 }, juce::ModifierKeys::altModifier, -0.2f); });
    settle();
    runOnMessageThread ([this] { EXPECT_EQ (context->getGridSettings().division, 8); });
    snapshot ("10-division");

    // The zoom-in button, clicked.
    runOnMessageThread ([this] { mouse->click (view().zoomIn, { 9, 9 }, left); });
    settle();
    runOnMessageThread ([this] { EXPECT_DOUBLE_EQ (context->getTimelineSettings().zoom, 1.8); });

    // Scrolled by the user, then the editor closes and opens again.
    runOnMessageThread ([this] { view().gridViewport.setViewPosition (540, 150); });
    snapshot ("11-scrolled");
    runOnMessageThread ([this]
    {
        const auto& t = context->getTimelineSettings();
        EXPECT_DOUBLE_EQ (t.scrollX, 1.0);
        EXPECT_DOUBLE_EQ (t.scrollY, 1.0);
        EXPECT_EQ (view().beatsHeader.getViewport().getViewPositionX(), 540);
    });

    close();
    open();
    runOnMessageThread ([this]
    {
        const auto& t = context->getTimelineSettings();
        EXPECT_DOUBLE_EQ (t.scrollX, 1.0);
        EXPECT_DOUBLE_EQ (t.scrollY, 1.0);
        EXPECT_EQ (view().gridViewport.getViewPosition(), juce::Point<int> (540, 150));
        EXPECT_EQ (view().beatsHeader.getViewport().getViewPositionX(), 540);
    });
    snapshot ("12-reopened");
}

} // namespace
