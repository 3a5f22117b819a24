#pragma once

#include "GuiTestSupport.h"

#include "source/gui/components/OwnedMessageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quivet::test
{

/** What an open box of ours shows, and its answers given as a user would. */
struct MessageBoxDriver
{
    /** The box's buttons, in order. Message thread. */
    static juce::Array<juce::Button*> buttonsOf (juce::Component& window)
    {
        juce::Array<juce::Button*> buttons;
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                buttons.add (button);
        // The alert window adds each new button in front of the earlier ones.
        std::sort (buttons.begin(), buttons.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
        return buttons;
    }

    static juce::StringArray buttonTextsOf (juce::Component& window)
    {
        juce::StringArray texts;
        for (auto* button : buttonsOf (window))
            texts.add (button->getButtonText());
        return texts;
    }

    /** Presses a button by its index and lets the box deliver its answer. */
    static void press (juce::Component& window, int index)
    {
        runOnMessageThread ([&] { buttonsOf (window)[index]->triggerClick(); });
        settle();
    }

    static void pressEscape (juce::Component& window)
    {
        runOnMessageThread ([&] { window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
        settle();
    }

    /** The alert windows on the desktop, newest last. Message thread. */
    static juce::Array<juce::AlertWindow*> openAlertWindows()
    {
        juce::Array<juce::AlertWindow*> windows;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                windows.add (window);
        return windows;
    }
};

} // namespace quivet::test
