/*
 * Builds a diagnostics zip archive. The add methods list entries in the builder, each under the
 * top folder, and the three information texts are written as files into the diagnostics folder
 * before they are listed. saveDiagnosticsFile asks the caller's launcher for a save dialog, and
 * when a file comes back, generateDiagnosticsFile writes every listed entry into it. The object
 * must already be held by a shared pointer when saveDiagnosticsFile runs, because the completion
 * call locks a weak pointer taken from it. The chooser the launcher returns is kept in saveDialog,
 * which keeps the dialog open while the object lives.
 */
#include "DiagnosticsFile.h"

#include "SystemInformation.h"
#include "logging/Logging.h"

const juce::String DiagnosticsFile::saveDialogTitle = "Please select the folder where you want to save the diagnostics file";

DiagnosticsFile::DiagnosticsFile()
    : DiagnosticsFile (zorv::getLogsFolder(), getDiagnosticsDirectory())
{
}

DiagnosticsFile::DiagnosticsFile (juce::File logs, juce::File diagnostics)
    : logsFolder (std::move (logs)),
      diagnosticsFolder (std::move (diagnostics))
{
}

// Moving the chooser into a shared pointer captured by a posted no-op hands it to the message
// queue, which frees it when that lambda is destroyed after it has run.
DiagnosticsFile::~DiagnosticsFile()
{
    // The last share usually goes with the dialog's own completion call: the dialog is released
    // once that call has returned, never inside it.
    if (saveDialog != nullptr)
        juce::MessageManager::callAsync ([dialog = std::shared_ptr<juce::FileChooser> (std::move (saveDialog))] {});
}

const juce::File& DiagnosticsFile::getDiagnosticsDirectory()
{
    // Built on the first call only, from the user application data folder plus the maker and
    // product names. createDirectory below runs on every call and also succeeds when the folder
    // already exists.
    static const juce::File folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                         .getChildFile (JucePlugin_Manufacturer)
                                         .getChildFile (JucePlugin_Name)
                                         .getChildFile ("diagnostics");
    if (! folder.createDirectory())
        SPDLOG_ERROR ("Failed to create diagnostics directory");
    return folder;
}

juce::File DiagnosticsFile::getProposedArchive()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (getTopFolder() + ".zip");
}

juce::String DiagnosticsFile::getTopFolder()
{
    return juce::String (JucePlugin_Name) + " diagnostics";
}

void DiagnosticsFile::addLogFiles()
{
    // Files only, hidden ones included (the search skips them only when asked to), no sub-folders.
    for (const auto& file : logsFolder.findChildFiles (juce::File::findFiles, false, "*"))
        builder.addFile (file, compressionLevel, getTopFolder() + "/logs/" + file.getFileName());
}

void DiagnosticsFile::addText (const juce::String& text, const juce::String& fileName)
{
    // The file is written before it is listed, so the archive later reads the text written here,
    // not an older copy.
    const auto file = diagnosticsFolder.getChildFile (fileName);
    if (! file.replaceWithText (text, false, false, "\r\n"))
        SPDLOG_ERROR ("Failed to write diagnostics text file: {}", file.getFullPathName());
    builder.addFile (file, compressionLevel, getTopFolder() + "/" + fileName);
}

void DiagnosticsFile::addBuildInformation()
{
    addText (juce::String::fromUTF8 (zorv::getBasicBuildInformation().c_str()), "build_info.txt");
}

void DiagnosticsFile::addUserInformation()
{
    addText (zorv::getBasicUserInformation(), "user_information.txt");
}

void DiagnosticsFile::addSystemInformation()
{
    addText (zorv::getBasicSystemInformation(), "system_information.txt");
}

void DiagnosticsFile::saveDiagnosticsFile (const ResultCallback& callback, const SaveDialogLauncher& launcher)
{
    // Without both a callback and a launcher nothing is launched, so onChosen never calls an empty
    // callback.
    if (! callback || ! launcher)
        return;

    // The dialog reports only while this object lives; the caller's callback keeps it alive.
    auto onChosen = [weak = weak_from_this(), callback] (const juce::File& chosen)
    {
        const auto self = weak.lock();
        // A destroyed object, or an empty file from a cancelled dialog, ends here without calling
        // the callback.
        if (self == nullptr || chosen == juce::File())
            return;

        const auto saved = self->generateDiagnosticsFile (chosen);
        if (! saved)
            SPDLOG_ERROR ("Failed to generate diagnostics file to: {}", chosen.getFullPathName());
        callback (saved, chosen);
    };

    // Launching again replaces the stored chooser, which releases any earlier dialog.
    saveDialog = launcher (saveDialogTitle, getProposedArchive(), std::move (onChosen));
}

bool DiagnosticsFile::generateDiagnosticsFile (const juce::File& target)
{
    // A failed delete is only logged: the open below may still succeed on the old file, and the
    // position check after it empties that file.
    if (target.exists() && ! target.deleteFile())
        SPDLOG_ERROR ("Failed to delete file");

    // 16384 is the stream's buffer size in bytes.
    juce::FileOutputStream stream (target, 16384);
    if (stream.failedToOpen())
    {
        SPDLOG_ERROR ("Failed to open output file ({}): {}", target.getFullPathName(), stream.getStatus().getErrorMessage());
        return false;
    }

    // A file that could not be deleted is emptied first: the archive never follows old content.
    if (stream.getPosition() > 0 && ! (stream.setPosition (0) && stream.truncate().wasOk()))
    {
        SPDLOG_ERROR ("Failed to open output file ({}): {}", target.getFullPathName(), "cannot replace its content");
        return false;
    }

    // The builder reads each listed file only now. The nullptr means no progress value is
    // reported.
    if (builder.writeToStream (stream, nullptr))
    {
        stream.flush();
        return true;
    }

    SPDLOG_ERROR ("Failed to write diagnostics data to zip");
    return false;
}
