#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>

/** The two user settings of an instance that the processor and the editor's views share as
    `juce::Value`s holding booleans, both false at construction. Views bind to them directly.

    Threads: each holds its boolean in an atomic, which is the one place the setting lives. Any
    thread may set it (a host restoring or resetting the state does so from its own thread) and
    read it (`isSnapToGrid`, `isSettingsMenuOpen`, or `getValue`). Listeners hear of a change on
    the message thread and read the value then, so a late notification never shows an older
    value than the one in force.
*/
class SettingsValues
{
    /** A value source holding one boolean in an atomic; listeners hear of a change later, on the
        message thread, as with JUCE's own sources, from whichever thread it was set. */
    class AtomicBoolean : public juce::Value::ValueSource
    {
    public:
        AtomicBoolean() = default;

        juce::var getValue() const override { return value.load(); }

        void setValue (const juce::var& newValue) override
        {
            const auto flag = (bool) newValue;
            if (value.exchange (flag) == flag)
                return;

            // The listener list belongs to the message thread: only there may it be looked at.
            if (juce::MessageManager::existsAndIsCurrentThread())
                sendChangeMessage (false);
            else
                juce::MessageManager::callAsync ([self = juce::ReferenceCountedObjectPtr<AtomicBoolean> (this)]
                                                 { self->sendChangeMessage (true); });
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
