#pragma once

#include "Subscription.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tovk
{

/** Observers of one source, held as plain pointers with a count of live subscriptions each.

    The entries live in a vector shared with every subscription handed out, so a subscription
    may outlive its list. The list takes no lock: its owner keeps adds, unsubscribes and walks
    from overlapping, and no callback adds to or removes from the list that is calling it.
*/
template <typename S>
class SubscriberList
{
public:
    struct SubscriberAndCount
    {
        S* subscriber = nullptr;
        std::uint64_t count = 0;
    };

    using Entries = std::vector<SubscriberAndCount>;

    SubscriberList() : entries (std::make_shared<Entries>()) {}

    /** Adds one subscription of the subscriber; a null subscriber gets an empty handle. */
    [[nodiscard]] Subscription add (S* subscriber)
    {
        if (subscriber == nullptr)
            return {};

        for (auto& entry : *entries)
        {
            if (entry.subscriber == subscriber)
            {
                ++entry.count;
                return Subscription { [shared = entries, subscriber] { unsubscribe (*shared, subscriber); } };
            }
        }

        entries->push_back ({ subscriber, 1 });
        return Subscription { [shared = entries, subscriber] { unsubscribe (*shared, subscriber); } };
    }

    /** Calls fn on every subscriber in joining order. */
    template <typename Fn>
    void forEach (Fn&& fn) const
    {
        for (auto& entry : *entries)
            if (entry.subscriber != nullptr)
                fn (*entry.subscriber);
    }

    bool isEmpty() const noexcept { return entries->empty(); }
    std::size_t size() const noexcept { return entries->size(); }

    /** The count of live subscriptions of one subscriber (0 when it has none). */
    std::uint64_t countOf (const S* subscriber) const noexcept
    {
        for (auto& entry : *entries)
            if (entry.subscriber == subscriber)
                return entry.count;
        return 0;
    }

    const Entries& getEntries() const noexcept { return *entries; }

private:
    static void unsubscribe (Entries& list, S* subscriber)
    {
        for (auto it = list.begin(); it != list.end();)
        {
            if (it->subscriber == subscriber)
            {
                if (it->count >= 2)
                {
                    --it->count;
                    ++it;
                }
                else
                {
                    it = list.erase (it);
                }
            }
            else
            {
                ++it;
            }
        }
    }

    std::shared_ptr<Entries> entries;
};

} // namespace tovk
