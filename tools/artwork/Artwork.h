#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace quivet::artwork
{

/** One picture the generator draws: its file name (which gives its resource name, e.g.
    "check_button_background.png" becomes check_button_background_png), its size in pixels
    and the code that draws it into a cleared ARGB image of that size. */
struct Artwork
{
    juce::String fileName;
    int width = 0;
    int height = 0;
    std::function<void (juce::Graphics&, int width, int height)> draw;
};

/** Adds drawings to the generator. A drawing file holds one static instance:

        static const Registration menuArtwork { { { "menu_background_top.png", 348, 36, drawTop }, ... } };
*/
struct Registration
{
    explicit Registration (std::vector<Artwork> artwork);
};

/** Every registered drawing, sorted by file name so that the output never depends on the
    order in which drawing files were initialised. */
std::vector<Artwork> getAllArtwork();

/** Draws one picture into a new image of its size. */
juce::Image drawArtwork (const Artwork& artwork);

/** Makes an embedded TrueType file (named by its file name, e.g. "RalewayBold.ttf") available
    to the drawings. The generator registers every embedded font before it draws. */
void registerFont (const juce::String& fileName, const juce::MemoryBlock& data);

/** A font of a registered face at the given height in pixels. A face that was never registered
    ends the generator with a message: pictures must never fall back to a system font, which
    would make them depend on the machine that built them. */
juce::Font getFont (const juce::String& fileName, float height);

} // namespace quivet::artwork
