/*
 * Holds an unsubscribe action and runs it at most once. release takes the action out before
 * calling it, so a handle that is moved from, reassigned or destroyed never runs it twice.
 */
#include "Subscription.h"

#include <utility>

namespace tovk
{

Subscription::Subscription (std::function<void()> unsubscribeAction)
    : action (std::move (unsubscribeAction))
{
}

Subscription::Subscription (Subscription&& other) noexcept
    : action (std::exchange (other.action, nullptr))
{
}

Subscription& Subscription::operator= (Subscription&& other) noexcept
{
    if (this != &other)
    {
        // The old action runs before the new one is taken over.
        release();
        action = std::exchange (other.action, nullptr);
    }
    return *this;
}

Subscription::~Subscription()
{
    release();
}

void Subscription::release() noexcept
{
    if (auto taken = std::exchange (action, nullptr))
        taken();
}

} // namespace tovk
