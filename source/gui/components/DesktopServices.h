#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** What the editor asks of the desktop: open a web address in the default browser, show a
    file in the file manager, and ask where to save a file. Each goes through a replaceable hook,
    so tests see what would have been opened and never launch anything. Message thread. */
class DesktopServices
{
public:
    /** Answers whether the browser could be started. */
    using UrlOpener = std::function<bool (const juce::URL&)>;

    /** Answers whether the file manager could be started. */
    using FileRevealer = std::function<bool (const juce::File&)>;

    /** What a save dialog shows: its title and the file it proposes. */
    struct SaveDialog
    {
        juce::String title;
        juce::File initialFile;
    };

    /** Called once with the chosen file, or with no file (juce::File()) when the user cancelled. */
    using SaveDialogResult = std::function<void (const juce::File&)>;

    /** Takes the dialog's place: answers through the result when it likes. */
    using SaveDialogLauncher = std::function<void (const SaveDialog&, SaveDialogResult)>;

    static bool openUrl (const juce::URL& url);
    static bool revealFile (const juce::File& file);

    /** Shows a save dialog without waiting for it. The platform's dialog is the system's own,
        warns before an existing file is overwritten, and lives in the returned chooser: whoever
        keeps the chooser keeps the dialog open. With a hook set, the hook is asked instead and
        no chooser is returned. */
    static std::unique_ptr<juce::FileChooser> launchSaveDialog (const SaveDialog& dialog, SaveDialogResult onResult);

    /** Replaces a hook until the returned guard is destroyed (tests); an empty hook restores the
        platform's. */
    class ScopedHooks
    {
    public:
        ScopedHooks (UrlOpener urlOpener, FileRevealer fileRevealer, SaveDialogLauncher saveDialogLauncher = {});
        ~ScopedHooks();

        ScopedHooks (const ScopedHooks&) = delete;
        ScopedHooks& operator= (const ScopedHooks&) = delete;

    private:
        UrlOpener previousUrlOpener;
        FileRevealer previousFileRevealer;
        SaveDialogLauncher previousSaveDialogLauncher;
    };

    /** The platform's own ways, as used when no hook is set. Public for the tests of the
        argument handling. */
    static bool openUrlOnPlatform (const juce::URL& url);
    static bool revealFileOnPlatform (const juce::File& file);

    /** The program and its arguments that show `file` in the file manager on Linux: the folder
        is one argument, never a shell string, so no character of its name can run a command. */
    static juce::StringArray linuxRevealCommand (const juce::File& file);
};
