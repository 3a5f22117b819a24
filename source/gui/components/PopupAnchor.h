#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Popups open as children of the editor's root view, in its coordinates. The root view marks
    itself as the anchor when it is built; a popup finds it by walking up from the component it
    belongs to. Message thread. */
namespace PopupAnchor
{
/** Marks a component as the anchor of the popups opened from anywhere beneath it. */
void markAsAnchor (juce::Component& root);

bool isAnchor (const juce::Component& component);

/** The nearest anchor, starting with `from` itself and going up its parents; nullptr when
    there is none. */
juce::Component* findFrom (juce::Component* from);
} // namespace PopupAnchor
