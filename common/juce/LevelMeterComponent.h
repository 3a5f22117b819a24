#pragma once

#include "LevelMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Draws the levels of one `LevelMeter` as one bar per channel, with a peak marker and a clip
    zone, and repaints only while there is something to show: after silence it repaints once
    more to draw itself empty, then stops.

    In a component taller than wide (or square) the bars stand side by side and grow upwards; in
    a wider one they are stacked and grow to the right. Bars are 1 pixel apart. The last 10 pixels of each bar are kept for the clip zone, shown in red while the held peak is
    at or above the clip level.

    Message thread only: the meter's shared timer calls onLevelsUpdated, painting reads the same
    ballistics. Each read advances the ballistics clock, so each value is read once per update
    and once per paint. */
class LevelMeterComponent : public juce::Component,
                            public LevelMeter::Subscriber
{
public:
    struct Options
    {
        // Marks kept with the options; the drawing does not use them.
        double lowerMarkDb = -12.0;
        double upperMarkDb = -1.0;
        int maxChannels = 64; ///< a meter with more channels is drawn as one bar
    };

    /** One channel's bar, in the component's coordinates. */
    struct Bar
    {
        juce::Rectangle<float> area;     ///< the whole bar
        juce::Rectangle<float> level;    ///< the level fill
        juce::Rectangle<float> clipZone; ///< empty unless the peak reaches the clip level
        bool horizontal = false;
        int peakAt = 0;                  ///< the peak line: x for horizontal bars, y for vertical ones
    };

    /** A channel's two readings: linear level and linear peak. */
    struct Reading
    {
        double level = 0.0;
        double peak = 0.0;
    };

    static constexpr int clipZonePx = 10;

    static const juce::Colour levelColour; // dark green
    static const juce::Colour peakColour;  // dark green brightened by 0.4
    static const juce::Colour clipColour;  // red
    static const juce::Colour outlineColour;

    /** Not yet subscribed. */
    LevelMeterComponent (const LevelMeter::Scale* scale, const Options& options);
    /** Subscribed to the meter. */
    LevelMeterComponent (LevelMeter& meter, const LevelMeter::Scale* scale, const Options& options);
    ~LevelMeterComponent() override;

    void setOptions (const Options& options);
    const Options& getOptions() const noexcept { return options; }

    /** True once the final repaint after silence has been asked for. */
    bool isIdle() const noexcept { return idle; }

    void paint (juce::Graphics& g) override;
    void onLevelsUpdated() override;
    void channelCountChanged (int numStates) override;

    /** The bars for readings in the given bounds, in channel order. */
    static std::vector<Bar> layoutBars (juce::Rectangle<float> bounds, const std::vector<Reading>& readings,
                                        const LevelMeter::Scale& scale);

protected:
    /** Asks for a repaint; the one place the view does so. */
    virtual void requestRepaint();

private:
    Options options;
    bool idle = false;

    JUCE_DECLARE_NON_COPYABLE (LevelMeterComponent)
};
