#include "Artwork.h"

#include <algorithm>

namespace quivet::artwork
{
namespace
{
std::vector<Artwork>& registry()
{
    static std::vector<Artwork> all;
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
    auto all = registry();
    std::sort (all.begin(), all.end(), [] (const Artwork& a, const Artwork& b) { return a.fileName < b.fileName; });
    return all;
}

juce::Image drawArtwork (const Artwork& artwork)
{
    juce::Image image (juce::Image::ARGB, artwork.width, artwork.height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    artwork.draw (g, artwork.width, artwork.height);
    return image;
}

} // namespace quivet::artwork
