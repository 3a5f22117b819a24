#pragma once

#include "GuiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quivet::test
{

/** Mouse gestures delivered through the peer of a component's window, as the window system
    would deliver them, at points in the component's coordinates. Message thread. */
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& c) : target (c) {}

    /** Moves there with no button held. */
    void move (juce::Point<int> at) { send (at, juce::ModifierKeys::noModifiers); }

    void down (juce::Point<int> at, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        held = buttons;
        send (at, juce::ModifierKeys::noModifiers);
        send (at, held);
    }

    /** Moves with the button held, in a few steps. */
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 8)
    {
        for (int i = 1; i <= steps; ++i)
            send (from + (to - from) * i / steps, held);
    }

    void up (juce::Point<int> at)
    {
        send (at, juce::ModifierKeys::noModifiers);
        held = {};
    }

    void click (juce::Point<int> at)
    {
        down (at);
        up (at);
    }

    void wheel (juce::Point<int> at, float deltaY)
    {
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        time += 100;
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position (at), time, details);
    }

    /** Two clicks in quick succession. */
    void doubleClick (juce::Point<int> at)
    {
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        send (at, {}, 1000);
        for (int i = 0; i < 2; ++i)
        {
            send (at, left, 20);
            send (at, {}, 20);
        }
    }

private:
    juce::ComponentPeer& peer() { return *target.getPeer(); }

    juce::Point<float> position (juce::Point<int> at)
    {
        return peer().getComponent().getLocalPoint (&target, at).toFloat();
    }

    // Single events lie far apart in time, so that separate clicks never make a double click.
    void send (juce::Point<int> at, juce::ModifierKeys mods, int afterMs = 1000)
    {
        time += afterMs;
        using Source = juce::MouseInputSource;
        peer().handleMouseEvent (Source::InputSourceType::mouse, position (at), mods, Source::defaultPressure,
                                 Source::defaultOrientation, time);
    }

    juce::Component& target;
    juce::ModifierKeys held;
    inline static juce::int64 time = juce::Time::currentTimeMillis();
};

/** A window on the desktop holding a component, for tests that need real mouse events. */
class TestWindow : public juce::Component
{
public:
    explicit TestWindow (juce::Component& content, juce::Rectangle<int> bounds = { 100, 100, 400, 300 })
    {
        setBounds (bounds);
        addAndMakeVisible (content);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }

    ~TestWindow() override { removeAllChildren(); }
};

} // namespace quivet::test
