#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace quivet::test
{

/** The tests' JUCE message thread: a thread of its own, separate from the thread the tests run
    on, as in a Linux VST3 host where the host's thread is not JUCE's message thread.

    Started by the tests' main() before any test and stopped after the last one. */
class TestMessageThread
{
public:
    static void start();
    static void stop();
};

/** Runs fn on the message thread and waits for it to return. */
void runOnMessageThread (const std::function<void()>& fn);

/** Waits until every message posted before this call has been handled. */
void drainMessageThread();

/** Lets the message thread handle what is queued, then what that posted in turn, a few rounds
    deep (a click, the notification it posts, the work that notification posts). */
void settle();

/** Drains the message thread until the predicate holds or the time-out passes. The predicate
    runs on the calling thread. Returns its last result. */
bool waitUntil (const std::function<bool()>& predicate,
                std::chrono::milliseconds timeout = std::chrono::milliseconds (5000));

/** Builds a T on the message thread, then lets that thread handle what the building posted. */
template <typename T, typename... Args>
std::unique_ptr<T> makeOnMessageThread (Args&&... args)
{
    std::unique_ptr<T> made;
    runOnMessageThread ([&] { made = std::make_unique<T> (std::forward<Args> (args)...); });
    drainMessageThread();
    return made;
}

/** Destroys what object holds on the message thread. */
template <typename T>
void destroyOnMessageThread (std::unique_ptr<T>& object)
{
    runOnMessageThread ([&] { object.reset(); });
}

/** True on the tests' message thread. */
bool isMessageThread();

/** Holds the message thread between two messages from construction until release() (or
    destruction): whatever is posted there meanwhile waits. Construct it off the message thread. */
class HeldMessageThread
{
public:
    HeldMessageThread();
    ~HeldMessageThread();

    HeldMessageThread (const HeldMessageThread&) = delete;
    HeldMessageThread& operator= (const HeldMessageThread&) = delete;

    void release();

private:
    struct Events;
    std::shared_ptr<Events> events;
};

} // namespace quivet::test
