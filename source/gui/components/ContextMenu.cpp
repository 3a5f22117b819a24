/*
 * Wraps juce::CallOutBox so that the popups' shared frame is painted over the box and its outline
 * is rebuilt on every resize. Launching hands the content to a callback that owns both the content
 * and the box.
 */
#include "ContextMenu.h"

#include "CallOutBoxCallback.h"
#include "PopupBackgroundComponent.h"

#include "common/juce/logging/Logging.h"

ContextMenu::ContextMenu (juce::Component& contentComponent, juce::Rectangle<int> area, juce::Component* parent)
    : juce::CallOutBox (contentComponent, area, parent),
      shadow (PopupBackgroundComponent::makeShadow())
{
}

ContextMenu::~ContextMenu() = default;

ContextMenu* ContextMenu::launchAsynchronously (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                                juce::Component* parent)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (content == nullptr)
    {
        SPDLOG_ERROR ("A context menu was launched without content.");
        return nullptr;
    }

    // The callback owns itself: the modal manager deletes it when the box is dismissed.
    auto* callback = new CallOutBoxCallback (std::move (content), area, parent);
    // The pointer is valid only until the box is dismissed, when the modal manager deletes the
    // callback and the box with it.
    return &callback->box;
}

void ContextMenu::paint (juce::Graphics& g)
{
    // The base paints first, so the frame and shadow end up on top.
    juce::CallOutBox::paint (g);
    PopupBackgroundComponent::paintFrame (g, shadow, getLocalBounds(), faceCorner);
}

void ContextMenu::resized()
{
    juce::CallOutBox::resized();
    // Rebuilt from the new bounds each time the framework resizes the box.
    outline = PopupBackgroundComponent::makeOutline (getLocalBounds());
}
