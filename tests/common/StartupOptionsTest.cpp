/*
 * Checks how StartupOptions, built with no arguments, reads its dot file from a home folder that
 * each test points at a fresh temporary folder. It checks whether show_level_meter ends up on and
 * what gets logged. A parameterised table feeds in file contents and expects one of three results:
 * exactly one info line holding the path and the file re-written as TOML, exactly one error line
 * and no loaded values when parsing fails, or no line at all when there is no file. The other
 * tests pin down the default file location, a folder standing where the file should be, where log
 * lines say they come from, how option definitions are added, and the TOML text format.
 */
#include "common/juce/StartupOptions.h"

#include "support/LogCapture.h"
#include "support/ScopedTemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using quivet::test::LogCapture;
using quivet::test::ScopedHome;
using quivet::test::ScopedTemporaryFolder;

namespace
{
/** A home folder of its own, with or without an options file. */
class StartupOptionsHome : public ::testing::Test
{
protected:
    // TheFileIsTheDotFileInTheHomeFolder expects StartupOptions::getDefaultFile to return exactly
    // this path.
    juce::File optionsFile() const { return home.get().getChildFile (".quivetdelay"); }

    // A failed ASSERT here returns only from this helper, so the calling test carries on with
    // whatever file is there.
    void writeOptions (const std::string& content) const
    {
        // (replaceWithData deletes the file when given no data.)
        if (content.empty())
            ASSERT_TRUE (optionsFile().create().wasOk());
        else
            ASSERT_TRUE (optionsFile().replaceWithData (content.data(), content.size()));
    }

    // Builds the expected info text: the full path in double quotes, a line feed, then the TOML,
    // so toml "a = 1\n" gives the quoted path line followed by a = 1 and its own line feed.
    std::string loadedLine (const std::string& toml) const
    {
        return "Loaded startup options from \"" + optionsFile().getFullPathName().toStdString() + "\"\n" + toml;
    }

    ScopedTemporaryFolder home;
    // Members are built in declaration order, so the folder exists before scopedHome takes it, and
    // scopedHome is destroyed before the folder.
    ScopedHome scopedHome { home.get() };
};

struct FileCase
{
    const char* name;
    std::optional<std::string> content; // none: no file
    // What isOn (showLevelMeter) must return once the file has been read.
    bool showLevelMeter;
    // The info line's TOML after the path; none: no info line.
    std::optional<std::string> loadedToml;
    // Only looked at when loadedToml is none: true expects a single error line and no loaded
    // values, false expects no log line at all.
    bool failsToLoad;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo (const FileCase& value, std::ostream* stream)
{
    *stream << value.name;
}

class StartupOptionsFile : public StartupOptionsHome, public ::testing::WithParamInterface<FileCase>
{
};

TEST_P (StartupOptionsFile, ReadsTheValueAndLogsWhatItFound)
{
    const auto& testCase = GetParam();
    if (testCase.content.has_value())
        writeOptions (*testCase.content);

    LogCapture log;
    // Built after the capture starts, so the lines it logs while loading the file are caught.
    const StartupOptions options;

    EXPECT_EQ (options.isOn (StartupOptions::showLevelMeter), testCase.showLevelMeter);

    const auto lines = log.lines();
    if (testCase.loadedToml.has_value())
    {
        ASSERT_EQ (lines.size(), 1u);
        EXPECT_EQ (lines[0].level, spdlog::level::info);
        EXPECT_EQ (lines[0].text, loadedLine (*testCase.loadedToml));
    }
    else if (testCase.failsToLoad)
    {
        ASSERT_EQ (lines.size(), 1u);
        EXPECT_EQ (lines[0].level, spdlog::level::err);
        const std::string prefix = "Failed to load startup options from file: ";
        // rfind with position 0 can only match at the start, so a result of 0 means the text
        // begins with the prefix.
        EXPECT_EQ (lines[0].text.rfind (prefix, 0), 0u) << lines[0].text;
        EXPECT_GT (lines[0].text.size(), prefix.size()) << "the parser's message is missing";
        EXPECT_TRUE (options.getValues().empty());
    }
    else
    {
        EXPECT_TRUE (lines.empty());
        EXPECT_TRUE (options.getValues().empty());
    }

    // The known option is registered whatever the file says.
    EXPECT_EQ (options.getDefinitions().size(), 1u);
}

// The rows set the rules. Any non-zero integer, negative included, counts as on and zero as off. A
// string, a float or a table never turns the option on, even when it reads as true. The logged
// TOML is the parsed file re-written, so comments are dropped, strings take single quotes and an
// empty file logs just a line feed. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P (
    Contents, StartupOptionsFile,
    ::testing::Values (
        FileCase { "MissingFile", std::nullopt, false, std::nullopt, false },
        FileCase { "True", "show_level_meter = true\n", true, "show_level_meter = true\n", false },
        FileCase { "False", "show_level_meter = false\n", false, "show_level_meter = false\n", false },
        FileCase { "IntegerOne", "show_level_meter = 1", true, "show_level_meter = 1\n", false },
        FileCase { "IntegerFive", "show_level_meter = 5", true, "show_level_meter = 5\n", false },
        FileCase { "NegativeInteger", "show_level_meter = -1", true, "show_level_meter = -1\n", false },
        FileCase { "IntegerZero", "show_level_meter = 0", false, "show_level_meter = 0\n", false },
        FileCase { "String", "show_level_meter = \"true\"", false, "show_level_meter = 'true'\n", false },
        FileCase { "Float", "show_level_meter = 1.0", false, "show_level_meter = 1.0\n", false },
        FileCase { "Table", "[show_level_meter]\nenabled = true\n", false, "[show_level_meter]\nenabled = true\n", false },
        FileCase { "EmptyFile", "", false, "\n", false },
        FileCase { "UnknownKeys",
                   "# support asked for this\ncolour = \"pink\"\nshow_level_meter = true\n\n[extra]\nlevel = 3\n",
                   true,
                   "colour = 'pink'\nshow_level_meter = true\n\n[extra]\nlevel = 3\n",
                   false },
        FileCase { "OnlyUnknownKeys", "verbose = true", false, "verbose = true\n", false },
        FileCase { "MissingValue", "show_level_meter = \n", false, std::nullopt, true },
        FileCase { "UnclosedTable", "[show_level_meter\n", false, std::nullopt, true },
        FileCase { "DuplicateKey", "show_level_meter = true\nshow_level_meter = false\n", false, std::nullopt, true },
        FileCase { "InvalidUtf8", "show_level_meter = true\nname = \"\xff\xfe\"\n", false, std::nullopt, true },
        FileCase { "NotToml", "{\"show_level_meter\": true}", false, std::nullopt, true }),
    [] (const ::testing::TestParamInfo<FileCase>& paramInfo) { return std::string (paramInfo.param.name); });

TEST_F (StartupOptionsHome, TheFileIsTheDotFileInTheHomeFolder)
{
    EXPECT_EQ (StartupOptions::getDefaultFile(), optionsFile());
}

// Unlike a file that fails to parse, a folder at the file's path gives the default value and no
// log line at all.
TEST_F (StartupOptionsHome, AFolderInPlaceOfTheFileIsIgnoredSilently)
{
    ASSERT_TRUE (optionsFile().createDirectory());

    LogCapture log;
    const StartupOptions options;

    EXPECT_FALSE (options.isOn (StartupOptions::showLevelMeter));
    EXPECT_TRUE (log.lines().empty());
}

TEST_F (StartupOptionsHome, LogLinesComeFromTheirSourceFile)
{
    writeOptions ("show_level_meter = true");
    LogCapture log;
    const StartupOptions options;

    const auto lines = log.lines();
    ASSERT_EQ (lines.size(), 1u);
    // The captured line must carry the source file and a positive line number of the logging call
    // inside StartupOptions, not of this test.
    EXPECT_NE (lines[0].file.find ("StartupOptions.cpp"), std::string::npos) << lines[0].file;
    EXPECT_GT (lines[0].line, 0);
}

TEST (StartupOptions, TheKnownOptionIsDefinedWithItsDescriptionAndDefault)
{
    // Even without the fixture the home folder is redirected, so no real options file in the
    // user's home can affect the definitions.
    ScopedTemporaryFolder home;
    ScopedHome scopedHome (home.get());
    const StartupOptions options;

    const auto& definitions = options.getDefinitions();
    EXPECT_EQ (definitions["show_level_meter"]["description"].value<std::string>(),
               "When set to true, the main level meter will be shown.");
    EXPECT_EQ (definitions["show_level_meter"]["defaultValue"].value<bool>(), false);
}

TEST (StartupOptions, AddingAnOptionKeepsAnExistingDefinition)
{
    // An empty File, so no options file is read and only the definitions added below count.
    StartupOptions options (juce::File {});
    options.addOption ("theme", "The colour theme.", "dark");
    // The first definition of a name wins: this second theme and the second round of default
    // options add nothing, which leaves three definitions.
    options.addOption ("theme", "Something else.", "light");
    options.addOption ("fast", "Skips the splash.", true);
    options.addDefaultOptions();
    options.addDefaultOptions();

    const auto& definitions = options.getDefinitions();
    EXPECT_EQ (definitions.size(), 3u);
    EXPECT_EQ (definitions["theme"]["description"].value<std::string>(), "The colour theme.");
    EXPECT_EQ (definitions["theme"]["defaultValue"].value<std::string>(), "dark");
    EXPECT_EQ (definitions["fast"]["defaultValue"].value<bool>(), true);
    EXPECT_EQ (definitions["show_level_meter"]["defaultValue"].value<bool>(), false);
}

TEST (StartupOptions, TomlTextIsTheTableFollowedByOneLineFeed)
{
    // The serialiser puts a blank line before each table header and spaces inside array brackets,
    // keeps single-quoted strings, and ends with one line feed; an empty table gives only that
    // line feed.
    const auto table = toml::parse ("a = 1\n[outer.inner]\nb = [1, 2]\nc = 'x'\n");
    EXPECT_EQ (StartupOptions::toTomlString (table), "a = 1\n\n[outer.inner]\nb = [ 1, 2 ]\nc = 'x'\n");
    EXPECT_EQ (StartupOptions::toTomlString (toml::table {}), "\n");
}
} // namespace
