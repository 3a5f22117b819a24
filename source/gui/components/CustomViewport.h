#pragma once

#include "common/juce/SubscriberList.h"
#include "common/juce/Subscription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A viewport that tells its subscribers whenever its visible area changes (scrolling,
    resizing, content changes), and apart from that whenever its view position changes.

    Only a change of the view position is a move: a viewport that is laid out, resized or given
    new content reports a new visible area at the same position, and treating that as a scroll
    (often to 0, on a first layout) would undo a scroll that was saved or copied. Message thread
    only. */
class CustomViewport : public juce::Viewport
{
public:
    class Subscriber
    {
    public:
        virtual ~Subscriber() = default;

        /** The viewport's visible area changed, in content coordinates. */
        virtual void visibleAreaChanged (CustomViewport& viewport, const juce::Rectangle<int>& area);

        /** The viewport's view position changed, after every subscriber has heard of the new
            area. Not told when a later move has already taken the viewport elsewhere. */
        virtual void viewPositionChanged (CustomViewport& viewport, juce::Point<int> position);

        /** Ends the current subscription, subscribes to the viewport and at once reports its
            current visible area, so that a new subscriber starts in step. */
        void subscribeTo (CustomViewport& viewport);

        tovk::Subscription subscription;
    };

    /** Copies the view position of whichever registered viewport moved to all the others, on
        the axes given by the moved viewport's mode. */
    class Synchronizer : public Subscriber
    {
    public:
        Synchronizer() = default;
        ~Synchronizer() override;

        enum Mode : int
        {
            horizontal = 0, // x only
            vertical = 1,   // y only
            both = 2
        };

        /** Registers a viewport with the axes its moves are copied on. A viewport already
            registered keeps its first mode. Moves nothing. */
        void addViewport (CustomViewport& viewport, Mode mode);

        void viewPositionChanged (CustomViewport& viewport, juce::Point<int> position) override;

        /** Moves every other registered viewport to the given one's position on its axes, as if
            it had just been scrolled there. Owners call it once all viewports are registered and
            laid out: registering moves nothing, and a layout is no scroll. */
        void alignTo (CustomViewport& viewport);

        struct Entry
        {
            juce::WeakReference<juce::Component> viewport;
            Mode mode;
            tovk::Subscription subscription;
        };

        const std::vector<Entry>& getEntries() const noexcept { return entries; }

    private:
        const Entry* findEntry (const CustomViewport& viewport) const;
        void copyPosition (CustomViewport& source, Mode mode);

        std::vector<Entry> entries;
        bool busy = false; // against the echo of our own moves, not a lock
    };

    CustomViewport();
    ~CustomViewport() override;

    /** Keeps any enclosing viewport from scrolling on the component's drags (its
        viewport-ignore-drag flag) until the guard is released or replaced; an action still held
        there runs first. For a press that must drag the control, not the view. */
    static void ignoreDragsOf (juce::Component& component, tovk::Subscription& guard);

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    tovk::SubscriberList<Subscriber> subscribers;

private:
    juce::Point<int> lastViewPosition; // as last reported
};
