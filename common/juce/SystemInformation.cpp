/*
 * Builds plain-text diagnostic reports: build details from compile-time project macros, the user's
 * locale settings, and machine details read from juce::SystemStats. gather takes a snapshot into a
 * SystemInformation value and toText renders it, so reading and formatting can happen at different
 * times; getBasicSystemInformation does both in one call.
 */
#include "SystemInformation.h"

#include <fmt/format.h>

namespace zorv
{

std::string getBasicBuildInformation()
{
    // Each placeholder is filled from a preprocessor macro that must be defined at build time, in
    // argument order, so labels and arguments must stay aligned; these lines end in "\n" while the
    // other reports use "\r\n".
    return fmt::format ("Project manufacturer:     {}\n"
                        "Project application name: {}\n"
                        "Project version string:   {}\n"
                        "Project build number:     {}\n"
                        "Project bundle id:        {}\n"
                        "Build config:             {}\n",
                        JucePlugin_Manufacturer,
                        JucePlugin_Name,
                        PROJECT_VERSION_STRING,
                        PROJECT_BUILD_NUMBER,
                        PROJECT_BUNDLE_ID,
                        PROJECT_BUILD_CONFIG);
}

juce::String getBasicUserInformation()
{
    juce::String text;
    // Values are appended as returned, so an empty region or language leaves its label with
    // nothing after it.
    text << "User information: " << "\r\n"
         << "  Region:           " << juce::SystemStats::getUserRegion() << "\r\n"
         << "  Language:         " << juce::SystemStats::getUserLanguage() << "\r\n"
         << "  Display language: " << juce::SystemStats::getDisplayLanguage() << "\r\n";
    return text;
}

SystemInformation SystemInformation::gather()
{
    // Each field is read once here, so the snapshot reflects the moment of the call and later
    // changes are not seen.
    SystemInformation info;
    info.os = juce::SystemStats::getOperatingSystemName();
    info.device = juce::SystemStats::getDeviceDescription();
    info.deviceManufacturer = juce::SystemStats::getDeviceManufacturer();
    info.logicalCores = juce::SystemStats::getNumCpus();
    info.physicalCores = juce::SystemStats::getNumPhysicalCpus();
    info.memoryMegabytes = juce::SystemStats::getMemorySizeInMegabytes();
    info.cpuVendor = juce::SystemStats::getCpuVendor();
    info.cpuModel = juce::SystemStats::getCpuModel();
    info.cpuSpeedMegahertz = juce::SystemStats::getCpuSpeedInMegahertz();
    info.juceVersion = juce::SystemStats::getJUCEVersion();
    info.os64Bit = juce::SystemStats::isOperatingSystem64Bit();
    return info;
}

juce::String SystemInformation::toText() const
{
    juce::String text;
    // Units are appended without a space and the bool is written as "true" or "false", giving
    // output such as "16384MB".
    text << "System information:    " << "\r\n"
         << "  OS:                  " << os << "\r\n"
         << "  Device:              " << device << "\r\n"
         << "  Device manufacturer: " << deviceManufacturer << "\r\n"
         << "  CPU logical cores:   " << logicalCores << "\r\n"
         << "  CPU physical cores:  " << physicalCores << "\r\n"
         << "  Memory size:         " << memoryMegabytes << "MB" << "\r\n"
         << "  CPU Vendor:          " << cpuVendor << "\r\n"
         << "  CPU Model:           " << cpuModel << "\r\n"
         << "  CPU Speed:           " << cpuSpeedMegahertz << "MHz" << "\r\n"
         << "  JUCE Version:        " << juceVersion << "\r\n"
         << "  64bit (OS):          " << (os64Bit ? "true" : "false") << "\r\n";
    return text;
}

juce::String getBasicSystemInformation()
{
    // Takes a new snapshot on every call rather than reusing an earlier one.
    return SystemInformation::gather().toText();
}

} // namespace zorv
