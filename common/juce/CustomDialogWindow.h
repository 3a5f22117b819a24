#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A modal, title-less window showing a content component, placed against an anchor
    component. It closes, and deletes itself, on a click outside (when asked to), on its close
    button, on Escape (when asked to), or when its anchor or the parent it sits in is deleted.
    Message thread only. */
class CustomDialogWindow : public juce::DialogWindow,
                           public juce::DeletedAtShutdown,
                           public juce::ComponentListener
{
public:
    struct Options
    {
        juce::String title;
        juce::Colour background { 0x00000000 };
        juce::Component* anchor = nullptr; // placed against it; also gives the desktop scale
        int position = 1;                  // placement code 0-8, see computePosition()
        juce::Component* parent = nullptr; // when set, the window is its child, not a desktop window
        bool dropShadow = true;
        bool escapeKeyTriggersCloseButton = true;
        bool closeOnClickOutside = true;
        bool resizable = false;
        bool useBottomRightCornerResizer = false;
    };

    /** Opens a window on the content (which it takes over) and makes it modal. The window owns
        itself from then on. Null content opens nothing. */
    static void launch (const Options& options, std::unique_ptr<juce::Component> content);

    CustomDialogWindow (const Options& options, std::unique_ptr<juce::Component> content);
    ~CustomDialogWindow() override;

    /** Where a window of size w × h goes for a placement code, against an anchor area (in the
        coordinates the window is placed in). 0-2: beside the anchor's centre (left, centred,
        right); 3-5: above; 6-8: below; any other code centres on the anchor. Integer halves
        round toward zero; the result is not kept on screen. */
    static juce::Point<int> computePosition (int position, juce::Rectangle<int> anchorArea, int w, int h);

    /** None: the window has no frame, so the content keeps exactly its own size. */
    juce::BorderSize<int> getBorderThickness() override;

    void inputAttemptWhenModal() override;
    void closeButtonPressed() override;
    void componentBeingDeleted (juce::Component& component) override;

private:
    bool closeOnClickOutside = true;
    juce::WeakReference<juce::Component> parent;
    juce::WeakReference<juce::Component> anchor;

    JUCE_DECLARE_NON_COPYABLE (CustomDialogWindow)
};
