#pragma once

#include "RootView.h"

#include "common/juce/MessageThreadExecutor.h"
#include "source/plugin/EditorSizeRequests.h"
#include "source/plugin/MainPluginProcessor.h"
#include "source/plugin/PluginChannelConfiguration.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The editor window: one root view filling it (the main view on its stack) and a queue of its
    own through which size changes run later. The host and a corner resizer may resize it
    within limits the views answer, with fixed fall-backs where they give none:

    | value          | asked of the root view | fall-back |
    |----------------|------------------------|-----------|
    | minimum width  | getMinimumWidth        | 900       |
    | minimum height | getMinimumHeight       | 249       |
    | maximum width  | getMaximumWidth        | 10000     |
    | maximum height | getMaximumHeight       | 1000      |
    | width          | getRequestedWidth      | 900       |
    | height         | getRequestedHeight     | 550       |

    A maximum below its minimum (a short timeline zoomed out is narrower than the minimum width)
    is raised to the minimum.

    Message thread, apart from the two schedule calls, which only queue work and may come from
    any thread. The processor outlives its editor. */
class PluginEditor : public juce::AudioProcessorEditor,
                     public PluginChannelConfiguration::Subscriber,
                     public EditorSizeRequests
{
public:
    explicit PluginEditor (MainPluginProcessor& processor);
    ~PluginEditor() override;

    /** The limits, then the size. */
    void updateSize();
    void updateSizeLimits();

    void scheduleSizeUpdate() override;
    void scheduleSizeLimitsUpdate() override;

    void resized() override;

    /** A new layout changes which rows and tiles show, so the views' answers: a size update. */
    void channelConfigurationChanged (const zorv::ChannelConfiguration& running) override;

    RootView& getRootView() noexcept { return rootView; }

    /** The size limits the editor would set now: minimum width and height, maximum width and
        height (each maximum at least its minimum). */
    juce::Rectangle<int> getMinimumSizeAnswer();
    juce::Rectangle<int> getMaximumSizeAnswer();

    static constexpr int fallBackMinimumWidth = 900;
    static constexpr int fallBackMinimumHeight = 249;
    static constexpr int fallBackMaximumWidth = 10000;
    static constexpr int fallBackMaximumHeight = 1000;
    static constexpr int fallBackWidth = 900;
    static constexpr int fallBackHeight = 550;

private:
    MainPluginProcessor& processor;
    RootView rootView;
    zorv::MessageThreadExecutor executor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
