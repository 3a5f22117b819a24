/*
 * Holds one constant description per parameter kind in a table that the compiler checks is indexed
 * by the kind's enum value, plus a fallback entry for values past its end. `of` turns the type
 * into an index and picks an entry, and `all` hands out the whole table. Each entry can build a
 * JUCE range from its own start, end, interval and skew, and can test its availability rule
 * against an input/output channel pair. Nothing here changes after static initialisation, so every
 * call only reads.
 */
#include "ParameterFacts.h"

namespace
{
using Unit = ParameterFacts::Unit;
using Availability = ParameterFacts::Availability;

// Skews stored as literals: 3.2222712 puts 0 dB at half travel of -100..24 dB
// (ln 0.5 / ln (100/124)); 0.22990456 puts 1000 Hz at half travel of 20..20000 Hz
// (ln 0.5 / ln (980/19980)).
constexpr float decibelSkew = 3.2222712f;
constexpr float frequencySkew = 0.22990456f;

// Kinds without a timeline row (rowValueSteps 0) still carry three empty labels, so rowLabels
// always holds three pointers and callers never need a size check.
constexpr std::array<const char*, 3> noRow { "", "", "" };
constexpr std::array<const char*, 3> decibelRow { "24 dB", "0 dB", "-inf dB" };
constexpr std::array<const char*, 3> filterRow { "20k", "1k", "20" };

// Indexed by flat::ParameterType. Center and LFE start half way down, so that a new point with
// the globals at their defaults has centre 0 and LFE off; the cut-offs start on the globals.
constexpr std::array<ParameterFacts, ParameterFacts::numKinds> table { {
    { flat::ParameterType_Volume, "Global Volume", "Volume", Unit::decibels,
      -100.0f, 24.0f, 0.01f, decibelSkew, 0.0f, false, Availability::always, std::nullopt, decibelRow, 2 },
    { flat::ParameterType_VolumeEnabled, "Volume Enabled", "Volume Enabled", Unit::onOff,
      0.0f, 1.0f, 1.0f, 1.0f, 1.0f, false, Availability::always, std::nullopt, noRow, 0 },
    { flat::ParameterType_Pan, "Global Pan", "Pan", Unit::travel,
      -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, true, Availability::pan, std::nullopt, { "Left", "Center", "Right" }, 2 },
    { flat::ParameterType_PanEnabled, "Pan Enabled", "Pan Enabled", Unit::onOff,
      0.0f, 1.0f, 1.0f, 1.0f, 1.0f, false, Availability::always, std::nullopt, noRow, 0 },
    { flat::ParameterType_HiPass, "Global Hi-Pass", "Hi-Pass", Unit::hertz,
      20.0f, 20000.0f, 0.1f, frequencySkew, 0.0f, false, Availability::always, 0.0f, filterRow, 2 },
    { flat::ParameterType_LowPass, "Global Low-Pass", "Low-Pass", Unit::hertz,
      20.0f, 20000.0f, 0.1f, frequencySkew, 20000.0f, false, Availability::always, 0.0f, filterRow, 2 },
    { flat::ParameterType_HiPassLowPassEnabled, "Hi-Pass/Low-Pass Enabled", "Hi-Pass/Low-Pass Enabled", Unit::onOff,
      0.0f, 1.0f, 1.0f, 1.0f, 1.0f, false, Availability::always, std::nullopt, noRow, 0 },
    { flat::ParameterType_DryWet, "Dry-Wet", "Dry-Wet", Unit::percent,
      0.0f, 100.0f, 1.0f, 1.0f, 50.0f, false, Availability::always, std::nullopt, noRow, 0 },
    { flat::ParameterType_Center, "Global Center", "Center", Unit::percent,
      0.0f, 100.0f, 1.0f, 1.0f, 50.0f, false, Availability::centre, -0.5f, { "100 %", "50 %", "0 %" }, 2 },
    { flat::ParameterType_LFE, "Global LFE", "LFE", Unit::decibels,
      -100.0f, 24.0f, 0.01f, decibelSkew, 0.0f, false, Availability::lfe, -0.5f, decibelRow, 2 },
    { flat::ParameterType_FrontRear, "Global FrontRear", "FrontRear", Unit::travel,
      -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, false, Availability::frontRear, std::nullopt, { "Front", "Center", "Rear" }, 2 },
    { flat::ParameterType_TopBottom, "Global TopBottom", "TopBottom", Unit::travel,
      -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, false, Availability::topBottom, std::nullopt, { "Top", "Center", "Bottom" }, 2 },
    // 24 value steps: one semitone each over the -12..12 range.
    { flat::ParameterType_Pitch, "Global Pitch", "Pitch", Unit::semitones,
      -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, false, Availability::always, std::nullopt, { "12 ST", "0 ST", "-12 ST" }, 24 },
    { flat::ParameterType_PitchEnabled, "Pitch Enabled", "Pitch Enabled", Unit::onOff,
      0.0f, 1.0f, 1.0f, 1.0f, 0.0f, false, Availability::always, std::nullopt, noRow, 0 },
} };

// Returned by `of` for any out-of-range type. Its type is numKinds, one past the table. Its
// Availability::never makes isAvailableFor false, and its rowValueSteps of 0 makes hasRow false,
// so callers need no separate check.
const ParameterFacts noKind { static_cast<flat::ParameterType> (ParameterFacts::numKinds), "n/a", "n/a", Unit::none,
                              -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, false, Availability::never, 0.0f, noRow, 0 };

// Evaluated at compile time. Every entry must sit at its own type's index, and the enum must end
// just before numKinds. A reordered, missing or extra row, or a new enum value, stops the build
// instead of letting `of` return the wrong facts.
constexpr bool isIndexedByType()
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t> (table[i].type) != i)
            return false;
    return flat::ParameterType_MAX + 1 == ParameterFacts::numKinds;
}
static_assert (isIndexedByType(), "one entry per parameter kind, each at its own type's index");

// Returns true at the first listed type the set holds, since getChannelIndexForType gives -1 for a
// type that is absent. An empty list gives false.
bool hasAnyChannel (const juce::AudioChannelSet& set, std::initializer_list<juce::AudioChannelSet::ChannelType> channels)
{
    for (auto channel : channels)
        if (set.getChannelIndexForType (channel) >= 0)
            return true;
    return false;
}
} // namespace

juce::NormalisableRange<float> ParameterFacts::getRange() const
{
    juce::NormalisableRange<float> range (start, end, interval);
    range.skew = skew;
    // With symmetric skew off, the skew bends the whole span from start, which is the case the
    // skew literals above are computed for; symmetric skew would bend each half around the
    // midpoint instead.
    range.symmetricSkew = false;
    return range;
}

bool ParameterFacts::isAvailableFor (const zorv::ChannelConfiguration& configuration) const
{
    const auto& in = configuration.input;
    const auto& out = configuration.output;
    // Every rule except always, and part of pan, needs this. For example, mono to 5.1 is
    // positional and gets pan, centre, LFE and front/rear but not top/bottom. Stereo to stereo is
    // not positional and gets only pan and the always kinds.
    const bool positional = out != in;

    switch (availability)
    {
        case Availability::always:
            return true;
        case Availability::pan:
            return (in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::stereo())
                   || (positional && out != juce::AudioChannelSet::mono());
        case Availability::centre:
            return positional && out != juce::AudioChannelSet::mono() && hasAnyChannel (out, { juce::AudioChannelSet::centre });
        case Availability::lfe:
            return positional && hasAnyChannel (out, { juce::AudioChannelSet::LFE });
        case Availability::frontRear:
            return positional && hasAnyChannel (out, { juce::AudioChannelSet::leftSurround, juce::AudioChannelSet::leftSurroundRear });
        case Availability::topBottom:
            return positional
                   && hasAnyChannel (out, { juce::AudioChannelSet::topFrontLeft, juce::AudioChannelSet::topSideLeft,
                                            juce::AudioChannelSet::topRearLeft });
        case Availability::never:
        default:
            return false;
    }
}

const ParameterFacts& ParameterFacts::of (flat::ParameterType type) noexcept
{
    const auto index = static_cast<std::size_t> (type);
    // The cast keeps any enum value, so a value from numKinds on, or a negative one that wraps to
    // a huge index, lands on noKind instead of reading past the table.
    return index < table.size() ? table[index] : noKind;
}

const std::array<ParameterFacts, ParameterFacts::numKinds>& ParameterFacts::all() noexcept
{
    return table;
}
