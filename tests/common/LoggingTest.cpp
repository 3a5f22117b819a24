/*
 * Checks the logging set-up end to end: fixture tests build a LoggingSetup from options that point
 * into a temporary home folder, log through the spdlog default logger, then read the log file back
 * and match each line against one regular expression. The fixture saves the default logger before
 * each test and restores it afterwards, so one test's file sink does not reach the next. The
 * remaining tests cover rotation, legacy-folder removal, the JUCE logger bridge, plugin instance
 * counting, fmt formatting of juce::String and the exact layout of the build, user and system
 * information texts.
 */
#include "common/juce/SystemInformation.h"
#include "common/juce/logging/Logging.h"
#include "common/juce/plugins/PluginInstance.h"

#include "support/LogCapture.h"
#include "support/ScopedTemporaryFolder.h"
#include "support/TestMessageThread.h"

#include <gtest/gtest.h>

#include <regex>

using quivet::test::LogCapture;
using quivet::test::ScopedHome;
using quivet::test::ScopedTemporaryFolder;

namespace
{
class LoggingSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved so TearDown can reinstate the default logger that was active before this test's
        // LoggingSetup.
        previous = spdlog::default_logger();
        // Both folders sit inside the temporary folder, so nothing is written to the real log
        // location and everything goes when the fixture does.
        options.logsFolder = temp.get().getChildFile ("Logs/Orrinfold DSP/Quivet Delay");
        options.legacyLogsFolder = temp.get().getChildFile ("Logs/Orrinfold_DSP");
    }

    void TearDown() override
    {
        // The set-up is destroyed before the saved logger is restored, so the restore is the last
        // change made to the default logger.
        setup.reset();
        spdlog::set_default_logger (previous);
    }

    juce::StringArray logLines()
    {
        // Flushes first because the file sink may still buffer lines, and the last messages would
        // otherwise be missing from the read.
        spdlog::default_logger()->flush();
        juce::StringArray lines;
        lines.addLines (zorv::getLogFile (options.logsFolder).loadFileAsString());
        // Drops empty entries such as the one after the final line feed, so lines[size - 1] is the
        // last logged message.
        lines.removeEmptyStrings (false);
        return lines;
    }

    ScopedTemporaryFolder temp;
    // Declared after temp because members are built in declaration order, so the home override
    // receives a folder that already exists.
    ScopedHome home { temp.get() };
    LoggingSetup::Options options;
    // Stays empty until a test builds it, which lets each test adjust options first.
    std::unique_ptr<LoggingSetup> setup;
    std::shared_ptr<spdlog::logger> previous;
};

// The message column: 100 characters.
constexpr size_t paddedWidth = 100;

// date, time with microseconds and UTC offset, thread id, level letter, message padded to 100
// characters, then the source file's base name and line.
const std::regex linePattern (R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6}[+-]\d{2}:\d{2} tid=\d+ \[ ?([TDIWEC]) ?\] (.*) \(([A-Za-z0-9_]+\.cpp):(\d+)\)$)");
} // namespace

TEST_F (LoggingSetupTest, FirstLinesFollowThePatternWithBannerAndBuildInformation)
{
    setup = std::make_unique<LoggingSetup> (options);
    const auto lines = logLines();
    // The banner, the log-file path and the build-info header are expected as the first three
    // lines.
    ASSERT_GE (lines.size(), 3);

    std::smatch match;
    const auto first = lines[0].toStdString();
    ASSERT_TRUE (std::regex_match (first, match, linePattern)) << first;
    EXPECT_EQ (match[1].str(), "I");
    const auto banner = "==================== Starting new log on " + juce::SystemStats::getOperatingSystemName().toStdString()
                        + " ====================";
    EXPECT_EQ (juce::String (match[2].str()).trimEnd().toStdString(), banner);
    // The column is padded to 100, but a longer banner is written whole, so the width is the
    // larger of the two.
    EXPECT_EQ (match[2].str().size(), std::max<size_t> (paddedWidth, banner.size()));

    const auto second = lines[1].toStdString();
    ASSERT_TRUE (std::regex_match (second, match, linePattern)) << second;
    EXPECT_EQ (juce::String (match[2].str()).trimEnd(),
               "Logging to: (" + zorv::getLogFile (options.logsFolder).getFullPathName() + ")");

    // Only the header line carries the prefix; the build lines are matched as whole lines, so they
    // are written bare.
    EXPECT_TRUE (lines[2].contains ("Project and build info:"));
    EXPECT_TRUE (lines.contains ("Project application name: Quivet Delay"));
    EXPECT_TRUE (lines.contains ("Project version string:   v2.5.3"));
    EXPECT_TRUE (lines.contains ("Project build number:     386"));
}

TEST_F (LoggingSetupTest, ShortMessagesArePaddedAndLongOnesWrittenWhole)
{
    setup = std::make_unique<LoggingSetup> (options);
    const std::string longText (150, 'x');
    SPDLOG_INFO ("short");
    SPDLOG_INFO ("{}", longText);

    const auto lines = logLines();
    std::smatch match;
    // The two messages are the last two lines; "short" fills 5 of the 100 columns, so 95 spaces
    // follow it.
    const auto shortLine = lines[lines.size() - 2].toStdString();
    ASSERT_TRUE (std::regex_match (shortLine, match, linePattern)) << shortLine;
    EXPECT_EQ (match[2].str(), "short" + std::string (paddedWidth - 5, ' '));
    // The source group holds only the base name, never the folder path.
    EXPECT_EQ (match[3].str(), "LoggingTest.cpp");

    const auto longLine = lines[lines.size() - 1].toStdString();
    ASSERT_TRUE (std::regex_match (longLine, match, linePattern)) << longLine;
    EXPECT_EQ (match[2].str(), longText);
}

TEST_F (LoggingSetupTest, MessageColumnIsAHundredCharactersWide)
{
    setup = std::make_unique<LoggingSetup> (options);
    const std::string ninetyNine (99, 'y');
    const std::string hundred (100, 'z');
    SPDLOG_INFO ("{}", ninetyNine);
    SPDLOG_INFO ("{}", hundred);
    SPDLOG_INFO ("Gain {} dB \xc2\xb1 0.5", 3); // the plus-minus sign: two bytes, one character

    const auto lines = logLines();
    ASSERT_GE (lines.size(), 3);
    // 99 characters gain one space and 100 gain none; the third message is 16 bytes but 15
    // characters and gets 85 spaces, so padding counts characters, not bytes.
    const std::string expectedColumns[] = { ninetyNine + " ", hundred,
                                            "Gain 3 dB \xc2\xb1 0.5" + std::string (100 - 15, ' ') };
    for (int k = 0; k < 3; ++k)
    {
        // Reads the last three lines in the order they were logged.
        const auto line = lines[lines.size() - 3 + k].toStdString();
        std::smatch match;
        ASSERT_TRUE (std::regex_match (line, match, linePattern)) << line;
        EXPECT_EQ (match[2].str(), expectedColumns[k]);
        EXPECT_EQ (match[3].str(), "LoggingTest.cpp");
    }
}

TEST_F (LoggingSetupTest, WarningsReachTheFileAtOnce)
{
    options.flushInterval = std::chrono::seconds (3600); // only the flush-on-warn can write it
    setup = std::make_unique<LoggingSetup> (options);
    // A warning must be written out at once, because the periodic flush will not come during the
    // test.
    SPDLOG_WARN ("disk check {}", 1);
    const auto text = zorv::getLogFile (options.logsFolder).loadFileAsString(); // no explicit flush
    EXPECT_TRUE (text.contains ("disk check 1"));
}

TEST_F (LoggingSetupTest, JuceLogOutputIsRoutedAtErrorLevel)
{
    setup = std::make_unique<LoggingSetup> (options);
    // The text holds both fmt braces and a printf specifier; the check below shows they reach the
    // file unchanged rather than formatted.
    juce::Logger::writeToLog ("from juce {} %s");
    const auto lines = logLines();
    std::smatch match;
    const auto last = lines[lines.size() - 1].toStdString();
    ASSERT_TRUE (std::regex_match (last, match, linePattern)) << last;
    // Output from the JUCE logger lands at error level, not info.
    EXPECT_EQ (match[1].str(), "E");
    EXPECT_EQ (juce::String (match[2].str()).trimEnd(), "from juce {} %s");
}

TEST_F (LoggingSetupTest, LegacyFolderIsRemovedOnceAndLogged)
{
    // Gives the legacy folder content so the set-up has something to delete.
    ASSERT_TRUE (options.legacyLogsFolder.getChildFile ("old.log").create());
    setup = std::make_unique<LoggingSetup> (options);
    EXPECT_FALSE (options.legacyLogsFolder.exists());
    const auto expected = "Removed \"" + options.legacyLogsFolder.getFullPathName() + "\" as part of maintenance";
    // Counts the lines that report the removal; called after each set-up.
    auto countRemovals = [&]
    {
        int n = 0;
        for (auto& line : logLines())
            n += line.contains (expected) ? 1 : 0;
        return n;
    };
    EXPECT_EQ (countRemovals(), 1);

    // A second set-up finds nothing to remove and says nothing about it.
    setup = std::make_unique<LoggingSetup> (options);
    // The first report is still in the file, so the second set-up appends to the file rather than
    // starting it afresh.
    EXPECT_EQ (countRemovals(), 1);
}

TEST_F (LoggingSetupTest, FilesRotateAtTheSizeLimitKeepingAtMostTheConfiguredNumber)
{
    // A 4000-byte limit with 400 lines forces several rotations, so the oldest files must be
    // deleted to keep only three.
    options.maxFileSizeBytes = 4000;
    options.maxRotatedFiles = 3;
    setup = std::make_unique<LoggingSetup> (options);
    for (int i = 0; i < 400; ++i)
        SPDLOG_INFO ("line {}", i);
    spdlog::default_logger()->flush();

    const auto files = options.logsFolder.findChildFiles (juce::File::findFiles, false, "*.log");
    juce::StringArray names;
    for (auto& f : files)
    {
        names.add (f.getFileName());
        EXPECT_LE (f.getSize(), 4000 + 400) << f.getFileName(); // one line may cross the limit
    }
    // Case-sensitive sort, so the comparison does not depend on the order findChildFiles returns.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Quivet_Delay.1.log", "Quivet_Delay.2.log", "Quivet_Delay.3.log", "Quivet_Delay.log" }));
}

TEST_F (LoggingSetupTest, UnwritableFolderLeavesTheConsoleLogger)
{
    // A file where the folder should be: neither the folder nor the log file can be made.
    options.logsFolder = temp.get().getChildFile ("blocked");
    ASSERT_TRUE (options.logsFolder.create());
    options.logsFolder = options.logsFolder.getChildFile ("inner");
    // Failing to create the file sink must not throw, and logging must go on working afterwards.
    EXPECT_NO_THROW (setup = std::make_unique<LoggingSetup> (options));
    EXPECT_NO_THROW (SPDLOG_INFO ("still logging"));
}

TEST (LogsFolder, LivesUnderTheMakerAndProductNames)
{
    // Uses the real location, not the fixture's temporary one.
    const auto& folder = zorv::getLogsFolder();
    EXPECT_EQ (folder.getFileName(), "Quivet Delay");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "Orrinfold DSP");
    EXPECT_EQ (zorv::getLogFile (folder).getFileName(), "Quivet_Delay.log");
#if ! JUCE_MAC
    // Outside macOS there is no legacy folder, so an empty File is returned.
    EXPECT_EQ (zorv::getLegacyLogsFolder(), juce::File());
#endif
}

TEST (PluginInstance, CountGoesUpAndDownWithItsLogLines)
{
    // Collects the text of each message logged while the capture is alive.
    LogCapture capture;
    // The count is shared by the whole process, so every expectation is relative to its starting
    // value.
    const auto before = zorv::getPluginInstanceCount();
    zorv::registerPluginInstance();
    zorv::registerPluginInstance();
    zorv::unregisterPluginInstance();
    EXPECT_EQ (zorv::getPluginInstanceCount(), before + 1);
    zorv::unregisterPluginInstance();

    const auto texts = capture.texts();
    EXPECT_EQ (texts[0], fmt::format ("Added plugin instance (now {} total)", before + 1));
    EXPECT_EQ (texts[1], "Running as standalone"); // no wrapper in a test program
    EXPECT_EQ (texts[2], fmt::format ("Added plugin instance (now {} total)", before + 2));
    // The entry at index 3, logged during the second registration, is left unchecked.
    EXPECT_EQ (texts[4], fmt::format ("Removed plugin instance ({} left)", before + 1));
    EXPECT_EQ (texts[5], fmt::format ("Removed plugin instance ({} left)", before));
}

TEST (JuceStringFormatter, TakesTheStandardStringFormatOptions)
{
    // Width and alignment behave as they do for std::string: right-aligning "ab" in 6 puts four
    // spaces in front.
    EXPECT_EQ (fmt::format ("[{:>6}]", juce::String ("ab")), "[    ab]");
    // Precision 2 cuts the text to "ab", then the fill character pads it left-aligned to width 5.
    EXPECT_EQ (fmt::format ("[{:*<5.2}]", juce::String ("abcdef")), "[ab***]");
    // Non-ASCII text comes out as the same UTF-8 bytes it went in as.
    EXPECT_EQ (fmt::format ("{}", juce::String (juce::CharPointer_UTF8 ("gr\xc3\xbc\xc3\x9f"))), "gr\xc3\xbc\xc3\x9f");
}

TEST (InformationTexts, BuildTextHasSixLinesEndingInOneLineFeed)
{
    // These lines end in a bare line feed, unlike the user and system texts, which end in carriage
    // return and line feed.
    const auto text = zorv::getBasicBuildInformation();
    EXPECT_EQ (text,
               "Project manufacturer:     Orrinfold DSP\n"
               "Project application name: Quivet Delay\n"
               "Project version string:   v2.5.3\n"
               "Project build number:     386\n"
               "Project bundle id:        com.orrinfold.quivetdelay\n"
               "Build config:             " + std::string (PROJECT_BUILD_CONFIG) + "\n");
}

TEST (InformationTexts, UserTextHasFourCrLfLines)
{
    const auto text = zorv::getBasicUserInformation();
    EXPECT_TRUE (text.startsWith ("User information: \r\n  Region:           "));
    EXPECT_TRUE (text.endsWith ("\r\n"));
    juce::StringArray lines;
    lines.addTokens (text, "\n", {});
    // Splitting on line feed alone leaves each carriage return inside its token.
    EXPECT_EQ (lines.size(), 5); // four lines and the empty rest after the last line end
    // Four carriage returns show that every one of the four line endings is CR LF.
    EXPECT_EQ (text.retainCharacters ("\r").length(), 4);
}

TEST (InformationTexts, SystemTextWritesUnitsDirectlyAfterNumbersAndKeepsEmptyValues)
{
    // Built by hand with most fields left at their defaults, to pin the exact layout.
    zorv::SystemInformation info;
    info.os = "Linux";
    // Zero is still written with its unit, giving 0MHz.
    info.cpuSpeedMegahertz = 0;
    info.memoryMegabytes = 16384;
    info.logicalCores = 8;
    info.os64Bit = true;

    // Unset strings still get their labelled line with an empty value, and units follow the number
    // with no space, as in 16384MB.
    EXPECT_EQ (info.toText(),
               "System information:    \r\n"
               "  OS:                  Linux\r\n"
               "  Device:              \r\n"
               "  Device manufacturer: \r\n"
               "  CPU logical cores:   8\r\n"
               "  CPU physical cores:  0\r\n"
               "  Memory size:         16384MB\r\n"
               "  CPU Vendor:          \r\n"
               "  CPU Model:           \r\n"
               "  CPU Speed:           0MHz\r\n"
               "  JUCE Version:        \r\n"
               "  64bit (OS):          true\r\n");

    const auto live = zorv::getBasicSystemInformation();
    // The live text has the same twelve CR LF lines as the hand-built one.
    EXPECT_EQ (live.retainCharacters ("\r").length(), 12);
    // Only a prefix is checked, so any JUCE 7 release passes.
    EXPECT_TRUE (live.contains ("  JUCE Version:        JUCE v7."));
}
