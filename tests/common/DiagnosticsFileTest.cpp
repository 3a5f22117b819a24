/*
 * Google Test suite for `DiagnosticsFile`. The fixture makes a temporary logs folder holding two
 * logs, a dot-file and a sub-folder, plus a folder for the text files. `gatherAll` adds the logs
 * and the build, user and system texts in that order. The tests read each archive back through
 * `Archive` and check entry order, CRLF text without a byte-order mark, that existing files are
 * replaced rather than appended to, and that each failure is logged. The last two drive
 * `saveDiagnosticsFile` through a fake launcher that captures the chooser callback, checking who
 * keeps the shared file alive and what a cancelled, good, failing or late answer does.
 */
#include "common/juce/DiagnosticsFile.h"
#include "common/juce/SystemInformation.h"

#include "support/LogCapture.h"
#include "support/ScopedTemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using quivet::test::LogCapture;
using quivet::test::ScopedTemporaryFolder;

// Every entry path in the archive starts with this folder prefix.
const juce::String top = "Quivet Delay diagnostics/";

/** An archive read back: its entries in order, and each entry's bytes. */
struct Archive
{
    // An entry whose stream cannot be opened still gets an empty block, so `names` and `contents`
    // stay index-aligned.
    explicit Archive (const juce::File& file)
    {
        juce::ZipFile zip (file);
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);
            names.add (entry->filename);
            std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
            juce::MemoryBlock data;
            if (stream != nullptr)
                stream->readIntoMemoryBlock (data);
            contents.push_back (data);
        }
    }

    juce::String text (const juce::String& name) const
    {
        // An absent entry reads as empty text, so a comparison fails instead of indexing out of
        // range.
        const auto index = names.indexOf (name);
        if (index < 0)
            return {};
        return juce::String::fromUTF8 (static_cast<const char*> (contents[(std::size_t) index].getData()),
                                       (int) contents[(std::size_t) index].getSize());
    }

    const juce::MemoryBlock& data (const juce::String& name) const { return contents[(std::size_t) names.indexOf (name)]; }

    juce::StringArray names;
    std::vector<juce::MemoryBlock> contents;
};

/** Every line feed of the bytes follows a carriage return, and there is no byte-order mark. */
::testing::AssertionResult hasWindowsLineEndsWithoutMark (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    const auto size = data.getSize();
    // These three bytes are the UTF-8 byte-order mark.
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return ::testing::AssertionFailure() << "starts with a byte-order mark";
    int lineFeeds = 0;
    for (std::size_t i = 0; i < size; ++i)
    {
        if (bytes[i] == '\n')
        {
            ++lineFeeds;
            // The `i == 0` test keeps a line feed at the very start from reading before the
            // buffer.
            if (i == 0 || bytes[i - 1] != '\r')
                return ::testing::AssertionFailure() << "a bare line feed at byte " << i;
        }
    }
    // Text with no line feed fails, so an empty file cannot pass vacuously.
    if (lineFeeds == 0)
        return ::testing::AssertionFailure() << "no line at all";
    return ::testing::AssertionSuccess();
}

juce::String withWindowsLineEnds (juce::String text)
{
    // Collapsing CRLF to LF first keeps existing pairs from doubling: "a\r\nb\n" becomes
    // "a\r\nb\r\n".
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

class Diagnostics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        logs = temp.get().getChildFile ("logs");
        texts = temp.get().getChildFile ("diagnostics");
        ASSERT_TRUE (logs.createDirectory());
        ASSERT_TRUE (texts.createDirectory());
        // The logs are written with bare LF; the archive check on the older log shows that log
        // files are copied byte for byte and not converted.
        logs.getChildFile ("Quivet_Delay.log").replaceWithText ("the current log\n", false, false, "\n");
        logs.getChildFile ("Quivet_Delay.1.log").replaceWithText ("an older log\n", false, false, "\n");
        // A dot-file in the folder is expected in the archive, while the file inside `old` is
        // expected to be left out.
        logs.getChildFile (".hidden").replaceWithText ("hidden, still a log file\n", false, false, "\n");
        logs.getChildFile ("old").createDirectory();
        logs.getChildFile ("old/inside.log").replaceWithText ("not taken: in a sub-folder\n", false, false, "\n");
    }

    // Returns a shared pointer because the dialog tests track the file's lifetime through a weak
    // pointer.
    std::shared_ptr<DiagnosticsFile> gatherAll()
    {
        auto file = std::make_shared<DiagnosticsFile> (logs, texts);
        file->addLogFiles();
        file->addBuildInformation();
        file->addUserInformation();
        file->addSystemInformation();
        return file;
    }

    ScopedTemporaryFolder temp;
    juce::File logs, texts;
};

TEST_F (Diagnostics, TheArchiveHoldsTheLogsThenTheThreeTextsInOrder)
{
    const auto target = temp.get().getChildFile ("out.zip");
    ASSERT_TRUE (gatherAll()->generateDiagnosticsFile (target));

    const Archive archive (target);
    // Six entries: three logs plus three texts.
    ASSERT_EQ (archive.names.size(), 6);

    // The logs in the order the file system lists them: compared as a set.
    std::set<juce::String> logEntries;
    // Only the first three positions are taken as logs, which also proves that all three logs come
    // before the texts.
    for (int i = 0; i < 3; ++i)
        logEntries.insert (archive.names[i]);
    EXPECT_EQ (logEntries, (std::set<juce::String> { top + "logs/Quivet_Delay.log", top + "logs/Quivet_Delay.1.log",
                                                      top + "logs/.hidden" }));
    EXPECT_EQ (archive.text (top + "logs/Quivet_Delay.1.log"), "an older log\n");

    EXPECT_EQ (archive.names[3], top + "build_info.txt");
    EXPECT_EQ (archive.names[4], top + "user_information.txt");
    EXPECT_EQ (archive.names[5], top + "system_information.txt");

    for (const auto* name : { "build_info.txt", "user_information.txt", "system_information.txt" })
    {
        // Each text must have CRLF endings with no mark, both inside the archive and in its
        // on-disk copy.
        EXPECT_TRUE (hasWindowsLineEndsWithoutMark (archive.data (top + name))) << name;
        // The same bytes stay in the diagnostics folder.
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (texts.getChildFile (name).loadFileAsData (onDisk)) << name;
        EXPECT_EQ (onDisk, archive.data (top + name)) << name;
    }
    // Build information is the only text compared in full, after conversion to CRLF.
    EXPECT_EQ (archive.text (top + "build_info.txt"),
               withWindowsLineEnds (juce::String::fromUTF8 (zorv::getBasicBuildInformation().c_str())));
    EXPECT_EQ (archive.text (top + "user_information.txt"), zorv::getBasicUserInformation());
    EXPECT_TRUE (archive.text (top + "system_information.txt").startsWith ("System information:    \r\n  OS:"));
}

TEST_F (Diagnostics, AnEmptyLogsFolderGivesOnlyTheTexts)
{
    // Recreated empty, so only the three texts can appear.
    logs.deleteRecursively();
    logs.createDirectory();
    const auto target = temp.get().getChildFile ("out.zip");
    ASSERT_TRUE (gatherAll()->generateDiagnosticsFile (target));
    juce::StringArray expected;
    for (const auto* name : { "build_info.txt", "user_information.txt", "system_information.txt" })
        expected.add (top + name);
    EXPECT_EQ (Archive (target).names, expected);
}

TEST_F (Diagnostics, AnExistingTargetAndExistingTextsAreReplacedNeverAppendedTo)
{
    const auto target = temp.get().getChildFile ("out.zip");
    // "old archive " is 12 characters, so this is 240000 bytes; a result smaller than that cannot
    // be the old file with data appended.
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old archive ", 20000)));
    const auto oldText = juce::String::repeatedString ("an old build text\n", 2000);
    ASSERT_TRUE (texts.getChildFile ("build_info.txt").replaceWithText (oldText));

    ASSERT_TRUE (gatherAll()->generateDiagnosticsFile (target));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    // "PK\x03\x04" is the zip local-header signature, so the file now starts as a new archive.
    EXPECT_EQ (juce::String (static_cast<const char*> (bytes.getData()), 4), "PK\x03\x04");
    EXPECT_LT (bytes.getSize(), 240000u);
    EXPECT_FALSE (bytes.toString().contains ("old archive"));
    EXPECT_EQ (Archive (target).names.size(), 6);
    EXPECT_FALSE (texts.getChildFile ("build_info.txt").loadFileAsString().contains ("an old build text"));
}

TEST_F (Diagnostics, ATargetThatCannotBeOpenedIsReportedAndNothingIsWritten)
{
    // A regular file used as a parent folder makes the target impossible to create.
    const auto notAFolder = temp.get().getChildFile ("file");
    ASSERT_TRUE (notAFolder.replaceWithText ("a file, not a folder"));
    const auto target = notAFolder.getChildFile ("out.zip");

    LogCapture log;
    EXPECT_FALSE (gatherAll()->generateDiagnosticsFile (target));
    // Exactly one error line for the failed open, and no partial file left behind.
    EXPECT_EQ (log.countContaining ("Failed to open output file (" + target.getFullPathName().toStdString() + "): "), 1);
    EXPECT_FALSE (target.exists());
}

TEST_F (Diagnostics, ATargetThatCannotBeDeletedIsReported)
{
    // A folder with something in it stands where the archive should go.
    const auto target = temp.get().getChildFile ("out.zip");
    // A folder with content stands at the target path, so deleting it as a file fails before the
    // open.
    ASSERT_TRUE (target.createDirectory());
    ASSERT_TRUE (target.getChildFile ("keep").replaceWithText ("x"));

    LogCapture log;
    EXPECT_FALSE (gatherAll()->generateDiagnosticsFile (target));
    EXPECT_TRUE (log.contains (spdlog::level::err, "Failed to delete file"));
    EXPECT_EQ (log.countContaining ("Failed to open output file"), 1);
}

TEST_F (Diagnostics, ATextThatCannotBeWrittenIsLoggedAndTheArchiveFails)
{
    // The diagnostics folder is a file: no text can be written into it.
    texts.deleteRecursively();
    ASSERT_TRUE (texts.replaceWithText ("in the way"));

    LogCapture log;
    const auto file = gatherAll();
    for (const auto* name : { "build_info.txt", "user_information.txt", "system_information.txt" })
        EXPECT_TRUE (log.contains (spdlog::level::err, "Failed to write diagnostics text file: "
                                                           + texts.getChildFile (name).getFullPathName().toStdString()))
            << name;

    const auto target = temp.get().getChildFile ("out.zip");
    // The archive then fails as well, because the texts it copies were never written.
    EXPECT_FALSE (file->generateDiagnosticsFile (target));
    EXPECT_TRUE (log.contains (spdlog::level::err, "Failed to write diagnostics data to zip"));
}

TEST_F (Diagnostics, TheSaveDialogProposesTheArchiveAndItsAnswerDecides)
{
    struct Request
    {
        juce::String title;
        juce::File proposed;
        std::function<void (const juce::File&)> onChosen;
    };
    std::vector<Request> requests;
    // The fake launcher records each request and returns no chooser, so nothing is shown and the
    // test answers each dialog by calling `onChosen` itself.
    auto launcher = [&requests] (const juce::String& title, const juce::File& proposed,
                                 std::function<void (const juce::File&)> onChosen) -> std::unique_ptr<juce::FileChooser>
    {
        requests.push_back ({ title, proposed, std::move (onChosen) });
        return nullptr;
    };

    std::vector<std::pair<bool, juce::File>> results;
    LogCapture log;
    std::weak_ptr<DiagnosticsFile> weak;
    {
        auto file = gatherAll();
        weak = file;
        // As the menu does, the callback holds a share, so the file lives while a dialog is open.
        auto callback = [&results, file] (bool saved, const juce::File& archive) { results.emplace_back (saved, archive); };

        // No callback: no dialog.
        file->saveDiagnosticsFile ({}, launcher);
        EXPECT_TRUE (requests.empty());

        file->saveDiagnosticsFile (callback, launcher);
        file->saveDiagnosticsFile (callback, launcher);
        file->saveDiagnosticsFile (callback, launcher);
    }
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (requests[0].title, "Please select the folder where you want to save the diagnostics file");
    EXPECT_EQ (requests[0].proposed,
               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Quivet Delay diagnostics.zip"));
    // The file outlives its scope because the stored callbacks still hold shares of it.
    EXPECT_NE (weak.lock(), nullptr);

    // Cancelled: nothing at all.
    requests[0].onChosen (juce::File());
    EXPECT_TRUE (results.empty());
    EXPECT_TRUE (log.lines().empty());

    const auto target = temp.get().getChildFile ("chosen.zip");
    requests[1].onChosen (target);
    ASSERT_EQ (results.size(), 1u);
    EXPECT_TRUE (results[0].first);
    EXPECT_EQ (results[0].second, target);
    EXPECT_EQ (Archive (target).names.size(), 6);

    // `chosen.zip` is now a file, so nothing can be created beneath it.
    const auto impossible = temp.get().getChildFile ("chosen.zip/inside.zip");
    requests[2].onChosen (impossible);
    ASSERT_EQ (results.size(), 2u);
    EXPECT_FALSE (results[1].first);
    EXPECT_TRUE (log.contains (spdlog::level::err,
                               "Failed to generate diagnostics file to: " + impossible.getFullPathName().toStdString()));

    // Once the dialogs have reported and are gone, so is the file.
    requests.clear();
    EXPECT_EQ (weak.lock(), nullptr);
}

TEST_F (Diagnostics, ALateAnswerAfterTheFileIsGoneDoesNothing)
{
    std::function<void (const juce::File&)> pending;
    auto launcher = [&pending] (const juce::String&, const juce::File&, std::function<void (const juce::File&)> onChosen)
        -> std::unique_ptr<juce::FileChooser>
    {
        pending = std::move (onChosen);
        return nullptr;
    };
    int calls = 0;
    // This callback holds no share, so the temporary file dies at the end of the statement;
    // answering the pending dialog afterwards must neither call back nor write an archive.
    gatherAll()->saveDiagnosticsFile ([&calls] (bool, const juce::File&) { ++calls; }, launcher);

    ASSERT_TRUE (pending);
    pending (temp.get().getChildFile ("late.zip"));
    EXPECT_EQ (calls, 0);
    EXPECT_FALSE (temp.get().getChildFile ("late.zip").exists());
}

} // namespace
