// A frozen copy of the delay voice from when every point kept its own delay line: the
// reference the engine's output is compared with, sample by sample. Do not change it to follow
// the product.

#include "ReferenceVoice.h"

#include "source/plugin/TypedParameter.h"

#include <algorithm>
#include <cmath>

namespace quivet::reference
{
namespace
{
// Binding i's parameter type, in the same order as the parameters, globals and offsets arrays that
// computeControlValues indexes with i; the 13 entries match numBindings.
const std::array<flat::ParameterType, ReferenceVoice::numBindings> bindingTypes {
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

// Bars times beats per bar times quarter notes per beat times milliseconds per quarter note: a
// quarter bar in 4/4 at 120 BPM is 0.25 x 4 x 1 x 500 = 500 ms.
double barsToMilliseconds (const juce::AudioPlayHead::TimeSignature& timeSignature, double bars, double bpm)
{
    // Zero or negative positions mean no delay, whatever the tempo.
    if (bars <= 0.0)
        return 0.0;
    return bars * timeSignature.numerator * (4.0 / timeSignature.denominator) * (60000.0 / bpm);
}
} // namespace

// Fields whose binding has no parameter keep the defaults in ControlValues.
ReferenceVoice::ControlValues ReferenceVoice::computeControlValues (const std::array<const TypedParameter*, numBindings>& parameters,
                                                                    const std::array<float, numBindings>& globals,
                                                                    const std::array<float, numBindings>& offsets)
{
    ControlValues values;
    for (size_t i = 0; i < numBindings; ++i)
    {
        const auto* main = parameters[i];
        if (main == nullptr)
            continue;

        // The offset is added in the normalised domain, before conversion, so one offset moves a
        // parameter by different real amounts depending on its mapping.
        const auto value = main->convertFrom0to1 (globals[i] + offsets[i]);
        // Switches read the global value alone, so a point's offset can never switch a stage on or
        // off.
        const auto isOn = globals[i] >= 0.5f;

        switch (bindingTypes[i])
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
    return values;
}

// A zero tempo divides to infinity in floating point and lands on the 10 s ceiling through the
// clamp; a NaN also gives the ceiling rather than zero.
double ReferenceVoice::getDelayMilliseconds (const juce::AudioPlayHead::TimeSignature& timeSignature, double bars, double bpm)
{
    const auto ms = barsToMilliseconds (timeSignature, bars, bpm);
    if (std::isnan (ms))
        return maximumDelayMs;
    return std::clamp (ms, 0.0, maximumDelayMs);
}

void ReferenceVoice::prepare (double newSampleRate, int newMaximumBlockSize, const zorv::ChannelConfiguration& configuration)
{
    const auto& [in, out] = configuration;

    // Any unusable argument leaves the voice unprepared, so process returns at once and the
    // previous buffers are kept as they were.
    if (! (newSampleRate > 0.0 && std::isfinite (newSampleRate)) || newMaximumBlockSize <= 0 || in.size() <= 0 || out.size() <= 0)
    {
        prepared = false;
        return;
    }

    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;
    numInputChannels = in.size();
    numOutputChannels = out.size();

    // At 48 kHz this is 480000 samples of delay memory per input channel.
    const auto maximumDelaySamples = (int) std::lround (newSampleRate * maximumDelayMs / 1000.0);

    // Reallocates only when the shape changes; the clear still runs every time so no old audio
    // survives a new prepare.
    if (chainBuffer.getNumChannels() != numInputChannels || chainBuffer.getNumSamples() != maximumBlockSize)
        chainBuffer.setSize (numInputChannels, maximumBlockSize);
    chainBuffer.clear();

    delayStage.prepare (numInputChannels, maximumBlockSize, maximumDelaySamples);
    filterStage.prepare (newSampleRate, numInputChannels);

    pitchBuffer.setSize (numInputChannels, maximumBlockSize);
    pitchBuffer.clear();

    // The rate passes through float first, so the window lengths follow the single-precision rate:
    // at 48000 they are 4800 and 1920 samples.
    const auto rate = static_cast<double> (static_cast<float> (newSampleRate));
    pitchShifter.configure (newSampleRate, numInputChannels, static_cast<int> (0.1 * rate), static_cast<int> (0.04 * rate));

    outputBuffer.setSize (numOutputChannels, maximumBlockSize);
    outputBuffer.clear();

    panner.prepare (maximumBlockSize, configuration, newSampleRate);
    prepared = true;
}

void ReferenceVoice::process (const juce::dsp::AudioBlock<float>& input, const juce::AudioPlayHead::TimeSignature& timeSignature,
                              double bpm, double positionBars, const ControlValues& values)
{
    if (! prepared)
        return;

    // A block longer than the prepared maximum is cut to it; the samples beyond are not processed.
    const auto numSamples = std::min (input.getNumSamples(), (size_t) maximumBlockSize);
    if (numSamples == 0)
        return;

    const auto rate = sampleRate;

    const auto delayMs = getDelayMilliseconds (timeSignature, positionBars, bpm);
    // setDelay clamps again to the ring's own maximum, so rounding of the 10 s ceiling in samples
    // cannot read past the memory.
    delayStage.setDelay (static_cast<float> (rate * delayMs / 1000.0));

    const auto gainOn = values.volumeEnabled;
    const auto filtersOn = values.filtersEnabled;
    // Levels at or below -100 dB give a gain of exactly 0.
    const auto gainLinear = juce::Decibels::decibelsToGain (values.volumeDb, silenceDb);
    filterStage.setCutoffFrequencies (values.hiPassHz, values.lowPassHz);

    panner.setEnabled (values.panEnabled);
    // The panner takes these controls as fractions, so percentages are divided by 100.
    panner.setPan (values.pan / 100.0f);
    panner.setTopBottom (values.topBottom / 100.0f);
    panner.setFrontRear (values.frontRear / 100.0f);
    panner.setCentre (values.centre / 100.0f);
    // The same decibel conversion by hand, with the same -100 dB floor: -6 dB gives about 0.501.
    panner.setLfeGain (values.lfeDb <= silenceDb ? 0.0f : std::pow (10.0f, values.lfeDb / 20.0f));
    const auto pitchOn = values.pitchEnabled;
    // Twelve semitones give a factor of 2, zero gives 1.
    pitchShifter.setTransposeFactor (std::pow (2.0f, values.pitchSemitones / 12.0f));

    auto chainBlock = juce::dsp::AudioBlock<float> (chainBuffer).getSubBlock (0, numSamples);
    // The delay writes only the channels the input actually has; the loop below clears the rest so
    // stale chain samples never reach the panner.
    const auto available = std::min (input.getNumChannels(), (size_t) numInputChannels);
    const auto inputBlock = input.getSubsetChannelBlock (0, available).getSubBlock (0, numSamples);
    delayStage.process (juce::dsp::AudioBlock<const float> (inputBlock), chainBlock);
    for (auto c = available; c < (size_t) numInputChannels; ++c)
        juce::FloatVectorOperations::clear (chainBlock.getChannelPointer (c), (int) numSamples);

    // Gain comes after the delay and before the filters, the order whose output the engine must
    // match.
    if (gainOn)
        for (size_t c = 0; c < chainBlock.getNumChannels(); ++c)
            juce::FloatVectorOperations::multiply (chainBlock.getChannelPointer (c), gainLinear, (int) numSamples);

    if (filtersOn)
        filterStage.process (chainBlock);

    auto pitchBlock = juce::dsp::AudioBlock<float> (pitchBuffer).getSubBlock (0, numSamples);
    // Mended here as in the engine: the shifter starts afresh when pitch comes back on.
    if (pitchOn && ! pitchWasOn)
        pitchShifter.reset();
    pitchWasOn = pitchOn;
    if (pitchOn)
    {
        // The shifter reads every channel of the chain buffer, numSamples long, into the cleared
        // pitch block.
        pitchBlock.clear();
        pitchShifter.process (chainBuffer.getArrayOfReadPointers(), pitchBuffer.getArrayOfWritePointers(), (int) numSamples);
    }

    auto outputBlock = juce::dsp::AudioBlock<float> (outputBuffer).getSubBlock (0, numSamples);
    // With pitch off the shifter is bypassed entirely and does not run, so it keeps no state from
    // those blocks.
    panner.process (pitchOn ? pitchBlock : chainBlock, outputBlock);
}

void ReferenceVoice::addOutputTo (juce::dsp::AudioBlock<float>& bus) const noexcept
{
    // Sums only over the channels and samples both buffers share; extra bus channels are left
    // untouched.
    const auto channels = std::min (bus.getNumChannels(), (size_t) outputBuffer.getNumChannels());
    const auto numSamples = (int) std::min (bus.getNumSamples(), (size_t) outputBuffer.getNumSamples());

    for (size_t c = 0; c < channels; ++c)
        juce::FloatVectorOperations::add (bus.getChannelPointer (c), outputBuffer.getReadPointer ((int) c), numSamples);
}

void ReferenceVoice::reset()
{
    // Every stage and buffer is returned to silence; pitchBuffer is left as it is because process
    // clears it before each use.
    delayStage.reset();
    filterStage.reset();
    chainBuffer.clear();
    outputBuffer.clear();
    panner.reset();
    pitchShifter.reset();
}

} // namespace quivet::reference
