#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

/** The two user settings of an instance that the processor and the editor's views share as
    `juce::Value`s holding booleans, both false at construction. Views bind to them directly.

    Threads: change them on the message thread only (a `juce::Value` tells its listeners from
    there). Each holds its boolean in an atomic, so any thread may read it (`isSnapToGrid`,
    `isSettingsMenuOpen`, or `getValue`): a host saving the state from its own thread reads
    what the message thread last set, whole.
*/
class SettingsValues
{
    /** A value source holding one boolean in an atomic; listeners hear of a change later, on the
        message thread, as with JUCE's own sources. */
    class AtomicBoolean : public juce::Value::ValueSource
    {
    public:
        AtomicBoolean() = default;

        juce::var getValue() const override { return value.load(); }

        void setValue (const juce::var& newValue) override
        {
            const auto flag = (bool) newValue;
            if (value.exchange (flag) != flag)
                sendChangeMessage (false);
        }

    private:
        std::atomic<bool> value { false };
    };

public:
    /** Dragged points snap to the grid. */
    juce::Value snapToGrid { new AtomicBoolean() };

    /** The settings menu is open (the header's settings toggle). */
    juce::Value settingsMenuOpen { new AtomicBoolean() };

    bool isSnapToGrid() const { return (bool) snapToGrid.getValue(); }
    bool isSettingsMenuOpen() const { return (bool) settingsMenuOpen.getValue(); }
};
