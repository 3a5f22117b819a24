#include "PluginEditor.h"

#include "MainView.h"

#include <algorithm>

namespace
{
std::unique_ptr<juce::Component> makeMainView (PluginContext& context)
{
    return std::make_unique<MainView> (context);
}
} // namespace

// The processor's editor hook lives here, so that the processor's code includes nothing of the
// editor.
juce::AudioProcessorEditor* MainPluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}

PluginEditor::PluginEditor (MainPluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      rootView (p, makeMainView)
{
    addAndMakeVisible (rootView);
    updateSize();
    setResizable (true, true);
    updateSizeLimits();
    addKeyListener (processor.getCommandManager().getKeyMappings());

    // Replays the running layout at once, which queues the first size update.
    subscribe (processor.getPluginChannelConfiguration());
}

// Then, by the members' and bases' order: the queue goes (a size update still queued never
// runs), the root view with every view, and last the channel-configuration subscription.
PluginEditor::~PluginEditor()
{
    removeKeyListener (processor.getCommandManager().getKeyMappings());
}

juce::Rectangle<int> PluginEditor::getMinimumSizeAnswer()
{
    return { rootView.getMinimumWidth().value_or (fallBackMinimumWidth),
             rootView.getMinimumHeight().value_or (fallBackMinimumHeight) };
}

juce::Rectangle<int> PluginEditor::getMaximumSizeAnswer()
{
    const auto minimum = getMinimumSizeAnswer();
    // The framework wants no maximum below the minimum (and would raise it the same way).
    return { std::max (rootView.getMaximumWidth().value_or (fallBackMaximumWidth), minimum.getWidth()),
             std::max (rootView.getMaximumHeight().value_or (fallBackMaximumHeight), minimum.getHeight()) };
}

void PluginEditor::updateSizeLimits()
{
    const auto minimum = getMinimumSizeAnswer();
    const auto maximum = getMaximumSizeAnswer();
    setResizeLimits (minimum.getWidth(), minimum.getHeight(), maximum.getWidth(), maximum.getHeight());
}

void PluginEditor::updateSize()
{
    updateSizeLimits();
    setSize (rootView.getRequestedWidth().value_or (fallBackWidth), rootView.getRequestedHeight().value_or (fallBackHeight));
}

void PluginEditor::scheduleSizeUpdate()
{
    executor.post ([this] { updateSize(); });
}

void PluginEditor::scheduleSizeLimitsUpdate()
{
    executor.post ([this] { updateSizeLimits(); });
}

void PluginEditor::resized()
{
    rootView.setBounds (getLocalBounds());
}

void PluginEditor::channelConfigurationChanged (const zorv::ChannelConfiguration&)
{
    scheduleSizeUpdate();
}
