#pragma once

#include <functional>

namespace tovk
{

/** A move-only handle that runs its unsubscribe action once, when destroyed or reassigned. */
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription (std::function<void()> unsubscribeAction);

    Subscription (Subscription&& other) noexcept;
    Subscription& operator= (Subscription&& other) noexcept;

    Subscription (const Subscription&) = delete;
    Subscription& operator= (const Subscription&) = delete;

    ~Subscription();

    /** True while the handle holds an action. */
    bool isActive() const noexcept { return static_cast<bool> (action); }

private:
    void release() noexcept;

    std::function<void()> action;
};

} // namespace tovk
