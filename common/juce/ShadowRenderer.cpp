/*
 * Draws layered drop and inner shadows of a shape from images cached in device pixels. render()
 * moves each shape to the origin and compares it, the device scale and any stroke with the cached
 * ones. A change rebuilds every layer's blurred single-channel mask. composite() then tints all
 * the masks into one ARGB image, and draw() places that image at the shape's current position,
 * scaled back by 1 / scale. The setters only raise needsRender or needsComposite, so their effect
 * appears at the next render call.
 */
#include "ShadowRenderer.h"

#include "StackBlur.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if JUCE_MAC
 #include <Accelerate/Accelerate.h>
#endif

namespace
{
// The tolerance is one float epsilon times the larger magnitude, but never below epsilon itself,
// so values under 1 are compared absolutely and larger ones relatively.
bool differs (float a, float b)
{
    const float magnitude = std::max ({ 1.0f, std::abs (a), std::abs (b) });
    return std::abs (a - b) > std::numeric_limits<float>::epsilon() * magnitude;
}

// True for a fractional scale such as 1.5 and false for 2.0; renderMask then widens the mask by
// one pixel.
bool hasFraction (float value)
{
    return differs (value, std::round (value));
}

#if JUCE_MAC
/** A separable triangle of 2 r + 1 weights summing to 1; radius 0 leaves the mask as it is. */
bool blurWithAccelerate (juce::Image& mask, int radius)
{
    // Returns false on systems older than macOS 11, so blurMask falls back to the stack blur.
    if (__builtin_available (macOS 11.0, *))
    {
        if (radius <= 0)
            return true;

        // The weights rise and fall linearly and are divided by (r + 1)²: for radius 2 they are 1,
        // 2, 3, 2, 1 over 9, which sum to 1 along each axis.
        std::vector<float> kernel (static_cast<std::size_t> (2 * radius + 1));
        const float norm = static_cast<float> ((radius + 1) * (radius + 1));
        for (int i = 0; i < static_cast<int> (kernel.size()); ++i)
            kernel[static_cast<std::size_t> (i)] = static_cast<float> (radius + 1 - std::abs (i - radius)) / norm;

        const juce::Image source = mask.createCopy();
        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (mask, juce::Image::BitmapData::readWrite);

        vImage_Buffer src { from.data, static_cast<vImagePixelCount> (from.height),
                            static_cast<vImagePixelCount> (from.width), static_cast<size_t> (from.lineStride) };
        vImage_Buffer dst { to.data, static_cast<vImagePixelCount> (to.height),
                            static_cast<vImagePixelCount> (to.width), static_cast<size_t> (to.lineStride) };
        vImageSepConvolve_Planar8 (&src, &dst, nullptr, 0, 0, kernel.data(), static_cast<uint32_t> (kernel.size()),
                                   kernel.data(), static_cast<uint32_t> (kernel.size()), 0.0f, 0, kvImageEdgeExtend);
        return true;
    }
    return false;
}
#endif

// On the stack blur path a radius of 0 is raised to 1 by that function's clamp, while the
// Accelerate path leaves the mask unchanged.
void blurMask (juce::Image& mask, int radius)
{
    if (! mask.isValid())
        return;

   #if JUCE_MAC
    if (blurWithAccelerate (mask, radius))
        return;
   #endif

    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readWrite);
    zorv::stackBlurSingleChannel (data.data, data.width, data.height, data.lineStride, radius);
}

// Rounds the path's bounds outward to whole pixels: x from 1.3 to 4.2 gives left 1, right 5 and
// width 4.
juce::Rectangle<int> deviceBounds (const juce::Path& scaled)
{
    const auto b = scaled.getBounds();
    const int left = static_cast<int> (std::floor (b.getX()));
    const int top = static_cast<int> (std::floor (b.getY()));
    const int right = static_cast<int> (std::ceil (b.getRight()));
    const int bottom = static_cast<int> (std::ceil (b.getBottom()));
    return { left, top, right - left, bottom - top };
}
} // namespace

ShadowRenderer::ShadowRenderer (const LayerSpec* specs, std::size_t count, bool inner)
{
    layers.reserve (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        Layer layer;
        layer.spec = specs[i];
        if (inner)
            layer.spec.inner = true;
        layer.deviceOffset = layer.spec.offset;
        layers.push_back (std::move (layer));
    }
}

float ShadowRenderer::scaleFor (juce::Graphics& g, bool unscaled) const
{
    return unscaled ? 1.0f : g.getInternalContext().getPhysicalPixelScaleFactor();
}

void ShadowRenderer::render (juce::Graphics& g, const juce::Path& newShape, bool unscaled)
{
    const float newScale = scaleFor (g, unscaled);
    // A new scale alone forces new masks, since radii, spreads and bounds are all derived in
    // device pixels.
    if (differs (newScale, scale))
    {
        scale = newScale;
        needsRender = true;
    }

    // The shape is cached at the origin and its position is kept apart, so drawing the same shape
    // elsewhere only changes shapePosition and reuses the composite.
    const auto bounds = newShape.getBounds();
    auto moved = newShape;
    moved.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()));
    shapePosition = bounds.getPosition();

    if (needsRender || ! (moved == shape))
    {
        shape = std::move (moved);
        scaledShape = shape;
        scaledShape.applyTransform (juce::AffineTransform::scale (scale));
        needsRender = true;
    }

    // Masks come before the composite, which reads their areas and images; new masks always force
    // a new composite.
    if (needsRender)
    {
        renderMasks();
        needsComposite = true;
        needsRender = false;
    }

    if (needsComposite)
        composite();

    draw (g);
}

void ShadowRenderer::renderStroked (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke,
                                    bool unscaled)
{
    stroked = true;
    // lastStroke starts with a thickness of -1, so the first stroke always counts as a change.
    if (! (stroke == lastStroke))
    {
        lastStroke = stroke;
        needsRender = true;
    }

    juce::Path outline;
    stroke.createStrokedPath (outline, path, {}, scaleFor (g, unscaled));
    render (g, outline, unscaled);
}

void ShadowRenderer::renderText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                 juce::Justification justification)
{
    const auto& font = g.getCurrentFont();
    if (text != lastText || font != lastFont || area != lastTextArea || justification != lastJustification)
    {
        lastText = text;
        lastFont = font;
        lastTextArea = area;
        lastJustification = justification;

        juce::GlyphArrangement glyphs;
        // Lays the text out as one line, curtailed with an ellipsis to the area's width, then
        // justifies it inside the area; textShape keeps the area's position, and render()
        // separates it out again.
        glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), true);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(),
                              area.getHeight(), justification);
        textShape.clear();
        glyphs.createPath (textShape);
    }

    render (g, textShape, false);
}

void ShadowRenderer::renderText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                 juce::Justification justification)
{
    renderText (g, text, area.toFloat(), justification);
}

void ShadowRenderer::renderText (juce::Graphics& g, const juce::String& text, float x, float y, float width,
                                 float height, juce::Justification justification)
{
    renderText (g, text, juce::Rectangle<float> { x, y, width, height }, justification);
}

void ShadowRenderer::setRadius (int radius, std::size_t layerIndex)
{
    if (layerIndex >= layers.size() || layers[layerIndex].spec.radius == radius)
        return;
    layers[layerIndex].spec.radius = radius;
    needsRender = true;
}

void ShadowRenderer::setSpread (int spread, std::size_t layerIndex)
{
    if (layerIndex >= layers.size() || layers[layerIndex].spec.spread == spread)
        return;
    layers[layerIndex].spec.spread = spread;
    needsRender = true;
}

void ShadowRenderer::setOffset (juce::Point<int> offset, std::size_t layerIndex)
{
    if (layerIndex >= layers.size() || layers[layerIndex].spec.offset == offset)
        return;
    auto& layer = layers[layerIndex];
    layer.spec.offset = offset;
    // Truncates toward zero: offset 3 at scale 1.5 gives 4, from 4.5.
    layer.deviceOffset = { static_cast<int> (static_cast<float> (offset.x) * scale),
                           static_cast<int> (static_cast<float> (offset.y) * scale) };
    needsComposite = true;
}

void ShadowRenderer::setColour (juce::Colour colour, std::size_t layerIndex)
{
    if (layerIndex >= layers.size() || layers[layerIndex].spec.colour == colour)
        return;
    layers[layerIndex].spec.colour = colour;
    needsComposite = true;
}

void ShadowRenderer::setOpacity (float opacity, std::size_t layerIndex)
{
    if (layerIndex >= layers.size())
        return;
    auto& colour = layers[layerIndex].spec.colour;
    if (! differs (colour.getFloatAlpha(), opacity))
        return;
    colour = colour.withAlpha (opacity);
    needsComposite = true;
}

void ShadowRenderer::renderMasks()
{
    for (auto& layer : layers)
        renderMask (layer);
    ++counters.maskRenders;
}

void ShadowRenderer::renderMask (Layer& layer)
{
    const float s = scale;
    layer.shapeArea = deviceBounds (scaledShape);
    // Radius and spread are scaled and rounded to whole device pixels: radius 5 at scale 1.25
    // gives 6.
    layer.deviceRadius = juce::roundToInt (static_cast<float> (layer.spec.radius) * s);
    layer.deviceSpread = juce::roundToInt (static_cast<float> (layer.spec.spread) * s);
    layer.deviceOffset = { static_cast<int> (static_cast<float> (layer.spec.offset.x) * s),
                           static_cast<int> (static_cast<float> (layer.spec.offset.y) * s) };

    const int r = layer.deviceRadius;
    // A drop shadow's mask reaches past the shape by the radius plus the spread, and an inner one
    // by the radius minus the spread, since its spread shrinks the shape. Radius 6, spread 2 and a
    // 40 × 20 shape area give margin 8 and a mask area of (-8, -8, 56, 36).
    const int margin = layer.spec.inner ? r - layer.deviceSpread : r + layer.deviceSpread;
    layer.maskArea = layer.shapeArea.expanded (margin);
    if (hasFraction (s))
        layer.maskArea = layer.maskArea.expanded (1);

    auto fill = shape;
    // Spread rescales the shape into its bounds grown by the spread in logical pixels (shrunk for
    // inner), with proportions kept and the result centred: a 40 × 20 shape with spread 2 is
    // fitted into 44 × 24 and becomes 44 × 22. Sizes stop at 0, and stroked outlines skip this.
    if (! stroked && layer.spec.spread != 0)
    {
        const auto b = fill.getBounds();
        const auto grow = static_cast<float> (layer.spec.inner ? -layer.spec.spread : layer.spec.spread);
        fill.scaleToFit (b.getX() - grow, b.getY() - grow, std::max (0.0f, b.getWidth() + 2.0f * grow),
                         std::max (0.0f, b.getHeight() + 2.0f * grow), true);
    }

    if (layer.spec.inner)
    {
        // Everything outside the shape, within a frame that reaches past the mask's edges.
        fill.setUsingNonZeroWinding (false);
        fill.addRectangle (fill.getBounds().expanded (static_cast<float> (r)));
    }

    // An empty area leaves no mask, and composite() then draws no image for the layer.
    if (layer.maskArea.isEmpty())
    {
        layer.mask = {};
        return;
    }

    layer.mask = juce::Image (juce::Image::SingleChannel, layer.maskArea.getWidth(), layer.maskArea.getHeight(), true);
    {
        juce::Graphics mg (layer.mask);
        mg.setColour (juce::Colours::white);
        // The path is filled at device scale and shifted so that the mask area's corner lands on
        // pixel (0, 0).
        mg.fillPath (fill, juce::AffineTransform::scale (s).translated (static_cast<float> (-layer.maskArea.getX()),
                                                                        static_cast<float> (-layer.maskArea.getY())));
    }
    blurMask (layer.mask, r);
}

void ShadowRenderer::composite()
{
    needsComposite = false;
    ++counters.composites;

    juce::Rectangle<int> area;
    bool any = false;
    for (const auto& layer : layers)
    {
        // An inner layer is clipped to the shape, so it needs only the shape's area; a drop shadow
        // needs its mask area moved by the offset. Layers with empty parts take no room.
        const auto part = layer.spec.inner ? layer.shapeArea : layer.maskArea + layer.deviceOffset;
        if (part.isEmpty())
            continue;
        area = any ? area.getUnion (part) : part;
        any = true;
    }

    if (! any)
    {
        compositeImage = {};
        compositeOrigin = {};
        return;
    }

    compositeOrigin = area.getPosition().toFloat();
    compositeImage = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);

    juce::Graphics cg (compositeImage);
    const auto origin = area.getPosition();

    for (const auto& layer : layers)
    {
        // Each layer restores the state, so an inner layer's clip and colour do not reach the next
        // one.
        juce::Graphics::ScopedSaveState state (cg);
        cg.setColour (layer.spec.colour);

        const auto maskPlace = layer.maskArea + layer.deviceOffset;

        if (layer.spec.inner)
        {
            cg.reduceClipRegion (scaledShape, juce::AffineTransform::translation (static_cast<float> (-origin.x),
                                                                                  static_cast<float> (-origin.y)));

            // Parts of the shape beyond the mask's reach are fully in shadow.
            juce::RectangleList<int> beyond (layer.shapeArea);
            // What is left are the bands of the shape area outside the moved mask.
            beyond.subtract (maskPlace);
            for (const auto& band : beyond)
                cg.fillRect (band - origin);
        }

        // The mask serves as the alpha of the layer's colour, because the brush fills the image's
        // alpha channel.
        if (layer.mask.isValid())
            cg.drawImageAt (layer.mask, maskPlace.getX() - origin.x, maskPlace.getY() - origin.y, true);
    }
}

void ShadowRenderer::draw (juce::Graphics& g) const
{
    if (! compositeImage.isValid())
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    // With shapePosition (10, 5), scale 2 and compositeOrigin (-8, -8), pixel (0, 0) goes first to
    // (12, 2) and then to logical (6, 1), four logical pixels up and left of the shape.
    const auto transform = juce::AffineTransform::translation (shapePosition.x * scale + compositeOrigin.x,
                                                               shapePosition.y * scale + compositeOrigin.y)
                               .scaled (1.0f / scale);
    g.drawImageTransformed (compositeImage, transform, false);
}
