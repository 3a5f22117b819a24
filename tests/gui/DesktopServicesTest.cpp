/*
 * Checks how DesktopServices reveals a file or folder and how its dialogs go through replaceable
 * hooks. On Linux the reveal must hand xdg-open the folder path as a single argument, whatever
 * characters the name holds. A fake xdg-open put first on PATH records what it received, so the
 * tests can confirm this and that nothing in the name was run. ScopedHooks replaces the reveal and
 * save dialog behaviour for its lifetime, and the nesting test shows the previous hooks come back
 * when it ends.
 */
#include "GuiTestSupport.h"

#include "source/gui/components/DesktopServices.h"

#include "support/ScopedTemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using quivet::test::ScopedTemporaryFolder;

// Characters a shell would act on: quotes, command substitution, back quotes, separators.
const char* const hostileNames[] = { "a\"$(touch x)\"b", "a'`touch y`'b", "semi; touch z", "new\nline", "sp ace" };

TEST (DesktopServices, TheLinuxRevealHandsTheFolderOverAsOneArgument)
{
    ScopedTemporaryFolder temp;
    for (const auto* name : hostileNames)
    {
        // Each name becomes a real folder holding a file, so both a file path and a folder path
        // can be tried.
        const auto folder = temp.get().getChildFile (name);
        ASSERT_TRUE (folder.createDirectory()) << name;
        const auto file = folder.getChildFile ("Quivet Delay diagnostics.zip");
        ASSERT_TRUE (file.replaceWithText ("zip"));

        // A file's folder is opened; a folder is opened itself.
        EXPECT_EQ (DesktopServices::linuxRevealCommand (file), juce::StringArray (juce::String ("xdg-open"), folder.getFullPathName()))
            << name;
        // A folder gives the same two elements as a file inside it, with the whole path as the
        // second.
        EXPECT_EQ (DesktopServices::linuxRevealCommand (folder), juce::StringArray (juce::String ("xdg-open"), folder.getFullPathName()))
            << name;
    }
}

#if JUCE_LINUX
/** Puts a program named xdg-open first on the search path while alive: it writes the number
    of its arguments and then each argument on a line of its own into a record file. */
class FakeOpener
{
public:
    explicit FakeOpener (const juce::File& folder)
        : bin (folder.getChildFile ("bin")), record (folder.getChildFile ("record.txt"))
    {
        bin.createDirectory();
        const auto script = bin.getChildFile ("xdg-open");
        // The script writes a .part file and renames it only when done, so the record never exists
        // half-written while arguments() polls for it.
        script.replaceWithText ("#!/bin/sh\n"
                                "{ echo \"$#\"; for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done; } > '"
                                    + record.getFullPathName() + ".part' && mv '" + record.getFullPathName() + ".part' '"
                                    + record.getFullPathName() + "'\n",
                                false, false, "\n");
        // Without execute permission the search path could not run the script.
        script.setExecutePermission (true);

        // The old PATH is kept, with a default if it is unset, so the destructor can restore it.
        // The script's folder goes first so it is found before any installed xdg-open.
        previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
        ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~FakeOpener() { ::setenv ("PATH", previousPath.toRawUTF8(), 1); }

    /** The arguments the opener got, once it has run (it runs detached: wait for its record). */
    juce::StringArray arguments() const
    {
        // The opener runs detached, so the record is polled every 10 ms for up to ten seconds. If
        // it never appears, the loaded text is empty and the comparison fails instead of hanging.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (! record.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (10);
        auto text = record.loadFileAsString();
        // Removing the record lets a later reveal be waited for afresh.
        record.deleteFile();
        juce::StringArray lines;
        // The first line is the argument count, so a single argument yields two lines.
        lines.addTokens (text.trimCharactersAtEnd ("\n"), "\n", {});
        return lines;
    }

private:
    juce::File bin, record;
    juce::String previousPath;
};

TEST (DesktopServices, AHostileFolderNameReachesTheOpenerWholeAndRunsNothing)
{
    ScopedTemporaryFolder temp;
    FakeOpener opener (temp.get());
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    const auto folder = temp.get().getChildFile ("a\"$(touch x)\"b");
    ASSERT_TRUE (folder.createDirectory());
    const auto archive = folder.getChildFile ("Quivet Delay diagnostics.zip");
    ASSERT_TRUE (archive.replaceWithText ("zip"));

    ASSERT_TRUE (DesktopServices::revealFileOnPlatform (archive));
    const auto arguments = opener.arguments();
    // The count 1, then the folder's full path: the opener got exactly one argument.
    EXPECT_EQ (arguments.joinIntoString ("|"), "1|" + folder.getFullPathName());

    // Nothing the name spells was run, here or in the folder the processes started in.
    for (const auto& place : { temp.get(), folder, workingFolder })
        EXPECT_FALSE (place.getChildFile ("x").exists()) << place.getFullPathName();
}
#endif

TEST (DesktopServices, TheSaveDialogGoesThroughItsHookWhileOneIsSet)
{
    std::vector<DesktopServices::SaveDialog> asked;
    juce::File answeredWith;
    {
        // Only the third hook, the save dialog, is set. It answers at once, so the callback runs
        // before launchSaveDialog returns.
        DesktopServices::ScopedHooks hooks ({}, {}, [&asked] (const DesktopServices::SaveDialog& dialog,
                                                              DesktopServices::SaveDialogResult onResult)
        {
            asked.push_back (dialog);
            onResult (juce::File ("/tmp/chosen.zip"));
        });

        const auto chooser = DesktopServices::launchSaveDialog ({ "Where?", juce::File ("/tmp/proposed.zip") },
                                                               [&] (const juce::File& chosen) { answeredWith = chosen; });
        // While the hook is set no chooser object is made, so none is returned.
        EXPECT_EQ (chooser, nullptr);
    }
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].title, "Where?");
    EXPECT_EQ (asked[0].initialFile, juce::File ("/tmp/proposed.zip"));
    EXPECT_EQ (answeredWith, juce::File ("/tmp/chosen.zip"));
}

TEST (DesktopServices, NestedHooksRestoreTheOnesBefore)
{
    juce::StringArray revealed;
    DesktopServices::ScopedHooks outer ({}, [&] (const juce::File&) { revealed.add ("outer"); return true; });
    {
        // The inner hook answers while it is in scope; once it ends, the outer one answers again.
        DesktopServices::ScopedHooks inner ({}, [&] (const juce::File&) { revealed.add ("inner"); return true; });
        DesktopServices::revealFile (juce::File ("/tmp"));
    }
    DesktopServices::revealFile (juce::File ("/tmp"));
    EXPECT_EQ (revealed, juce::StringArray ({ "inner", "outer" }));
}

} // namespace
