#pragma once

#include "common/juce/ChannelConfiguration.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace zorv
{

/** Places a mono or stereo signal in an output layout with five controls: pan (-1 left .. +1
    right), front/rear (-1 rear .. +1 front), top/bottom (-1 ear level .. +1 top), centre amount
    (0..1) and LFE gain (linear, 0 or more). Values outside these ranges are limited to them;
    NaN counts as 0.

    Life: construct -> prepare (allocates; chooses the implementation for the layout pair) ->
    set the controls and process once per block -> reset. Everything runs on the audio thread
    or in the owner's preparation; `process` and the setters allocate nothing and lock nothing.
*/
class SurroundPanner
{
public:
    /** One way of placing the input in one output layout. */
    class PannerImpl
    {
    public:
        virtual ~PannerImpl() = default;
        virtual void prepare (int maximumBlockSize, double sampleRate) = 0;
        /** Audio thread; allocates nothing. Works on the smaller of the two sample counts. */
        virtual void process (const juce::dsp::AudioBlock<float>& input, juce::dsp::AudioBlock<float>& output) = 0;
        virtual void setPan (float pan) = 0;
        virtual void setFrontRear (float frontRear) = 0;
        virtual void setTopBottom (float topBottom) = 0;
        virtual void setCentre (float centre) = 0;
        virtual void setLfeGain (float gainLinear) = 0;
        virtual void setRule (juce::dsp::PannerRule rule) = 0;
        /** Every group back to 0 with no ramp; smoothing and scratch cleared. */
        virtual void reset() = 0;
    };

    /** A control value and one panner stage (50 ms smoothing, balanced rule by default) that
        spreads a mono or stereo input over one, two or three output channels. */
    class Group
    {
    public:
        void prepare (int maximumBlockSize, double sampleRate);
        void setValue (float newValue) noexcept { value = newValue; }
        float getValue() const noexcept { return value; }
        void setRule (juce::dsp::PannerRule rule) { stage.setRule (rule); }
        void reset();

        /** Mono input into one channel: a copy. Into two (a, b): a gets the left gain, b the
            right gain. Into three (a, b, c): -1 all in a, 0 all in c, +1 all in b, with
            balanced cross-fades between. Stereo input into two: a balance. Anything else
            leaves the output untouched. The input may be one of the output channels. */
        void process (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output);

    private:
        void processThreeSpeakers (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output);

        float value = 0.0f;
        juce::dsp::Panner<float> stage;
    };

    /** Moves the centre amount c of the front pair into the centre channel:
        L' = L x min(1, 2(1 - c)), R' = R x min(1, 2(1 - c)), C = (L + R) x min(1, 2c). */
    class CentreMixer
    {
    public:
        CentreMixer();
        void prepare (int maximumBlockSize, double sampleRate);
        void setCentre (float centre);
        void setRule (juce::dsp::PannerRule rule);
        void reset();
        /** Blocks longer than the prepared size are worked through in pieces. */
        void process (float* left, float* right, float* centre, size_t numSamples);

    private:
        juce::dsp::Panner<float> leftStage, rightStage;
        juce::AudioBuffer<float> scratch;
    };

    /** The LFE channel: the sum of the input channels times a gain that applies at once. */
    class LfeFeed
    {
    public:
        void prepare (int maximumBlockSize, double sampleRate);
        void setGain (float gainLinear) { gain.setGainLinear (gainLinear); }
        void reset() { gain.reset(); }
        void process (const juce::dsp::AudioBlock<const float>& input, float* lfe, size_t numSamples);

    private:
        juce::dsp::Gain<float> gain;
    };

    /** Chooses and prepares the implementation for the layout pair; false when there is none
        (the output is then silent while enabled). Allocates. */
    bool prepare (int maximumBlockSize, const ChannelConfiguration& configuration, double sampleRate);

    /** Audio thread; allocates nothing. Enabled: the implementation renders the output (silence
        without one). Disabled: input channel i is copied to output channel i, the rest cleared;
        a mono input goes to the first two output channels (the front pair), unpanned. */
    void process (const juce::dsp::AudioBlock<float>& input, juce::dsp::AudioBlock<float>& output);

    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled; }

    void setPan (float pan);
    void setFrontRear (float frontRear);
    void setTopBottom (float topBottom);
    void setCentre (float centre);
    void setLfeGain (float gainLinear);
    void setRule (juce::dsp::PannerRule rule);
    void reset();

    /** The implementation chosen by the last preparation, or none. */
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
    void prepare (int maximumBlockSize, double sampleRate) override;
    void process (const juce::dsp::AudioBlock<float>& input, juce::dsp::AudioBlock<float>& output) override;
    void setPan (float pan) override;
    void setFrontRear (float) override {}
    void setTopBottom (float) override {}
    void setCentre (float) override {}
    void setLfeGain (float) override {}
    void setRule (juce::dsp::PannerRule rule) override;
    void reset() override;

private:
    SurroundPanner::Group pan;
};

/** Input and output of the same layout: every channel copied unchanged. */
class SurroundPassthrough final : public SurroundPanner::PannerImpl
{
public:
    void prepare (int, double) override {}
    void process (const juce::dsp::AudioBlock<float>& input, juce::dsp::AudioBlock<float>& output) override;
    void setPan (float) override {}
    void setFrontRear (float) override {}
    void setTopBottom (float) override {}
    void setCentre (float) override {}
    void setLfeGain (float) override {}
    void setRule (juce::dsp::PannerRule) override {}
    void reset() override {}
};

/** What the surround panners share: the front (pan) group first, then their own groups, the
    centre mixer and the LFE feed. */
class SurroundPannerBase : public SurroundPanner::PannerImpl
{
public:
    void prepare (int maximumBlockSize, double sampleRate) override;
    void setPan (float pan) override;
    void setCentre (float centre) override;
    void setLfeGain (float gainLinear) override;
    void setRule (juce::dsp::PannerRule rule) override;
    void reset() override;

protected:
    /** ownGroups: the groups after the front group, in the order of processing. */
    SurroundPannerBase (std::vector<SurroundPanner::Group*> ownGroups, size_t numOutputChannels);

    /** The input and output cut to the same sample count; false (output cleared) when the
        output has fewer channels than the layout. */
    bool fitBlocks (const juce::dsp::AudioBlock<float>& input, juce::dsp::AudioBlock<float>& output,
                    juce::dsp::AudioBlock<const float>& inputOut, juce::dsp::AudioBlock<float>& outputOut) const;

    SurroundPanner::Group front;
    SurroundPanner::CentreMixer centreMixer;
    SurroundPanner::LfeFeed lfe;

private:
    std::vector<SurroundPanner::Group*> allGroups;
    size_t numOutputChannels;
};

/** Mono or stereo into 5.1 (L, R, C, LFE, Ls, Rs). */
class MonoStereoTo_5_1_Panner final : public SurroundPannerBase
{
public:
    MonoStereoTo_5_1_Panner();
    void process (const juce::dsp::AudioBlock<float>& input, juce::dsp::AudioBlock<float>& output) override;
    void setFrontRear (float frontRear) override;
    void setTopBottom (float) override {}

private:
    SurroundPanner::Group leftFrontRear, rightFrontRear;
};

/** Mono or stereo into 7.1.2 (L, R, C, LFE, Lss, Rss, Lrs, Rrs, Tsl, Tsr). */
class MonoStereoTo_7_1_2_Panner final : public SurroundPannerBase
{
public:
    MonoStereoTo_7_1_2_Panner();
    void process (const juce::dsp::AudioBlock<float>& input, juce::dsp::AudioBlock<float>& output) override;
    void setFrontRear (float frontRear) override;
    void setTopBottom (float topBottom) override;

private:
    SurroundPanner::Group rightTopBottom, leftTopBottom, leftSideRear, rightSideRear;
};

/** Mono or stereo into 7.1.4 (L, R, C, LFE, Lss, Rss, Tfl, Tfr, Trl, Trr, Lrs, Rrs). */
class MonoStereoTo_7_1_4_Panner final : public SurroundPannerBase
{
public:
    MonoStereoTo_7_1_4_Panner();
    void process (const juce::dsp::AudioBlock<float>& input, juce::dsp::AudioBlock<float>& output) override;
    void setFrontRear (float frontRear) override;
    void setTopBottom (float topBottom) override;

private:
    SurroundPanner::Group rightTopBottom, leftTopBottom, leftSideRear, rightSideRear;
    SurroundPanner::Group topLeftFrontRear, topRightFrontRear;
};

} // namespace zorv
