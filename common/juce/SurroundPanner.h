#pragma once

#include "common/juce/ChannelConfiguration.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace zorv
{

/** Places a mono or stereo signal in an output layout with five controls: pan (-1 left .. +1
    right), front/rear (-1 rear .. +1 front), top/bottom (-1 ear level .. +1 top), centre amount
    (0..1) and LFE gain (linear, 0 or more). Values outside these ranges are limited to them;
    NaN counts as 0.

    Life: construct -> setLayout (chooses the implementation for the layout pair; allocates) ->
    prepare (allocates) -> set the controls and process once per block, reset (audio thread: no
    allocation, no lock) -> destroy.
*/
class SurroundPanner
{
public:
    /** One way of placing the input in one output layout. */
    class PannerImpl
    {
    public:
        virtual ~PannerImpl() = default;
        /** Allocates; the channel count is the output's. */
        virtual void prepare (const juce::dsp::ProcessSpec& processSpec) = 0;
        /** Audio thread; allocates nothing. Works on the smaller of the two sample counts. */
        virtual void process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept = 0;
        virtual void setPan (float pan) noexcept = 0;
        virtual void setFrontRear (float frontRear) noexcept = 0;
        virtual void setTopBottom (float topBottom) noexcept = 0;
        virtual void setCentre (float centre) noexcept = 0;
        virtual void setLfeGain (float gainLinear) noexcept = 0;
        virtual void setRule (juce::dsp::PannerRule rule) noexcept = 0;
        /** Every group back to 0 with no ramp; smoothing and scratch cleared. */
        virtual void reset() noexcept = 0;
    };

    /** A control value and one panner stage (50 ms smoothing, balanced rule by default) that
        spreads a mono or stereo input over one, two or three output channels. */
    class Group
    {
    public:
        void prepare (const juce::dsp::ProcessSpec& processSpec);
        void setValue (float newValue) noexcept { value = newValue; }
        float getValue() const noexcept { return value; }
        void setRule (juce::dsp::PannerRule rule) noexcept { stage.setRule (rule); }
        void reset() noexcept;

        /** Mono input into one channel: a copy. Into two (a, b): a gets the left gain, b the
            right gain. Into three (a, b, c): -1 all in a, 0 all in c, +1 all in b, with
            balanced cross-fades between. Stereo input into two: a balance. Anything else
            leaves the output untouched. The input may be one of the output channels. */
        void process (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output) noexcept;

    private:
        void processThreeSpeakers (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output) noexcept;

        float value = 0.0f;
        juce::dsp::Panner<float> stage;
    };

    /** Moves the centre amount c of the front pair into the centre channel:
        L' = L x min(1, 2(1 - c)), R' = R x min(1, 2(1 - c)), C = (L + R) x min(1, 2c). */
    class CentreMixer
    {
    public:
        CentreMixer();
        void prepare (const juce::dsp::ProcessSpec& processSpec);
        void setCentre (float centre) noexcept;
        void setRule (juce::dsp::PannerRule rule) noexcept;
        void reset() noexcept;
        /** Blocks longer than the prepared size are worked through in pieces. */
        void process (float* left, float* right, float* centre, size_t numSamples) noexcept;

    private:
        juce::dsp::Panner<float> leftStage, rightStage;
        juce::AudioBuffer<float> scratch;
    };

    /** The LFE channel: the sum of the input channels times a gain that applies at once. */
    class LfeFeed
    {
    public:
        void prepare (const juce::dsp::ProcessSpec& processSpec);
        void setGain (float gainLinear) noexcept { gain.setGainLinear (gainLinear); }
        void reset() noexcept { gain.reset(); }
        void process (const juce::dsp::AudioBlock<const float>& input, float* lfe, size_t numSamples) noexcept;

    private:
        juce::dsp::Gain<float> gain;
    };

    /** Chooses the implementation for the layout pair, new and in its starting state; false
        when there is none (the output is then silent while enabled). Allocates. */
    bool setLayout (const ChannelConfiguration& configuration);

    /** Prepares the implementation for the given rate and block size (the channel count is the
        output's). Allocates. */
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    /** Enabled: the implementation renders the output (silence without one). Disabled: input
        channel i is copied to output channel i, the rest cleared; a mono input goes to the first
        two output channels (the front pair), unpanned. Audio thread; allocates nothing. */
    void process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept;

    /** The controls, taken by the next process. Audio thread. */
    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled; }
    void setPan (float pan) noexcept;
    void setFrontRear (float frontRear) noexcept;
    void setTopBottom (float topBottom) noexcept;
    void setCentre (float centre) noexcept;
    void setLfeGain (float gainLinear) noexcept;
    void setRule (juce::dsp::PannerRule rule) noexcept;

    /** Every control back to 0, smoothing and scratch cleared. Audio thread. */
    void reset() noexcept;

    /** The implementation chosen by the last setLayout, or none. */
    PannerImpl* getImplementation() const noexcept { return impl.get(); }

    /** The implementation for a layout pair, or none:
        1. more input than output channels: none;
        2. an input of neither one nor two channels that differs from the output: none;
        3. a mono or stereo output: `MonoStereoPanner`;
        4. input equal to output: `SurroundPassthrough`;
        5. 5.1, 7.1.2 or 7.1.4 output: the matching surround panner;
        6. anything else: none. */
    static std::unique_ptr<PannerImpl> createPannerImpl (const ChannelConfiguration& configuration);

private:
    std::unique_ptr<PannerImpl> impl;
    bool enabled = true;
};

/** Mono or stereo into mono or stereo: one pan group (a pan for mono, a balance for stereo). */
class MonoStereoPanner final : public SurroundPanner::PannerImpl
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec) override;
    void process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept override;
    void setPan (float pan) noexcept override;
    void setFrontRear (float) noexcept override {}
    void setTopBottom (float) noexcept override {}
    void setCentre (float) noexcept override {}
    void setLfeGain (float) noexcept override {}
    void setRule (juce::dsp::PannerRule rule) noexcept override;
    void reset() noexcept override;

private:
    SurroundPanner::Group pan;
};

/** Input and output of the same layout: every channel copied unchanged. */
class SurroundPassthrough final : public SurroundPanner::PannerImpl
{
public:
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept override;
    void setPan (float) noexcept override {}
    void setFrontRear (float) noexcept override {}
    void setTopBottom (float) noexcept override {}
    void setCentre (float) noexcept override {}
    void setLfeGain (float) noexcept override {}
    void setRule (juce::dsp::PannerRule) noexcept override {}
    void reset() noexcept override {}
};

/** Where a surround layout's groups take their input and write their output, in the order they
    run: after the front (pan) group has spread the input over the front pair (L, R), and before
    the centre mixer and the LFE feed. Channel numbers are the output's, in JUCE's order. */
struct SurroundRouting
{
    /** The control that sets a group's value. */
    enum class Control
    {
        frontRear,
        topBottom
    };

    /** One group: it spreads one output channel (mono) over two or three output channels (see
        SurroundPanner::Group::process); a channel used as a temporary store holds a part until
        a copy moves it or the centre mixer or the LFE feed overwrites it. */
    struct Route
    {
        Control control;
        int input;
        std::array<int, 3> outputs;
        int numOutputs;
    };

    /** After the groups: one channel copied into another. */
    struct Copy
    {
        int from;
        int to;
    };

    size_t numOutputChannels;
    std::vector<Route> routes;
    std::vector<Copy> copies;

    /** L, R, C, LFE, Ls, Rs: front/rear between each side's surround and front channel. */
    static const SurroundRouting& fivePointOne();
    /** L, R, C, LFE, Lss, Rss, Lrs, Rrs, Tsl, Tsr: top/bottom lifts each front channel into its
        top channel, front/rear moves it from front through side to rear. */
    static const SurroundRouting& sevenPointOnePointTwo();
    /** L, R, C, LFE, Lss, Rss, Tfl, Tfr, Trl, Trr, Lrs, Rrs: as 7.1.2, and front/rear moves each
        top part between its front and rear top channel. */
    static const SurroundRouting& sevenPointOnePointFour();
};

/** Mono or stereo into a surround layout: the front (pan) group, the layout's groups as its
    routing says, the centre mixer and the LFE feed. One `process` for every layout. */
class RoutedSurroundPanner : public SurroundPanner::PannerImpl
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec) override;
    void process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept override;
    void setPan (float pan) noexcept override;
    void setFrontRear (float frontRear) noexcept override;
    void setTopBottom (float topBottom) noexcept override;
    void setCentre (float centre) noexcept override;
    void setLfeGain (float gainLinear) noexcept override;
    void setRule (juce::dsp::PannerRule rule) noexcept override;
    void reset() noexcept override;

protected:
    explicit RoutedSurroundPanner (const SurroundRouting& routingToUse);

private:
    void setValues (SurroundRouting::Control control, float value) noexcept;

    const SurroundRouting& routing;
    SurroundPanner::Group front;
    std::vector<SurroundPanner::Group> groups; // one per route, in the routing's order
    SurroundPanner::CentreMixer centreMixer;
    SurroundPanner::LfeFeed lfe;
};

/** Mono or stereo into 5.1 (L, R, C, LFE, Ls, Rs). */
class MonoStereoTo_5_1_Panner final : public RoutedSurroundPanner
{
public:
    MonoStereoTo_5_1_Panner() : RoutedSurroundPanner (SurroundRouting::fivePointOne()) {}
};

/** Mono or stereo into 7.1.2 (L, R, C, LFE, Lss, Rss, Lrs, Rrs, Tsl, Tsr). */
class MonoStereoTo_7_1_2_Panner final : public RoutedSurroundPanner
{
public:
    MonoStereoTo_7_1_2_Panner() : RoutedSurroundPanner (SurroundRouting::sevenPointOnePointTwo()) {}
};

/** Mono or stereo into 7.1.4 (L, R, C, LFE, Lss, Rss, Tfl, Tfr, Trl, Trr, Lrs, Rrs). */
class MonoStereoTo_7_1_4_Panner final : public RoutedSurroundPanner
{
public:
    MonoStereoTo_7_1_4_Panner() : RoutedSurroundPanner (SurroundRouting::sevenPointOnePointFour()) {}
};

} // namespace zorv
