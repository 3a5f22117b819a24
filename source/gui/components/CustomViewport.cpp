#include "CustomViewport.h"

CustomViewport::CustomViewport() : juce::Viewport (juce::String()) {}

CustomViewport::~CustomViewport() = default;

void CustomViewport::ignoreDragsOf (juce::Component& component, tovk::Subscription& guard)
{
    juce::Component::SafePointer<juce::Component> safe (&component);
    guard = tovk::Subscription ([safe]
    {
        if (safe != nullptr)
            safe->setViewportIgnoreDragFlag (false);
    });
    component.setViewportIgnoreDragFlag (true);
}

void CustomViewport::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    subscribers.forEach ([this, &newVisibleArea] (Subscriber& subscriber)
                         { subscriber.visibleAreaChanged (*this, newVisibleArea); });
}

void CustomViewport::Subscriber::visibleAreaChanged (CustomViewport&, const juce::Rectangle<int>&) {}

void CustomViewport::Subscriber::subscribeTo (CustomViewport& viewport)
{
    subscription = {};
    subscription = viewport.subscribers.add (this);
    visibleAreaChanged (viewport, viewport.getViewArea());
}

CustomViewport::Synchronizer::~Synchronizer()
{
    // Last registered first; ending a subscription is safe after its viewport has gone.
    while (! entries.empty())
        entries.pop_back();
}

void CustomViewport::Synchronizer::addViewport (CustomViewport& viewport, Mode mode)
{
    for (const auto& entry : entries)
        if (entry.viewport.get() == &viewport)
            return;

    entries.push_back ({ juce::WeakReference<juce::Component> (&viewport), mode, viewport.subscribers.add (this),
                         viewport.getViewPosition() });
}

CustomViewport::Synchronizer::Entry* CustomViewport::Synchronizer::findEntry (const CustomViewport& viewport)
{
    for (auto& entry : entries)
        if (entry.viewport != nullptr && entry.viewport.get() == &viewport)
            return &entry;
    return nullptr;
}

void CustomViewport::Synchronizer::alignTo (CustomViewport& source)
{
    if (const auto* entry = findEntry (source); entry != nullptr && ! busy)
        copyPosition (source, entry->mode);
}

void CustomViewport::Synchronizer::visibleAreaChanged (CustomViewport& changed, const juce::Rectangle<int>&)
{
    auto* source = findEntry (changed);
    if (source == nullptr)
        return;

    // Every report is noted, the echoes of our own moves included, so that the next one is
    // compared with where the viewport really is.
    const auto position = changed.getViewPosition();
    const bool moved = position != source->lastViewPosition;
    source->lastViewPosition = position;

    if (busy || ! moved)
        return;

    copyPosition (changed, source->mode);
}

void CustomViewport::Synchronizer::copyPosition (CustomViewport& source, Mode mode)
{
    busy = true;
    const struct ClearBusy
    {
        bool& flag;
        ~ClearBusy() { flag = false; }
    } clearBusy { busy };

    const auto position = source.getViewPosition();

    for (auto& entry : entries)
    {
        auto* other = dynamic_cast<CustomViewport*> (entry.viewport.get());
        if (other == nullptr || other == &source)
            continue;

        const auto own = other->getViewPosition();
        switch (mode)
        {
            case both:
                other->setViewPosition (position);
                break;
            case vertical:
                other->setViewPosition (own.x, position.y);
                break;
            case horizontal:
            default:
                other->setViewPosition (position.x, own.y);
                break;
        }
        entry.lastViewPosition = other->getViewPosition();
    }
}
