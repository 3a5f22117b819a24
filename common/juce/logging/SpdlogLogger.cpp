#include "SpdlogLogger.h"

#include "Logging.h"

namespace zorv
{

void SpdlogLogger::logMessage (const juce::String& message)
{
    // Outside text: always an argument, never the format string.
    SPDLOG_ERROR ("{}", message);
}

} // namespace zorv
