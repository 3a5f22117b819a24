/*
 * Exercises SurroundPanner through PannerRig, which prepares a panner for one pair of input and
 * output layouts, fills each input channel with a constant, applies the five controls and
 * processes blocks. The input is constant and the 50 ms ramps have arrived after settle, so each
 * output sample is a fixed gain times the input. That lets the tables list one expected value per
 * output channel. Further tests cover the ramp's shape, reset, the three-speaker Group working in
 * place, which implementation each layout pair gets, silence after a refused layout, the disabled
 * copy, blocks longer than prepared, limited controls, and processing without allocation.
 */
#include "support/AllocationCounter.h"

#include "common/juce/SurroundPanner.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
using Set = juce::AudioChannelSet;
using zorv::SurroundPanner;

// At 48 kHz a 50 ms ramp lasts 2400 samples, a little under five blocks of 512.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// The three-speaker groups restart their 50 ms ramp every block, so their float steps stop
// short of the target by up to a few 1e-5.
constexpr float tolerance = 1.0e-4f;

// The fields are in the order the tables write them, each defaulting to 0, so a short brace list
// like { 0.7f } sets only pan.
struct Controls
{
    float pan = 0.0f;
    float frontRear = 0.0f;
    float topBottom = 0.0f;
    float centre = 0.0f;
    float lfeGain = 0.0f;
};

// Calls every setter each time, so settle hands the panner the same values before each block.
void apply (SurroundPanner& panner, const Controls& controls)
{
    panner.setPan (controls.pan);
    panner.setFrontRear (controls.frontRear);
    panner.setTopBottom (controls.topBottom);
    panner.setCentre (controls.centre);
    panner.setLfeGain (controls.lfeGain);
}

/** A panner for one layout pair with its input (constant per channel) and output buffers. */
struct PannerRig
{
    // Buffers get the layouts' channel counts and maximumBlockSize samples; prepared keeps what
    // prepare returned, which is false when no implementation fits the pair.
    PannerRig (const Set& in, const Set& out, const std::vector<float>& dc, int maximumBlockSize = blockSize)
        : input (in.size(), maximumBlockSize), output (out.size(), maximumBlockSize)
    {
        prepared = panner.prepare (maximumBlockSize, { in, out }, sampleRate);
        fill (dc);
    }

    // dc needs one value per input channel; at() throws when it is short.
    void fill (const std::vector<float>& dc)
    {
        for (int c = 0; c < input.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (input.getWritePointer (c), dc.at ((size_t) c), input.getNumSamples());
    }

    // numSamples must not exceed the buffers' length; input and output are separate buffers, so
    // nothing here is processed in place.
    void processBlock (int numSamples = blockSize)
    {
        auto in = juce::dsp::AudioBlock<float> (input).getSubBlock (0, (size_t) numSamples);
        auto out = juce::dsp::AudioBlock<float> (output).getSubBlock (0, (size_t) numSamples);
        panner.process (in, out);
    }

    /** Enough blocks for every 50 ms ramp to arrive, also the ones that restart each block. */
    void settle (const Controls& controls)
    {
        // 150 blocks of 512 samples are 76800 samples, 1.6 s, far past the 2400 samples of a
        // single ramp.
        for (int i = 0; i < 150; ++i)
        {
            apply (panner, controls);
            processBlock();
        }
    }

    std::vector<float> sampleAt (int index) const
    {
        std::vector<float> values;
        for (int c = 0; c < output.getNumChannels(); ++c)
            values.push_back (output.getSample (c, index));
        return values;
    }

    SurroundPanner panner;
    juce::AudioBuffer<float> input, output;
    bool prepared = false;
};

// A size mismatch returns from this helper at once instead of comparing channels that do not line
// up.
void expectChannels (const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t c = 0; c < expected.size(); ++c)
        EXPECT_NEAR (actual[c], expected[c], tolerance) << what << ", channel " << c;
}

//==============================================================================
struct GainCase
{
    const char* name;
    Set in, out;
    std::vector<float> dc;
    Controls controls;
    std::vector<float> expected; // one value per output channel, in JUCE's channel order
};

// Built once, on the first call. Pan acts as a balance that lowers only the far side: in the
// stereo balance row, pan -0.5 keeps left at 1.0 and halves right, 0.5 × 0.5 = 0.25. In every
// panning row LFE equals lfeGain times the sum of the inputs, for example 0.25 × (1.0 + 0.5) =
// 0.375. The 5.1 passthrough row ignores the controls and copies the values 1 to 6 unchanged.
const std::vector<GainCase>& gainCases()
{
    static const std::vector<GainCase> cases {
        { "mono to mono ignores pan", Set::mono(), Set::mono(), { 1.0f }, { 0.7f }, { 1.0f } },
        { "mono to stereo centred", Set::mono(), Set::stereo(), { 1.0f }, { 0.0f }, { 1.0f, 1.0f } },
        { "mono to stereo hard left", Set::mono(), Set::stereo(), { 1.0f }, { -1.0f }, { 1.0f, 0.0f } },
        { "mono to stereo half right", Set::mono(), Set::stereo(), { 1.0f }, { 0.5f }, { 0.5f, 1.0f } },
        { "stereo to stereo balance", Set::stereo(), Set::stereo(), { 1.0f, 0.5f }, { -0.5f }, { 1.0f, 0.25f } },
        // L, R, C, LFE, Ls, Rs
        { "mono to 5.1", Set::mono(), Set::create5point1(), { 1.0f },
          { -0.5f, -0.5f, 0.9f, 0.75f, 0.5f }, { 0.25f, 0.125f, 0.75f, 0.5f, 1.0f, 0.5f } },
        { "stereo to 5.1 half centre", Set::stereo(), Set::create5point1(), { 1.0f, 0.5f },
          { 0.0f, 0.0f, 0.0f, 0.5f, 0.25f }, { 1.0f, 0.5f, 1.5f, 0.375f, 1.0f, 0.5f } },
        { "stereo to 5.1 full centre, all front, LFE off", Set::stereo(), Set::create5point1(), { 1.0f, 0.5f },
          { 0.0f, 1.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 1.5f, 0.0f, 0.0f, 0.0f } },
        // L, R, C, LFE, Lss, Rss, Lrs, Rrs, Tsl, Tsr
        { "mono to 7.1.2", Set::mono(), Set::create7point1point2(), { 1.0f },
          { 0.5f, 0.25f, 0.5f, 0.5f, 0.0f }, { 0.125f, 0.25f, 0.375f, 0.0f, 0.25f, 0.5f, 0.0f, 0.0f, 0.5f, 1.0f } },
        { "mono to 7.1.2 part rear", Set::mono(), Set::create7point1point2(), { 1.0f },
          { 0.0f, -0.25f, 0.5f, 0.0f, 1.0f }, { 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.25f, 0.25f, 1.0f, 1.0f } },
        { "stereo to 7.1.2 right, all rear", Set::stereo(), Set::create7point1point2(), { 1.0f, 0.5f },
          { 1.0f, -1.0f, -1.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 0.0f, 1.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f } },
        // L, R, C, LFE, Lss, Rss, Tfl, Tfr, Trl, Trr, Lrs, Rrs
        { "mono to 7.1.4 left, all top, all rear", Set::mono(), Set::create7point1point4(), { 1.0f },
          { -1.0f, -1.0f, 1.0f, 0.0f, 0.5f }, { 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
        { "stereo to 7.1.4", Set::stereo(), Set::create7point1point4(), { 1.0f, 0.5f },
          { 0.0f, 0.5f, -0.5f, 0.25f, 2.0f },
          { 1.0f, 0.5f, 0.75f, 3.0f, 1.0f, 0.5f, 0.5f, 0.25f, 0.25f, 0.125f, 0.0f, 0.0f } },
        { "5.1 passes through", Set::create5point1(), Set::create5point1(), { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f },
          { 1.0f, 1.0f, 1.0f, 1.0f, 0.0f }, { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f } },
    };
    return cases;
}

TEST (SurroundPanner, SettledGainsPerChannelMatchTheLayoutTable)
{
    for (const auto& c : gainCases())
    {
        // A fresh rig per case, so no ramp state carries over from one row to the next.
        PannerRig rig (c.in, c.out, c.dc);
        ASSERT_TRUE (rig.prepared) << c.name;
        rig.settle (c.controls);
        // Checking both the first and the last sample shows the gain no longer moves inside a
        // block.
        expectChannels (rig.sampleAt (0), c.expected, std::string (c.name) + ", first sample");
        expectChannels (rig.sampleAt (blockSize - 1), c.expected, std::string (c.name) + ", last sample");
    }
}

// The expected vectors above are written in these orders, so this pins the JUCE channel indices
// they rely on.
TEST (SurroundPanner, OutputLayoutsUseJucesChannelOrder)
{
    using T = Set::ChannelType;
    const std::vector<std::pair<Set, std::vector<T>>> layouts {
        { Set::create5point1(), { Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurround, Set::rightSurround } },
        { Set::create7point1point2(),
          { Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurroundSide, Set::rightSurroundSide,
            Set::leftSurroundRear, Set::rightSurroundRear, Set::topSideLeft, Set::topSideRight } },
        { Set::create7point1point4(),
          { Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurroundSide, Set::rightSurroundSide,
            Set::topFrontLeft, Set::topFrontRight, Set::topRearLeft, Set::topRearRight, Set::leftSurroundRear,
            Set::rightSurroundRear } },
    };

    for (const auto& [set, types] : layouts)
        for (size_t i = 0; i < types.size(); ++i)
            EXPECT_EQ (set.getTypeOfChannel ((int) i), types[i]) << set.getDescription() << ", channel " << i;
}

TEST (SurroundPanner, PanChangesGlideOverFiftyMilliseconds)
{
    // Buffers of 2400 samples so one processBlock covers the whole ramp; settle still uses
    // 512-sample blocks inside them.
    PannerRig rig (Set::mono(), Set::stereo(), { 1.0f }, 2400);
    rig.settle ({ 0.0f });
    rig.panner.setPan (-1.0f);
    rig.processBlock (2400); // 50 ms at 48 kHz

    // A linear ramp of 2400 steps, summed in floats.
    EXPECT_NEAR (rig.output.getSample (1, 0), 1.0f - 1.0f / 2400.0f, 1.0e-6f);
    // Index 1199 is step 1200 of 2400, so 1 - 1200/2400 = 0.5. The last sample lands exactly on 0,
    // and left stays at 1 because panning towards the left never lowers it.
    EXPECT_NEAR (rig.output.getSample (1, 1199), 0.5f, 1.0e-4f);
    EXPECT_EQ (rig.output.getSample (1, 2399), 0.0f);
    EXPECT_EQ (rig.output.getSample (0, 1199), 1.0f);
}

TEST (SurroundPanner, ResetReturnsEveryGroupToZeroWithoutARamp)
{
    struct Case
    {
        const char* name;
        Set in, out;
        Controls before;
        std::vector<float> expected; // every group at 0; centre and LFE gain kept
    };
    const std::vector<Case> cases {
        { "stereo", Set::mono(), Set::stereo(), { -1.0f }, { 1.0f, 1.0f } },
        { "5.1", Set::mono(), Set::create5point1(), { 1.0f, -1.0f, 0.0f, 0.0f, 1.0f },
          { 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f } },
        { "7.1.2", Set::mono(), Set::create7point1point2(), { 0.5f, 0.5f, 0.5f, 0.0f, 1.0f },
          { 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f } },
        { "7.1.4", Set::mono(), Set::create7point1point4(), { 0.5f, 0.5f, 0.5f, 0.0f, 1.0f },
          { 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        PannerRig rig (c.in, c.out, { 1.0f });
        rig.settle (c.before);
        // In the 5.1 row centre was 0 and LFE gain 1 before the reset, so C reads 0 and LFE 1
        // while the four pan speakers return to 1.
        rig.panner.reset();
        rig.processBlock(); // no new control values
        // Because the first sample already equals the last, the jump happens before the block
        // rather than along a ramp.
        expectChannels (rig.sampleAt (0), c.expected, std::string (c.name) + ", first sample after reset");
        expectChannels (rig.sampleAt (blockSize - 1), c.expected, std::string (c.name) + ", last sample after reset");
    }
}

// Group pans one input into channels 0 to 2 of the same buffer. For input channels 0 to 2 the
// input aliases one of those outputs, so identical results for every input channel show the input
// is read before it is written.
TEST (SurroundPanner, ThreeSpeakerGroupReadsItsInputBeforeOverwritingIt)
{
    struct Case
    {
        float value;
        std::vector<float> expected; // a, b, c
    };
    // Reading the table: -1 gives a alone, 1 gives b alone, 0 gives c alone, and in between one
    // side fades, for example -0.25 gives a 0.5 and c 1.0 while 0.25 gives b 0.5 and c 1.0.
    const std::vector<Case> cases {
        { -1.0f, { 1.0f, 0.0f, 0.0f } }, { -0.5f, { 1.0f, 0.0f, 1.0f } }, { -0.25f, { 0.5f, 0.0f, 1.0f } },
        { 0.0f, { 0.0f, 0.0f, 1.0f } },  { 0.25f, { 0.0f, 0.5f, 1.0f } }, { 1.0f, { 0.0f, 1.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        for (int inputChannel = 0; inputChannel < 4; ++inputChannel) // 3: a separate input
        {
            SurroundPanner::Group group;
            group.prepare (blockSize, sampleRate);
            group.setValue (c.value);

            juce::AudioBuffer<float> buffer (4, blockSize);
            const auto all = juce::dsp::AudioBlock<float> (buffer);
            for (int i = 0; i < 150; ++i)
            {
                // Cleared and refilled on each pass because processing overwrites the channel that
                // holds the input.
                buffer.clear();
                juce::FloatVectorOperations::fill (buffer.getWritePointer (inputChannel), 1.0f, blockSize);
                group.process (juce::dsp::AudioBlock<const float> (all.getSingleChannelBlock ((size_t) inputChannel)),
                               all.getSubsetChannelBlock (0, 3));
            }

            const auto what = "value " + std::to_string (c.value) + ", input in channel " + std::to_string (inputChannel);
            for (int ch = 0; ch < 3; ++ch)
            {
                EXPECT_NEAR (buffer.getSample (ch, 0), c.expected[(size_t) ch], tolerance) << what << ", channel " << ch;
                EXPECT_NEAR (buffer.getSample (ch, blockSize - 1), c.expected[(size_t) ch], tolerance) << what << ", channel " << ch;
            }
        }
    }
}

//==============================================================================
TEST (SurroundPanner, ImplementationIsChosenForEachLayoutPair)
{
    struct Case
    {
        Set in, out;
        const std::type_info* expected; // nullptr: no implementation
    };
    const std::vector<Case> cases {
        { Set::mono(), Set::mono(), &typeid (zorv::MonoStereoPanner) },
        { Set::mono(), Set::stereo(), &typeid (zorv::MonoStereoPanner) },
        { Set::stereo(), Set::stereo(), &typeid (zorv::MonoStereoPanner) },
        { Set::stereo(), Set::mono(), nullptr },
        { Set::mono(), Set::create5point1(), &typeid (zorv::MonoStereoTo_5_1_Panner) },
        { Set::stereo(), Set::create5point1(), &typeid (zorv::MonoStereoTo_5_1_Panner) },
        { Set::mono(), Set::create7point1point2(), &typeid (zorv::MonoStereoTo_7_1_2_Panner) },
        { Set::stereo(), Set::create7point1point2(), &typeid (zorv::MonoStereoTo_7_1_2_Panner) },
        { Set::stereo(), Set::create7point1point4(), &typeid (zorv::MonoStereoTo_7_1_4_Panner) },
        { Set::create5point1(), Set::create5point1(), &typeid (zorv::SurroundPassthrough) },
        { Set::create7point1point4(), Set::create7point1point4(), &typeid (zorv::SurroundPassthrough) },
        { Set::stereo(), Set::quadraphonic(), nullptr },
        { Set::create7point1point4(), Set::stereo(), nullptr },
        { Set::create5point1(), Set::create7point1point2(), nullptr },
        { Set::create5point1(), Set::create7point1point4(), nullptr },
        { Set::quadraphonic(), Set::create5point1(), nullptr },
        { Set::discreteChannels (6), Set::create5point1(), nullptr },
        { Set::disabled(), Set::stereo(), nullptr },
    };

    for (const auto& c : cases)
    {
        const auto what = c.in.getDescription() + " => " + c.out.getDescription();
        SurroundPanner panner;
        // prepare must report true for each pair that has an implementation and false for the
        // rest; typeid of the dereferenced pointer compares its dynamic type.
        EXPECT_EQ (panner.prepare (blockSize, { c.in, c.out }, sampleRate), c.expected != nullptr) << what;
        auto* impl = panner.getImplementation();
        if (c.expected == nullptr)
            EXPECT_EQ (impl, nullptr) << what;
        else
            EXPECT_TRUE (impl != nullptr && typeid (*impl) == *c.expected) << what;
    }
}

TEST (SurroundPanner, RefusedLayoutLeavesNoStaleOutput)
{
    // A panner that worked before is replaced by none: the output is silence, not old samples.
    PannerRig rig (Set::mono(), Set::create5point1(), { 1.0f });
    // Settled first with a working 5.1 panner so there is earlier state to lose.
    rig.settle ({ 0.0f, 0.0f, 0.0f, 0.0f, 1.0f });
    EXPECT_FALSE (rig.panner.prepare (blockSize, { Set::create5point1(), Set::create7point1point2() }, sampleRate));

    // Sized for the refused 5.1 to 7.1.2 pair, with the output pre-filled with 7 so any sample
    // left untouched would show.
    juce::AudioBuffer<float> input (6, blockSize), output (10, blockSize);
    for (int c = 0; c < 6; ++c)
        juce::FloatVectorOperations::fill (input.getWritePointer (c), 1.0f, blockSize);
    for (int c = 0; c < 10; ++c)
        juce::FloatVectorOperations::fill (output.getWritePointer (c), 7.0f, blockSize);

    auto in = juce::dsp::AudioBlock<float> (input);
    auto out = juce::dsp::AudioBlock<float> (output);
    apply (rig.panner, { 0.5f, 0.5f, 0.5f, 0.5f, 1.0f }); // setters without an implementation do nothing
    rig.panner.reset();
    rig.panner.process (in, out);

    for (int c = 0; c < 10; ++c)
        EXPECT_EQ (output.getMagnitude (c, 0, blockSize), 0.0f) << "channel " << c;
}

TEST (SurroundPanner, DisabledCopiesInputChannelsAndClearsTheRest)
{
    PannerRig rig (Set::stereo(), Set::create5point1(), { 0.25f, 0.75f });
    // Filled with 7 so that only the channels the disabled path writes can read 0.
    for (int c = 0; c < 6; ++c)
        juce::FloatVectorOperations::fill (rig.output.getWritePointer (c), 7.0f, blockSize);

    // Disabled processing copies the two inputs to the first two outputs and writes 0 to the rest,
    // whatever the controls, which are set to their upper limits here.
    rig.panner.setEnabled (false);
    apply (rig.panner, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f });
    rig.processBlock();

    expectChannels (rig.sampleAt (0), { 0.25f, 0.75f, 0.0f, 0.0f, 0.0f, 0.0f }, "first sample");
    expectChannels (rig.sampleAt (blockSize - 1), { 0.25f, 0.75f, 0.0f, 0.0f, 0.0f, 0.0f }, "last sample");
}

TEST (SurroundPanner, DisabledPutsAMonoInputOnBothFrontChannels)
{
    struct Case { Set out; std::vector<float> expected; };
    const Case cases[] = {
        { Set::mono(), { 0.5f } },
        { Set::stereo(), { 0.5f, 0.5f } },
        { Set::create5point1(), { 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { Set::create7point1point4(), { 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        PannerRig rig (Set::mono(), c.out, { 0.5f });
        for (int channel = 0; channel < c.out.size(); ++channel)
            juce::FloatVectorOperations::fill (rig.output.getWritePointer (channel), 7.0f, blockSize);

        // With a mono input the one channel goes to both L and R; a mono output just gets the
        // copy, and every further channel reads 0 despite the 7.0 fill.
        rig.panner.setEnabled (false);
        apply (rig.panner, { -1.0f, 1.0f, 1.0f, 1.0f, 1.0f });
        rig.processBlock();
        expectChannels (rig.sampleAt (blockSize - 1), c.expected, c.out.getDescription().toStdString());
    }
}

TEST (SurroundPanner, BlocksLongerThanPreparedStillMixTheCentre)
{
    // Prepared for 64 samples, then the buffers grow to 200 and every block processed is 200 long.
    PannerRig rig (Set::stereo(), Set::create5point1(), { 1.0f, 0.5f }, 64);
    rig.input.setSize (2, 200);
    rig.output.setSize (6, 200);
    rig.fill ({ 1.0f, 0.5f });

    const Controls controls { 0.0f, 0.0f, 0.0f, 0.5f, 0.25f };
    for (int i = 0; i < 100; ++i)
    {
        apply (rig.panner, controls);
        rig.processBlock (200);
    }

    // The same values as the stereo to 5.1 half centre row, including C = 1.0 + 0.5 = 1.5.
    expectChannels (rig.sampleAt (199), { 1.0f, 0.5f, 1.5f, 0.375f, 1.0f, 0.5f }, "last sample");
}

TEST (SurroundPanner, ControlsOutsideTheirRangesAreLimited)
{
    PannerRig rig (Set::mono(), Set::create5point1(), { 1.0f });
    rig.settle ({ -3.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 5.0f, -2.0f });
    // pan -1 (all left), front/rear 0, centre 1 (all centre), LFE gain 0
    expectChannels (rig.sampleAt (blockSize - 1), { 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f }, "last sample");
}

TEST (SurroundPanner, ProcessingAllocatesNothing)
{
    // The last pair has no implementation, so the refused path is measured as well.
    const std::vector<std::pair<Set, Set>> pairs {
        { Set::mono(), Set::mono() },           { Set::mono(), Set::stereo() },
        { Set::stereo(), Set::create5point1() }, { Set::mono(), Set::create7point1point2() },
        { Set::stereo(), Set::create7point1point4() }, { Set::create5point1(), Set::create5point1() },
        { Set::create5point1(), Set::create7point1point2() },
    };

    for (const auto& [in, out] : pairs)
    {
        PannerRig rig (in, out, std::vector<float> ((size_t) in.size(), 1.0f), 64);
        rig.input.setSize (in.size(), 200);
        rig.output.setSize (out.size(), 200);

        // Counts allocations from here to the end of the scope; the rigs and buffers are set up
        // before it.
        quivet::test::ScopedAllocationCounter allocations;
        for (int i = 0; i < 4; ++i)
        {
            apply (rig.panner, { -0.3f * (float) i, 0.2f * (float) i, 0.1f, 0.4f, 0.5f });
            // Alternating 64 and 200 samples, and moving pan and front/rear on each block, makes
            // the ramps restart during the counted run.
            rig.processBlock (i % 2 == 0 ? 64 : 200); // also longer than prepared
        }
        rig.panner.reset();
        rig.panner.setEnabled (false);
        rig.processBlock (64);
        EXPECT_EQ (allocations.count(), 0u) << in.getDescription() << " => " << out.getDescription();
    }
}

} // namespace
