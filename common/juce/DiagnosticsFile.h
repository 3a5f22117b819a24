#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Gathers the log files and the build, user and system information texts into a zip archive
    that the user saves where a save dialog points. Every entry lies under the top folder
    "<product> diagnostics/"; the log files under its "logs/".

    The three texts are first written as files into the diagnostics folder (user application
    data / maker / product / "diagnostics"), where they stay. Entries are only listed when added;
    the files are read when the archive is written.

    Always held by a shared pointer: a pending save dialog reports only while the object lives.
    Message thread. */
class DiagnosticsFile : public std::enable_shared_from_this<DiagnosticsFile>
{
public:
    /** Shows a save dialog proposing a file and reports the chosen file, or no file when the
        user cancelled. The returned chooser, if any, holds the dialog open. */
    using SaveDialogLauncher = std::function<std::unique_ptr<juce::FileChooser> (
        const juce::String& title, const juce::File& proposedFile, std::function<void (const juce::File&)> onChosen)>;

    using ResultCallback = std::function<void (bool saved, const juce::File& archive)>;

    /** The process's logs folder and diagnostics folder. */
    DiagnosticsFile();

    /** Other folders (tests). */
    DiagnosticsFile (juce::File logsFolder, juce::File diagnosticsFolder);

    ~DiagnosticsFile();

    /** The diagnostics folder, built once per process; asked to exist on every call (a failure
        is logged and the folder returned anyway). */
    static const juce::File& getDiagnosticsDirectory();

    /** "<product> diagnostics.zip" in the user's documents folder. */
    static juce::File getProposedArchive();

    static const juce::String saveDialogTitle;

    /** Every file directly in the logs folder (hidden ones included, no sub-folders), in the
        order the file system lists them, as "<top>/logs/<name>". */
    void addLogFiles();

    /** Each writes its text into its file in the diagnostics folder, replacing it, as 8-bit
        UTF-8 without a byte-order mark with "\r\n" line ends, and adds the file as
        "<top>/<file name>". A failed write is logged; the file is added either way. */
    void addBuildInformation();
    void addUserInformation();
    void addSystemInformation();

    /** Launches the save dialog through the launcher (the caller's way of asking the desktop)
        and, once a file is chosen, writes the archive there and reports the outcome. A cancelled
        dialog reports nothing; an empty callback or launcher launches nothing. */
    void saveDiagnosticsFile (const ResultCallback& callback, const SaveDialogLauncher& launcher);

    /** Writes the archive to the target, replacing any file there. False, logged, when the
        target cannot be opened or the archive cannot be written (a log or text file that
        cannot be read makes the whole write fail). */
    bool generateDiagnosticsFile (const juce::File& target);

    /** The archive's top folder: "<product> diagnostics". */
    static juce::String getTopFolder();

    static constexpr int compressionLevel = 9;

private:
    void addText (const juce::String& text, const juce::String& fileName);

    juce::ZipFile::Builder builder;
    std::unique_ptr<juce::FileChooser> saveDialog;
    juce::File logsFolder;
    juce::File diagnosticsFolder;
};
