/*
 * Tells subscribers of every change to the visible area and, separately, of real moves, found by
 * comparing the view position with the last one reported. Subscriptions are handles: releasing or
 * replacing one detaches it. The Synchronizer subscribes to several viewports and copies a moved
 * viewport's position onto the others. A busy flag stops the moves it makes itself from being
 * copied back.
 */
#include "CustomViewport.h"

CustomViewport::CustomViewport() : juce::Viewport (juce::String()) {}

CustomViewport::~CustomViewport() = default;

void CustomViewport::ignoreDragsOf (juce::Component& component, tovk::Subscription& guard)
{
    // A SafePointer makes releasing the guard harmless if the component has been deleted by then.
    juce::Component::SafePointer<juce::Component> safe (&component);
    guard = tovk::Subscription ([safe]
    {
        if (safe != nullptr)
            safe->setViewportIgnoreDragFlag (false);
    });
    // The flag is set after the guard is assigned. If the old guard held this same component, its
    // release runs first and cannot undo the new setting.
    component.setViewportIgnoreDragFlag (true);
}

void CustomViewport::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    const auto position = newVisibleArea.getPosition();
    // Compared before lastViewPosition is updated, so a resize at an unchanged position does not
    // count as a move.
    const bool moved = position != lastViewPosition;
    lastViewPosition = position;

    // The area report goes out on every change, whether or not the viewport moved.
    subscribers.forEach ([this, &newVisibleArea] (Subscriber& subscriber)
                         { subscriber.visibleAreaChanged (*this, newVisibleArea); });

    if (! moved)
        return;

    // A subscriber may move this viewport again while it hears of the move: the later report
    // has then told everyone, and this one is out of date.
    subscribers.forEach ([this, position] (Subscriber& subscriber)
                         {
                             if (getViewPosition() == position)
                                 subscriber.viewPositionChanged (*this, position);
                         });
}

void CustomViewport::Subscriber::visibleAreaChanged (CustomViewport&, const juce::Rectangle<int>&) {}

void CustomViewport::Subscriber::viewPositionChanged (CustomViewport&, juce::Point<int>) {}

void CustomViewport::Subscriber::subscribeTo (CustomViewport& viewport)
{
    // Reset first so the old subscription ends before the new one is added.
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

    // The entry owns its subscription, so dropping the entry unsubscribes.
    entries.push_back ({ juce::WeakReference<juce::Component> (&viewport), mode, viewport.subscribers.add (this) });
}

const CustomViewport::Synchronizer::Entry* CustomViewport::Synchronizer::findEntry (const CustomViewport& viewport) const
{
    for (const auto& entry : entries)
        if (entry.viewport != nullptr && entry.viewport.get() == &viewport)
            return &entry;
    return nullptr;
}

void CustomViewport::Synchronizer::alignTo (CustomViewport& source)
{
    // While copyPosition is moving the others, their own move reports come back here and are
    // ignored because busy is set.
    if (const auto* entry = findEntry (source); entry != nullptr && ! busy)
        copyPosition (source, entry->mode);
}

void CustomViewport::Synchronizer::viewPositionChanged (CustomViewport& moved, juce::Point<int>)
{
    alignTo (moved);
}

void CustomViewport::Synchronizer::copyPosition (CustomViewport& source, Mode mode)
{
    busy = true;
    // The guard clears busy on every exit from this function, including when an exception is
    // thrown.
    const struct ClearBusy
    {
        bool& flag;
        ~ClearBusy() { flag = false; }
    } clearBusy { busy };

    const auto position = source.getViewPosition();

    for (const auto& entry : entries)
    {
        // Entries whose viewport has gone are skipped, as is the source itself.
        auto* other = dynamic_cast<CustomViewport*> (entry.viewport.get());
        if (other == nullptr || other == &source)
            continue;

        const auto own = other->getViewPosition();
        // The mode is the source's. Example: source at (120, 40) in vertical mode and another
        // viewport at (10, 0) leaves the other at (10, 40).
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
    }
}
