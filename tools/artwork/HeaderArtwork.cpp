// The header's pictures: the maker's logo, the feature buttons and their bar, the Settings
// button and the dry/wet section's background. The header draws them at about a quarter of their
// pixel size: the buttons fitted into 56 x 37 pixels (the bar's 39-pixel height cuts the lowest
// rows, so the button faces keep clear of the bottom of their pictures), the bar stretched to
// 287 x 39, the dry/wet background centred at a quarter size.

#include "Artwork.h"

#include "common/juce/ShadowRenderer.h"
#include "source/gui/components/Palette.h"

namespace quivet::artwork
{
namespace
{
constexpr int buttonWidth = 200;
constexpr int buttonHeight = 124;

const juce::Colour faceTop { 0xff36424c };
const juce::Colour faceBottom { 0xff2b343c };
const juce::Colour pressedFace { 0xff20282e };
const juce::Colour buttonRim { 0xff46525c };
const juce::Colour labelGrey { 0xff91979b };
const juce::Colour ledOff { 0xff1a2025 };
const juce::Colour recessFill { 0xff1f262c };
const juce::Colour recessRim { 0xff333e48 };
const juce::Colour panelFill { 0xff2b343c };
const juce::Colour panelRim { 0xff3a4650 };

const juce::Colour clearRed { 0xffd12766 };
const juce::Colour brightText { 0xffcfdae2 };

using Label = std::vector<std::pair<juce::String, juce::Colour>>;

const juce::Rectangle<float> buttonFace { 6.0f, 6.0f, 188.0f, 104.0f };

void drawFace (juce::Graphics& g, bool on, juce::Colour accent)
{
    juce::Path outline;
    outline.addRoundedRectangle (buttonFace, 20.0f);

    const ShadowRenderer::LayerSpec drop { juce::Colours::black.withAlpha (0.5f), 5, { 0, 3 }, 0, false };
    ShadowRenderer shadow (&drop, 1, false);
    shadow.render (g, outline, true);

    if (on)
    {
        g.setColour (pressedFace);
        g.fillPath (outline);
        const ShadowRenderer::LayerSpec inner { juce::Colours::black.withAlpha (0.7f), 8, { 0, 4 }, 0, true };
        ShadowRenderer innerShadow (&inner, 1, true);
        innerShadow.render (g, outline, true);
        g.setColour (accent.withAlpha (0.85f));
        g.strokePath (outline, juce::PathStrokeType (4.0f));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient::vertical (faceTop, buttonFace.getY(), faceBottom, buttonFace.getBottom()));
        g.fillPath (outline);
        g.setColour (buttonRim);
        g.strokePath (outline, juce::PathStrokeType (3.0f));
    }
}

/** The label in the face's lower part; grey when off, in its own colours when on. */
void drawLabel (juce::Graphics& g, const Label& label, bool on, juce::Rectangle<float> area)
{
    const auto font = getFont ("RalewayBold.ttf", 36.0f).withExtraKerningFactor (0.05f);
    juce::AttributedString text;
    for (const auto& [part, colour] : label)
        text.append (part, font, on ? colour : labelGrey);
    text.setJustification (juce::Justification::centred);
    text.setWordWrap (juce::AttributedString::none);

    juce::TextLayout layout;
    layout.createLayout (text, 10000.0f);
    // Narrowed to fit rather than cut.
    if (layout.getWidth() > area.getWidth())
    {
        const auto factor = area.getWidth() / layout.getWidth();
        g.addTransform (juce::AffineTransform::scale (factor, 1.0f, area.getCentreX(), area.getCentreY()));
        area = area.withSizeKeepingCentre (layout.getWidth(), area.getHeight());
    }
    text.draw (g, area);
}

/** A lamp above the label: dark when off, lit in the accent with a soft glow when on. */
void drawLamp (juce::Graphics& g, bool on, juce::Colour accent)
{
    const juce::Rectangle<float> lamp { 100.0f - 24.0f, 26.0f, 48.0f, 10.0f };
    juce::Path shape;
    shape.addRoundedRectangle (lamp, 5.0f);
    if (on)
    {
        const ShadowRenderer::LayerSpec glow { accent.withAlpha (0.8f), 10, { 0, 0 }, 2, false };
        ShadowRenderer shadow (&glow, 1, false);
        shadow.render (g, shape, true);
        g.setColour (accent);
    }
    else
    {
        g.setColour (ledOff);
    }
    g.fillPath (shape);
}

Artwork featureButton (const char* fileName, bool on, juce::Colour accent, Label label)
{
    return { fileName, buttonWidth, buttonHeight, [on, accent, label] (juce::Graphics& g, int, int)
    {
        drawFace (g, on, accent);
        drawLamp (g, on, accent);
        drawLabel (g, label, on, { 16.0f, 50.0f, 168.0f, 46.0f });
    } };
}

/** Clear All acts at once rather than switching: its pressed picture lights the label. */
Artwork clearButton (const char* fileName, bool pressed)
{
    return { fileName, buttonWidth, buttonHeight, [pressed] (juce::Graphics& g, int, int)
    {
        drawFace (g, pressed, clearRed);
        drawLabel (g, { { "CLEAR", clearRed }, { " ALL", clearRed } }, pressed, { 16.0f, 34.0f, 168.0f, 46.0f });
    } };
}

/** A cog: teeth around a ring. */
juce::Path makeCog (juce::Point<float> centre, float outerRadius)
{
    constexpr int teeth = 8;
    const auto innerRadius = outerRadius * 0.74f;
    juce::Path cog;
    for (int i = 0; i < teeth * 4; ++i)
    {
        const auto angle = juce::MathConstants<float>::twoPi * static_cast<float> (i) / (teeth * 4.0f);
        const auto radius = (i % 4 == 0 || i % 4 == 1) ? outerRadius : innerRadius;
        const juce::Point<float> p { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
        if (i == 0)
            cog.startNewSubPath (p);
        else
            cog.lineTo (p);
    }
    cog.closeSubPath();
    const auto hole = outerRadius * 0.36f;
    cog.addEllipse (centre.x - hole, centre.y - hole, 2.0f * hole, 2.0f * hole);
    cog.setUsingNonZeroWinding (false);
    return cog;
}

Artwork settingsButton (const char* fileName, bool on)
{
    return { fileName, buttonWidth, buttonHeight, [on] (juce::Graphics& g, int, int)
    {
        drawFace (g, on, brightText);
        g.setColour (on ? brightText : labelGrey);
        g.fillPath (makeCog ({ 100.0f, 58.0f }, 34.0f));
    } };
}

void drawButtonBarBackground (juce::Graphics& g, int width, int height)
{
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)).reduced (2.0f);
    juce::Path outline;
    outline.addRoundedRectangle (bounds, 26.0f);
    g.setColour (recessFill);
    g.fillPath (outline);

    const ShadowRenderer::LayerSpec inner { juce::Colours::black.withAlpha (0.6f), 10, { 0, 5 }, 0, true };
    ShadowRenderer shadow (&inner, 1, true);
    shadow.render (g, outline, true);

    g.setColour (recessRim);
    g.strokePath (outline, juce::PathStrokeType (4.0f));

    // Between the four switches and Clear All (the bar's buttons end at 223 and start again at
    // 230 of its 287 pixels).
    g.setColour (recessRim);
    g.fillRect (226.0f * 4.0f, 24.0f, 4.0f, static_cast<float> (height) - 48.0f);
}

void drawDryWetBackground (juce::Graphics& g, int width, int height)
{
    const auto panel = juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)).reduced (2.0f);
    juce::Path outline;
    outline.addRoundedRectangle (panel, 28.0f);
    g.setColour (panelFill);
    g.fillPath (outline);
    g.setColour (panelRim);
    g.strokePath (outline, juce::PathStrokeType (4.0f));

    // The sunken field behind the percentage box, which sits at (85, 25, 40, 20) of the
    // 190 x 70 section while this picture is drawn from its eighth row.
    juce::Path field;
    field.addRoundedRectangle (juce::Rectangle<float> (84.0f * 4.0f, 15.0f * 4.0f, 42.0f * 4.0f, 24.0f * 4.0f), 16.0f);
    g.setColour (recessFill);
    g.fillPath (field);
    const ShadowRenderer::LayerSpec inner { juce::Colours::black.withAlpha (0.6f), 8, { 0, 4 }, 0, true };
    ShadowRenderer shadow (&inner, 1, true);
    shadow.render (g, field, true);
}

void drawLogo (juce::Graphics& g, int width, int height)
{
    // Echoes: a dot and three arcs fading to the right.
    const juce::Point<float> source { 22.0f, height / 2.0f };
    g.setColour (Palette::pitchPink);
    g.fillEllipse (source.x - 9.0f, source.y - 9.0f, 18.0f, 18.0f);
    const juce::Colour echoes[] = { Palette::pitchPink, Palette::hiPassViolet, Palette::volumeBlue };
    for (int i = 0; i < 3; ++i)
    {
        const auto radius = 22.0f + 13.0f * static_cast<float> (i);
        juce::Path arc;
        arc.addCentredArc (source.x, source.y, radius, radius, 0.0f, 0.22f * juce::MathConstants<float>::pi,
                           0.78f * juce::MathConstants<float>::pi, true);
        g.setColour (echoes[i].withAlpha (1.0f - 0.22f * static_cast<float> (i)));
        g.strokePath (arc, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto font = getFont ("RalewayBold.ttf", 62.0f).withExtraKerningFactor (0.12f);
    juce::AttributedString wordmark;
    wordmark.append ("ORRINFOLD", font, brightText);
    wordmark.append (" DSP", font, Palette::pitchPink);
    wordmark.setJustification (juce::Justification::centredLeft);
    wordmark.setWordWrap (juce::AttributedString::none);
    wordmark.draw (g, juce::Rectangle<float> (92.0f, 0.0f, static_cast<float> (width) - 92.0f, static_cast<float> (height)));
}

const Registration headerArtwork { {
    { "Orrinfold_dsp_logo.png", 888, 80, drawLogo },
    { "button_bar_4_background.png", 1148, 156, drawButtonBarBackground },
    { "dry_wet_background.png", 760, 216, drawDryWetBackground },
    featureButton ("volume_button_off.png", false, Palette::volumeBlue, { { "VOLUME", Palette::volumeBlue } }),
    featureButton ("volume_button_on.png", true, Palette::volumeBlue, { { "VOLUME", Palette::volumeBlue } }),
    featureButton ("pan_button_off.png", false, Palette::panGreen, { { "PAN", Palette::panGreen } }),
    featureButton ("pan_button_on.png", true, Palette::panGreen, { { "PAN", Palette::panGreen } }),
    featureButton ("hi_low_button_off.png", false, Palette::hiPassViolet, { { "HI", Palette::hiPassViolet }, { "/", brightText }, { "LOW", Palette::lowPassYellow } }),
    featureButton ("hi_low_button_on.png", true, Palette::hiPassViolet, { { "HI", Palette::hiPassViolet }, { "/", brightText }, { "LOW", Palette::lowPassYellow } }),
    featureButton ("pitch_button_off.png", false, Palette::pitchPink, { { "PITCH", Palette::pitchPink } }),
    featureButton ("pitch_button_on.png", true, Palette::pitchPink, { { "PITCH", Palette::pitchPink } }),
    clearButton ("clear_all_button_off.png", false),
    clearButton ("clear_all_button_on.png", true),
    settingsButton ("setting_button_off.png", false),
    settingsButton ("setting_button_on.png", true),
} };

} // namespace
} // namespace quivet::artwork
