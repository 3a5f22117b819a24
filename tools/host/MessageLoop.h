#pragma once

#include <juce_events/juce_events.h>

/** Lets the host's message loop run for a while (not at all for none): the hosted plug-in's
    deferred work, its editor's painting and the window system's events are handled there.
    Message thread. */
inline void runMessageLoop (int milliseconds)
{
    if (milliseconds > 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
