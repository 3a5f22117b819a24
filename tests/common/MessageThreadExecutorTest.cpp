/*
 * Exercises MessageThreadExecutor and AsyncSubscriberList against a live JUCE message thread run
 * by the test support code. Several tests first post a call that blocks the message thread on a
 * WaitableEvent, so that work queued afterwards stays pending until the event is signalled; this
 * makes ordering, drain boundaries and destruction with queued work observable. Recorder notes
 * each value and whether it ran on the message thread, under a mutex because calls arrive from
 * several threads. The static helpers callOnMessageThread and toWaitMilliseconds are checked for
 * their timeout rules.
 */
#include "common/juce/AsyncSubscriberList.h"
#include "common/juce/MessageThreadExecutor.h"

#include "support/TestMessageThread.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using quivet::test::drainMessageThread;
using quivet::test::isMessageThread;
using quivet::test::runOnMessageThread;
using quivet::test::waitUntil;

namespace
{
// Records calls (with the thread they ran on) from any thread.
struct Recorder
{
    // Pushes to both vectors under one lock, so their indices stay paired.
    void record (int value)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        values.push_back (value);
        onMessageThread.push_back (isMessageThread());
    }

    // Returns a copy, so callers can inspect it without holding the lock.
    std::vector<int> snapshot()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return values;
    }

    // Also true when nothing has been recorded.
    bool allOnMessageThread()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (bool b : onMessageThread)
            if (! b)
                return false;
        return true;
    }

    std::mutex mutex;
    std::vector<int> values;
    std::vector<bool> onMessageThread;
};
} // namespace

TEST (MessageThreadExecutor, CallsPostedFromAWorkerRunOnTheMessageThreadInOrder)
{
    // The test body must run off the message thread, or the posts below would not cross threads.
    ASSERT_FALSE (isMessageThread());
    Recorder recorder;
    zorv::MessageThreadExecutor executor;

    // Hold the message thread so that all three posts land before one drain.
    juce::WaitableEvent release;
    // Blocks the message thread until release is signalled.
    juce::MessageManager::callAsync ([&] { release.wait (-1); });

    std::thread worker ([&]
    {
        for (int i = 1; i <= 3; ++i)
            executor.post ([&, i] { recorder.record (i); });
    });
    worker.join();
    // Nothing has run yet, because the message thread is still held.
    EXPECT_TRUE (recorder.snapshot().empty());
    release.signal();

    // Delivery happens asynchronously after the release, so the test polls for it.
    ASSERT_TRUE (waitUntil ([&] { return recorder.snapshot().size() == 3; }));
    EXPECT_EQ (recorder.snapshot(), (std::vector<int> { 1, 2, 3 }));
    EXPECT_TRUE (recorder.allOnMessageThread());
}

TEST (MessageThreadExecutor, ACallPostedDuringADrainRunsInTheNextDrain)
{
    Recorder recorder;
    zorv::MessageThreadExecutor executor;
    std::atomic<int> drainOfSecond { -1 };
    std::atomic<int> drainsSeen { 0 };

    executor.post ([&]
    {
        recorder.record (1);
        // Queued from inside a running call, so it belongs to a later drain.
        executor.post ([&] { recorder.record (3); drainOfSecond = drainsSeen.load(); });
        recorder.record (2);
        // Anything posted now is not run before this drain returns.
        ++drainsSeen;
    });

    ASSERT_TRUE (waitUntil ([&] { return recorder.snapshot().size() == 3; }));
    EXPECT_EQ (recorder.snapshot(), (std::vector<int> { 1, 2, 3 }));
    // The inner call saw drainsSeen at 1, so the drain that queued it had already finished.
    EXPECT_EQ (drainOfSecond.load(), 1);
}

TEST (MessageThreadExecutor, DestroyingWithQueuedCallsRunsNone)
{
    std::atomic<int> runs { 0 };
    juce::WaitableEvent release;
    juce::MessageManager::callAsync ([&] { release.wait (-1); });

    {
        // Destroyed while the message thread is still held, so both posts are still queued at that
        // point.
        zorv::MessageThreadExecutor executor;
        executor.post ([&] { ++runs; });
        executor.post ([&] { ++runs; });
    }
    release.signal();
    // Two drains give any pending dispatch a chance to run before the count is read.
    drainMessageThread();
    drainMessageThread();
    EXPECT_EQ (runs.load(), 0);
}

TEST (MessageThreadExecutor, DestructionOffTheMessageThreadWaitsForARunningCall)
{
    auto executor = std::make_unique<zorv::MessageThreadExecutor>();
    juce::WaitableEvent started, finishing;
    std::atomic<bool> callFinished { false };
    std::atomic<int> laterRuns { 0 };

    executor->post ([&]
    {
        started.signal();
        // A bounded wait, so a failure cannot hang the test.
        finishing.wait (5000);
        callFinished = true;
    });
    executor->post ([&] { ++laterRuns; });

    ASSERT_TRUE (started.wait (5000));
    // The running call ends only well after the destruction has begun, so the queued call is
    // still queued when the executor goes (a loaded machine must not let it run first).
    std::thread releaser ([&]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        finishing.signal();
    });
    executor.reset(); // blocks until the running call returns, then drops the queued one
    EXPECT_TRUE (callFinished.load());
    releaser.join();
    drainMessageThread();
    // The second call was dropped along with the executor.
    EXPECT_EQ (laterRuns.load(), 0);
}

TEST (MessageThreadExecutor, CallOnMessageThreadRules)
{
    // An empty function is rejected with false.
    EXPECT_FALSE (zorv::MessageThreadExecutor::callOnMessageThread ({}, -1.0));

    bool ranOnMessageThread = false;
    // A timeout of -1 waits without limit, so the call has already finished when true comes back.
    EXPECT_TRUE (zorv::MessageThreadExecutor::callOnMessageThread ([&] { ranOnMessageThread = isMessageThread(); }, -1.0));
    EXPECT_TRUE (ranOnMessageThread);

    // On the message thread itself the call runs at once, before returning.
    runOnMessageThread ([]
    {
        int value = 0;
        EXPECT_TRUE (zorv::MessageThreadExecutor::callOnMessageThread ([&] { value = 42; }, 0.0));
        EXPECT_EQ (value, 42);
    });
}

TEST (MessageThreadExecutor, TimedOutCallReturnsFalseAndStillRunsLaterWithoutTouchingTheCaller)
{
    juce::WaitableEvent release;
    juce::MessageManager::callAsync ([&] { release.wait (-1); });

    // A shared pointer keeps the flag alive for the late run after the caller's scope has ended.
    auto ran = std::make_shared<std::atomic<bool>> (false);
    {
        int callerLocal = 0; // must never be touched after the call returns
        // 20.5 ms becomes a 21 ms wait, which expires because the message thread is held.
        const bool result = zorv::MessageThreadExecutor::callOnMessageThread ([ran] { *ran = true; }, 20.5);
        EXPECT_FALSE (result);
        EXPECT_EQ (callerLocal, 0);
    }
    EXPECT_FALSE (ran->load());
    release.signal();
    EXPECT_TRUE (waitUntil ([&] { return ran->load(); }));
}

TEST (MessageThreadExecutor, TimeOutsBecomeWholeMilliseconds)
{
    struct Case { double timeoutMs; int expected; };
    // Negative, NaN and very large values become -1; positive fractions round up, e.g. 0.2 to 1
    // and 20.5 to 21.
    const Case cases[] = { { -1.0, -1 }, { -0.5, -1 }, { 0.0, 0 }, { 0.2, 1 }, { 1.0, 1 }, { 20.5, 21 },
                           { std::numeric_limits<double>::quiet_NaN(), -1 }, { 1e300, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (zorv::MessageThreadExecutor::toWaitMilliseconds (c.timeoutMs), c.expected) << c.timeoutMs;
}

namespace
{
struct Sub
{
    explicit Sub (int i) : id (i) {}
    int id;
};
} // namespace

TEST (AsyncSubscriberList, StrategiesDeliverNowLaterOrNever)
{
    zorv::AsyncSubscriberList<Sub> list;
    Sub a (1), b (2);
    auto sa = list.add (&a);
    auto sb = list.add (&b);

    juce::WaitableEvent release;
    juce::MessageManager::callAsync ([&] { release.wait (-1); });

    Recorder recorder;
    // Sync delivers before notify returns, in the order the subscribers were added.
    list.notify ([&] (Sub& s) { recorder.record (s.id); }, zorv::CallbackStrategy::sync);
    EXPECT_EQ (recorder.snapshot(), (std::vector<int> { 1, 2 }));

    list.notify ([&] (Sub& s) { recorder.record (10 + s.id); }, zorv::CallbackStrategy::async);
    // Values outside the named strategies; the final check shows they deliver nothing.
    list.notify ([&] (Sub& s) { recorder.record (100 + s.id); }, static_cast<zorv::CallbackStrategy> (0));
    list.notify ([&] (Sub& s) { recorder.record (100 + s.id); }, static_cast<zorv::CallbackStrategy> (3));
    EXPECT_EQ (recorder.snapshot().size(), 2u);

    release.signal();
    drainMessageThread();
    drainMessageThread();
    EXPECT_EQ (recorder.snapshot(), (std::vector<int> { 1, 2, 11, 12 }));
}

TEST (AsyncSubscriberList, CallAsyncSkipsTheOriginatorAndWalksTheListAtDrainTime)
{
    zorv::AsyncSubscriberList<Sub> list;
    Sub a (1), b (2), late (3);
    auto sa = list.add (&a);
    auto sb = list.add (&b);
    tovk::Subscription sLate;

    juce::WaitableEvent release;
    juce::MessageManager::callAsync ([&] { release.wait (-1); });

    Recorder recorder;
    // a is the originator, so only b and the later subscriber receive the call.
    list.callAsync ([&] (Sub& s) { recorder.record (s.id); }, &a);
    sLate = list.add (&late); // joins after the post, before the drain (the list is not being walked)
    release.signal();

    ASSERT_TRUE (waitUntil ([&] { return recorder.snapshot().size() == 2; }));
    // late is included, so the list is read when the call runs, not when it was posted.
    EXPECT_EQ (recorder.snapshot(), (std::vector<int> { 2, 3 }));
}
