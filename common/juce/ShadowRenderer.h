#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <vector>

/** Soft drop shadows and inner shadows of a shape (a path, a stroked path or a text), in
    layers drawn in order, each with its own colour, blur radius, offset and spread.

    Blurring is costly, so each layer's blurred mask and the composite of all layers are kept in
    device pixels. Changing the shape, the scale, a radius, a spread or the stroke re-renders the
    masks; changing a colour, an opacity or an offset only recomposites; drawing the same shape
    elsewhere only draws the cached composite.

    Message thread only: owners call it from their paint(). */
class ShadowRenderer
{
public:
    struct LayerSpec
    {
        juce::Colour colour;
        int radius = 0;          // blur radius, logical pixels
        juce::Point<int> offset; // logical pixels
        int spread = 0;          // logical pixels the shape grows by before blurring (shrinks for inner)
        bool inner = false;      // inner shadow instead of a drop shadow
    };

    /** One layer per shadow description, in order. With inner true every layer becomes an inner shadow. */
    ShadowRenderer (const LayerSpec* specs, std::size_t count, bool inner);

    /** Draws the shadows of the shape. unscaled: work at scale 1 instead of the context's
        physical pixel scale. */
    void render (juce::Graphics& g, const juce::Path& shape, bool unscaled);

    /** As render(), with the stroke's outline as the shape. Marks the renderer as stroked for
        good: its spread then only widens the masks and no longer grows the shape. */
    void renderStroked (juce::Graphics& g, const juce::Path& shape, const juce::PathStrokeType& stroke,
                        bool unscaled);

    /** As render(), with the outline of the text laid out in the area in the context's current
        font as the shape. */
    void renderText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification);
    void renderText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     juce::Justification justification);
    void renderText (juce::Graphics& g, const juce::String& text, float x, float y, float width,
                     float height, juce::Justification justification);

    // Per-layer setters; an index out of range is ignored, and only a real change invalidates.
    void setRadius (int radius, std::size_t layerIndex);
    void setSpread (int spread, std::size_t layerIndex);
    void setOffset (juce::Point<int> offset, std::size_t layerIndex);
    void setColour (juce::Colour colour, std::size_t layerIndex);
    void setOpacity (float opacity, std::size_t layerIndex);

    /** How often the masks and the composite were rebuilt since construction. */
    struct CacheCounters
    {
        int maskRenders = 0; // re-renders of all layer masks
        int composites = 0;
    };

    CacheCounters getCacheCounters() const noexcept { return counters; }

    /** The scale of the cached images (device pixels per logical pixel). */
    float getScale() const noexcept { return scale; }

private:
    struct Layer
    {
        LayerSpec spec;
        juce::Image mask;                      // single channel, blurred
        juce::Rectangle<int> maskArea;         // device pixels, relative to the shape's origin
        juce::Rectangle<int> shapeArea;        // device pixels
        int deviceRadius = 0;
        int deviceSpread = 0;
        juce::Point<int> deviceOffset;
    };

    void renderMasks();
    void renderMask (Layer& layer);
    void composite();
    void draw (juce::Graphics& g) const;
    float scaleFor (juce::Graphics& g, bool unscaled) const;

    juce::Path shape;       // as last rendered, moved so that its bounds start at (0, 0)
    juce::Path scaledShape; // the same in device pixels
    juce::Point<float> shapePosition;
    juce::Image compositeImage; // ARGB, device pixels
    juce::Point<float> compositeOrigin;
    std::vector<Layer> layers;
    bool needsComposite = true;
    bool needsRender = true;
    float scale = 1.0f;
    bool stroked = false;
    juce::PathStrokeType lastStroke { -1.0f };
    juce::String lastText;
    juce::Font lastFont;
    juce::Rectangle<float> lastTextArea;
    juce::Justification lastJustification { juce::Justification::left };
    juce::Path textShape;
    CacheCounters counters;
};
