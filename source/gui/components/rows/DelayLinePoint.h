#pragma once

#include "DelayLinePointBase.h"

#include "common/juce/LevelMeter.h"
#include "common/juce/ShadowRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A delay point's handle as drawn on a row: a dot in the row's colour whose glow follows the
    point's output level, red on clipping where the row asks for it, grey while the row is
    disabled, and a caret at the row's edge for a value beyond the row (pointing towards it).
    It repaints for the meter only while the levels show: after silence once more to draw
    itself plain, then not until a level comes.

    The row places the handle; the handle only keeps the point's position (bars) and its value
    of the row's parameter (normalised, not clamped). It follows its point's level meter with
    all channels folded into one. Message thread.
*/
class DelayLinePoint : public DelayLinePointBase,
                       public LevelMeter::Subscriber
{
public:
    /** clipIndication: the handle turns red while the point's peak is at or above 1.001. A
        point that no longer exists gives no meter: the handle then never glows. */
    DelayLinePoint (int id, juce::Colour colour, DelayLineList* list, bool clipIndication);
    ~DelayLinePoint() override;

    void paint (juce::Graphics& g) override;
    void onLevelsUpdated() override;
    void channelCountChanged (int numStates) override;

    /** Stores both and repaints; the row moves the component. */
    void setPosition (double bars, float value);
    double getPosition() const noexcept { return position; }
    float getValue() const noexcept { return value; }
    /** The value within 0..1, where the row places the handle. */
    float getClampedValue() const noexcept;

    juce::Colour getColour() const noexcept { return colour; }
    bool hasClipIndication() const noexcept { return clipIndication; }

    /** The colour the dot is drawn in for the levels (linear, 1 = full scale), before the
        disabled grey: the row's colour, red on clipping, brightened by the glow. */
    juce::Colour getDrawnColour (double level, double peak) const;

    /** 1 + 0.3 log10 (level), within 0..1: 0 at and below about -66.7 dB, 1 at full scale. */
    static float getGlow (double level) noexcept;

    /** Whether the levels change how an enabled handle looks: a glow, or red on clipping. */
    bool showsLevels (double level, double peak) const noexcept;

    /** The meters' scale of every handle: ticks -100 and 0 dB, minimum -100 dB. */
    static const LevelMeter::Scale& getSharedScale();

    static constexpr double decayDbPerSecond = 250.0;
    static constexpr int peakHoldMs = 2000;
    static constexpr float clipPeak = 1.001f;

private:
    bool turnsRed (double peak) const noexcept;

    const juce::Colour colour;
    const bool clipIndication;
    double position = 0.0;
    float value = 0.0f;
    bool levelsShown = true; // as last asked to paint; true at first, so that one plain paint follows
    ShadowRenderer glow;
};
