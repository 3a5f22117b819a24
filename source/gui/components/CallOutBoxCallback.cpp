/*
 * Keeps a modal call-out box open only while the host is in front. A timer polls a process-wide
 * foreground check, which can be replaced, and dismisses the box when the check fails.
 */
#include "CallOutBoxCallback.h"

namespace
{
constexpr int foregroundCheckIntervalMs = 200;

CallOutBoxCallback::ForegroundCheck& foregroundCheck()
{
    // One check is shared by every callback. It starts empty, so isHostInForeground falls back to
    // the JUCE process query.
    static CallOutBoxCallback::ForegroundCheck check;
    return check;
}
} // namespace

CallOutBoxCallback::CallOutBoxCallback (std::unique_ptr<juce::Component> ownedContent, juce::Rectangle<int> area,
                                        juce::Component* parent)
    : content (std::move (ownedContent)),
      box (*content, area, parent)
{
    box.setVisible (true);
    // Passes false for deletion on dismissal, because the box is a member of this callback and is
    // freed along with it.
    box.enterModalState (true, this, false);
    startTimer (foregroundCheckIntervalMs);
}

CallOutBoxCallback::~CallOutBoxCallback() = default;

void CallOutBoxCallback::modalStateFinished (int) {}

void CallOutBoxCallback::timerCallback()
{
    if (! isHostInForeground())
        box.dismiss();
}

void CallOutBoxCallback::setForegroundCheck (ForegroundCheck check)
{
    foregroundCheck() = std::move (check);
}

bool CallOutBoxCallback::isHostInForeground()
{
    if (const auto& check = foregroundCheck())
        return check();
    return juce::Process::isForegroundProcess();
}
