// The menus' pictures. The widgets draw them at half their pixel size, stretched.

#include "Artwork.h"

#include "common/juce/ShadowRenderer.h"

namespace quivet::artwork
{
namespace
{
const juce::Colour panelRim { 0xff333e48 };
const juce::Colour panelFill { 0xff424f5b };

// The drop-down panel is drawn whole once, tall enough for its straight middle, and cut into a
// top, a middle and a bottom slice, so that the three join seamlessly however far the middle
// is stretched.
constexpr int panelWidth = 348;
constexpr int panelImageHeight = 200;
constexpr float sideMargin = 12.0f;   // room for the shadow left and right
constexpr float topMargin = 6.0f;     // room for the faint shadow above
constexpr float bottomMargin = 26.0f; // room for the shadow below
constexpr float panelCorner = 14.0f;
constexpr float rimWidth = 3.0f;

constexpr int topSliceHeight = 36;
constexpr int middleSliceHeight = 2;
constexpr int bottomSliceHeight = 48;

void drawWholePanel (juce::Graphics& g)
{
    const juce::Rectangle<float> panel { sideMargin, topMargin, panelWidth - 2.0f * sideMargin,
                                         panelImageHeight - topMargin - bottomMargin };
    juce::Path outline;
    outline.addRoundedRectangle (panel, panelCorner);

    const ShadowRenderer::LayerSpec shadowSpec { juce::Colours::black.withAlpha (0.45f), 8, { 0, 4 }, 0, false };
    ShadowRenderer shadow (&shadowSpec, 1, false);
    shadow.render (g, outline, true);

    g.setColour (panelRim);
    g.fillPath (outline);
    g.setColour (panelFill);
    g.fillRoundedRectangle (panel.reduced (rimWidth), panelCorner - rimWidth);
}

void drawPanelSlice (juce::Graphics& g, int firstRow)
{
    g.addTransform (juce::AffineTransform::translation (0.0f, static_cast<float> (-firstRow)));
    drawWholePanel (g);
}

/** A sunken field: a rounded face whose edges darken inwards, most at the top left. */
void drawSunkenField (juce::Graphics& g, int width, int height, juce::Colour fill, float corner)
{
    juce::Path outline;
    outline.addRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width),
                                                         static_cast<float> (height)),
                                 corner);
    g.setColour (fill);
    g.fillPath (outline);

    const ShadowRenderer::LayerSpec edges[] = {
        { juce::Colours::black.withAlpha (0.55f), 5, { 2, 2 }, 0, true },
        { juce::Colours::black.withAlpha (0.35f), 2, { 0, 0 }, 0, true },
    };
    ShadowRenderer shadow (edges, std::size (edges), true);
    shadow.render (g, outline, true);
}

const Registration menuArtwork { {
    { "menu_background_top.png", panelWidth, topSliceHeight,
      [] (juce::Graphics& g, int, int) { drawPanelSlice (g, 0); } },
    { "menu_background_middle.png", panelWidth, middleSliceHeight,
      [] (juce::Graphics& g, int, int) { drawPanelSlice (g, panelImageHeight / 2); } },
    { "menu_background_bottom.png", panelWidth, bottomSliceHeight,
      [] (juce::Graphics& g, int, int) { drawPanelSlice (g, panelImageHeight - bottomSliceHeight); } },
    { "subdivision_background.png", 94, 44,
      [] (juce::Graphics& g, int w, int h) { drawSunkenField (g, w, h, juce::Colour (0xff253039), 8.0f); } },
    { "check_button_background.png", 44, 44,
      [] (juce::Graphics& g, int w, int h) { drawSunkenField (g, w, h, juce::Colour (0xff253139), 8.0f); } },
} };

} // namespace
} // namespace quivet::artwork
