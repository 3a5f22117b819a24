#pragma once

#include "DelayLineVoice.h"
#include "InputHistory.h"

#include "common/juce/ChannelConfiguration.h"
#include "common/juce/LevelMeter.h"
#include "common/juce/Subscription.h"

#include "PluginState_generated.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

class TypedParameter;

/** One delay point: where it sits on the timeline (bars, turned into a delay through the tempo
    and the time signature, at most 10 s), its values, and its voice (DelayLineVoice), which
    renders the point's delay of the instance's input through its gain, filters, pitch shift and
    surround panner.

    Its control values are derived from the global parameters and the point's own offsets
    (`MainAndGridParameter`): each block takes the global parameters' values once, at its start,
    and works out the point's values from them and the offsets, so a host's change acts from the
    block it arrives with, whatever the message thread is doing. The values, their texts and the
    saved form live here; the voice only ever sees the values one block takes.

    Life: construct (message thread) -> prepare (allocates the voice's buffers and pitch shifter;
    never while the point is processed) -> process / reset (audio thread, under the owning
    list's lock; allocate nothing) -> destroy.
*/
class DelayLine
{
public:
    /** Binds one global parameter to this point: the point's value is the global parameter's
        range value of (global normalised value + the point's offset), clamped, mapped and
        snapped. */
    struct MainAndGridParameter
    {
        MainAndGridParameter (TypedParameter* mainParameter, flat::ParameterType parameterType);
        /** Copies the offset's current value (the vector of bindings needs it). */
        MainAndGridParameter (const MainAndGridParameter& other);
        MainAndGridParameter& operator= (const MainAndGridParameter&) = delete;

        /** The effective value in the parameter's own units; 0 without a global parameter. */
        float getValue() const;

        /** The same for a given normalised global value. */
        float getValueFor (float globalNormalised) const;

        TypedParameter* main = nullptr;    ///< not owned; null when the list had none of the type
        flat::ParameterType type;
        std::atomic<float> gridValue { 0.0f }; ///< normalised offset; message thread writes, audio and state writer read
        bool inverted = false;             ///< the row is drawn upside down (Pan)
    };

    /** The point's position and offsets, copied out in one go (what its saved form holds). */
    struct Offsets
    {
        double positionBars = 0.0;
        std::array<float, 13> gridValues {};
    };

    /** The values one block renders with, in their own units. A kind without a global parameter
        keeps the value given here. */
    using ControlValues = DelayLineVoice::ControlValues;

    static constexpr double maximumDelayMs = 10000.0;
    static constexpr std::size_t numBindings = 13;
    static constexpr std::size_t pitchEnabledBinding = 12; ///< PitchEnabled's place in binding order

    /** The bound kinds, in binding order (also the order of the saved records). */
    static const std::array<flat::ParameterType, numBindings>& getBindingTypes();

    /** The global parameters of the bound kinds, in binding order; null where the list has none. */
    using GlobalParameters = std::array<const TypedParameter*, numBindings>;

    /** Their normalised values as one block takes them, in binding order. */
    using GlobalValues = std::array<float, numBindings>;

    /** The first `TypedParameter` of each bound kind in the processor's parameter list. */
    static GlobalParameters findGlobalParameters (const juce::Array<juce::AudioProcessorParameter*>& parameters);

    /** One read of each parameter's value (0 for a missing one). Any thread; allocates nothing. */
    static GlobalValues readGlobalValues (const GlobalParameters& parameters) noexcept;

    /** parameters: the processor's parameter list; the first `TypedParameter` of each bound
        kind becomes that binding's global parameter. */
    explicit DelayLine (const juce::Array<juce::AudioProcessorParameter*>& parameters);
    DelayLine (const juce::Array<juce::AudioProcessorParameter*>& parameters, double positionBars);
    ~DelayLine();

    DelayLine (const DelayLine&) = delete;
    DelayLine& operator= (const DelayLine&) = delete;

    //==========================================================================================
    /** Sizes the voice for the configuration's input and output. Not real-time safe. A sample
        rate or block size that is not usable is logged and leaves the point silent. */
    void prepare (double sampleRate, int maximumBlockSize, const zorv::ChannelConfiguration& configuration);

    /** Renders one block into output (the output layout's channels, at most the prepared block
        size) from the last output.getNumSamples() samples the history took in, with the global
        parameters' values as the block takes them (globals) and the point's position and
        offsets, each read once. False, leaving output alone, when the point is not prepared.
        Audio thread; allocates nothing. */
    bool process (const InputHistory& input, const juce::dsp::AudioBlock<float>& output,
                  const juce::AudioPlayHead::TimeSignature& timeSignature, double bpm, const GlobalValues& globals) noexcept;

    /** Forgets all audio history (the delay, filters, panner, pitch shifter): the point echoes
        only what comes after. Audio thread; allocates nothing. */
    void reset() noexcept;

    /** Samples: the pitch shifter's latency while the global pitch switch is on, else 0. Any
        thread. */
    int getLatencySamples() const noexcept;

    //==========================================================================================
    /** Bars; one atomic each. A position that is not a finite number is refused (logged). */
    double getPosition() const noexcept { return positionBars.load(); }
    void setPosition (double bars);

    int getId() const noexcept { return id; }

    /** Message thread. */
    [[nodiscard]] tovk::Subscription subscribeToLevelMeter (LevelMeter::Subscriber& subscriber);

    /** ms = bars x numerator x (4 / denominator) x (60000 / bpm); 0 for 0 bars or less. No
        upper limit. */
    static double barsToMilliseconds (const juce::AudioPlayHead::TimeSignature& timeSignature, double bars, double bpm);
    static double millisecondsToBars (const juce::AudioPlayHead::TimeSignature& timeSignature, double milliseconds, double bpm);

    /** The delay a block uses, in ms: barsToMilliseconds limited to 0..10000; a result that is
        not a number (a tempo or time signature that gives none) counts as the limit, as a
        tempo of 0 does. */
    static double getDelayMilliseconds (const juce::AudioPlayHead::TimeSignature& timeSignature, double bars, double bpm);

    //==========================================================================================
    // Point values. Message thread; each changes one offset, which the next block takes.

    /** The binding of a kind, or null (DryWet, unknown kinds). */
    MainAndGridParameter* findParameter (flat::ParameterType type);
    const MainAndGridParameter* findParameter (flat::ParameterType type) const;

    /** Global normalised value + offset, not clamped (1 minus that for an inverted row); 0
        without a binding. */
    float getNormalisedValue (flat::ParameterType type) const;

    /** v clamped to 0..1 becomes the point's normalised value. A value that is not a finite
        number is refused (logged). */
    void setNormalisedValue (flat::ParameterType type, float v);

    void resetParameter (flat::ParameterType type);

    /** The effective value with one decimal; empty without a binding. */
    juce::String getValueText (flat::ParameterType type) const;

    /** The typed value becomes the effective value (limited to the range, snapped). A text
        whose number is not finite is refused (logged), except "-inf" for decibels (silence). */
    void setTextValue (flat::ParameterType type, const juce::String& text);

    /** The offset a kind starts with and returns to on reset. */
    float getInitialOffset (flat::ParameterType type) const;

    //==========================================================================================
    // Saved form.

    std::unique_ptr<flat::DelayLineT> toFlat() const;
    /** False, changing nothing, without a record. Non-finite positions and values are refused
        one by one (logged); the rest is applied. */
    bool fromFlat (const std::unique_ptr<flat::DelayLineT>& record);

    Offsets getOffsets() const noexcept;
    static std::unique_ptr<flat::DelayLineT> toFlat (const Offsets& offsets);

    //==========================================================================================
    // Inspection.

    /** The values a block starting now would render with. Any thread. */
    ControlValues getControlValues() const noexcept;
    const zorv::ChannelConfiguration& getPreparedConfiguration() const noexcept { return voice.getLayout(); }
    bool isPrepared() const noexcept { return prepared; }

private:
    /** Binding i's effective value for the sum of its global value and offset, written into
        the field of its kind. */
    void setControlValue (ControlValues& values, size_t bindingIndex, float globalNormalised) const;

    /** The block's values: only the kinds whose global value or offset moved since the last
        block are worked out again (the skewed ranges cost a power each). Audio thread. */
    const ControlValues& takeControlValues (const GlobalValues& globals) noexcept;

    const int id;
    double sampleRate = 0.0;                    // written by prepare, read by process
    std::atomic<double> positionBars { 0.0 };   // message thread writes, audio thread reads

    // The audio thread's own: the last block's values and the global values and offsets they
    // came from (both: a switch follows the global alone, so their sum is not enough).
    ControlValues blockValues;
    std::array<float, numBindings> blockGlobals {};
    std::array<float, numBindings> blockOffsets {};
    bool blockValuesValid = false;

    DelayLineVoice voice;
    std::atomic<int> latencySamples { 0 }; // the pitch shifter's; written by prepare, read by any thread
    bool prepared = false;

    std::vector<MainAndGridParameter> bindings;

    JUCE_LEAK_DETECTOR (DelayLine)
};
