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

TypedParameter* findTypedParameter (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                    flat::ParameterType type)
{
    for (auto* parameter : parameters)
        if (auto* typed = dynamic_cast<TypedParameter*> (parameter); typed != nullptr && typed->getType() == type)
            return typed;
    return nullptr;
}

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
    jassert (types[pitchEnabledBinding] == flat::ParameterType_PitchEnabled);
    return types;
}

DelayLine::GlobalParameters DelayLine::findGlobalParameters (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    GlobalParameters found {};
    const auto& types = getBindingTypes();
    for (size_t i = 0; i < numBindings; ++i)
        found[i] = findTypedParameter (parameters, types[i]);
    return found;
}

DelayLine::GlobalValues DelayLine::readGlobalValues (const GlobalParameters& parameters) noexcept
{
    GlobalValues values {};
    for (size_t i = 0; i < numBindings; ++i)
        values[i] = parameters[i] != nullptr ? parameters[i]->getValue() : 0.0f;
    return values;
}

int DelayLine::getPitchLatencySamples (double rate) noexcept
{
    // From the rate in single precision, as the shifter is configured.
    return static_cast<int> (0.1 * static_cast<double> (static_cast<float> (rate)));
}

DelayLine::DelayLine (const juce::Array<juce::AudioProcessorParameter*>& parameters)
    : id (++lastId)
{
    bindings.reserve (numBindings);
    for (auto type : getBindingTypes())
        bindings.emplace_back (findTypedParameter (parameters, type), type);

    for (auto& binding : bindings)
        if (binding.main != nullptr)
            binding.gridValue.store (getInitialOffset (binding.type), std::memory_order_relaxed);
}

DelayLine::DelayLine (const juce::Array<juce::AudioProcessorParameter*>& parameters, double position)
    : DelayLine (parameters)
{
    setPosition (position);
}

DelayLine::~DelayLine() = default;

//==============================================================================================
void DelayLine::prepare (double newSampleRate, int newMaximumBlockSize, const zorv::ChannelConfiguration& configuration)
{
    const auto& [in, out] = configuration;

    if (! (newSampleRate > 0.0 && std::isfinite (newSampleRate)) || newMaximumBlockSize <= 0 || in.size() <= 0 || out.size() <= 0)
    {
        SPDLOG_ERROR ("Cannot prepare delay point {} for sample rate {}, block size {}, layout {} => {}",
                      id, newSampleRate, newMaximumBlockSize, in.getDescription(), out.getDescription());
        prepared = false;
        return;
    }

    sampleRate.store (newSampleRate);
    maximumBlockSize = newMaximumBlockSize;
    numInputChannels = in.size();
    numOutputChannels = out.size();
    preparedConfiguration = configuration;

    const auto maximumDelaySamples = (int) std::lround (newSampleRate * maximumDelayMs / 1000.0);

    if (chainBuffer.getNumChannels() != numInputChannels || chainBuffer.getNumSamples() != maximumBlockSize)
        chainBuffer.setSize (numInputChannels, maximumBlockSize);
    chainBuffer.clear();

    delayStage.prepare (numInputChannels, maximumBlockSize, maximumDelaySamples);
    filterStage.prepare (newSampleRate, numInputChannels);

    pitchBuffer.setSize (numInputChannels, maximumBlockSize);
    pitchBuffer.clear();

    // 0.1 s of latency (4800 samples at 48 kHz), a new pitch every 0.04 s; from the rate in
    // single precision.
    const auto rate = static_cast<double> (static_cast<float> (newSampleRate));
    pitchShifter.configure (newSampleRate, numInputChannels, getPitchLatencySamples (newSampleRate), static_cast<int> (0.04 * rate));
    latencySamples.store (pitchShifter.getLatencySamples());

    outputBuffer.setSize (numOutputChannels, maximumBlockSize);
    outputBuffer.clear();

    if (! panner.prepare (maximumBlockSize, configuration, newSampleRate))
        SPDLOG_ERROR ("Failed to prepare surround panner for {} => {}", in.getDescription(), out.getDescription());

    meter.prepareToPlay (numOutputChannels);
    prepared = true;
}

double DelayLine::barsToMilliseconds (const juce::AudioPlayHead::TimeSignature& timeSignature, double bars, double bpm)
{
    if (bars <= 0.0)
        return 0.0;
    return bars * timeSignature.numerator * (4.0 / timeSignature.denominator) * (60000.0 / bpm);
}

double DelayLine::millisecondsToBars (const juce::AudioPlayHead::TimeSignature& timeSignature, double milliseconds, double bpm)
{
    return milliseconds / (timeSignature.numerator * (4.0 / timeSignature.denominator) * (60000.0 / bpm));
}

double DelayLine::getDelayMilliseconds (const juce::AudioPlayHead::TimeSignature& timeSignature, double bars, double bpm)
{
    const auto ms = barsToMilliseconds (timeSignature, bars, bpm);
    // A tempo of 0 gives an infinite time, and 0/0 (no tempo and no time signature) none at all:
    // both take the limit. A negative tempo gives a negative time, hence no delay.
    if (std::isnan (ms))
        return maximumDelayMs;
    return std::clamp (ms, 0.0, maximumDelayMs);
}

void DelayLine::process (const juce::dsp::AudioBlock<float>& input,
                         const juce::AudioPlayHead::TimeSignature& timeSignature, double bpm)
{
    GlobalParameters parameters {};
    for (size_t i = 0; i < numBindings; ++i)
        parameters[i] = bindings[i].main;
    process (input, timeSignature, bpm, readGlobalValues (parameters));
}

void DelayLine::process (const juce::dsp::AudioBlock<float>& input, const juce::AudioPlayHead::TimeSignature& timeSignature,
                         double bpm, const GlobalValues& globals)
{
    if (! prepared)
        return;

    const auto numSamples = std::min (input.getNumSamples(), (size_t) maximumBlockSize);
    if (numSamples == 0)
        return;

    const auto rate = sampleRate.load();

    // Delay time: 10 s at most, whatever the position and the tempo.
    const auto delayMs = getDelayMilliseconds (timeSignature, positionBars.load(), bpm);
    delayStage.setDelay (static_cast<float> (rate * delayMs / 1000.0));

    // Control values, taken once for the block.
    const auto& values = takeControlValues (globals);
    const auto gainOn = values.volumeEnabled;
    const auto filtersOn = values.filtersEnabled;
    const auto gainLinear = juce::Decibels::decibelsToGain (values.volumeDb, silenceDb);
    filterStage.setCutoffFrequencies (values.hiPassHz, values.lowPassHz);

    panner.setEnabled (values.panEnabled);
    panner.setPan (values.pan / 100.0f);
    panner.setTopBottom (values.topBottom / 100.0f);
    panner.setFrontRear (values.frontRear / 100.0f);
    panner.setCentre (values.centre / 100.0f);
    panner.setLfeGain (values.lfeDb <= silenceDb ? 0.0f : std::pow (10.0f, values.lfeDb / 20.0f));
    const auto pitchOn = values.pitchEnabled;
    pitchShifter.setTransposeFactor (std::pow (2.0f, values.pitchSemitones / 12.0f));

    // The chain: delay into the chain buffer, then gain and filters in place. Input channels
    // the block lacks are silent.
    auto chainBlock = juce::dsp::AudioBlock<float> (chainBuffer).getSubBlock (0, numSamples);
    const auto available = std::min (input.getNumChannels(), (size_t) numInputChannels);
    const auto inputBlock = input.getSubsetChannelBlock (0, available).getSubBlock (0, numSamples);
    delayStage.process (juce::dsp::AudioBlock<const float> (inputBlock), chainBlock);
    for (auto c = available; c < (size_t) numInputChannels; ++c)
        juce::FloatVectorOperations::clear (chainBlock.getChannelPointer (c), (int) numSamples);

    if (gainOn)
        for (size_t c = 0; c < chainBlock.getNumChannels(); ++c)
            juce::FloatVectorOperations::multiply (chainBlock.getChannelPointer (c), gainLinear, (int) numSamples);

    if (filtersOn)
        filterStage.process (chainBlock);

    // The pitch shifter runs only while pitch is enabled.
    auto pitchBlock = juce::dsp::AudioBlock<float> (pitchBuffer).getSubBlock (0, numSamples);
    if (pitchOn)
    {
        pitchBlock.clear();
        pitchShifter.process (chainBuffer.getArrayOfReadPointers(), pitchBuffer.getArrayOfWritePointers(), (int) numSamples);
    }

    // Panner into the output buffer.
    auto outputBlock = juce::dsp::AudioBlock<float> (outputBuffer).getSubBlock (0, numSamples);
    panner.process (pitchOn ? pitchBlock : chainBlock, outputBlock);

    // Meter the block just rendered.
    meter.process (outputBuffer.getArrayOfReadPointers(), numOutputChannels, (int) numSamples);
}

void DelayLine::addOutputTo (juce::dsp::AudioBlock<float>& bus) const noexcept
{
    const auto channels = std::min (bus.getNumChannels(), (size_t) outputBuffer.getNumChannels());
    const auto numSamples = (int) std::min (bus.getNumSamples(), (size_t) outputBuffer.getNumSamples());

    for (size_t c = 0; c < channels; ++c)
        juce::FloatVectorOperations::add (bus.getChannelPointer (c), outputBuffer.getReadPointer ((int) c), numSamples);
}

void DelayLine::reset()
{
    delayStage.reset();
    filterStage.reset();
    chainBuffer.clear();
    outputBuffer.clear();
    panner.reset();
    pitchShifter.reset();
}

int DelayLine::getLatencySamples() const noexcept
{
    const auto& pitchSwitch = bindings[pitchEnabledBinding];
    const auto pitchOn = pitchSwitch.main != nullptr && pitchSwitch.main->isOn();
    return pitchOn ? std::max (0, latencySamples.load()) : 0;
}

//==============================================================================================
void DelayLine::setPosition (double bars)
{
    if (! std::isfinite (bars))
    {
        SPDLOG_WARN ("Delay point {}: position {} is not a finite number, keeping {}", id, bars, positionBars.load());
        return;
    }
    positionBars.exchange (bars);
}

tovk::Subscription DelayLine::subscribeToLevelMeter (LevelMeter::Subscriber& subscriber)
{
    return meter.subscribe (&subscriber);
}

//==============================================================================================
void DelayLine::setControlValue (ControlValues& values, size_t bindingIndex, float globalNormalised) const
{
    const auto& binding = bindings[bindingIndex];
    if (binding.main == nullptr)
        return;

    // A switch follows the global alone; its offset only travels with the saved form.
    const auto value = binding.getValueFor (globalNormalised);
    const auto isOn = globalNormalised >= 0.5f;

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
        const auto sum = globals[i] + bindings[i].gridValue.load (std::memory_order_relaxed);
        if (blockValuesValid && sum == blockSums[i])
            continue;
        blockSums[i] = sum;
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
    return const_cast<DelayLine*> (this)->findParameter (type);
}

float DelayLine::getInitialOffset (flat::ParameterType type) const
{
    if (const auto fixed = ParameterFacts::of (type).pointOffset)
        return *fixed;

    const auto* binding = findParameter (type);
    if (binding == nullptr || binding->main == nullptr)
        return 0.0f;
    return 2.0f * binding->main->getDefaultValue() - 1.0f;
}

float DelayLine::getNormalisedValue (flat::ParameterType type) const
{
    const auto* binding = findParameter (type);
    if (binding == nullptr || binding->main == nullptr)
        return 0.0f;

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
    for (size_t i = 0; i < types.size(); ++i)
    {
        // The offset travels as its magnitude in the kind's own units plus a sign.
        const auto gridValue = offsets.gridValues[i];
        auto value = std::make_unique<flat::ParameterValueT>();
        value->type = types[i];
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

    setPosition (record->position);

    for (const auto& value : record->parameters)
    {
        if (value == nullptr)
            continue;

        auto* binding = findParameter (value->type);
        if (binding == nullptr)
            continue;

        if (! std::isfinite (value->value))
        {
            SPDLOG_WARN ("Delay point {}: saved {} offset {} is not a finite number, keeping {}", id,
                         typeName (value->type), value->value, binding->gridValue.load (std::memory_order_relaxed));
            continue;
        }

        const auto magnitude = TypedParameter::getDefaultRange (value->type).convertTo0to1 (value->value);
        binding->gridValue.store (value->negative ? -magnitude : magnitude, std::memory_order_relaxed);
    }
    return true;
}

//==============================================================================================
DelayLine::ControlValues DelayLine::getControlValues() const noexcept
{
    GlobalParameters parameters {};
    for (size_t i = 0; i < numBindings; ++i)
        parameters[i] = bindings[i].main;
    const auto globals = readGlobalValues (parameters);

    ControlValues values;
    for (size_t i = 0; i < numBindings; ++i)
        setControlValue (values, i, globals[i]);
    return values;
}
