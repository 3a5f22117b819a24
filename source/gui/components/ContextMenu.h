#pragma once

#include "common/juce/ShadowRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A call-out box in the popups' frame (dark rounded panel, rim, soft shadow) around a content
    component. The look draws no call-out frame or arrow, so only this frame shows; the box
    keeps the framework's placement of itself and of the content around the target area. */
class ContextMenu : public juce::CallOutBox
{
public:
    ContextMenu (juce::Component& contentComponent, juce::Rectangle<int> area, juce::Component* parent);
    ~ContextMenu() override;

    /** Shows the content in a new box pointing at area (in parent's coordinates), modally, and
        returns the box. The box and the content live until the popup is dismissed: a click
        outside, Escape, juce::CallOutBox::dismiss() from the content, or the host losing the
        foreground. Size the content before the call. Message thread.

        Without content nothing opens: the call logs an error and returns nullptr. */
    static ContextMenu* launchAsynchronously (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                              juce::Component* parent);

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr float faceCorner = 8.701533f;

private:
    ShadowRenderer shadow;
    juce::Path outline;
};
