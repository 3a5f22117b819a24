#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded fonts. Each call returns a new font on the face's one process-wide typeface
    (made on the first call, from any thread, and kept until the process exits) with a height
    of 16 + offset pixels; nothing else of the font is changed. */
namespace Fonts
{
juce::Font getRalewayBold (float offset);
juce::Font getRalewaySemiBold (float offset);
juce::Font getRalewayMedium (float offset);
juce::Font getRobotoBold (float offset);
} // namespace Fonts
