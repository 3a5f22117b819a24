#pragma once

#include "CustomViewport.h"
#include "RequestedSizeProvider.h"
#include "Timeline.h"
#include "rows/ParameterRowBase.h"

#include "source/plugin/PluginChannelConfiguration.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The content of the editor's main scrolling area: a column of parameter rows, one per
    per-point parameter (140 px high, 10 px apart), as wide as the timeline. It shows only the
    rows whose parameter means something for the running channel configuration, keeps its width
    and scroll position in step with the context's timeline settings, writes the user's scroll
    back into them, turns Command + wheel into zoom and Option + wheel into a change of grid
    subdivision, and tells the editor window how tall it would like to be.

    Scrolling: only a move of the viewport's view position that this view did not make itself
    counts as the user's scroll (a layout, a resize or a new content at the same place is none),
    so restoring, laying out and closing the editor never overwrite the saved scroll position.
    The context's scroll is applied again whenever this view's size changes. Message thread.
*/
class GridView : public Timeline,
                 public RequestedSizeProvider,
                 public CustomViewport::Subscriber,
                 public PluginChannelConfiguration::Subscriber
{
public:
    /** viewport: the one that shows this view (not owned, outlives it); the view makes itself
        its content. */
    GridView (PluginContext& context, CustomViewport& viewport);
    ~GridView() override;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void timelineSettingsChanged (const flat::TimelineSettingsT& settings) override;

    std::optional<int> getRequestedHeight() override;
    std::optional<int> getMinimumHeight() override;
    std::optional<int> getMaximumHeight() override;

    void channelConfigurationChanged (const zorv::ChannelConfiguration& running) override;
    void viewPositionChanged (CustomViewport& viewport, juce::Point<int> position) override;

    const std::vector<std::unique_ptr<ParameterRowBase>>& getRows() const noexcept { return rows; }
    int getNumVisibleRows() const;

    static constexpr int rowHeight = 140;
    static constexpr int rowGap = 10;

private:
    void applyScroll();

    PluginContext& context;
    CustomViewport& viewport;
    std::vector<std::unique_ptr<ParameterRowBase>> rows; // display order
    bool applyingScroll = false; // while this view positions its viewport itself
};
