#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

namespace zorv
{

/** A `juce::Value` listener that calls a stored function. It holds its own `juce::Value` sharing
    the listened value's source, so the source may be replaced or outlive the caller's value;
    destroying the listener ends the listening. Message thread (a `juce::Value` tells its
    listeners asynchronously there). */
class ValueListener : public juce::Value::Listener
{
public:
    ValueListener() = default;
    ~ValueListener() override;

    /** Stops listening to any earlier value, listens to the given value's source and calls the
        callback at once with it, so the callback sees the current value immediately. */
    void listenTo (juce::Value& value);

    /** Calls the callback with the value, when a callback is set. */
    void valueChanged (juce::Value& value) override;

    /** Set by assignment; may be empty. */
    std::function<void (const juce::Value&)> callback;

    /** The listened value, empty until listenTo. */
    const std::optional<juce::Value>& getValue() const noexcept { return value; }
    std::optional<juce::Value>& getValue() noexcept { return value; }

private:
    std::optional<juce::Value> value;

    JUCE_DECLARE_NON_COPYABLE (ValueListener)
};

} // namespace zorv
