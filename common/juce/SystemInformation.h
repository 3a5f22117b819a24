#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace zorv
{

/** Six "label: value" lines about this build, each ending in a line feed. */
std::string getBasicBuildInformation();

/** The user's region and languages: a heading and three lines, each ending in "\r\n". */
juce::String getBasicUserInformation();

/** The machine: a heading and eleven lines, each ending in "\r\n". */
juce::String getBasicSystemInformation();

/** The values of the system text, gathered before it is written. */
struct SystemInformation
{
    juce::String os;
    juce::String device;
    juce::String deviceManufacturer;
    int logicalCores = 0;
    int physicalCores = 0;
    int memoryMegabytes = 0;
    juce::String cpuVendor;
    juce::String cpuModel;
    int cpuSpeedMegahertz = 0;
    juce::String juceVersion;
    bool os64Bit = false;

    static SystemInformation gather();
    juce::String toText() const;
};

} // namespace zorv
