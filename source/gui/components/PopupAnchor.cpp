/*
 * Marks the anchor with a component property, so any component can be tested, or found among its
 * parents, without a registry.
 */
#include "PopupAnchor.h"

namespace PopupAnchor
{
namespace
{
const juce::Identifier anchorProperty { "quivetPopupAnchor" };
} // namespace

void markAsAnchor (juce::Component& root)
{
    root.getProperties().set (anchorProperty, true);
}

bool isAnchor (const juce::Component& component)
{
    // An unmarked component has no property, and the empty var converts to false.
    return static_cast<bool> (component.getProperties()[anchorProperty]);
}

juce::Component* findFrom (juce::Component* from)
{
    for (auto* component = from; component != nullptr; component = component->getParentComponent())
        if (isAnchor (*component))
            return component;
    return nullptr;
}
} // namespace PopupAnchor
