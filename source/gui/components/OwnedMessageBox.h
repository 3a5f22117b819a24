#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A message box that belongs to whoever shows it: it closes, without answering, when its
    handle is destroyed or given another box, and answers the 0-based index of the button that
    was pressed on every platform. Escape (or the box being closed any other way) answers the
    harmless button's index.

    On macOS the box is the system's alert (through the framework's scoped box where the JUCE
    version has one); elsewhere it is an alert window of the editor's look, owned here, since
    the framework's "native" box there is an alert window whose answers depend on the number of
    buttons (first 1, second 0) and that nothing can close.

    Message thread. */
class OwnedMessageBox
{
public:
    struct Options
    {
        juce::String title;
        juce::String message;
        juce::StringArray buttons;
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::InfoIcon;
        int harmlessButton = 0; // what Escape answers
    };

    /** Called once with the pressed button's index, unless the box was closed by its owner. */
    using Callback = std::function<void (int buttonIndex)>;

    OwnedMessageBox() = default;
    ~OwnedMessageBox();

    OwnedMessageBox (OwnedMessageBox&& other) noexcept;
    OwnedMessageBox& operator= (OwnedMessageBox&& other) noexcept;

    OwnedMessageBox (const OwnedMessageBox&) = delete;
    OwnedMessageBox& operator= (const OwnedMessageBox&) = delete;

    /** Shows a box without blocking. Options without buttons get one "Ok". */
    static OwnedMessageBox show (Options options, Callback callback);

    /** Shows a box that belongs to no component: it stays until it is answered or the framework
        shuts down (when the last instance of the plug-in goes). */
    static void showUnowned (Options options, Callback callback);

    /** Closes the box, if open, without answering. */
    void close();

    bool isOpen() const;

    /** The open box's window where the box is ours (not on macOS), else null: for tests. */
    juce::Component* getWindow() const;

    /** The index a framework result stands for: the framework reports the pressed button's
        index plus one, modulo the number of buttons. */
    static int indexForFrameworkResult (int result, int numButtons) noexcept;

private:
    struct State;
    class Finished;
    std::shared_ptr<State> state;
};
