#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A clickable value on a sunken background: a press anywhere on it, the inner label included,
    calls onClick. Owners set the text and a tooltip through the label. */
class MenuLabel : public juce::Component
{
public:
    MenuLabel();
    ~MenuLabel() override;

    std::function<void()> onClick;
    juce::Image background;
    juce::Label label;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
};
