/*
 * Draws a delay point's handle and decides from its level meter when to repaint it. The
 * constructor subscribes to the point's meter through the point list. onLevelsUpdated decides
 * whether a meter tick needs a repaint. paint reads the same index-0 level and peak and picks
 * colour and glow through getDrawnColour and getGlow. setPosition only stores the point's bars and
 * unclamped value: paint chooses a dot or a caret from that value, while the row places the
 * component by the clamped one.
 */
#include "DelayLinePoint.h"

#include "source/gui/components/Palette.h"

#include "source/dsp/DelayLineList.h"

#include <cmath>

namespace
{
// Builds the single layer of the handle's glow in the given colour; paint later replaces its
// colour and spread on each repaint.
ShadowRenderer::LayerSpec glowLayer (juce::Colour colour)
{
    return { colour, 7, { 0, 0 }, 0, false };
}
} // namespace

const LevelMeter::Scale& DelayLinePoint::getSharedScale()
{
    // Function-local static: one scale, built on first use and shared by every handle's meter.
    static const LevelMeter::Scale scale ({ -100.0, 0.0 }, -100.0);
    return scale;
}

DelayLinePoint::DelayLinePoint (int pointId, juce::Colour handleColour, DelayLineList* pointList, bool clips)
    : DelayLinePointBase (pointId, pointList),
      LevelMeter::Subscriber (&getSharedScale(), 1),
      colour (handleColour),
      clipIndication (clips),
      glow ([&handleColour]
            {
                // Built inside an immediately called lambda, so glow can be made from a layer
                // derived from the colour within the initialiser list.
                const auto layer = glowLayer (handleColour);
                return ShadowRenderer (&layer, 1, false);
            }())
{
    // Without a list there is no meter to follow, so no subscription is made.
    if (list != nullptr)
        setSubscription (list->subscribeToLevelMeter (id, *this));
}

DelayLinePoint::~DelayLinePoint() = default;

void DelayLinePoint::setPosition (double bars, float newValue)
{
    position = bars;
    value = newValue;
    // Repaints because a value crossing 0 or 1 switches between dot and caret; moving the bounds
    // is the row's job.
    repaint();
}

float DelayLinePoint::getClampedValue() const noexcept
{
    // For example, 1.4 gives 1 and -0.2 gives 0.
    return juce::jlimit (0.0f, 1.0f, value);
}

void DelayLinePoint::onLevelsUpdated()
{
    // Every handle of every row hears each tick of the meters: a silent or greyed handle would
    // repaint the same picture over and over.
    const auto shown = isEnabled() && showsLevels (getLevel (0), getPeakLevel (0));
    // Repaints while the levels show, and once more on the tick where they stop, so the plain
    // handle gets drawn.
    if (shown || levelsShown)
        repaint();
    levelsShown = shown;
}

void DelayLinePoint::channelCountChanged (int)
{
    // Decay and peak hold are set again from the class constants each time the channel count
    // changes.
    setDecay (decayDbPerSecond);
    setPeakHoldTime (peakHoldMs);
}

float DelayLinePoint::getGlow (double level) noexcept
{
    // Level 0.1 (-20 dB) gives 1 - 0.3 = 0.7, and 0.01 gives 0.4.
    const auto glowAmount = 1.0 + 0.3 * std::log10 (juce::jlimit (0.0, 1.0, level));
    // log10 (0) is minus infinity: silence gives no glow.
    return static_cast<float> (juce::jlimit (0.0, 1.0, std::isnan (glowAmount) ? 0.0 : glowAmount));
}

bool DelayLinePoint::showsLevels (double level, double peak) const noexcept
{
    // Either a visible glow or, on a row with clip indication, the red.
    return getGlow (level) > 0.0f || turnsRed (peak);
}

bool DelayLinePoint::turnsRed (double peak) const noexcept
{
    // Only handles made with clip indication turn red, and only while the peak is at or above
    // clipPeak.
    return clipIndication && peak >= static_cast<double> (clipPeak);
}

juce::Colour DelayLinePoint::getDrawnColour (double level, double peak) const
{
    auto c = colour;
    if (turnsRed (peak))
        c = juce::Colour (0xffff0000);
    return c.brighter (getGlow (level));
}

void DelayLinePoint::paint (juce::Graphics& g)
{
    const auto level = getLevel (0);
    const auto peak = getPeakLevel (0);

    juce::Colour c;
    if (isEnabled())
    {
        c = getDrawnColour (level, peak);
        // The glow's alpha follows the level, so silence shows no glow.
        glow.setColour (c.withAlpha (getGlow (level)), 0);
        glow.setSpread (3, 0);
    }
    else
    {
        c = Palette::disabledGrey;
        // Disabled: a grey handle with a faint fixed glow, whatever the levels.
        glow.setColour (c.withAlpha (0.3f), 0);
    }

    g.setColour (c);

    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    // A value within 0..1 draws a dot; a value beyond that range draws a caret.
    if (value >= 0.0f && value <= 1.0f)
    {
        juce::Path dot;
        // Inset 10 px on each side, so a 33 px handle gives a 13 px dot; the size is kept at 0 or
        // more.
        dot.addEllipse (x + 10.0f, y + 10.0f, std::max (w - 20.0f, 0.0f), std::max (h - 20.0f, 0.0f));
        // The glow is rendered first so the dot is drawn over it.
        glow.render (g, dot, false);
        g.fillPath (dot);
        return;
    }

    // A caret just inside the row's edge, pointing towards the value beyond it.
    const auto cx = x + 9.0f, cy = y + 9.0f, cw = std::max (w - 18.0f, 0.0f), ch = std::max (h - 18.0f, 0.0f);
    juce::Path caret;
    // Above 1 the arms sit at the bottom and the apex towards the middle, so the caret points up;
    // below 0 it is mirrored and points down.
    if (value > 1.0f)
    {
        caret.startNewSubPath (cx, cy + ch + 1.0f);
        caret.lineTo (cx + cw / 2.0f, cy + ch / 2.0f + 2.0f);
        caret.lineTo (cx + cw, cy + ch + 1.0f);
    }
    else
    {
        caret.startNewSubPath (cx, cy - 1.0f);
        caret.lineTo (cx + cw / 2.0f, cy + ch / 2.0f - 2.0f);
        caret.lineTo (cx + cw, cy - 1.0f);
    }

    const juce::PathStrokeType stroke (3.0f);
    glow.renderStroked (g, caret, stroke, false);
    g.strokePath (caret, stroke);
}
