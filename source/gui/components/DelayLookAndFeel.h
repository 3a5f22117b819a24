#pragma once

#include "SeparatorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's one look: the framework's fourth-generation dark look with thumb-only scroll
    bars, its own tooltips, call-out boxes whose frame the popups draw themselves, fixed fonts
    for text buttons and knob value boxes, and the style of the menu separators.

    One instance serves the whole process; it holds no state beyond its colour table. Message
    thread, like every look-and-feel. */
class DelayLookAndFeel : public juce::LookAndFeel_V4,
                         public SeparatorComponent::PropertiesProvider
{
public:
    DelayLookAndFeel();

    /** The process's one instance, made on first use and deleted when JUCE shuts down (when the
        module's last instance goes). Message thread. */
    static DelayLookAndFeel& getShared();

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label& label) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                   juce::Image& cachedImage) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox& box) override;
    float getCallOutBoxCornerSize (const juce::CallOutBox& box) override;
    const SeparatorComponent::Properties& getSeparatorProperties() override;

    /** The tooltip text laid out as both tooltip operations use it: Raleway Medium 15, left
        aligned, at most 400 px wide. */
    static juce::TextLayout makeTooltipLayout (const juce::String& text, juce::Colour colour);
};
