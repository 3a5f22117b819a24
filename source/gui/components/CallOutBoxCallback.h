#pragma once

#include "ContextMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Owns an open call-out popup and its content. Shows the box modally, and every 200 ms
    dismisses it when the host application is no longer in the foreground. The modal component
    manager deletes the callback once the box leaves its modal state: the box goes first, then
    the content, then the timer stops. Message thread only. */
class CallOutBoxCallback : public juce::ModalComponentManager::Callback,
                           public juce::Timer
{
public:
    CallOutBoxCallback (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                        juce::Component* parent);
    ~CallOutBoxCallback() override;

    void modalStateFinished (int returnValue) override;
    void timerCallback() override;

    /** The question "is the host application in front?". Defaults to
        juce::Process::isForegroundProcess; an empty function restores the default. On Linux the
        default only turns true once one of the process's windows has had the focus, so tests
        drive the check through this. Message thread. */
    using ForegroundCheck = std::function<bool()>;
    static void setForegroundCheck (ForegroundCheck check);
    static bool isHostInForeground();

    std::unique_ptr<juce::Component> content;
    ContextMenu box;

private:
    JUCE_DECLARE_NON_COPYABLE (CallOutBoxCallback)
};
