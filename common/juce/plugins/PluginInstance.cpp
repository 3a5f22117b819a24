/*
 * Keeps one atomic count of live plug-in instances for the process. On each registration it logs
 * the new count and how the code was loaded: JUCE's standalone host, no wrapper, or a plug-in
 * format inside a named host.
 */
#include "PluginInstance.h"

#include "../logging/Logging.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace zorv
{
namespace
{
std::atomic<int> instanceCount { 0 };
}

void registerPluginInstance()
{
    // Pre-increment gives the new count atomically, so instances created at the same moment log
    // different totals.
    const auto count = ++instanceCount;
    SPDLOG_INFO ("Added plugin instance (now {} total)", count);

    const auto hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
    const auto wrapperType = juce::PluginHostType::getPluginLoadedAs();

    if (wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        SPDLOG_INFO ("Running inside standalone JUCE plugin host ({})", hostPath);
    else if (wrapperType == juce::AudioProcessor::wrapperType_Undefined)
        SPDLOG_INFO ("Running as standalone");
    else
        SPDLOG_INFO ("Running as {} inside host \"{}\" ({})",
                     juce::AudioProcessor::getWrapperTypeDescription (wrapperType),
                     juce::String (juce::PluginHostType().getHostDescription()),
                     hostPath);
}

void unregisterPluginInstance()
{
    const auto count = --instanceCount;
    SPDLOG_INFO ("Removed plugin instance ({} left)", count);
}

int getPluginInstanceCount() noexcept
{
    return instanceCount.load();
}

} // namespace zorv
