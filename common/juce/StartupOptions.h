#pragma once

#include <juce_core/juce_core.h>

#include <toml++/toml.h>

#include <string>
#include <string_view>

/** The optional start-up options file: a small TOML file in the user's home folder through
    which a user (or support) switches hidden features on.

    Read once, when constructed (the plug-in builds one per processor); read-only afterwards, so
    any thread may query it. A missing file is silent; a file that cannot be read or parsed is
    logged and leaves no values, so every option takes its default. */
class StartupOptions
{
public:
    /** Shows the main view's output level meter. */
    static constexpr std::string_view showLevelMeter = "show_level_meter";

    /** The plug-in's options file: "." and the product name in lower case without spaces
        (".quivetdelay"), directly in the user's home folder. */
    static juce::File getDefaultFile();

    /** Reads the plug-in's options file and registers the known options. */
    StartupOptions();

    /** Reads the given file if it exists as a file; registers no options. Never throws: a
        failure to load is logged at error level. */
    explicit StartupOptions (const juce::File& file);

    /** Parses the file and replaces the values with its content, then logs what was loaded.
        Throws what the parser throws (toml::parse_error, derived from std::exception). */
    void loadFromFile (const juce::File& file);

    /** Registers an option with its description and default. A key already registered keeps its
        entry. */
    void addOption (std::string_view key, std::string_view description, bool defaultValue);
    void addOption (std::string_view key, std::string_view description, std::string_view defaultValue);
    void addOption (std::string_view key, std::string_view description, const char* defaultValue);

    /** Registers the options this system knows. */
    void addDefaultOptions();

    /** Everything the file holds, as parsed (empty without a file or after a failure). */
    const toml::table& getValues() const noexcept { return values; }

    /** The registered options: per key, a table with "description" and "defaultValue". */
    const toml::table& getDefinitions() const noexcept { return definitions; }

    /** True when the file sets the key to the boolean true or to an integer other than 0;
        false when the key is missing or holds anything else. */
    bool isOn (std::string_view key) const;

    /** The table as TOML text (four-space indent), followed by one line feed. */
    static std::string toTomlString (const toml::table& table);

private:
    toml::table definitions;
    toml::table values;
};
