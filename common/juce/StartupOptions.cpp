/*
 * Loads an optional TOML options file once and answers on/off queries from its values. Registered
 * option definitions, each with a description and a default, are kept apart from the parsed
 * values.
 */
#include "StartupOptions.h"

#include "logging/Logging.h"

#include <exception>
#include <sstream>

juce::File StartupOptions::getDefaultFile()
{
    // For a product named "My Plug" the file is ".myplug" in the home folder.
    const auto name = "." + juce::String (JucePlugin_Name).removeCharacters (" ").toLowerCase();
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
}

StartupOptions::StartupOptions() : StartupOptions (getDefaultFile())
{
    addDefaultOptions();
}

StartupOptions::StartupOptions (const juce::File& file)
{
    // A missing file leaves the values empty, so every isOn query returns false.
    if (! file.existsAsFile())
        return;

    try
    {
        loadFromFile (file);
    }
    catch (const std::exception& e)
    {
        SPDLOG_ERROR ("Failed to load startup options from file: {}", e.what());
    }
}

void StartupOptions::loadFromFile (const juce::File& file)
{
    // Assignment replaces the whole table, so nothing from an earlier load survives.
    values = toml::parse_file (file.getFullPathName().toStdString());
    SPDLOG_INFO ("Loaded startup options from \"{}\"\n{}", file.getFullPathName(), toTomlString (values));
}

void StartupOptions::addOption (std::string_view key, std::string_view description, bool defaultValue)
{
    definitions.insert (key, toml::table { { "description", description }, { "defaultValue", defaultValue } });
}

void StartupOptions::addOption (std::string_view key, std::string_view description, std::string_view defaultValue)
{
    definitions.insert (key, toml::table { { "description", description }, { "defaultValue", defaultValue } });
}

void StartupOptions::addOption (std::string_view key, std::string_view description, const char* defaultValue)
{
    // Without this overload a string literal would pick the boolean one.
    addOption (key, description, std::string_view (defaultValue != nullptr ? defaultValue : ""));
}

void StartupOptions::addDefaultOptions()
{
    addOption (showLevelMeter, "When set to true, the main level meter will be shown.", false);
}

bool StartupOptions::isOn (std::string_view key) const
{
    // Indexing gives an empty view for a missing key, whose casts yield null, so the result is
    // false; a string such as "true" also gives false.
    const auto node = values[key];
    if (const auto* flag = node.as_boolean())
        return flag->get();
    if (const auto* number = node.as_integer())
        return number->get() != 0;
    return false;
}

std::string StartupOptions::toTomlString (const toml::table& table)
{
    std::ostringstream stream;
    stream << toml::toml_formatter { table } << '\n';
    return stream.str();
}
