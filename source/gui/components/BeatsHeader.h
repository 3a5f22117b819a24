#pragma once

#include "CustomViewport.h"
#include "Timeline.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The 29-px strip above the grid: a ruler with one label per beat ("1.1", "1.2", ...) in its
    own viewport, which the main view keeps sideways in step with the grid, and inside the ruler
    a pink thumb that scrolls the view when its body is dragged and zooms when one of its edges
    is dragged. Message thread.
*/
class BeatsHeader : public juce::Component
{
public:
    /** A grip at one end of the thumb; the thumb listens to its presses. */
    class Edge : public juce::Component
    {
    public:
        Edge();
        ~Edge() override;
        void paint (juce::Graphics& g) override;
    };

    /** The pink thumb: a scroll bar and zoom control in one. */
    class ScrollComponent : public juce::Component,
                            public juce::TooltipClient
    {
    public:
        ScrollComponent (PluginContext& context, CustomViewport& viewport);
        ~ScrollComponent() override;

        /** Any press on the body or an edge. */
        void mouseDown (const juce::MouseEvent& e) override;
        /** Body: scrolls the view by the drag scaled to the content; left edge: zoom and scroll
            both + 0.01 per pixel; right edge: zoom - 0.002 per pixel. */
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;
        juce::String getTooltip() override;

        static const juce::String& getTooltipText();

        Edge leftEdge;
        Edge rightEdge;

        static constexpr double leftEdgeZoomPerPixel = 0.01;
        static constexpr double rightEdgeZoomPerPixel = -0.002;
        static constexpr int edgeWidth = 6;

    private:
        PluginContext& context;
        CustomViewport& viewport;
        int dragStartViewX = 0;
        flat::TimelineSettingsT dragStartSettings;
        tovk::Subscription dragGuard; // from a press until its release
    };

    /** The ruler: the viewport's content. Places the thumb over the visible part and draws the
        beat labels over it. */
    class BeatsTimeline : public Timeline,
                          public CustomViewport::Subscriber
    {
    public:
        /** Subscribes to the context (time signature, timeline), then to the viewport (the
            thumb's place). */
        BeatsTimeline (PluginContext& context, CustomViewport& viewport);
        ~BeatsTimeline() override;

        void paintOverChildren (juce::Graphics& g) override;
        void resized() override;
        /** Sizes the ruler to the timeline first, then positions the view: positioning first
            would clamp a zoomed-in position to the old width. */
        void timelineSettingsChanged (const flat::TimelineSettingsT& settings) override;
        void timeSignatureChanged (const juce::AudioPlayHead::TimeSignature& newTimeSignature) override;
        void visibleAreaChanged (CustomViewport& viewport, const juce::Rectangle<int>& area) override;

        /** "bar.beat" of beat index i with b beats per bar, both counted from 1. */
        static juce::String beatLabel (int beatIndex, int beatsPerBar);

        /** The thumb's left and width for a ruler of width w, the view at x with width vw: as far
            from the visible left edge as the hidden part is a fraction of the whole, as wide as
            the visible fraction of the visible width. */
        static juce::Range<int> thumbSpan (int rulerWidth, int viewX, int viewWidth) noexcept;

        /** Positions the view at the timeline's scroll (rounded to whole pixels). */
        void applyScroll();

        ScrollComponent& getScrollComponent() noexcept { return scrollComponent; }
        juce::AudioPlayHead::TimeSignature getTimeSignature() const noexcept { return timeSignature; }

    private:
        CustomViewport& viewport;
        juce::AudioPlayHead::TimeSignature timeSignature { 4, 4 };
        ScrollComponent scrollComponent;
    };

    explicit BeatsHeader (PluginContext& context);
    ~BeatsHeader() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    CustomViewport& getViewport() noexcept { return viewport; }
    BeatsTimeline& getTimeline() noexcept { return timeline; }

    static constexpr int height = 29;
    static constexpr int inset = 3;

private:
    CustomViewport viewport;
    BeatsTimeline timeline;
};
