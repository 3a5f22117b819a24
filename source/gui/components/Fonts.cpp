/*
 * Supplies the embedded fonts at a height of 16 pixels plus the caller's offset. Each getter keeps
 * its own function-local static typeface, built from the embedded font data on the first call, and
 * wraps it in a fresh font through the shared height helper.
 */
#include "Fonts.h"

#include "BinaryData.h"

namespace Fonts
{
namespace
{
// Every offset is added to this: an offset of 2 gives an 18-pixel font, an offset of -4 a 12-pixel
// one.
constexpr float baseHeightPx = 16.0f;

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float offset)
{
    return juce::Font (typeface).withHeight (baseHeightPx + offset);
}
} // namespace

juce::Font getRalewayBold (float offset)
{
    // A function-local static, so the language initialises it once, even when the first calls come
    // from several threads, and every later call reuses it.
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::RalewayBold_ttf, BinaryData::RalewayBold_ttfSize);
    return makeFont (typeface, offset);
}

juce::Font getRalewaySemiBold (float offset)
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::RalewaySemiBold_ttf, BinaryData::RalewaySemiBold_ttfSize);
    return makeFont (typeface, offset);
}

juce::Font getRalewayMedium (float offset)
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::RalewayMedium_ttf, BinaryData::RalewayMedium_ttfSize);
    return makeFont (typeface, offset);
}

juce::Font getRobotoBold (float offset)
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoBold_ttf, BinaryData::RobotoBold_ttfSize);
    return makeFont (typeface, offset);
}

} // namespace Fonts
