#pragma once

#include "SpdlogLogger.h"

#include <juce_core/juce_core.h>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>

/** Lets fmt (and so every log line) take juce::String as its UTF-8 text, with the format
    format options of strings (fill, alignment, width, precision). */
template <>
struct fmt::formatter<juce::String> : fmt::formatter<fmt::string_view>
{
    template <typename FormatContext>
    auto format (const juce::String& text, FormatContext& ctx) const
    {
        return fmt::formatter<fmt::string_view>::format (fmt::string_view (text.toRawUTF8()), ctx);
    }
};

namespace zorv
{

/** The folder of this product's log files, under the maker's and the product's names: the
    user's "~/Library/Logs" on macOS, the XDG state folder ($XDG_STATE_HOME, by default
    "~/.local/state") elsewhere. Built once per process. */
const juce::File& getLogsFolder();

/** The log file inside a logs folder: the product name with spaces as underscores, ".log". */
juce::File getLogFile (const juce::File& logsFolder);

/** The folder an older naming left behind, removed at start-up. Only macOS had it; elsewhere
    this gives no folder so that nothing that is not ours is ever deleted. */
juce::File getLegacyLogsFolder();

void logBasicBuildInformation();
void logBasicSystemInformation();

} // namespace zorv

/** The process-wide logging: rotating log files and the console, JUCE's own log output
    routed in, a start banner with the build information. Created once per process by the
    first plug-in creation; lives until the process exits. Never fails outwards. */
class LoggingSetup
{
public:
    struct Options
    {
        juce::File logsFolder;
        juce::File legacyLogsFolder;
        std::size_t maxFileSizeBytes = 5'242'880; // 5 MiB
        std::size_t maxRotatedFiles = 10;
        std::chrono::seconds flushInterval { 1 };
    };

    /** Date, time with microseconds and UTC offset, thread id, the level's letter (coloured on
        the console), the message left-aligned in a column of messageColumnWidth characters
        (longer messages whole), then the source file's base name and line. spdlog caps its own
        padding ("%-100v") at 64 characters, so the message column is the flag of our own,
        messageColumnFlag. */
    static constexpr char messageColumnFlag = '*';
    static constexpr std::size_t messageColumnWidth = 100;
    static constexpr std::string_view pattern = "%Y-%m-%d %T.%f%z tid=%t [%^%=L%$] %* (%s:%#)";

    /** The formatter of every line: the pattern, local time, "\n" at the end. */
    static std::unique_ptr<spdlog::formatter> makeFormatter();

    static Options defaultOptions();

    LoggingSetup();
    explicit LoggingSetup (const Options& options);
    ~LoggingSetup();

    LoggingSetup (const LoggingSetup&) = delete;
    LoggingSetup& operator= (const LoggingSetup&) = delete;

private:
    zorv::SpdlogLogger juceLogger;
};
