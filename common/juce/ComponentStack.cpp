/*
 * A stack of owned child components in which only the top one is visible and every child fills the
 * stack's bounds. Push hides the current top before adding the new one, pop destroys the top and
 * shows the one below again, and popToRoot keeps only the first.
 */
#include "ComponentStack.h"

namespace zorv
{

ComponentStack::ComponentStack() = default;

ComponentStack::~ComponentStack()
{
    // Destroys from the top down, in reverse order of pushing.
    while (! components.empty())
        components.pop_back();
}

void ComponentStack::push (std::unique_ptr<juce::Component> component)
{
    if (component == nullptr)
        return;

    if (auto* current = top())
        current->setVisible (false);

    components.push_back (std::move (component));
    auto& added = *components.back();
    added.setBounds (getLocalBounds());
    addAndMakeVisible (added);
}

void ComponentStack::pop()
{
    if (components.empty())
        return;

    components.pop_back();

    if (auto* current = top())
        current->setVisible (true);
}

void ComponentStack::popIfNotLast()
{
    // With one component or none left this does nothing, so the root is never removed here.
    if (components.size() >= 2)
        pop();
}

void ComponentStack::popToRoot()
{
    if (components.empty())
        return;

    // From the one just above the first, upwards.
    for (std::size_t i = 1; i < components.size(); ++i)
        components[i].reset();
    components.resize (1);
    // The root was hidden when the next one was pushed, so it has to be shown again.
    components.front()->setVisible (true);
}

juce::Component* ComponentStack::top() const noexcept
{
    return components.empty() ? nullptr : components.back().get();
}

void ComponentStack::resized()
{
    for (auto& component : components)
        component->setBounds (getLocalBounds());
}

} // namespace zorv
