// The parameter tiles of the panel: the tile background and the vertical titles. The tiles draw
// them at a quarter of their pixel size: the background into a tile of 161 x 150 pixels from 3
// pixels above its top (so picture row 12 is the tile's first row), the title 20 x 140 pixels at
// the tile's left, 12 pixels in.

#include "Artwork.h"

#include "common/juce/ShadowRenderer.h"
#include "source/gui/components/Palette.h"

namespace quivet::artwork
{
namespace
{
constexpr int backgroundWidth = 628;
constexpr int backgroundHeight = 608;
constexpr int titleWidth = 80;
constexpr int titleHeight = 560;

const juce::Colour panelTop { 0xff2f3942 };
const juce::Colour panelFill { 0xff29323a };
const juce::Colour panelRim { 0xff3a4650 };
const juce::Colour wellFill { 0xff20272d };

const juce::Colour slashGrey { 0xff656a6e };

// Tile coordinates at a quarter of the picture's: the panel spans rows 0 to 146 of the tile,
// leaving a small gap to the next tile 150 pixels down.
constexpr float scale = 4.0f;
constexpr float tileTop = 12.0f; // picture row of the tile's first row

void drawBackground (juce::Graphics& g, int width, int)
{
    const juce::Rectangle<float> panel { 2.0f, tileTop + 2.0f, static_cast<float> (width) - 4.0f, 146.0f * scale - 4.0f };
    juce::Path outline;
    outline.addRoundedRectangle (panel, 24.0f);

    g.setGradientFill (juce::ColourGradient::vertical (panelTop, panel.getY(), panelFill, panel.getBottom()));
    g.fillPath (outline);

    g.setColour (panelRim);
    g.strokePath (outline, juce::PathStrokeType (4.0f));

    // A sunken well behind the knob, whose centre sits at (75, 68) in the tile.
    const juce::Point<float> knobCentre { 75.0f * scale, tileTop + 68.0f * scale };
    const auto wellRadius = 46.0f * scale;
    juce::Path well;
    well.addEllipse (knobCentre.x - wellRadius, knobCentre.y - wellRadius, 2.0f * wellRadius, 2.0f * wellRadius);
    g.setColour (wellFill);
    g.fillPath (well);

    const ShadowRenderer::LayerSpec inner[] = {
        { juce::Colours::black.withAlpha (0.6f), 14, { 0, 6 }, 0, true },
    };
    ShadowRenderer shadow (inner, std::size (inner), true);
    shadow.render (g, well, true);
}

/** A title, turned to read from bottom to top and centred; each part in its own colour. */
Artwork title (const char* fileName, std::initializer_list<std::pair<const char*, juce::Colour>> parts)
{
    std::vector<std::pair<const char*, juce::Colour>> copy (parts);
    return { fileName, titleWidth, titleHeight, [copy] (juce::Graphics& g, int w, int h)
    {
        auto font = getFont ("RalewayBold.ttf", 58.0f).withExtraKerningFactor (0.08f);
        juce::AttributedString text;
        for (const auto& [part, colour] : copy)
            text.append (part, font, colour);
        text.setJustification (juce::Justification::centred);

        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                            .translated (0.0f, static_cast<float> (h)));
        text.draw (g, juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (h), static_cast<float> (w)).reduced (8.0f, 0.0f));
    } };
}

const Registration tileArtwork { {
    { "background_parameter_open.png", backgroundWidth, backgroundHeight, drawBackground },
    title ("volume_title.png", { { "VOLUME", Palette::volumeBlue } }),
    title ("center_title.png", { { "CENTER", Palette::volumeBlue } }),
    title ("lfe_title.png", { { "LFE", Palette::volumeBlue } }),
    title ("pan_title.png", { { "PAN", Palette::panGreen } }),
    title ("front_rear_title.png", { { "FRONT/REAR", Palette::panGreen } }),
    title ("top_bottom_title.png", { { "TOP/BOTTOM", Palette::panGreen } }),
    title ("hi_low_title.png", { { "HI", Palette::hiPassViolet }, { " / ", slashGrey }, { "LOW", Palette::lowPassYellow } }),
    title ("pitch_title.png", { { "PITCH", Palette::pitchPink } }),
} };

} // namespace
} // namespace quivet::artwork
