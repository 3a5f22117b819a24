#pragma once

#include "TextButton.h"

#include "common/juce/DiagnosticsFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The hidden support menu: one button, "Generate diagnostics", in a call-out popup anchored at
    the header's logo. The button gathers the log files and the information texts into a zip
    archive saved where the user chooses, then reports the outcome in a message box. Message
    thread. */
class SecretMenu : public juce::Component
{
public:
    SecretMenu();

    void resized() override;

    /** Opens the menu in a popup pointing at the anchor, inside the editor's root view; without
        a root view above the anchor nothing opens. */
    static void show (juce::Component& anchor);

    /** Writes the texts, asks where to save the archive (through the desktop's save dialog),
        writes it there and shows "Diagnostics saved" (with "Reveal", which shows the archive in
        the file manager) or "Diagnostics not saved". */
    static void saveDiagnosticsFile();

    /** The same with a diagnostics file of the caller's (tests: other folders). */
    static void saveDiagnosticsFile (std::shared_ptr<DiagnosticsFile> diagnostics);

    /** Closes the popup the menu is in, if any. */
    void dismiss();

    TextButton& getButton() noexcept { return button; }

    static constexpr int width = 160;
    static constexpr int height = 39;

private:
    TextButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SecretMenu)
};
