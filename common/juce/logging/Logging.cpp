/*
 * Works out where the log files live, builds a line formatter with a message column of its own,
 * and sets up the process's logging in LoggingSetup's constructor. That constructor routes JUCE's
 * logger to spdlog, makes the folder, and opens a rotating file sink, carrying on with the console
 * alone if the file fails. It then installs the new default logger and formatter, writes the
 * banner and build information, and removes the legacy folder.
 */
#include "Logging.h"

#include "../SystemInformation.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <memory>
#include <vector>

namespace zorv
{
namespace
{
juce::String underscored (const juce::String& name)
{
    return name.replaceCharacter (' ', '_');
}

juce::File userLogsRoot()
{
#if JUCE_MAC
    return juce::File ("~/Library/Logs");
#else
    const auto xdgState = juce::SystemStats::getEnvironmentVariable ("XDG_STATE_HOME", {});
    // An empty or relative XDG_STATE_HOME is ignored, as the XDG rules require, and the home
    // folder's .local/state is used.
    if (juce::File::isAbsolutePath (xdgState))
        return juce::File (xdgState);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/state");
#endif
}
} // namespace

const juce::File& getLogsFolder()
{
    // A function-local static, initialised once even if first called from several threads at the
    // same time.
    static const juce::File folder = userLogsRoot()
                                         .getChildFile (JucePlugin_Manufacturer)
                                         .getChildFile (JucePlugin_Name);
    return folder;
}

juce::File getLogFile (const juce::File& logsFolder)
{
    // The path goes through fmt and back from UTF-8, so a non-ASCII name keeps its characters; "My
    // Delay" gives "<folder>/My_Delay.log".
    const auto path = fmt::format ("{}/{}.log", logsFolder.getFullPathName(), underscored (JucePlugin_Name));
    return juce::File (juce::String::fromUTF8 (path.c_str()));
}

juce::File getLegacyLogsFolder()
{
#if JUCE_MAC
    return juce::FileLogger::getSystemLogFileFolder().getChildFile (underscored (JucePlugin_Manufacturer));
#else
    return {};
#endif
}

void logBasicBuildInformation()
{
    SPDLOG_INFO ("Project and build info:\n{}", getBasicBuildInformation());
}

void logBasicSystemInformation()
{
    SPDLOG_INFO ("{}", getBasicUserInformation());
    SPDLOG_INFO ("{}", getBasicSystemInformation());
}

} // namespace zorv

namespace
{
/** The message, left-aligned in a column of LoggingSetup::messageColumnWidth characters (UTF-8
    characters, not bytes); a longer message is written whole. */
class MessageColumn final : public spdlog::custom_flag_formatter
{
public:
    void format (const spdlog::details::log_msg& message, const std::tm&, spdlog::memory_buf_t& destination) override
    {
        const auto& text = message.payload;
        destination.append (text.data(), text.data() + text.size());

        // Counts characters, not bytes: each byte that is not a continuation byte (10xxxxxx)
        // starts a character. "héllo" is 6 bytes but 5 characters, so 95 spaces follow it.
        std::size_t characters = 0;
        for (const auto byte : text)
            characters += ((static_cast<unsigned char> (byte) & 0xC0) != 0x80) ? 1 : 0; // not a continuation byte

        // A message of 100 characters or more gets no padding, because the loop starts at or past
        // the width.
        for (auto i = characters; i < LoggingSetup::messageColumnWidth; ++i)
            destination.push_back (' ');
    }

    std::unique_ptr<spdlog::custom_flag_formatter> clone() const override { return std::make_unique<MessageColumn>(); }
};
} // namespace

std::unique_ptr<spdlog::formatter> LoggingSetup::makeFormatter()
{
    auto formatter = std::make_unique<spdlog::pattern_formatter> (spdlog::pattern_time_type::local, std::string ("\n"));
    // The custom flag is registered before set_pattern, which parses the pattern and must already
    // know '*'.
    formatter->add_flag<MessageColumn> (messageColumnFlag);
    formatter->set_pattern (std::string (pattern));
    return formatter;
}

LoggingSetup::Options LoggingSetup::defaultOptions()
{
    Options options;
    options.logsFolder = zorv::getLogsFolder();
    options.legacyLogsFolder = zorv::getLegacyLogsFolder();
    return options;
}

LoggingSetup::LoggingSetup() : LoggingSetup (defaultOptions()) {}

LoggingSetup::LoggingSetup (const Options& options)
{
    // This comes first so that JUCE output during the rest of set-up reaches spdlog.
    juce::Logger::setCurrentLogger (&juceLogger);

    // This error is logged before the new logger is installed, so it goes to spdlog's default
    // logger of that moment, not to the file.
    if (! options.logsFolder.isDirectory() && ! options.logsFolder.createDirectory())
        SPDLOG_ERROR ("Failed to create logfiles folder");

    const auto logFile = zorv::getLogFile (options.logsFolder);

    std::vector<spdlog::sink_ptr> sinks;
    std::shared_ptr<spdlog::sinks::rotating_file_sink_mt> fileSink;
    try
    {
        // Rotate-on-open is off: an existing file is appended to until it reaches
        // maxFileSizeBytes, and up to maxRotatedFiles older files are then kept.
        fileSink = std::make_shared<spdlog::sinks::rotating_file_sink_mt> (
            logFile.getFullPathName().toStdString(), options.maxFileSizeBytes, options.maxRotatedFiles, false);
        sinks.push_back (fileSink);
    }
    catch (const std::exception& e)
    {
        // Logging goes on with the console alone; the plug-in must still be created.
        SPDLOG_ERROR ("Failed to open log file {}: {}", logFile.getFullPathName(), e.what());
    }

    sinks.push_back (std::make_shared<spdlog::sinks::stdout_color_sink_mt> (spdlog::color_mode::automatic));

    auto logger = std::make_shared<spdlog::logger> ("default", sinks.begin(), sinks.end());
    spdlog::set_default_logger (logger);

    // This is set after the logger is made the default, so that it reaches the logger's sinks.
    // Warnings and errors are flushed at once, other lines at least every flushInterval.
    spdlog::set_formatter (makeFormatter());
    spdlog::flush_on (spdlog::level::warn);
    spdlog::set_level (spdlog::level::trace);
    spdlog::flush_every (options.flushInterval);

    SPDLOG_INFO ("==================== Starting new log on {} ====================",
                 juce::SystemStats::getOperatingSystemName());
    SPDLOG_INFO ("Logging to: ({})", fileSink != nullptr ? fileSink->filename() : std::string {});
    zorv::logBasicBuildInformation();

    const auto& legacy = options.legacyLogsFolder;
    // A default File means there is no legacy folder, as on systems other than macOS, so nothing
    // is deleted.
    if (legacy != juce::File() && legacy.exists())
    {
        if (legacy.deleteRecursively())
            SPDLOG_INFO ("Removed \"{}\" as part of maintenance", legacy.getFullPathName());
        else
            SPDLOG_INFO ("Failed to delete \"{}\" as part of maintenance", legacy.getFullPathName());
    }
}

LoggingSetup::~LoggingSetup()
{
    // This detaches JUCE before juceLogger, a member, is destroyed, so JUCE never calls a
    // destroyed logger.
    juce::Logger::setCurrentLogger (nullptr);
}
