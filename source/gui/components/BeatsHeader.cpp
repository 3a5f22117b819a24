/*
 * Builds the strip above the grid: a viewport whose content is a BeatsTimeline ruler, carrying a
 * ScrollComponent thumb with an Edge grip at each end. A press on the thumb snapshots the view
 * position and the context's timeline settings. Each drag then either writes new zoom and scroll
 * back to the context asynchronously (edges) or moves the viewport directly (body). New settings
 * arriving through timelineSettingsChanged resize the ruler and reapply the scroll. Every viewport
 * movement calls visibleAreaChanged, which re-places the thumb via thumbSpan.
 */
#include "BeatsHeader.h"

#include "Palette.h"

#include <algorithm>

//==============================================================================================
BeatsHeader::Edge::Edge()
{
    // Repainting on hover and press lets paint draw the resizer bar in its over and down states.
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

BeatsHeader::Edge::~Edge() = default;

void BeatsHeader::Edge::paint (juce::Graphics& g)
{
    getLookAndFeel().drawStretchableLayoutResizerBar (g, getWidth(), getHeight(), true, isMouseOver (false),
                                                      isMouseButtonDown (false));
}

//==============================================================================================
BeatsHeader::ScrollComponent::ScrollComponent (PluginContext& pluginContext, CustomViewport& headerViewport)
    : context (pluginContext),
      viewport (headerViewport)
{
    // These defaults only stand until the first mouseDown copies the context's real settings.
    dragStartSettings.numBars = 4;
    dragStartSettings.zoom = 1.0;
    dragStartSettings.scrollX = 0.0;
    dragStartSettings.scrollY = 0.0;

    setRepaintsOnMouseActivity (true);
    for (auto* edge : { &leftEdge, &rightEdge })
    {
        // Listening deeply means presses on an edge reach the thumb with e.eventComponent set to
        // that edge, which mouseDrag uses to pick zoom or scroll.
        edge->addMouseListener (this, true);
        addAndMakeVisible (*edge);
    }
}

BeatsHeader::ScrollComponent::~ScrollComponent()
{
    // The edges are members destroyed after this body runs, so the listener pointing at this thumb
    // is removed first.
    for (auto* edge : { &leftEdge, &rightEdge })
        edge->removeMouseListener (this);
}

void BeatsHeader::ScrollComponent::mouseDown (const juce::MouseEvent&)
{
    CustomViewport::ignoreDragsOf (*this, dragGuard); // the header's drag-to-scroll leaves this drag alone

    // Drags are computed from these snapshots plus the total distance from the press, so moves
    // never accumulate rounding error.
    dragStartViewX = viewport.getViewPositionX();
    dragStartSettings = context.getTimelineSettings();
}

void BeatsHeader::ScrollComponent::mouseDrag (const juce::MouseEvent& e)
{
    const auto* content = viewport.getViewedComponent();
    if (content == nullptr)
        return;

    const auto dx = e.getDistanceFromDragStartX();
    const auto start = dragStartSettings;

    // Example: start zoom 1, scrollX 0, dx 50 gives zoom 1.5 and scrollX 0.5.
    if (e.eventComponent == &leftEdge)
    {
        // 100 px to the right zooms in by 1 and moves the view one bar to the right.
        context.updateTimelineSettings ([start, dx] (flat::TimelineSettingsT& t)
                                        {
                                            t.zoom = start.zoom + dx * leftEdgeZoomPerPixel;
                                            t.scrollX = start.scrollX + dx * leftEdgeZoomPerPixel;
                                        },
                                        zorv::CallbackStrategy::async);
    }
    else if (e.eventComponent == &rightEdge)
    {
        // Example: start zoom 1, dx 50 gives zoom 1 - 0.1 = 0.9, so dragging this edge right zooms
        // out.
        context.updateTimelineSettings ([start, dx] (flat::TimelineSettingsT& t) { t.zoom = start.zoom + dx * rightEdgeZoomPerPixel; },
                                        zorv::CallbackStrategy::async);
    }
    else if (viewport.getViewWidth() > 0)
    {
        // The thumb is a miniature of the view, so pixels are scaled up: content 2000 px and view
        // 500 px give scale 4, and a 10 px drag moves the view 40 px.
        const auto scale = (double) content->getWidth() / (double) viewport.getViewWidth();
        viewport.setViewPosition ((int) (dx * scale + dragStartViewX), viewport.getViewPositionY());
    }
}

void BeatsHeader::ScrollComponent::mouseUp (const juce::MouseEvent&)
{
    // Dropping the subscription ends the viewport's ignoring of drags on this thumb.
    dragGuard = {};
}

void BeatsHeader::ScrollComponent::paint (juce::Graphics& g)
{
    const auto colour = isMouseOver (true) ? Palette::thumb.brighter (0.05f) : Palette::thumb;
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (colour);
    // A 2 px margin on each side, with sizes clamped at zero so a tiny thumb draws nothing rather
    // than a negative rectangle.
    g.fillRoundedRectangle (bounds.getX() + 2.0f, bounds.getY() + 2.0f, std::max (bounds.getWidth() - 4.0f, 0.0f),
                            std::max (bounds.getHeight() - 4.0f, 0.0f), 5.0f);
}

void BeatsHeader::ScrollComponent::resized()
{
    const auto bounds = getLocalBounds();
    // Each edge takes up to 6 px, the right one only from what the left leaves. On an 8 px thumb
    // the left gets 6 and the right 2, so they never overlap.
    const auto left = std::min (bounds.getWidth(), edgeWidth);
    leftEdge.setBounds (bounds.getX(), bounds.getY(), left, bounds.getHeight());
    const auto right = std::min (bounds.getWidth() - left, edgeWidth);
    rightEdge.setBounds (bounds.getRight() - right, bounds.getY(), right, bounds.getHeight());
}

const juce::String& BeatsHeader::ScrollComponent::getTooltipText()
{
    // Built once on first use, so the returned reference stays valid for the program's life.
    static const juce::String text (
        "Scrollbar: by dragging the pink rectangle horizontally you can position your field of view, and by dragging "
        "the edges of the pink rectangle you can zoom in or out. Scroll: move horizontally | Command + Scroll: Zoom "
        "in/out.");
    return text;
}

juce::String BeatsHeader::ScrollComponent::getTooltip()
{
    return getTooltipText();
}

//==============================================================================================
BeatsHeader::BeatsTimeline::BeatsTimeline (PluginContext& pluginContext, CustomViewport& headerViewport)
    : viewport (headerViewport),
      scrollComponent (pluginContext, headerViewport)
{
    addAndMakeVisible (scrollComponent);
    PluginContext::Subscriber::subscribe (pluginContext);
    CustomViewport::Subscriber::subscribeTo (viewport);
}

BeatsHeader::BeatsTimeline::~BeatsTimeline() = default;

juce::String BeatsHeader::BeatsTimeline::beatLabel (int beatIndex, int beatsPerBar)
{
    // A beats-per-bar of zero or less is treated as 1. Example: beat 5 with 4 per bar gives "2.2".
    const auto b = std::max (1, beatsPerBar);
    return juce::String (beatIndex / b + 1) + "." + juce::String (beatIndex % b + 1);
}

juce::Range<int> BeatsHeader::BeatsTimeline::thumbSpan (int w, int vx, int vw) noexcept
{
    // Example: w 2000, vx 500, vw 500 gives left 0.25 * 500 + 500 = 625 and width 125. Adding vx
    // keeps the thumb inside the visible part of the ruler.
    const auto left = (int) (((double) vx / w) * vw) + vx;
    const auto width = std::max ((int) (((double) vw / w) * vw), 0);
    return { left, left + width };
}

void BeatsHeader::BeatsTimeline::paintOverChildren (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto beatsPerBar = std::max (1, timeSignature.numerator); // beats divide each bar evenly
    const auto numBeats = getNumBars() * beatsPerBar;

    for (int i = 0; i < numBeats; ++i)
    {
        const auto x = juce::roundToInt (getBeatX (i, beatsPerBar) - 3.0);
        g.setColour (i % beatsPerBar == 0 ? Palette::white : Palette::textGrey);
        g.drawText (beatLabel (i, beatsPerBar),
                    juce::Rectangle<int> (x - 20, bounds.getY() + 3, 40, std::max (bounds.getHeight() - 6, 0)),
                    juce::Justification::centred, true);
    }
}

void BeatsHeader::BeatsTimeline::resized()
{
    const auto bounds = getLocalBounds();
    // Skipping empty bounds keeps thumbSpan from dividing by a zero ruler width.
    if (bounds.getWidth() < 1 || bounds.getHeight() < 1)
        return;

    const auto span = thumbSpan (bounds.getWidth(), viewport.getViewPositionX(), viewport.getViewWidth());
    scrollComponent.setBounds (span.getStart(), bounds.getY(), span.getLength(), bounds.getHeight());
}

void BeatsHeader::BeatsTimeline::timelineSettingsChanged (const flat::TimelineSettingsT& settings)
{
    Timeline::timelineSettingsChanged (settings);
    // The ruler is the timeline plus an inset on each side; the height is kept.
    setSize ((int) getTimelineWidth() + 2 * inset, getHeight());
    applyScroll();
}

void BeatsHeader::BeatsTimeline::applyScroll()
{
    // The ruler scrolls only sideways, so y stays 0.
    viewport.setViewPosition (juce::roundToInt (getScrollOffsetX()), 0);
}

void BeatsHeader::BeatsTimeline::timeSignatureChanged (const juce::AudioPlayHead::TimeSignature& newTimeSignature)
{
    timeSignature = newTimeSignature;
    repaint();
}

void BeatsHeader::BeatsTimeline::visibleAreaChanged (CustomViewport&, const juce::Rectangle<int>&)
{
    // Re-places the thumb over the newly visible area.
    resized();
}

//==============================================================================================
BeatsHeader::BeatsHeader (PluginContext& context)
    : timeline (context, viewport)
{
    // The timeline is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&timeline, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport.setScrollBarsShown (false, false, false, true);
    addAndMakeVisible (viewport);
    timeline.applyScroll(); // told before the viewport showed it
}

BeatsHeader::~BeatsHeader()
{
    // The timeline is destroyed before the viewport, so the viewport is detached from it first.
    viewport.setViewedComponent (nullptr, false);
}

void BeatsHeader::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.fillAll (Palette::timelineBackground);
    g.setColour (Palette::headerBand);
    // The band fills the height between the top and bottom insets.
    g.fillRect (bounds.getX(), bounds.getY() + inset, bounds.getWidth(), std::max (bounds.getHeight() - 2 * inset, 0));
}

void BeatsHeader::paintOverChildren (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto w = bounds.getWidth();
    g.setColour (Palette::timelineBackground);
    // Masks 3 px at the left and 4 px at the right over the children. The right mask takes only
    // what the left leaves, so a strip under 7 px is never painted twice.
    const auto left = std::min (w, 3);
    g.fillRect (bounds.getX(), bounds.getY(), left, bounds.getHeight());
    const auto right = std::min (w - left, 4);
    g.fillRect (bounds.getX() + w - right, bounds.getY(), right, bounds.getHeight());
}

void BeatsHeader::resized()
{
    const auto bounds = getLocalBounds();
    viewport.setBounds (bounds.getX() + inset, bounds.getY() + inset, std::max (bounds.getWidth() - 2 * inset, 0),
                        std::max (bounds.getHeight() - 2 * inset, 0));
    // Matches the ruler's height to the viewport's and its width to the timeline, as
    // timelineSettingsChanged does.
    timeline.setSize ((int) timeline.getTimelineWidth() + 2 * inset, std::max (bounds.getHeight() - 2 * inset, 0));
    timeline.applyScroll(); // a viewport too small for it until now may have clamped it
}
