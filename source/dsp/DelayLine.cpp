/*
 * Implements one delay point. Construction binds each of the thirteen kinds to the processor's
 * first global parameter of that kind and gives it a starting offset. Message-thread calls then
 * move those offsets and the position through atomics. On the audio thread, process turns the
 * position into a delay in samples and works out the block's control values from the globals and
 * offsets, redoing only kinds that changed. It hands both to the voice. The saved form is the
 * position plus one signed offset per kind, expressed in that kind's default range.
 */
#include "DelayLine.h"

#include "source/plugin/ParameterFacts.h"
#include "source/plugin/TypedParameter.h"

#include "common/juce/logging/Logging.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shared by every instance of the plug-in in the process: ids are never handed out twice.
std::atomic<int> lastId { 0 };

// Names a kind in warnings by its parameter id.
juce::String typeName (flat::ParameterType type)
{
    return TypedParameter::getParameterId (type);
}
} // namespace

//==============================================================================================
DelayLine::MainAndGridParameter::MainAndGridParameter (TypedParameter* mainParameter, flat::ParameterType parameterType)
    : main (mainParameter),
      type (mainParameter != nullptr ? mainParameter->getType() : parameterType),
      inverted (mainParameter != nullptr && mainParameter->isInverted())
{
}

// std::atomic has no copy constructor, so the offset is read with a relaxed load into the new
// atomic.
DelayLine::MainAndGridParameter::MainAndGridParameter (const MainAndGridParameter& other)
    : main (other.main),
      type (other.type),
      gridValue (other.gridValue.load (std::memory_order_relaxed)),
      inverted (other.inverted)
{
}

float DelayLine::MainAndGridParameter::getValue() const
{
    if (main == nullptr)
        return 0.0f;
    return getValueFor (main->getValue());
}

float DelayLine::MainAndGridParameter::getValueFor (float globalNormalised) const
{
    if (main == nullptr)
        return 0.0f;
    // The sum is not clamped here: global 0.4 plus offset 0.3 passes 0.7 to the conversion, and
    // 0.9 plus 0.3 passes 1.2 as it is.
    return main->convertFrom0to1 (globalNormalised + gridValue.load (std::memory_order_relaxed));
}

//==============================================================================================
const std::array<flat::ParameterType, DelayLine::numBindings>& DelayLine::getBindingTypes()
{
    static const std::array<flat::ParameterType, numBindings> types {
        flat::ParameterType_Volume,
        flat::ParameterType_Center,
        flat::ParameterType_LFE,
        flat::ParameterType_VolumeEnabled,
        flat::ParameterType_Pan,
        flat::ParameterType_FrontRear,
        flat::ParameterType_TopBottom,
        flat::ParameterType_PanEnabled,
        flat::ParameterType_HiPass,
        flat::ParameterType_LowPass,
        flat::ParameterType_HiPassLowPassEnabled,
        flat::ParameterType_Pitch,
        flat::ParameterType_PitchEnabled,
    };
    // Checks that pitchEnabledBinding, which getLatencySamples uses as an index, still points at
    // the pitch switch in this list.
    jassert (types[pitchEnabledBinding] == flat::ParameterType_PitchEnabled);
    return types;
}

DelayLine::GlobalParameters DelayLine::findGlobalParameters (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    GlobalParameters found {};
    const auto& types = getBindingTypes();
    // find gives null for a kind the list lacks; readGlobalValues then reads 0 for it.
    for (size_t i = 0; i < numBindings; ++i)
        found[i] = TypedParameter::find (parameters, types[i]);
    return found;
}

DelayLine::GlobalValues DelayLine::readGlobalValues (const GlobalParameters& parameters) noexcept
{
    GlobalValues values {};
    for (size_t i = 0; i < numBindings; ++i)
        values[i] = parameters[i] != nullptr ? parameters[i]->getValue() : 0.0f;
    return values;
}

DelayLine::DelayLine (const juce::Array<juce::AudioProcessorParameter*>& parameters)
    : id (++lastId)
{
    // Reserving the full count keeps the vector from reallocating, so the pointers findParameter
    // returns stay valid for the point's life.
    bindings.reserve (numBindings);
    for (auto type : getBindingTypes())
        bindings.emplace_back (TypedParameter::find (parameters, type), type);

    // This is a second pass because getInitialOffset finds the binding through findParameter,
    // which needs the whole vector filled. A binding without a global parameter keeps offset 0.
    for (auto& binding : bindings)
        if (binding.main != nullptr)
            binding.gridValue.store (getInitialOffset (binding.type), std::memory_order_relaxed);
}

DelayLine::DelayLine (const juce::Array<juce::AudioProcessorParameter*>& parameters, double position)
    : DelayLine (parameters)
{
    // Going through setPosition means a non-finite start is refused and the position stays 0.
    setPosition (position);
}

DelayLine::~DelayLine() = default;

//==============================================================================================
void DelayLine::prepare (double newSampleRate, int newMaximumBlockSize, const zorv::ChannelConfiguration& configuration)
{
    const auto& [in, out] = configuration;

    // A NaN rate fails the > 0 test too. Every rejection leaves prepared false, so process returns
    // false until a later prepare succeeds.
    if (! (newSampleRate > 0.0 && std::isfinite (newSampleRate)) || newMaximumBlockSize <= 0 || in.size() <= 0 || out.size() <= 0)
    {
        SPDLOG_ERROR ("Cannot prepare delay point {} for sample rate {}, block size {}, layout {} => {}",
                      id, newSampleRate, newMaximumBlockSize, in.getDescription(), out.getDescription());
        prepared = false;
        return;
    }

    sampleRate = newSampleRate;

    voice.setLayout (configuration);
    // The casts to unsigned happen only after the block size and channel count were checked
    // positive.
    voice.prepare ({ newSampleRate, (juce::uint32) newMaximumBlockSize, (juce::uint32) out.size() });
    latencySamples.store (voice.getPitchLatencySamples());

    // A panner that cannot pan is logged, but the point is still marked prepared.
    if (! voice.canPan())
        SPDLOG_ERROR ("Failed to prepare surround panner for {} => {}", in.getDescription(), out.getDescription());

    prepared = true;
}

double DelayLine::barsToMilliseconds (const juce::AudioPlayHead::TimeSignature& timeSignature, double bars, double bpm)
{
    if (bars <= 0.0)
        return 0.0;
    // 1 bar in 4/4 at 120 bpm is 1 x 4 x 1 x 500 = 2000 ms; in 6/8 it is 1 x 6 x 0.5 x 500 = 1500
    // ms. A tempo of 0 gives infinity, which getDelayMilliseconds handles.
    return bars * timeSignature.numerator * (4.0 / timeSignature.denominator) * (60000.0 / bpm);
}

double DelayLine::millisecondsToBars (const juce::AudioPlayHead::TimeSignature& timeSignature, double milliseconds, double bpm)
{
    // This inverts barsToMilliseconds but has no early return: 2000 ms in 4/4 at 120 bpm gives 1
    // bar, and times of 0 or less give 0 or negative bars.
    return milliseconds / (timeSignature.numerator * (4.0 / timeSignature.denominator) * (60000.0 / bpm));
}

double DelayLine::getDelayMilliseconds (const juce::AudioPlayHead::TimeSignature& timeSignature, double bars, double bpm)
{
    // Since bars <= 0 returns 0 first, infinity or NaN can only come from a positive position.
    const auto ms = barsToMilliseconds (timeSignature, bars, bpm);
    // A tempo of 0 gives an infinite time, and 0/0 (no tempo and no time signature) none at all:
    // both take the limit. A negative tempo gives a negative time, hence no delay.
    if (std::isnan (ms))
        return maximumDelayMs;
    return std::clamp (ms, 0.0, maximumDelayMs);
}

bool DelayLine::process (const InputHistory& input, const juce::dsp::AudioBlock<float>& output,
                         const juce::AudioPlayHead::TimeSignature& timeSignature, double bpm, const GlobalValues& globals) noexcept
{
    if (! prepared)
        return false;

    // Delay time: 10 s at most, whatever the position and the tempo.
    const auto delayMs = getDelayMilliseconds (timeSignature, positionBars.load(), bpm);
    // 2000 ms at 48 kHz is 96000 samples; the 10 s limit at 48 kHz caps it at 480000.
    const auto delaySamples = static_cast<float> (sampleRate * delayMs / 1000.0);

    voice.process (input, output, delaySamples, takeControlValues (globals));
    return true;
}

void DelayLine::reset() noexcept
{
    voice.reset();
}

int DelayLine::getLatencySamples() const noexcept
{
    // This follows the global pitch switch alone, not the point's offset, as setControlValue does
    // for switches. A negative latency from the voice counts as 0.
    const auto& pitchSwitch = bindings[pitchEnabledBinding];
    const auto pitchOn = pitchSwitch.main != nullptr && pitchSwitch.main->isOn();
    return pitchOn ? std::max (0, latencySamples.load()) : 0;
}

//==============================================================================================
void DelayLine::setPosition (double bars)
{
    // NaN and the infinities are refused. A finite negative or very large position is kept and
    // limited later by getDelayMilliseconds.
    if (! std::isfinite (bars))
    {
        SPDLOG_WARN ("Delay point {}: position {} is not a finite number, keeping {}", id, bars, positionBars.load());
        return;
    }
    // exchange serves as an atomic store; the previous value is discarded.
    positionBars.exchange (bars);
}

tovk::Subscription DelayLine::subscribeToLevelMeter (LevelMeter::Subscriber& subscriber)
{
    return voice.getMeter().subscribe (&subscriber);
}

//==============================================================================================
void DelayLine::setControlValue (ControlValues& values, size_t bindingIndex, float globalNormalised) const
{
    const auto& binding = bindings[bindingIndex];
    if (binding.main == nullptr)
        return;

    // A switch follows the global alone; its offset only travels with the saved form.
    const auto value = binding.getValueFor (globalNormalised);
    // A switch's global of 0.5 turns it on and 0.49 turns it off.
    const auto isOn = globalNormalised >= 0.5f;

    // Kinds outside the bound list fall to default and change nothing.
    switch (binding.type)
    {
        case flat::ParameterType_Volume:               values.volumeDb = value; break;
        case flat::ParameterType_Center:               values.centre = value; break;
        case flat::ParameterType_LFE:                  values.lfeDb = value; break;
        case flat::ParameterType_VolumeEnabled:        values.volumeEnabled = isOn; break;
        case flat::ParameterType_Pan:                  values.pan = value; break;
        case flat::ParameterType_FrontRear:            values.frontRear = value; break;
        case flat::ParameterType_TopBottom:            values.topBottom = value; break;
        case flat::ParameterType_PanEnabled:           values.panEnabled = isOn; break;
        case flat::ParameterType_HiPass:               values.hiPassHz = value; break;
        case flat::ParameterType_LowPass:              values.lowPassHz = value; break;
        case flat::ParameterType_HiPassLowPassEnabled: values.filtersEnabled = isOn; break;
        case flat::ParameterType_Pitch:                values.pitchSemitones = value; break;
        case flat::ParameterType_PitchEnabled:         values.pitchEnabled = isOn; break;
        default:                                       break;
    }
}

const DelayLine::ControlValues& DelayLine::takeControlValues (const GlobalValues& globals) noexcept
{
    for (size_t i = 0; i < numBindings; ++i)
    {
        const auto offset = bindings[i].gridValue.load (std::memory_order_relaxed);
        // The first block (blockValuesValid false) works out every kind. After that, a kind is
        // redone only when its global or offset differs exactly from the last block's. A NaN
        // global never equals itself, so it is redone every block.
        if (blockValuesValid && globals[i] == blockGlobals[i] && offset == blockOffsets[i])
            continue;
        blockGlobals[i] = globals[i];
        blockOffsets[i] = offset;
        setControlValue (blockValues, i, globals[i]);
    }
    blockValuesValid = true;
    return blockValues;
}

DelayLine::MainAndGridParameter* DelayLine::findParameter (flat::ParameterType type)
{
    for (auto& binding : bindings)
        if (binding.type == type)
            return &binding;
    return nullptr;
}

const DelayLine::MainAndGridParameter* DelayLine::findParameter (flat::ParameterType type) const
{
    // The non-const overload only searches, so the const one reuses it by casting away const.
    return const_cast<DelayLine*> (this)->findParameter (type);
}

float DelayLine::getInitialOffset (flat::ParameterType type) const
{
    // A fixed point offset from ParameterFacts comes first, even for a kind without a global
    // parameter.
    if (const auto fixed = ParameterFacts::of (type).pointOffset)
        return *fixed;

    const auto* binding = findParameter (type);
    if (binding == nullptr || binding->main == nullptr)
        return 0.0f;
    // Otherwise the offset is twice the default minus one: a default of 0.5 gives 0, 1 gives 1,
    // and 0 gives -1.
    return 2.0f * binding->main->getDefaultValue() - 1.0f;
}

float DelayLine::getNormalisedValue (flat::ParameterType type) const
{
    const auto* binding = findParameter (type);
    if (binding == nullptr || binding->main == nullptr)
        return 0.0f;

    // Global 0.3 with offset 0.2 gives 0.5; on an inverted row, global 0.3 with offset 0.5 gives 1
    // - 0.8 = 0.2.
    const auto sum = binding->main->getValue() + binding->gridValue.load (std::memory_order_relaxed);
    return binding->inverted ? 1.0f - sum : sum;
}

void DelayLine::setNormalisedValue (flat::ParameterType type, float v)
{
    auto* binding = findParameter (type);
    if (binding == nullptr || binding->main == nullptr)
        return;

    if (! std::isfinite (v))
    {
        SPDLOG_WARN ("Delay point {}: {} value {} is not a finite number, keeping the point's value", id, typeName (type), v);
        return;
    }

    auto normalised = juce::jlimit (0.0f, 1.0f, v);
    if (binding->inverted)
        normalised = 1.0f - normalised;

    // The offset makes the current global land on the target: v 0.8 with global 0.3 stores 0.5,
    // and on an inverted row v 0.8 becomes 0.2 and stores -0.1. Later global moves carry the point
    // along.
    binding->gridValue.store (normalised - binding->main->getValue(), std::memory_order_relaxed);
}

void DelayLine::resetParameter (flat::ParameterType type)
{
    auto* binding = findParameter (type);
    if (binding == nullptr || binding->main == nullptr)
        return;

    binding->gridValue.store (getInitialOffset (type), std::memory_order_relaxed);
}

juce::String DelayLine::getValueText (flat::ParameterType type) const
{
    const auto* binding = findParameter (type);
    if (binding == nullptr || binding->main == nullptr)
        return {};
    // An effective value of 12.34 shows as "12.3".
    return juce::String (binding->getValue(), 1);
}

void DelayLine::setTextValue (flat::ParameterType type, const juce::String& text)
{
    auto* binding = findParameter (type);
    if (binding == nullptr || binding->main == nullptr)
        return;

    // The parameter reads "nan" or "inf" as its own current value, which would quietly move the
    // point to the global value; such a text is refused instead. "-inf" in dB is silence.
    if (! TypedParameter::isSwitch (type))
    {
        const auto number = text.getFloatValue();
        if (! std::isfinite (number) && ! (TypedParameter::isDecibels (type) && number < 0.0f))
        {
            SPDLOG_WARN ("Delay point {}: {} text \"{}\" is not a finite number, keeping the point's value", id, typeName (type), text);
            return;
        }
    }

    // As in setNormalisedValue, the offset is the text's normalised value minus the current
    // global, so the point shows the typed value until the global moves.
    binding->gridValue.store (binding->main->getValueForText (text) - binding->main->getValue(), std::memory_order_relaxed);
}

//==============================================================================================
DelayLine::Offsets DelayLine::getOffsets() const noexcept
{
    Offsets offsets;
    offsets.positionBars = positionBars.load();
    for (size_t i = 0; i < bindings.size() && i < offsets.gridValues.size(); ++i)
        offsets.gridValues[i] = bindings[i].gridValue.load (std::memory_order_relaxed);
    return offsets;
}

std::unique_ptr<flat::DelayLineT> DelayLine::toFlat (const Offsets& offsets)
{
    auto record = std::make_unique<flat::DelayLineT>();
    record->position = offsets.positionBars;

    const auto& types = getBindingTypes();
    record->parameters.reserve (types.size());
    // Every bound kind gets a record in binding order, including kinds with no global parameter.
    for (size_t i = 0; i < types.size(); ++i)
    {
        // The offset travels as its magnitude in the kind's own units plus a sign.
        const auto gridValue = offsets.gridValues[i];
        auto value = std::make_unique<flat::ParameterValueT>();
        value->type = types[i];
        // An offset of -0.25 is saved as the default range's value at 0.25 with negative set. The
        // range used is the kind's default one, not the found parameter's.
        value->value = TypedParameter::getDefaultRange (types[i]).convertFrom0to1 (std::abs (gridValue));
        value->negative = gridValue < 0.0f;
        record->parameters.push_back (std::move (value));
    }
    return record;
}

std::unique_ptr<flat::DelayLineT> DelayLine::toFlat() const
{
    return toFlat (getOffsets());
}

bool DelayLine::fromFlat (const std::unique_ptr<flat::DelayLineT>& record)
{
    if (record == nullptr)
        return false;

    // A non-finite saved position is refused inside setPosition; fromFlat still goes on and
    // returns true.
    setPosition (record->position);

    for (const auto& value : record->parameters)
    {
        if (value == nullptr)
            continue;

        // Unknown kinds are skipped. A binding without a global parameter still takes the saved
        // offset.
        auto* binding = findParameter (value->type);
        if (binding == nullptr)
            continue;

        if (! std::isfinite (value->value))
        {
            SPDLOG_WARN ("Delay point {}: saved {} offset {} is not a finite number, keeping {}", id,
                         typeName (value->type), value->value, binding->gridValue.load (std::memory_order_relaxed));
            continue;
        }

        // convertTo0to1 on the same default range undoes toFlat's mapping, and the sign is put
        // back: a saved magnitude of 0.25 with negative set restores -0.25.
        const auto magnitude = TypedParameter::getDefaultRange (value->type).convertTo0to1 (value->value);
        binding->gridValue.store (value->negative ? -magnitude : magnitude, std::memory_order_relaxed);
    }
    // This is true even when some values were refused or skipped.
    return true;
}

//==============================================================================================
DelayLine::ControlValues DelayLine::getControlValues() const noexcept
{
    // Reads the global parameters fresh and works out every kind, leaving the audio thread's block
    // cache untouched.
    GlobalParameters parameters {};
    for (size_t i = 0; i < numBindings; ++i)
        parameters[i] = bindings[i].main;
    const auto globals = readGlobalValues (parameters);

    ControlValues values;
    for (size_t i = 0; i < numBindings; ++i)
        setControlValue (values, i, globals[i]);
    return values;
}
