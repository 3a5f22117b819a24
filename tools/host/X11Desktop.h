#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

/** What the host does on the X display beyond JUCE: it reads back what a window shows, the
    plug-in's own child window included (JUCE's snapshots only see JUCE's own drawing, and the
    plug-in draws with a JUCE of its own), and moves and presses the display's real pointer
    through the XTest extension, so that the plug-in gets the events a user's hand would make.
    Message thread. Linux only: elsewhere every call fails. */
class X11Desktop
{
public:
    X11Desktop();
    ~X11Desktop();

    X11Desktop (const X11Desktop&) = delete;
    X11Desktop& operator= (const X11Desktop&) = delete;

    /** True when the display and the XTest extension are there. */
    bool isAvailable() const;

    /** What the screen shows over an area of a top-level component's window: its child
        windows and any window above it included. */
    std::optional<juce::Image> capture (juce::Component& topLevel, juce::Rectangle<int> areaInComponent);

    /** The pointer to a point of a top-level component's window; a button pressed there, held for
        holdMs while the message loop runs, then released. button: 1 left, 3 right. With
        releaseWhen, the button is held on past holdMs until it answers true (asked every 50 ms),
        or until maximumHoldMs in all. */
    bool click (juce::Component& topLevel, juce::Point<int> inComponent, int button, int holdMs,
                const std::function<bool()>& releaseWhen = {}, int maximumHoldMs = 10000);

private:
    struct Display;
    std::unique_ptr<Display> display;
};
