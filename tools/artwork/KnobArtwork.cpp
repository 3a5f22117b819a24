// The knobs of the parameter panel: film strips of 129 square frames of 180 x 180 pixels
// stacked from top to bottom, frame k showing the knob at k / 128 of its travel. The panel draws
// them at half size (90 x 90 in the tiles, 60 x 60 in the dry/wet section).

#include "Artwork.h"

#include "common/juce/ShadowRenderer.h"
#include "source/gui/components/Palette.h"

namespace quivet::artwork
{
namespace
{
constexpr int frameSide = 180;
constexpr int numFrames = 129;
constexpr float centre = frameSide / 2.0f;

// The travel runs clockwise from 7:30 to 4:30, 0 being 12 o'clock.
constexpr float startAngle = -0.75f * juce::MathConstants<float>::pi;
constexpr float endAngle = 0.75f * juce::MathConstants<float>::pi;

constexpr float trackRadius = 78.0f;
constexpr float trackThickness = 9.0f;
constexpr float bodyRadius = 62.0f;

// The filter tile's inner knob must leave everything beyond the double knob's hit radius
// (17 px at half size) transparent, so that the outer ring shows around it.
constexpr float innerHitRadius = 34.0f;
constexpr float innerBodyRadius = 29.0f;

const juce::Colour trackColour { 0xff1b2126 };
const juce::Colour bodyLight { 0xff4a5661 };
const juce::Colour bodyDark { 0xff2a333b };
const juce::Colour rimColour { 0xff161b1f };

float angleAt (float travel)
{
    return startAngle + travel * (endAngle - startAngle);
}

juce::Point<float> pointAt (float radius, float angle)
{
    return { centre + radius * std::sin (angle), centre - radius * std::cos (angle) };
}

void strokeArc (juce::Graphics& g, float radius, float thickness, float from, float to, juce::Colour colour)
{
    if (to - from < 1.0e-4f)
        return;
    juce::Path arc;
    arc.addCentredArc (centre, centre, radius, radius, 0.0f, from, to, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawMarker (juce::Graphics& g, float angle, float from, float to, float thickness, juce::Colour colour)
{
    g.setColour (colour);
    g.drawLine (juce::Line<float> (pointAt (from, angle), pointAt (to, angle)), thickness);
    // Round ends, so the marker reads as one stroke at half size.
    for (auto radius : { from, to })
    {
        const auto p = pointAt (radius, angle);
        g.fillEllipse (p.x - thickness / 2.0f, p.y - thickness / 2.0f, thickness, thickness);
    }
}

/** The knob's body with its shadow: the same in every frame, so it is drawn once. */
juce::Image makeBody (float radius, int shadowRadius)
{
    juce::Image body (juce::Image::ARGB, frameSide, frameSide, true, juce::SoftwareImageType());
    juce::Graphics g (body);

    juce::Path disc;
    disc.addEllipse (centre - radius, centre - radius, 2.0f * radius, 2.0f * radius);

    const ShadowRenderer::LayerSpec drop { juce::Colours::black.withAlpha (0.55f), shadowRadius, { 0, 3 }, 0, false };
    ShadowRenderer shadow (&drop, 1, false);
    shadow.render (g, disc, true);

    g.setGradientFill (juce::ColourGradient (bodyLight, centre - radius * 0.4f, centre - radius * 0.6f, bodyDark,
                                             centre + radius * 0.5f, centre + radius * 0.8f, true));
    g.fillPath (disc);

    g.setColour (rimColour);
    g.strokePath (disc, juce::PathStrokeType (3.0f));

    // A faint highlight along the upper rim.
    juce::Path highlight;
    highlight.addCentredArc (centre, centre, radius - 3.0f, radius - 3.0f, 0.0f, -1.1f, 1.1f, true);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.strokePath (highlight, juce::PathStrokeType (2.0f));
    return body;
}

/** Draws every frame: frame k at the travel travelForFrame (k / 128). */
template <typename DrawFrame>
void drawStrip (juce::Graphics& g, DrawFrame&& drawFrame)
{
    for (int k = 0; k < numFrames; ++k)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, k * frameSide);
        g.reduceClipRegion (0, 0, frameSide, frameSide);
        drawFrame (g, static_cast<float> (k) / static_cast<float> (numFrames - 1));
    }
}

/** A knob with its value arc around it: from the start for a unipolar parameter, from 12
    o'clock for a bipolar one. */
void drawSingleKnobStrip (juce::Graphics& g, juce::Colour accent, bool bipolar)
{
    const auto body = makeBody (bodyRadius, 6);
    drawStrip (g, [&] (juce::Graphics& frame, float travel)
    {
        const auto angle = angleAt (travel);
        strokeArc (frame, trackRadius, trackThickness, startAngle, endAngle, trackColour);
        if (bipolar)
            strokeArc (frame, trackRadius, trackThickness, std::min (angle, 0.0f), std::max (angle, 0.0f), accent);
        else
            strokeArc (frame, trackRadius, trackThickness, startAngle, angle, accent);

        frame.drawImageAt (body, 0, 0);
        drawMarker (frame, angle, 30.0f, 52.0f, 9.0f, accent);
    });
}

/** The filter tile's outer ring (the hi-pass): a large knob with its marker at the rim. */
void drawOuterRingStrip (juce::Graphics& g)
{
    const auto body = makeBody (bodyRadius, 6);
    drawStrip (g, [&] (juce::Graphics& frame, float travel)
    {
        const auto angle = angleAt (travel);
        strokeArc (frame, trackRadius, trackThickness, startAngle, endAngle, trackColour);
        strokeArc (frame, trackRadius, trackThickness, startAngle, angle, Palette::hiPassViolet);
        frame.drawImageAt (body, 0, 0);
        drawMarker (frame, angle, 44.0f, 55.0f, 8.0f, Palette::hiPassViolet);
    });
}

/** The filter tile's inner knob (the low-pass): small, transparent beyond the hit radius.
    The panel uses this strip inverted, so frame k shows the knob at 1 - k / 128 of its travel
    and the knob still turns clockwise as the cut-off rises. */
void drawInnerKnobStrip (juce::Graphics& g)
{
    const auto body = makeBody (innerBodyRadius, 3);
    drawStrip (g, [&] (juce::Graphics& frame, float travel)
    {
        juce::Path hitArea;
        hitArea.addEllipse (centre - innerHitRadius, centre - innerHitRadius, 2.0f * innerHitRadius,
                            2.0f * innerHitRadius);
        frame.reduceClipRegion (hitArea);
        frame.drawImageAt (body, 0, 0);
        drawMarker (frame, angleAt (1.0f - travel), 11.0f, 23.0f, 6.0f, Palette::lowPassYellow);
    });
}

const Registration knobArtwork { {
    { "volume_knob.png", frameSide, frameSide * numFrames,
      [] (juce::Graphics& g, int, int) { drawSingleKnobStrip (g, Palette::volumeBlue, false); } },
    { "pan_knob.png", frameSide, frameSide * numFrames,
      [] (juce::Graphics& g, int, int) { drawSingleKnobStrip (g, Palette::panGreen, true); } },
    { "pitch_knob.png", frameSide, frameSide * numFrames,
      [] (juce::Graphics& g, int, int) { drawSingleKnobStrip (g, Palette::pitchPink, true); } },
    { "dry_wet_knob.png", frameSide, frameSide * numFrames,
      [] (juce::Graphics& g, int, int) { drawSingleKnobStrip (g, Palette::pitchPink, false); } },
    { "low_knob.png", frameSide, frameSide * numFrames, [] (juce::Graphics& g, int, int) { drawOuterRingStrip (g); } },
    { "hi_knob.png", frameSide, frameSide * numFrames, [] (juce::Graphics& g, int, int) { drawInnerKnobStrip (g); } },
} };

} // namespace
} // namespace quivet::artwork
