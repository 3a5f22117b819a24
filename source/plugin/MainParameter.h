#pragma once

#include "TypedParameter.h"

#include <juce_events/juce_events.h>

#include <functional>

/** A TypedParameter whose change callback always runs on the message thread.

    A change made on the message thread calls back at once (dropping any pending deferred call);
    a change made on another thread (the host's) calls back later on the message thread, and
    several such changes before that call collapse into one. The constructor schedules one call,
    so every callback runs once soon after construction. Without a message manager nothing is
    called.
*/
class MainParameter : public TypedParameter,
                      public juce::AsyncUpdater
{
public:
    using OnChange = std::function<void (const MainParameter&)>;

    MainParameter (flat::ParameterType type, const juce::NormalisableRange<float>& range,
                   float defaultValue, bool inverted, int versionHint, OnChange onChange);

    ~MainParameter() override;

    void valueChanged() override;

    /** Calls the change callback now, on the calling thread. */
    virtual void notifyChange();

    void handleAsyncUpdate() override;

private:
    const OnChange onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainParameter)
};
