/*
 * Builds the grid of per-point parameter rows and keeps it in step with the timeline settings, its
 * viewport and the running channel configuration. The constructor creates the rows in display
 * order and then subscribes to the context, the viewport and the configuration. A configuration
 * change shows or hides rows and resizes the height, and a timeline change resizes the width; both
 * then put the context's scroll back on the viewport through applyScroll. Moves that the viewport
 * reports flow back into the timeline settings as the user's scroll, unless applyScroll caused
 * them, which the applyingScroll flag marks.
 */
#include "GridView.h"

#include "Palette.h"
#include "rows/DualParameterRow.h"
#include "rows/SingleParameterRow.h"

#include "source/plugin/ParameterFacts.h"

namespace
{
// Only the first three of the parameter's row labels are used, copied in order into the row's
// label set.
ParameterRowBase::Labels labelsOf (flat::ParameterType type)
{
    const auto& labels = ParameterFacts::of (type).rowLabels;
    return { labels[0], labels[1], labels[2] };
}

// A row with one parameter, the parameter that switches it on, and its colour; its labels and
// value steps come from the parameter's facts.
std::unique_ptr<ParameterRowBase> makeSingleRow (PluginContext& context, flat::ParameterType type,
                                                 flat::ParameterType enableType, juce::Colour colour)
{
    return std::make_unique<SingleParameterRow> (context, type, enableType, labelsOf (type), colour,
                                                 ParameterFacts::of (type).rowValueSteps);
}
} // namespace

GridView::GridView (PluginContext& pluginContext, CustomViewport& gridViewport)
    : context (pluginContext),
      viewport (gridViewport)
{
    // false: the viewport does not delete this view; the view is owned elsewhere.
    viewport.setViewedComponent (this, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    // A vertical bar when needed and no horizontal bar, yet scrolling stays allowed in both
    // directions, so the timeline can still be dragged or scrolled sideways.
    viewport.setScrollBarsShown (true, false, true, true);

    using T = flat::ParameterType;
    rows.push_back (makeSingleRow (context, T::ParameterType_Volume, T::ParameterType_VolumeEnabled, Palette::volumeBlue));
    rows.push_back (makeSingleRow (context, T::ParameterType_Center, T::ParameterType_VolumeEnabled, Palette::volumeBlue));
    rows.push_back (makeSingleRow (context, T::ParameterType_LFE, T::ParameterType_VolumeEnabled, Palette::volumeBlue));
    rows.push_back (makeSingleRow (context, T::ParameterType_Pan, T::ParameterType_PanEnabled, Palette::panGreen));
    rows.push_back (makeSingleRow (context, T::ParameterType_FrontRear, T::ParameterType_PanEnabled, Palette::panGreen));
    rows.push_back (makeSingleRow (context, T::ParameterType_TopBottom, T::ParameterType_PanEnabled, Palette::panGreen));
    // The filter row carries LowPass and HiPass under one shared enable parameter; its labels and
    // value steps are taken from LowPass alone.
    rows.push_back (std::make_unique<DualParameterRow> (context, T::ParameterType_LowPass, T::ParameterType_HiPass,
                                                        T::ParameterType_HiPassLowPassEnabled,
                                                        labelsOf (T::ParameterType_LowPass),
                                                        ParameterFacts::of (T::ParameterType_LowPass).rowValueSteps));
    rows.push_back (makeSingleRow (context, T::ParameterType_Pitch, T::ParameterType_PitchEnabled, Palette::pitchPink));

    for (auto& row : rows)
        addAndMakeVisible (*row);

    PluginContext::Subscriber::subscribe (context);
    CustomViewport::Subscriber::subscribeTo (viewport);

    // Subscribed after every row exists, so a configuration report always finds rows to show or
    // hide.
    PluginChannelConfiguration::Subscriber::subscribe (context.getPluginChannelConfiguration());
}

GridView::~GridView()
{
    // Not listening any more before the content goes: the viewport then reports position 0,
    // which is no scroll of the user's.
    CustomViewport::Subscriber::subscription = {};
    viewport.setViewedComponent (nullptr, false);

    // Rows are destroyed last-added first, the reverse of their creation.
    while (! rows.empty())
        rows.pop_back();
}

//==============================================================================================
void GridView::paint (juce::Graphics&) {}

void GridView::resized()
{
    // Visible rows are stacked from the top, each rowHeight tall, with rowGap only between visible
    // neighbours; hidden rows take no space. For example, three visible rows fill 140 + 10 + 140 +
    // 10 + 140 = 440 pixels.
    auto area = getLocalBounds();
    bool first = true;
    for (auto& row : rows)
    {
        if (! row->isVisible())
            continue;
        if (! first)
            area.removeFromTop (rowGap);
        first = false;
        row->setBounds (area.removeFromTop (rowHeight));
    }
}

int GridView::getNumVisibleRows() const
{
    int visible = 0;
    for (const auto& row : rows)
        if (row->isVisible())
            ++visible;
    return visible;
}

std::optional<int> GridView::getRequestedHeight()
{
    // Asks for at most three rows' worth: with five visible rows it still requests 3 × rowPitch,
    // and with one it requests 1 × rowPitch.
    return std::min (getNumVisibleRows(), 3) * (int) rowPitch;
}

std::optional<int> GridView::getMinimumHeight()
{
    // Always leaves room for at least one row, even when none is visible.
    return (int) rowPitch;
}

std::optional<int> GridView::getMaximumHeight()
{
    // Tall enough for every visible row and no more.
    return getNumVisibleRows() * (int) rowPitch;
}

//==============================================================================================
void GridView::applyScroll()
{
    // Sets the flag for this scope only and restores its previous value on exit, so
    // viewPositionChanged ignores the move this call causes.
    const juce::ScopedValueSetter<bool> applying (applyingScroll, true);
    viewport.setViewPosition (juce::roundToInt (getScrollOffsetX()), juce::roundToInt (getScrollOffsetY()));
}

void GridView::timelineSettingsChanged (const flat::TimelineSettingsT& settings)
{
    // The base stores the new settings first, so the timeline width and the scroll offsets read
    // below are the new ones.
    Timeline::timelineSettingsChanged (settings);
    setSize ((int) getTimelineWidth(), getHeight());
    applyScroll();
}

void GridView::channelConfigurationChanged (const zorv::ChannelConfiguration& running)
{
    for (auto& row : rows)
        row->setVisible (row->hasParameter (running));

    // The height follows the count of visible rows: two visible rows make the view 2 × rowPitch
    // tall.
    setSize (getWidth(), getNumVisibleRows() * (int) rowPitch);
    applyScroll(); // the view may have been too small for it until now
}

void GridView::viewPositionChanged (CustomViewport&, juce::Point<int> position)
{
    if (applyingScroll)
        return;

    // Turns the pixel position back into timeline units: x in bar widths, y in row pitches; a y of
    // 2 × rowPitch gives a scrollY of 2.
    const auto scrollX = position.x / getBarWidth();
    const auto scrollY = position.y / rowPitch;
    context.updateTimelineSettings ([scrollX, scrollY] (flat::TimelineSettingsT& t)
                                    {
                                        t.scrollX = scrollX;
                                        t.scrollY = scrollY;
                                    },
                                    zorv::CallbackStrategy::sync);
}

void GridView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The base forwards the wheel to the parent so the viewport still scrolls; any modifier
    // handling below comes on top of that scroll.
    juce::Component::mouseWheelMove (e, wheel); // the enclosing viewport scrolls

    const auto dy = wheel.deltaY;

    // Command before Option: on Linux and Windows Command is Ctrl, so both may be held.
    if (e.mods.isCommandDown())
    {
        const auto* content = viewport.getViewedComponent();
        // A zoom out (negative delta) is refused once the whole content fits in the viewport's
        // width; a zoom in is always passed on.
        if (dy < 0.0f && content != nullptr && content->getWidth() <= viewport.getViewWidth())
            return; // the whole timeline is in view: nothing left to zoom out of

        // Zoom moves by the raw wheel delta through the Timeline's own update, not the context's.
        updateTimelineSettings ([dy] (flat::TimelineSettingsT& t) { t.zoom = t.zoom + (double) dy; });
    }
    else if (e.mods.isAltDown())
    {
        // Wheel down (a negative delta) increases the grid division and wheel up decreases it.
        if (dy < 0.0f)
            context.increaseDivision();
        else
            context.decreaseDivision();
    }
}
