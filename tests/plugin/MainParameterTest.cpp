/*
 * Tests when and on which thread MainParameter runs its change callback. Each test holds JUCE's
 * message thread with a gate or a running call, so that work the parameter posts has to queue. It
 * then checks the count while that work is held, releases the thread, and waits or drains before
 * checking the final count, thread and value. The tests cover the announcement after construction,
 * several host-thread changes merging into one call, a message-thread change calling at once, and
 * destruction.
 */
#include "source/plugin/MainParameter.h"

#include "support/TestMessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{

/** Counts the change callbacks, noting whether each ran on the message thread. */
struct ChangeRecorder
{
    // Atomic because the callback writes these on the message thread while the test reads them on
    // its own thread.
    std::atomic<int> calls { 0 };
    std::atomic<int> callsOffTheMessageThread { 0 };
    std::atomic<float> lastRealValue { 0.0f };

    MainParameter::OnChange callback()
    {
        return [this] (const MainParameter& parameter)
        {
            if (! quivet::test::isMessageThread())
                ++callsOffTheMessageThread;
            lastRealValue = parameter.getRealValue();
            ++calls;
        };
    }
};

// Each parameter reports to its own recorder, so a test sees only the calls of the parameter it
// built.
std::unique_ptr<MainParameter> makePan (ChangeRecorder& recorder)
{
    return std::make_unique<MainParameter> (flat::ParameterType_Pan, TypedParameter::getDefaultRange (flat::ParameterType_Pan),
                                            0.0f, true, 1, recorder.callback());
}

/** Keeps the message thread busy until released, so that posted calls wait behind it. */
class MessageThreadGate
{
public:
    MessageThreadGate()
    {
        // The lambda holds its own copy of the shared event and waits on it with no timeout. This
        // keeps the message thread busy, so anything posted after it stays queued until the gate
        // is destroyed.
        juce::MessageManager::callAsync ([event = released] { event->wait (-1); });
    }

    // The event is manual-reset, so once signalled it stays signalled and the waiting call can
    // return whenever it wakes.
    ~MessageThreadGate() { released->signal(); }

private:
    // Shared with the waiting call, which may still be leaving wait() when the gate goes.
    std::shared_ptr<juce::WaitableEvent> released = std::make_shared<juce::WaitableEvent> (true);
};

} // namespace

TEST (MainParameter, AnnouncesItselfOnceOnTheMessageThreadAfterConstruction)
{
    ChangeRecorder recorder;
    std::unique_ptr<MainParameter> pan;
    {
        // Not during construction: the announcement waits for the message thread.
        MessageThreadGate gate;
        pan = makePan (recorder);
        EXPECT_EQ (recorder.calls.load(), 0);
    }

    // The announcement arrives asynchronously, so the test polls for it first, then drains the
    // message thread to show that no second call follows.
    ASSERT_TRUE (quivet::test::waitUntil ([&] { return recorder.calls.load() == 1; }));
    quivet::test::drainMessageThread();
    EXPECT_EQ (recorder.calls.load(), 1);
    EXPECT_EQ (recorder.callsOffTheMessageThread.load(), 0);
}

TEST (MainParameter, ChangesFromTheHostThreadArriveAsOneCallOnTheMessageThread)
{
    ChangeRecorder recorder;
    const auto pan = makePan (recorder);
    quivet::test::drainMessageThread();
    // Clears the construction announcement so that only the later changes are counted.
    recorder.calls = 0;

    {
        MessageThreadGate gate;
        ASSERT_FALSE (quivet::test::isMessageThread());
        pan->setValue (0.25f);
        pan->setValue (0.5f);
        pan->setValue (0.75f);
        EXPECT_EQ (recorder.calls.load(), 0);
    }

    ASSERT_TRUE (quivet::test::waitUntil ([&] { return recorder.calls.load() >= 1; }));
    quivet::test::drainMessageThread();
    EXPECT_EQ (recorder.calls.load(), 1);
    EXPECT_EQ (recorder.callsOffTheMessageThread.load(), 0);
    // Three changes become one call, and it reports the last of them: the test expects 0.75 to
    // read back as 50.
    EXPECT_EQ (recorder.lastRealValue.load(), 50.0f);
}

TEST (MainParameter, MessageThreadChangeCallsBackAtOnceAndDropsThePendingCall)
{
    ChangeRecorder recorder;
    const auto pan = makePan (recorder);
    quivet::test::drainMessageThread();
    recorder.calls = 0;

    int callsRightAfterTheMessageThreadChange = -1;
    quivet::test::runOnMessageThread ([&]
    {
        // The message thread is busy inside this lambda, so this host-thread change can only leave
        // a call pending.
        std::thread hostThread ([&] { pan->setValue (0.25f); });
        hostThread.join();
        EXPECT_EQ (recorder.calls.load(), 0);

        pan->setValue (1.0f);
        callsRightAfterTheMessageThreadChange = recorder.calls.load();
    });

    // Drains twice so that anything posted while the first drain runs is also delivered before the
    // count is checked.
    quivet::test::drainMessageThread();
    quivet::test::drainMessageThread();
    EXPECT_EQ (callsRightAfterTheMessageThreadChange, 1);
    EXPECT_EQ (recorder.calls.load(), 1);
    EXPECT_EQ (recorder.lastRealValue.load(), 100.0f);
}

TEST (MainParameter, DestroyedParameterNeverCallsBack)
{
    ChangeRecorder recorder;
    {
        MessageThreadGate gate;
        auto pan = makePan (recorder);
        pan->setValue (0.25f);
        // The parameter is destroyed while the gate still holds the message thread, so its
        // announcement and its change are both still pending.
        pan.reset();
    }
    quivet::test::drainMessageThread();
    quivet::test::drainMessageThread();
    EXPECT_EQ (recorder.calls.load(), 0);
}
