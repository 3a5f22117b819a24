#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A small square button in the colours of the beats header's thumb, with an optional icon
    (the main view's "Zoom In" and "Zoom Out"). Message thread. */
class ScrollbarButton : public juce::Button
{
public:
    explicit ScrollbarButton (const juce::String& name);
    ~ScrollbarButton() override;

    /** Takes the icon, frees the previous one at once, repaints. */
    void setIcon (std::unique_ptr<juce::Drawable> newIcon);
    const juce::Drawable* getIcon() const noexcept { return icon.get(); }

    static constexpr float rimCorner = 5.0f;
    static constexpr float faceCorner = 4.38011f;
    static constexpr float iconInset = 4.8788f;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::Drawable> icon;
};
