/*
 * Draws a meter's levels as one bar per channel, using the ballistics inherited from the
 * subscriber base. Each meter tick calls onLevelsUpdated, which asks for a repaint while any
 * channel shows above the visible threshold and marks the view idle after one final repaint of
 * silence. paint reads every channel once, passes the readings to layoutBars, then fills the clip
 * zones, level bars and peak lines and draws the outline. layoutBars depends only on its
 * arguments, so the geometry can be checked without a graphics context.
 */
#include "LevelMeterComponent.h"

#include <cmath>

namespace
{
// Below this position nothing shows on a bar.
constexpr double visiblePosition = 0.001;
} // namespace

const juce::Colour LevelMeterComponent::levelColour { juce::Colours::darkgreen };
const juce::Colour LevelMeterComponent::peakColour { juce::Colours::darkgreen.brighter (0.4f) };
const juce::Colour LevelMeterComponent::clipColour { juce::Colours::red };
const juce::Colour LevelMeterComponent::outlineColour { juce::Colours::black };

LevelMeterComponent::LevelMeterComponent (const LevelMeter::Scale* meterScale, const Options& o)
    : LevelMeter::Subscriber (meterScale, o.maxChannels), options (o)
{
}

LevelMeterComponent::LevelMeterComponent (LevelMeter& meter, const LevelMeter::Scale* meterScale, const Options& o)
    : LevelMeterComponent (meterScale, o)
{
    // Runs in the body, after the delegated constructor has built the subscriber base; any
    // channelCountChanged call made while joining then reaches this class's override.
    subscribeTo (meter);
}

LevelMeterComponent::~LevelMeterComponent() = default;

void LevelMeterComponent::setOptions (const Options& o)
{
    // The subscriber's maximum channel count was fixed at construction and stays.
    options = o;
    requestRepaint();
}

// Every repaint goes through this virtual, so a subclass can observe or replace repainting.
void LevelMeterComponent::requestRepaint()
{
    repaint();
}

void LevelMeterComponent::channelCountChanged (int)
{
    // The next paint adapts.
}

void LevelMeterComponent::onLevelsUpdated()
{
    const auto* meterScale = getScale();
    // The loop returns at the first visible channel, so later channels are not read in that tick
    // and their next read, in paint, consumes the whole interval.
    for (int channel = 0; channel < getNumChannels(); ++channel)
    {
        const double level = getLevel (channel);
        const double peak = getPeakLevel (channel);
        // On the default scale, position 0.001 is 0.012 of the first 20 dB interval, so a level
        // must exceed about -99.76 dB to count as visible. Without a scale nothing is ever
        // visible.
        if (meterScale != nullptr && meterScale->toPosition (std::max (level, peak)) > visiblePosition)
        {
            requestRepaint();
            idle = false;
            return;
        }
    }

    // Silence: one more repaint draws the bars empty, then none until a level comes.
    if (! idle)
        requestRepaint();
    // Once idle, further silent ticks ask for no repaint.
    idle = true;
}

std::vector<LevelMeterComponent::Bar> LevelMeterComponent::layoutBars (juce::Rectangle<float> bounds,
                                                                       const std::vector<Reading>& readings,
                                                                       const LevelMeter::Scale& scale)
{
    std::vector<Bar> bars;
    const auto n = static_cast<int> (readings.size());
    if (n == 0)
        return bars;

    // A square component stands its bars upright.
    const bool horizontal = bounds.getWidth() > bounds.getHeight();
    const float across = horizontal ? bounds.getHeight() : bounds.getWidth();
    // For example, 30 px across with 2 bars gives (30 - 1) / 2 = 14.5 px each.
    const float thickness = (across - static_cast<float> (n - 1)) / static_cast<float> (n); // 1 px between bars

    auto remaining = bounds;
    for (int i = 0; i < n; ++i)
    {
        const double level = scale.toPosition (readings[(std::size_t) i].level);
        const double peakRaw = readings[(std::size_t) i].peak;
        const double peak = scale.toPosition (peakRaw);
        // Clipping is judged on the linear peak, before any scale mapping.
        const bool clipping = peakRaw >= LevelMeter::clipLevel;

        if (i > 0)
        {
            if (horizontal)
                remaining.removeFromTop (1.0f);
            else
                remaining.removeFromLeft (1.0f);
        }

        Bar bar;
        bar.horizontal = horizontal;
        if (horizontal)
        {
            // The min keeps the last bar within the space that is left.
            bar.area = remaining.withHeight (std::min (remaining.getHeight(), thickness));
            // The clip zone is excluded from the run: on a 200 px bar the run is 190, so position
            // 0.5 fills 95 px.
            const float run = remaining.getWidth() - static_cast<float> (clipZonePx);
            if (clipping)
                bar.clipZone = bar.area.withLeft (run);
            bar.level = { bar.area.getX(), bar.area.getY(), std::max (static_cast<float> (level) * run, 0.0f),
                          bar.area.getHeight() };
            bar.peakAt = juce::roundToInt (peak * run);
            remaining.removeFromTop (bar.area.getHeight());
        }
        else
        {
            bar.area = remaining.withWidth (std::min (remaining.getWidth(), thickness));
            const float run = remaining.getHeight() - static_cast<float> (clipZonePx);
            if (clipping)
                bar.clipZone = bar.area.withBottom (static_cast<float> (clipZonePx));
            const float filled = std::max (static_cast<float> (level) * run, 0.0f);
            // Vertical bars grow up from the bottom. With height 100 the run is 90, so position
            // 0.5 gives y = 55 and height 45.
            bar.level = { bar.area.getX(), remaining.getY() + remaining.getHeight() - static_cast<float> (level) * run,
                          bar.area.getWidth(), filled };
            // Measured from the bottom, since paint lays out local bounds starting at 0. Peak
            // position 1 on a 100 px bar gives y = 10, the lower edge of the clip zone.
            bar.peakAt = juce::roundToInt (remaining.getHeight() - peak * run);
            remaining.removeFromLeft (bar.area.getWidth());
        }
        bars.push_back (bar);
    }
    return bars;
}

void LevelMeterComponent::paint (juce::Graphics& g)
{
    // Each channel is read exactly once per paint, because every read advances its ballistics.
    std::vector<Reading> readings ((std::size_t) getNumChannels());
    for (int channel = 0; channel < getNumChannels(); ++channel)
    {
        // Read once each: a read advances the ballistics.
        readings[(std::size_t) channel].level = getLevel (channel);
        readings[(std::size_t) channel].peak = getPeakLevel (channel);
    }

    const auto bounds = getLocalBounds().toFloat();
    // With no scale, only the outline is drawn.
    if (const auto* meterScale = getScale())
    {
        for (const auto& bar : layoutBars (bounds, readings, *meterScale))
        {
            if (! bar.clipZone.isEmpty())
            {
                g.setColour (clipColour);
                g.fillRect (bar.clipZone);
            }

            g.setColour (levelColour);
            g.fillRect (bar.level);

            g.setColour (peakColour);
            // Each peak line stays within its own bar.
            if (bar.horizontal)
                g.drawVerticalLine (bar.peakAt, bar.area.getY(), bar.area.getBottom());
            else
                g.drawHorizontalLine (bar.peakAt, bar.area.getX(), bar.area.getRight());
        }
    }

    g.setColour (outlineColour);
    // The outline is drawn last, on top of the bars' edges.
    g.drawRect (getLocalBounds(), 1);
}
