#pragma once

#include <functional>
#include <memory>

namespace zorv
{

/** A queue of callables drained on JUCE's message thread, in posting order.

    `post` may be called from any thread. The drain runs the queued callables outside the
    queue's lock, so a callable may post again; such a callable runs in the next drain.

    Destroying the executor drops the callables not yet run. When it is destroyed on another
    thread while the message thread is running one of its callables, destruction waits for that
    callable to return, so callables may refer to the executor's owner. (On Linux, hosts call
    plug-ins on their own thread while JUCE's message thread runs separately.)
*/
class MessageThreadExecutor
{
public:
    MessageThreadExecutor();
    ~MessageThreadExecutor();

    MessageThreadExecutor (const MessageThreadExecutor&) = delete;
    MessageThreadExecutor& operator= (const MessageThreadExecutor&) = delete;

    /** Appends a callable and requests a drain on the message thread. Any thread. */
    void post (std::function<void()> callable);

    /** Runs the callable on the message thread and waits for it.

        Returns false, running nothing, for an empty callable or when no message manager exists.
        On the message thread the callable runs at once. Elsewhere the call waits at most
        timeoutMs milliseconds (negative: no limit, fractions rounded up) and returns false on a
        time-out; the callable still runs later, so with a finite time-out it must own all it
        uses.
    */
    static bool callOnMessageThread (const std::function<void()>& callable, double timeoutMs);

    /** Converts a time-out in milliseconds to the whole milliseconds of a wait (-1: no limit). */
    static int toWaitMilliseconds (double timeoutMs) noexcept;

private:
    struct State;
    static void drain (const std::shared_ptr<State>& state);

    std::shared_ptr<State> state;
};

} // namespace zorv
