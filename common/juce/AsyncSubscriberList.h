#pragma once

#include "MessageThreadExecutor.h"
#include "SubscriberList.h"

#include <functional>

namespace zorv
{

/** How a notification reaches the subscribers. */
enum class CallbackStrategy : int
{
    none = 0,
    async = 1, ///< later, on the message thread, through the list's executor
    sync = 2   ///< now, on the calling thread
};

/** A subscriber list that notifies at once or later on the message thread.

    The executor is declared last so that it is destroyed first: pending notifications are
    dropped unrun before the list goes.
*/
template <typename S>
class AsyncSubscriberList
{
public:
    using Callback = std::function<void (S&)>;

    [[nodiscard]] tovk::Subscription add (S* subscriber) { return subscribers.add (subscriber); }

    /** Posts one call that, on the message thread, applies fn to every subscriber but except
        (a null except leaves nobody out). The list is walked when the call runs. Any thread. */
    void callAsync (Callback fn, S* except = nullptr)
    {
        executor.post ([this, fn = std::move (fn), except]
        {
            if (! fn)
                return;
            subscribers.forEach ([&] (S& subscriber)
            {
                if (&subscriber != except)
                    fn (subscriber);
            });
        });
    }

    /** Delivers by strategy: sync at once on this thread, async through callAsync, else nobody. */
    void notify (Callback fn, CallbackStrategy strategy)
    {
        switch (strategy)
        {
            case CallbackStrategy::sync:
                if (fn)
                    subscribers.forEach (fn);
                break;
            case CallbackStrategy::async:
                callAsync (std::move (fn), nullptr);
                break;
            case CallbackStrategy::none:
            default:
                break;
        }
    }

    tovk::SubscriberList<S>& getList() noexcept { return subscribers; }
    const tovk::SubscriberList<S>& getList() const noexcept { return subscribers; }

private:
    tovk::SubscriberList<S> subscribers;
    MessageThreadExecutor executor;
};

} // namespace zorv
