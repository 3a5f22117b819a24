#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The two user settings of an instance that the processor and the editor's views share as
    `juce::Value`s holding booleans, both false at construction. Views bind to them directly.

    Message thread: a `juce::Value` is not safe to change from another thread. The processor
    writes them on the message thread only, under its settings lock, so that a host saving
    the state from another thread reads them whole.
*/
class SettingsValues
{
public:
    /** Dragged points snap to the grid. */
    juce::Value snapToGrid { juce::var (false) };

    /** The settings menu is open (the header's settings toggle). */
    juce::Value settingsMenuOpen { juce::var (false) };
};
