#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The strip across the top of the editor: background, a bottom rule, and the maker's logo on
    the left, which opens the hidden diagnostics menu when held down for a second. The rest of
    the width is left to a subclass (getContentBounds). Message thread. */
class HeaderView : public juce::Component
{
public:
    /** A picture button that never clicks: a press starts a one-second wait, a release before it
        ends cancels it, and when the wait ends with the button still held the long-press
        callback runs, once. It never shows a pressed state. */
    class LongPressDrawableButton : public juce::DrawableButton,
                                    private juce::Timer
    {
    public:
        LongPressDrawableButton (const juce::String& name, ButtonStyle style);
        ~LongPressDrawableButton() override;

        std::function<void()> onLongPress;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        bool isWaiting() const { return isTimerRunning(); }

        static constexpr int longPressMs = 1000;

    private:
        void timerCallback() override;

        double pressedAtMs = 0.0;
    };

    HeaderView();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The area right of the logo that a subclass fills; valid after the first layout. */
    const juce::Rectangle<int>& getContentBounds() const noexcept { return contentBounds; }

    LongPressDrawableButton& getLogoButton() noexcept { return logoButton; }

    static const juce::String welcomeTooltip;

private:
    LongPressDrawableButton logoButton;
    juce::Rectangle<int> contentBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderView)
};
