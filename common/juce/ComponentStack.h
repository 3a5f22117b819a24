#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace zorv
{

/** A stack of owned views of which only the top one shows. Every stacked view, hidden ones
    included, fills the stack. Message thread only. */
class ComponentStack : public juce::Component
{
public:
    ComponentStack();
    ~ComponentStack() override;

    /** Hides the current top and shows the component on top of it. Null is ignored. */
    void push (std::unique_ptr<juce::Component> component);

    /** Deletes the top and shows the one below it. Nothing happens on an empty stack. */
    void pop();

    /** As pop(), but only when two or more components are stacked. */
    void popIfNotLast();

    /** Deletes every component above the first, topmost last, and shows the first. */
    void popToRoot();

    /** The top component, or nullptr. */
    juce::Component* top() const noexcept;

    int size() const noexcept { return static_cast<int> (components.size()); }

    void resized() override;

private:
    std::vector<std::unique_ptr<juce::Component>> components; // the last one is the top

    JUCE_DECLARE_NON_COPYABLE (ComponentStack)
};

} // namespace zorv
