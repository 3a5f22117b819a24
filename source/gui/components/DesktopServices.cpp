#include "DesktopServices.h"

#include <utility>

namespace
{
DesktopServices::UrlOpener& urlOpenerHook()
{
    static DesktopServices::UrlOpener hook;
    return hook;
}

DesktopServices::FileRevealer& fileRevealerHook()
{
    static DesktopServices::FileRevealer hook;
    return hook;
}

DesktopServices::SaveDialogLauncher& saveDialogHook()
{
    static DesktopServices::SaveDialogLauncher hook;
    return hook;
}

#if ! JUCE_MAC && ! JUCE_WINDOWS
/** Starts a program with its arguments as they stand (no shell) and lets it run on its own.
    `setsid -f` starts it in a session of its own and returns at once, so the host is left with
    no child to reap and no thread of ours waits for the program. */
bool startDetached (const juce::StringArray& command)
{
    juce::StringArray arguments { "setsid", "-f" };
    arguments.addArray (command);

    juce::ChildProcess launcher;
    if (! launcher.start (arguments, 0))
        return false;
    return launcher.waitForProcessToFinish (2000) && launcher.getExitCode() == 0;
}
#endif
} // namespace

bool DesktopServices::openUrl (const juce::URL& url)
{
    if (auto& hook = urlOpenerHook())
        return hook (url);
    return openUrlOnPlatform (url);
}

bool DesktopServices::revealFile (const juce::File& file)
{
    if (auto& hook = fileRevealerHook())
        return hook (file);
    return revealFileOnPlatform (file);
}

std::unique_ptr<juce::FileChooser> DesktopServices::launchSaveDialog (const SaveDialog& dialog, SaveDialogResult onResult)
{
    if (auto& hook = saveDialogHook())
    {
        hook (dialog, std::move (onResult));
        return nullptr;
    }

    auto chooser = std::make_unique<juce::FileChooser> (dialog.title, dialog.initialFile, juce::String(), true, false,
                                                        nullptr);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                          [onResult = std::move (onResult)] (const juce::FileChooser& finished)
                          {
                              if (onResult)
                                  onResult (finished.getResult());
                          });
    return chooser;
}

DesktopServices::ScopedHooks::ScopedHooks (UrlOpener urlOpener, FileRevealer fileRevealer,
                                           SaveDialogLauncher saveDialogLauncher)
    : previousUrlOpener (std::exchange (urlOpenerHook(), std::move (urlOpener))),
      previousFileRevealer (std::exchange (fileRevealerHook(), std::move (fileRevealer))),
      previousSaveDialogLauncher (std::exchange (saveDialogHook(), std::move (saveDialogLauncher)))
{
}

DesktopServices::ScopedHooks::~ScopedHooks()
{
    urlOpenerHook() = std::move (previousUrlOpener);
    fileRevealerHook() = std::move (previousFileRevealer);
    saveDialogHook() = std::move (previousSaveDialogLauncher);
}

bool DesktopServices::openUrlOnPlatform (const juce::URL& url)
{
#if JUCE_MAC || JUCE_WINDOWS
    return url.launchInDefaultBrowser();
#else
    // JUCE's Linux opener builds a shell command from the address; xdg-open takes it as one
    // argument instead.
    return startDetached ({ "xdg-open", url.toString (true) });
#endif
}

bool DesktopServices::revealFileOnPlatform (const juce::File& file)
{
#if JUCE_MAC || JUCE_WINDOWS
    file.revealToUser();
    return true;
#else
    return startDetached (linuxRevealCommand (file));
#endif
}

juce::StringArray DesktopServices::linuxRevealCommand (const juce::File& file)
{
    // File managers on Linux have no common "select this file" call: open its folder.
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    return { "xdg-open", folder.getFullPathName() };
}
