#include "MessageThreadExecutor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace zorv
{

struct MessageThreadExecutor::State
{
    std::mutex queueMutex;
    std::vector<std::function<void()>> queue;
    bool drainRequested = false; // guarded by queueMutex

    // Held while queued callables run; the executor's destructor takes it to wait for a
    // running callable. Recursive so that a callable may destroy its own executor.
    std::recursive_mutex runMutex;
    std::atomic<bool> alive { true };
};

MessageThreadExecutor::MessageThreadExecutor()
    : state (std::make_shared<State>())
{
}

MessageThreadExecutor::~MessageThreadExecutor()
{
    // Stop further callables first, then wait for one that may be running right now.
    state->alive = false;
    std::vector<std::function<void()>> dropped;
    {
        const std::lock_guard<std::recursive_mutex> running (state->runMutex);
        const std::lock_guard<std::mutex> lock (state->queueMutex);
        dropped.swap (state->queue);
    }
    // The dropped callables are destroyed here, unrun, outside both locks.
}

void MessageThreadExecutor::post (std::function<void()> callable)
{
    bool needsRequest = false;
    {
        const std::lock_guard<std::mutex> lock (state->queueMutex);
        state->queue.push_back (std::move (callable));
        needsRequest = ! std::exchange (state->drainRequested, true);
    }

    if (! needsRequest)
        return;

    std::weak_ptr<State> weak = state;
    const bool posted = juce::MessageManager::callAsync ([weak]
    {
        if (auto locked = weak.lock())
            drain (locked);
    });

    if (! posted)
    {
        // The message loop is gone or stopping: let a later post try again.
        const std::lock_guard<std::mutex> lock (state->queueMutex);
        state->drainRequested = false;
    }
}

void MessageThreadExecutor::drain (const std::shared_ptr<State>& state)
{
    const std::lock_guard<std::recursive_mutex> running (state->runMutex);

    std::vector<std::function<void()>> taken;
    {
        const std::lock_guard<std::mutex> lock (state->queueMutex);
        taken.swap (state->queue);
        state->drainRequested = false;
    }

    for (auto& callable : taken)
    {
        if (! state->alive)
            break;
        if (callable)
            callable();
    }
}

int MessageThreadExecutor::toWaitMilliseconds (double timeoutMs) noexcept
{
    if (std::isnan (timeoutMs) || timeoutMs < 0.0)
        return -1;

    const auto roundedUp = std::ceil (timeoutMs);
    if (roundedUp >= static_cast<double> (std::numeric_limits<int>::max()))
        return -1;

    return static_cast<int> (roundedUp);
}

bool MessageThreadExecutor::callOnMessageThread (const std::function<void()>& callable, double timeoutMs)
{
    if (! callable)
        return false;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return false;

    if (messageManager->isThisTheMessageThread())
    {
        callable();
        return true;
    }

    struct Shared
    {
        std::function<void()> callable;
        juce::WaitableEvent done;
    };

    // Owned jointly by the posted call and this frame, so a time-out leaves nothing dangling.
    auto shared = std::make_shared<Shared>();
    shared->callable = callable;

    if (! juce::MessageManager::callAsync ([shared]
        {
            shared->callable();
            shared->done.signal();
        }))
    {
        return false;
    }

    return shared->done.wait (toWaitMilliseconds (timeoutMs));
}

} // namespace zorv
