/*
 * Keeps two process-wide tables that the rest of the generator goes through: a list of drawings,
 * filled by static Registration objects as each drawing file initialises, and a map of typefaces
 * keyed by font file name. getAllArtwork hands out a sorted copy of the list, drawArtwork renders
 * one entry, and getFont looks a face up or ends the process.
 */
#include "Artwork.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>

namespace quivet::artwork
{
namespace
{
// A function-local static is built on first use, so a Registration in another file's static
// initialiser can append to it whatever order the files initialise in.
std::vector<Artwork>& registry()
{
    static std::vector<Artwork> all;
    return all;
}

std::map<juce::String, juce::Typeface::Ptr>& typefaces()
{
    static std::map<juce::String, juce::Typeface::Ptr> all;
    return all;
}
} // namespace

Registration::Registration (std::vector<Artwork> artwork)
{
    auto& all = registry();
    for (auto& item : artwork)
        all.push_back (std::move (item));
}

std::vector<Artwork> getAllArtwork()
{
    // Sorts a copy, so the registry itself keeps registration order.
    auto all = registry();
    std::sort (all.begin(), all.end(), [] (const Artwork& a, const Artwork& b) { return a.fileName < b.fileName; });
    return all;
}

juce::Image drawArtwork (const Artwork& artwork)
{
    // The true argument clears the image to transparent before the drawing runs.
    juce::Image image (juce::Image::ARGB, artwork.width, artwork.height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    artwork.draw (g, artwork.width, artwork.height);
    return image;
}

void registerFont (const juce::String& fileName, const juce::MemoryBlock& data)
{
    // Data that cannot be made into a typeface is skipped silently; registering the same file name
    // again replaces the earlier face.
    if (auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()))
        typefaces()[fileName] = typeface;
}

juce::Font getFont (const juce::String& fileName, float height)
{
    const auto found = typefaces().find (fileName);
    if (found == typefaces().end())
    {
        std::cerr << "quivet-artwork: the font " << fileName << " was not embedded\n";
        std::exit (1);
    }
    return juce::Font (found->second).withHeight (height);
}

} // namespace quivet::artwork
