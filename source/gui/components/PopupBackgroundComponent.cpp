/*
 * Paints the popups' frame in three layers: a drop shadow, a rim panel inset by the shadow margin,
 * and a face inset 1.5 px further. The shadow renderer is built once per component, and paintFrame
 * is static so other frames can reuse it with their own face corner.
 */
#include "PopupBackgroundComponent.h"

#include "Palette.h"

namespace
{
constexpr float shadowMarginPx = 10.0f;
constexpr float rimCorner = 9.0f;
constexpr float faceInsetPx = 11.5f; // the margin plus the 1.5 px rim
} // namespace

PopupBackgroundComponent::PopupBackgroundComponent() : shadow (makeShadow()) {}

PopupBackgroundComponent::~PopupBackgroundComponent() = default;

ShadowRenderer PopupBackgroundComponent::makeShadow()
{
    const ShadowRenderer::LayerSpec spec { juce::Colours::black.withAlpha (0.39f), 6, { 0, 2 }, 0, false };
    return ShadowRenderer (&spec, 1, false);
}

juce::Path PopupBackgroundComponent::makeOutline (juce::Rectangle<int> bounds)
{
    const auto b = bounds.toFloat();
    juce::Path path;
    // For 200 by 100 bounds the panel is 180 by 80 at (10, 10); bounds narrower than 20 clamp to
    // zero width.
    path.addRoundedRectangle (b.getX() + shadowMarginPx, b.getY() + shadowMarginPx,
                              std::max (b.getWidth() - 2.0f * shadowMarginPx, 0.0f),
                              std::max (b.getHeight() - 2.0f * shadowMarginPx, 0.0f), rimCorner, rimCorner);
    return path;
}

void PopupBackgroundComponent::paintFrame (juce::Graphics& g, ShadowRenderer& shadow, juce::Rectangle<int> bounds,
                                           float faceCornerSize)
{
    const auto shape = makeOutline (bounds);
    // Drawn before the rim so that the filled panel covers the shadow's inner part.
    shadow.render (g, shape, false);

    g.setColour (Palette::popupRim);
    g.fillPath (shape);

    const auto b = bounds.toFloat();
    g.setColour (Palette::popupFill);
    // For 200 by 100 bounds the face is 177 by 77 at (11.5, 11.5), leaving a 1.5 px rim showing.
    g.fillRoundedRectangle (b.getX() + faceInsetPx, b.getY() + faceInsetPx,
                            std::max (b.getWidth() - 2.0f * faceInsetPx, 0.0f),
                            std::max (b.getHeight() - 2.0f * faceInsetPx, 0.0f), faceCornerSize);
}

void PopupBackgroundComponent::paint (juce::Graphics& g)
{
    paintFrame (g, shadow, getLocalBounds(), faceCorner);
}

void PopupBackgroundComponent::resized()
{
    outline = makeOutline (getLocalBounds());
}
