#pragma once

#include <juce_core/juce_core.h>

namespace zorv
{

/** Routes JUCE's log output to the process's default spdlog logger, at error level. */
class SpdlogLogger : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override;
};

} // namespace zorv
