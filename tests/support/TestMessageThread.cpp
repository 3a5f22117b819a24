#include "TestMessageThread.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <thread>

namespace quivet::test
{
namespace
{
std::unique_ptr<std::thread> messageThread;
juce::WaitableEvent started;
juce::WaitableEvent stopPosted;
} // namespace

void TestMessageThread::start()
{
    if (messageThread != nullptr)
        return;

    messageThread = std::make_unique<std::thread> ([]
    {
        juce::initialiseJuce_GUI();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();
        juce::MessageManager::getInstance()->runDispatchLoop();
        // Posting from another thread still touches the message queue after the message is on
        // its way: the manager may only go once that post has returned.
        stopPosted.wait (-1);
        juce::shutdownJuce_GUI();
    });
    started.wait (-1);
}

void TestMessageThread::stop()
{
    if (messageThread == nullptr)
        return;

    // Asked from the message thread itself: it deletes the message manager as soon as the loop
    // ends, so no other thread may still be inside the manager then.
    juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    stopPosted.signal();
    messageThread->join();
    messageThread.reset();
}

void runOnMessageThread (const std::function<void()>& fn)
{
    if (isMessageThread())
    {
        fn();
        return;
    }

    juce::WaitableEvent done;
    juce::MessageManager::callAsync ([&]
    {
        fn();
        done.signal();
    });
    done.wait (-1);
}

void drainMessageThread()
{
    runOnMessageThread ([] {});
}

void settle()
{
    for (int round = 0; round < 4; ++round)
        drainMessageThread();
}

bool waitUntil (const std::function<bool()>& predicate, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        if (! isMessageThread())
            drainMessageThread();

        if (predicate())
            return true;

        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

bool isMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

struct HeldMessageThread::Events
{
    juce::WaitableEvent held, released;
};

HeldMessageThread::HeldMessageThread()
    : events (std::make_shared<Events>())
{
    juce::MessageManager::callAsync ([shared = events]
    {
        shared->held.signal();
        shared->released.wait (-1);
    });
    events->held.wait (-1);
}

HeldMessageThread::~HeldMessageThread()
{
    release();
}

void HeldMessageThread::release()
{
    events->released.signal();
}

} // namespace quivet::test
