#pragma once

#include "common/juce/ChannelConfiguration.h"

#include "PluginState_generated.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <optional>

/** What one parameter kind is: its names, range, unit, default, orientation, the output
    layouts it means anything for, where a delay point's own offset of it starts, and how its
    timeline row is labelled. One constant table indexed by `flat::ParameterType`, read by the
    global parameters, the delay points and the editor's rows. Any thread.

    A type value of 14 or more is no parameter kind: `of` answers it with an entry named "n/a",
    the range {-1, 1}, no availability and no row.
*/
struct ParameterFacts
{
    enum class Unit
    {
        decibels,  // -100 dB is silence
        percent,   // 0..100
        travel,    // -100..100, percent of travel
        hertz,
        semitones,
        onOff,     // a switch: 0 or 1
        none       // no parameter kind
    };

    /** Which input/output pairs the kind means anything for. The positional kinds need an
        output that differs from the input (the pass-through keeps its channels as they are). */
    enum class Availability
    {
        always,
        pan,        // stereo to stereo, or an output other than the input and not mono
        centre,     // a different output, not mono, with a centre channel
        lfe,        // a different output with an LFE channel
        frontRear,  // a different output with side or rear surround channels
        topBottom,  // a different output with height channels
        never
    };

    static constexpr std::size_t numKinds = 14;

    flat::ParameterType type;
    const char* hostName;   // the name hosts show
    const char* shortName;  // the name the point menus show
    Unit unit;
    float start, end, interval, skew;
    float defaultValue;     // real units; may lie outside the range (HiPass's 0)
    bool inverted;          // the row is drawn upside down; hosts never see it
    Availability availability;
    /** A point's offset when it is made or reset; none: 2 x the normalised default - 1 (0 at half
        travel, 1 for a switch that defaults to on, -1 for one that defaults to off). */
    std::optional<float> pointOffset;
    /** The labels of the kind's timeline row, top, middle and bottom; empty for kinds without
        a row. */
    std::array<const char*, 3> rowLabels;
    /** The row's number of value levels: values snap to rowValueSteps-ths of the row's height
        from 3 on (Pitch: one semitone each); 0 for kinds without a row. */
    int rowValueSteps;

    bool isSwitch() const noexcept { return unit == Unit::onOff; }
    bool isDecibels() const noexcept { return unit == Unit::decibels; }
    bool hasRow() const noexcept { return rowValueSteps > 0; }

    /** {start, end, interval, skew}, symmetric skew off. */
    juce::NormalisableRange<float> getRange() const;

    bool isAvailableFor (const zorv::ChannelConfiguration& configuration) const;

    /** The facts of a kind; the "n/a" entry for values of 14 or more. */
    static const ParameterFacts& of (flat::ParameterType type) noexcept;

    /** Every kind, in the order of `flat::ParameterType`. */
    static const std::array<ParameterFacts, numKinds>& all() noexcept;
};
