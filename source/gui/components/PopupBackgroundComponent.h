#pragma once

#include "common/juce/ShadowRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The popups' frame on a plain component: a dark rounded panel with a 1.5 px rim and a soft
    drop shadow in a 10 px margin. Derived popups call PopupBackgroundComponent::resized() first
    from their own resized(). */
class PopupBackgroundComponent : public juce::Component
{
public:
    PopupBackgroundComponent();
    ~PopupBackgroundComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The popups' shadow: black at alpha 0.39, radius 6, offset (0, 2), a drop shadow. */
    static ShadowRenderer makeShadow();

    /** The panel inside the shadow margin: bounds inset by 10, corner 9. */
    static juce::Path makeOutline (juce::Rectangle<int> bounds);

    /** Shadow, rim and face for local bounds; the face's corner differs between the frames. */
    static void paintFrame (juce::Graphics& g, ShadowRenderer& shadow, juce::Rectangle<int> bounds,
                            float faceCorner);

    static constexpr float faceCorner = 7.7008767f;

private:
    ShadowRenderer shadow;
    juce::Path outline;
};
