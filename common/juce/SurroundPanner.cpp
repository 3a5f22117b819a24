/*
 * Spreads a mono or stereo signal over stereo, 5.1, 7.1.2 or 7.1.4 outputs with chains of JUCE
 * stereo panner stages. SurroundPanner::prepare picks one implementation from the layouts, and the
 * setters clamp their values and forward them. Each layout pans the input across L and R, then
 * Group stages split those channels in place into side, rear and top channels, with C and LFE
 * holding top parts. The centre mixer and the LFE feed overwrite C and LFE last, so the order of
 * the calls in each process is required.
 */
#include "SurroundPanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace zorv
{
namespace
{
using Block = juce::dsp::AudioBlock<float>;
using ConstBlock = juce::dsp::AudioBlock<const float>;

// Channel indices in JUCE's order (ascending channel type).
namespace ch
{
constexpr int left = 0, right = 1, centre = 2, lfe = 3;
}

namespace five
{
constexpr int surroundLeft = 4, surroundRight = 5;
constexpr size_t numChannels = 6;
}

namespace sevenTwo
{
constexpr int sideLeft = 4, sideRight = 5, rearLeft = 6, rearRight = 7, topSideLeft = 8, topSideRight = 9;
constexpr size_t numChannels = 10;
}

namespace sevenFour
{
constexpr int sideLeft = 4, sideRight = 5, topFrontLeft = 6, topFrontRight = 7, topRearLeft = 8,
              topRearRight = 9, rearLeft = 10, rearRight = 11;
constexpr size_t numChannels = 12;
}

/** A few channels of a block, in any order, as a block of their own (no allocation). The
    pointers live here, so the view must not outlive this object. */
template <size_t N>
class ChannelPick
{
public:
    // Only the channel pointers are stored, so the picked block writes straight into the original
    // channels, in the order given.
    ChannelPick (const Block& block, const std::array<int, N>& indices)
        : numSamples (block.getNumSamples())
    {
        for (size_t i = 0; i < N; ++i)
            pointers[i] = block.getChannelPointer ((size_t) indices[i]);
    }

    Block block() const noexcept { return Block (pointers.data(), N, numSamples); }

private:
    std::array<float*, N> pointers {};
    size_t numSamples;
};

ConstBlock channelOf (const Block& block, int index)
{
    return ConstBlock (block.getSingleChannelBlock ((size_t) index));
}

// Copying a channel onto itself is skipped, as happens when input and output share buffers.
void copyChannel (float* destination, const float* source, size_t numSamples) noexcept
{
    if (destination != source)
        juce::FloatVectorOperations::copy (destination, source, (int) numSamples);
}

void clearChannel (float* destination, size_t numSamples) noexcept
{
    juce::FloatVectorOperations::clear (destination, (int) numSamples);
}

// JUCE's float tolerance for a comparison with zero: anything below the smallest normal float.
bool isZero (float value) noexcept
{
    return std::abs (value) < std::numeric_limits<float>::min();
}

// NaN becomes 0 and anything else is clamped: limitPan (1.5) gives 1.
float limitControl (float value, float minimum, float maximum) noexcept
{
    if (std::isnan (value))
        return 0.0f;
    return juce::jlimit (minimum, maximum, value);
}

float limitPan (float value) noexcept { return limitControl (value, -1.0f, 1.0f); }

// A block size of at least 1 keeps the stages and the centre mixer's scratch from being prepared
// empty.
juce::dsp::ProcessSpec makeSpec (int maximumBlockSize, double sampleRate, int numChannels)
{
    return { sampleRate, (juce::uint32) std::max (1, maximumBlockSize), (juce::uint32) numChannels };
}

void runStage (juce::dsp::Panner<float>& stage, const ConstBlock& input, const Block& output)
{
    // The context takes the output block by non-const reference, hence the copy.
    auto out = output;
    stage.process (juce::dsp::ProcessContextNonReplacing<float> (input, out));
}
} // namespace

//==============================================================================
void SurroundPanner::Group::prepare (int maximumBlockSize, double sampleRate)
{
    stage.prepare (makeSpec (maximumBlockSize, sampleRate, 2));
}

void SurroundPanner::Group::reset()
{
    // The stage's reset snaps to its last target, so the target goes to 0 first.
    value = 0.0f;
    stage.setPan (0.0f);
    stage.reset();
}

// Stereo input is panned only into exactly two outputs; mono input is copied to one output, panned
// into two or spread over three. Any other combination leaves the output untouched.
void SurroundPanner::Group::process (const ConstBlock& input, const Block& output)
{
    stage.setPan (value);

    const auto numInputs = input.getNumChannels();
    const auto numOutputs = output.getNumChannels();

    if (numInputs == 2)
    {
        if (numOutputs == 2)
            runStage (stage, input, output);
        return;
    }

    if (numInputs != 1)
        return;

    switch (numOutputs)
    {
        case 1:
            copyChannel (output.getChannelPointer (0), input.getChannelPointer (0), output.getNumSamples());
            break;
        case 2:
            runStage (stage, input, output);
            break;
        case 3:
            processThreeSpeakers (input, output);
            break;
        default:
            break;
    }
}

// Value -1 puts all of the mono input in a, 0 puts it all in c and +1 puts it all in b. For
// negative values the stage pans between a and b with 2 v + 1 and b's share moves to c; for
// positive ones it pans with 1 - 2 v, b's share moves to c and a's to b. At -0.5 the stage pan is
// 0, so a and c get equal shares. In the side and rear picks, a is rear, b is front and c is side.
void SurroundPanner::Group::processThreeSpeakers (const ConstBlock& input, const Block& output)
{
    const auto numSamples = output.getNumSamples();
    auto* a = output.getChannelPointer (0);
    auto* b = output.getChannelPointer (1);
    auto* c = output.getChannelPointer (2);
    const auto pair = output.getSubsetChannelBlock (0, 2);

    if (isZero (value))
    {
        // The input may be a or b: it is copied before they are cleared.
        copyChannel (c, input.getChannelPointer (0), numSamples);
        clearChannel (a, numSamples);
        clearChannel (b, numSamples);
    }
    else if (value < 0.0f)
    {
        stage.setPan (2.0f * value + 1.0f);
        runStage (stage, input, pair);
        copyChannel (c, b, numSamples);
        clearChannel (b, numSamples);
    }
    else
    {
        stage.setPan (1.0f - 2.0f * value);
        runStage (stage, input, pair);
        copyChannel (c, b, numSamples);
        copyChannel (b, a, numSamples);
        clearChannel (a, numSamples);
    }
}

//==============================================================================
SurroundPanner::CentreMixer::CentreMixer()
{
    // Until setCentre is called, left stays left and right stays right, as at centre 0.
    leftStage.setPan (-1.0f);
    rightStage.setPan (1.0f);
}

void SurroundPanner::CentreMixer::prepare (int maximumBlockSize, double sampleRate)
{
    const auto spec = makeSpec (maximumBlockSize, sampleRate, 2);
    leftStage.prepare (spec);
    rightStage.prepare (spec);
    scratch.setSize (2, (int) spec.maximumBlockSize);
    scratch.clear();
}

// At centre 0 each stage keeps its side in its own scratch channel. At 1 the pans flip and both
// sides end up in C. At 0.5 both stages pan to 0, and each side gives an equal share to C.
void SurroundPanner::CentreMixer::setCentre (float centre)
{
    leftStage.setPan (-1.0f + 2.0f * centre);
    rightStage.setPan (1.0f - 2.0f * centre);
}

void SurroundPanner::CentreMixer::setRule (juce::dsp::PannerRule rule)
{
    leftStage.setRule (rule);
    rightStage.setRule (rule);
}

void SurroundPanner::CentreMixer::reset()
{
    leftStage.reset();
    rightStage.reset();
    scratch.clear();
}

// Works through the block in chunks no longer than the scratch buffer. The left stage's outputs go
// back to L and into C, overwriting C; the right stage's go back to R and are added to C. Whatever
// C held before is therefore lost, which is why the layouts copy their top parts out of it first.
void SurroundPanner::CentreMixer::process (float* left, float* right, float* centre, size_t numSamples)
{
    const auto chunk = (size_t) scratch.getNumSamples();
    jassert (chunk > 0); // prepared
    if (chunk == 0)
        return;

    for (size_t start = 0; start < numSamples; start += chunk)
    {
        const auto length = std::min (chunk, numSamples - start);
        const auto s = Block (scratch).getSubBlock (0, length);
        auto* s0 = s.getChannelPointer (0);
        auto* s1 = s.getChannelPointer (1);

        runStage (leftStage, ConstBlock (&left, 1, start, length), s);
        copyChannel (left + start, s0, length);
        copyChannel (centre + start, s1, length);

        runStage (rightStage, ConstBlock (&right, 1, start, length), s);
        copyChannel (right + start, s1, length);
        juce::FloatVectorOperations::add (centre + start, s0, (int) length);
    }
}

//==============================================================================
void SurroundPanner::LfeFeed::prepare (int maximumBlockSize, double sampleRate)
{
    // With no ramp, a gain change takes effect at once.
    gain.setRampDurationSeconds (0.0);
    gain.prepare (makeSpec (maximumBlockSize, sampleRate, 1));
}

void SurroundPanner::LfeFeed::process (const ConstBlock& input, float* lfe, size_t numSamples)
{
    auto out = Block (&lfe, 1, numSamples);

    // A stereo input is summed without halving, so equal L and R reach the LFE at twice their
    // level before the gain.
    if (input.getNumChannels() == 2)
    {
        juce::FloatVectorOperations::add (lfe, input.getChannelPointer (0), input.getChannelPointer (1), (int) numSamples);
        gain.process (juce::dsp::ProcessContextReplacing<float> (out));
    }
    else if (input.getNumChannels() == 1)
    {
        gain.process (juce::dsp::ProcessContextNonReplacing<float> (input.getSubBlock (0, numSamples), out));
    }
    else
    {
        clearChannel (lfe, numSamples);
    }
}

//==============================================================================
bool SurroundPanner::prepare (int maximumBlockSize, const ChannelConfiguration& configuration, double sampleRate)
{
    // Each call builds a new implementation with its own default values, so the setters must be
    // called again after it. An unsupported layout gives null, after which an enabled process only
    // clears the output.
    impl = createPannerImpl (configuration);
    if (impl != nullptr)
        impl->prepare (maximumBlockSize, sampleRate);
    return impl != nullptr;
}

void SurroundPanner::process (const Block& input, Block& output)
{
    if (enabled)
    {
        if (impl != nullptr)
            impl->process (input, output);
        else
            output.clear();
        return;
    }

    output.clear();
    // Channels that both blocks have are copied, and the rest stay cleared.
    const auto numChannels = std::min (input.getNumChannels(), output.getNumChannels());
    const auto numSamples = std::min (input.getNumSamples(), output.getNumSamples());
    for (size_t c = 0; c < numChannels; ++c)
        copyChannel (output.getChannelPointer (c), input.getChannelPointer (c), numSamples);

    // Unpanned, a mono source sits in the middle: on both front channels.
    if (input.getNumChannels() == 1 && output.getNumChannels() >= 2)
        copyChannel (output.getChannelPointer (1), input.getChannelPointer (0), numSamples);
}

void SurroundPanner::setPan (float pan)
{
    if (impl != nullptr)
        impl->setPan (limitPan (pan));
}

void SurroundPanner::setFrontRear (float frontRear)
{
    if (impl != nullptr)
        impl->setFrontRear (limitPan (frontRear));
}

void SurroundPanner::setTopBottom (float topBottom)
{
    if (impl != nullptr)
        impl->setTopBottom (limitPan (topBottom));
}

void SurroundPanner::setCentre (float centre)
{
    if (impl != nullptr)
        impl->setCentre (limitControl (centre, 0.0f, 1.0f));
}

void SurroundPanner::setLfeGain (float gainLinear)
{
    // Negative and NaN gains become 0; there is no upper limit below the largest float.
    if (impl != nullptr)
        impl->setLfeGain (limitControl (gainLinear, 0.0f, std::numeric_limits<float>::max()));
}

void SurroundPanner::setRule (juce::dsp::PannerRule rule)
{
    if (impl != nullptr)
        impl->setRule (rule);
}

void SurroundPanner::reset()
{
    if (impl != nullptr)
        impl->reset();
}

std::unique_ptr<SurroundPanner::PannerImpl> SurroundPanner::createPannerImpl (const ChannelConfiguration& configuration)
{
    const auto& in = configuration.input;
    const auto& out = configuration.output;
    const auto numInputs = in.size();
    const auto numOutputs = out.size();

    // The rules run in this order: more inputs than outputs is refused, and inputs other than mono
    // or stereo are accepted only into an identical layout. One or two outputs get
    // MonoStereoPanner even when both layouts match. Other identical layouts pass through
    // unpanned, and 5.1, 7.1.2 and 7.1.4 outputs get their panners. Anything else returns null.
    if (numInputs > numOutputs)
        return nullptr;

    // The surround panners only know mono and stereo inputs; a wider one would leave their
    // outputs stale.
    if ((numInputs < 1 || numInputs > 2) && in != out)
        return nullptr;

    if (numOutputs == 1 || numOutputs == 2)
        return std::make_unique<MonoStereoPanner>();

    if (in == out)
        return std::make_unique<SurroundPassthrough>();

    if (out == juce::AudioChannelSet::create5point1())
        return std::make_unique<MonoStereoTo_5_1_Panner>();
    if (out == juce::AudioChannelSet::create7point1point2())
        return std::make_unique<MonoStereoTo_7_1_2_Panner>();
    if (out == juce::AudioChannelSet::create7point1point4())
        return std::make_unique<MonoStereoTo_7_1_4_Panner>();

    return nullptr;
}

//==============================================================================
void MonoStereoPanner::prepare (int maximumBlockSize, double sampleRate)
{
    pan.prepare (maximumBlockSize, sampleRate);
}

// Uses the common sample count and at most the first two output channels; further outputs are not
// written.
void MonoStereoPanner::process (const Block& input, Block& output)
{
    const auto numSamples = std::min (input.getNumSamples(), output.getNumSamples());
    const auto numOutputs = std::min<size_t> (output.getNumChannels(), 2);
    if (numOutputs == 0)
        return;
    pan.process (ConstBlock (input.getSubBlock (0, numSamples)),
                 output.getSubBlock (0, numSamples).getSubsetChannelBlock (0, numOutputs));
}

void MonoStereoPanner::setPan (float value) { pan.setValue (value); }
void MonoStereoPanner::setRule (juce::dsp::PannerRule rule) { pan.setRule (rule); }
void MonoStereoPanner::reset() { pan.reset(); }

//==============================================================================
void SurroundPassthrough::process (const Block& input, Block& output)
{
    const auto numChannels = std::min (input.getNumChannels(), output.getNumChannels());
    const auto numSamples = std::min (input.getNumSamples(), output.getNumSamples());
    for (size_t c = 0; c < numChannels; ++c)
        copyChannel (output.getChannelPointer (c), input.getChannelPointer (c), numSamples);
}

//==============================================================================
SurroundPannerBase::SurroundPannerBase (std::vector<SurroundPanner::Group*> ownGroups, size_t numOutputChannelsToUse)
    : numOutputChannels (numOutputChannelsToUse)
{
    // front comes first, so prepare, setRule and reset reach it along with the layout's own
    // groups.
    allGroups.push_back (&front);
    allGroups.insert (allGroups.end(), ownGroups.begin(), ownGroups.end());
}

void SurroundPannerBase::prepare (int maximumBlockSize, double sampleRate)
{
    for (auto* group : allGroups)
        group->prepare (maximumBlockSize, sampleRate);
    centreMixer.prepare (maximumBlockSize, sampleRate);
    lfe.prepare (maximumBlockSize, sampleRate);
}

void SurroundPannerBase::setPan (float pan) { front.setValue (pan); }
void SurroundPannerBase::setCentre (float centre) { centreMixer.setCentre (centre); }
void SurroundPannerBase::setLfeGain (float gainLinear) { lfe.setGain (gainLinear); }

void SurroundPannerBase::setRule (juce::dsp::PannerRule rule)
{
    for (auto* group : allGroups)
        group->setRule (rule);
}

void SurroundPannerBase::reset()
{
    for (auto* group : allGroups)
        group->reset();
    centreMixer.reset();
    lfe.reset();
}

// An output narrower than the layout it was prepared for is cleared and rejected; otherwise both
// blocks are cut to their common sample count.
bool SurroundPannerBase::fitBlocks (const Block& input, Block& output, ConstBlock& inputOut, Block& outputOut) const
{
    const auto numSamples = std::min (input.getNumSamples(), output.getNumSamples());
    if (output.getNumChannels() < numOutputChannels)
    {
        jassertfalse; // prepared for another layout
        output.clear();
        return false;
    }

    inputOut = ConstBlock (input.getSubBlock (0, numSamples));
    outputOut = output.getSubBlock (0, numSamples);
    return true;
}

//==============================================================================
MonoStereoTo_5_1_Panner::MonoStereoTo_5_1_Panner()
    : SurroundPannerBase ({ &leftFrontRear, &rightFrontRear }, five::numChannels)
{
}

void MonoStereoTo_5_1_Panner::setFrontRear (float frontRear)
{
    leftFrontRear.setValue (frontRear);
    rightFrontRear.setValue (frontRear);
}

void MonoStereoTo_5_1_Panner::process (const Block& input, Block& output)
{
    ConstBlock in;
    Block out;
    if (! fitBlocks (input, output, in, out))
        return;

    const auto n = out.getNumSamples();
    // The front stage pans into L and R. Then frontRear splits each side between its surround
    // channel and itself, -1 sending it all to the surround and +1 keeping it in front. The centre
    // mixer then moves part of L and R into C, and the LFE is fed from the unpanned input.
    front.process (in, ChannelPick<2> (out, { ch::left, ch::right }).block());
    leftFrontRear.process (channelOf (out, ch::left), ChannelPick<2> (out, { five::surroundLeft, ch::left }).block());
    rightFrontRear.process (channelOf (out, ch::right), ChannelPick<2> (out, { five::surroundRight, ch::right }).block());
    centreMixer.process (out.getChannelPointer (ch::left), out.getChannelPointer (ch::right), out.getChannelPointer (ch::centre), n);
    lfe.process (in, out.getChannelPointer (ch::lfe), n);
}

//==============================================================================
MonoStereoTo_7_1_2_Panner::MonoStereoTo_7_1_2_Panner()
    : SurroundPannerBase ({ &rightTopBottom, &leftTopBottom, &leftSideRear, &rightSideRear }, sevenTwo::numChannels)
{
}

void MonoStereoTo_7_1_2_Panner::setFrontRear (float frontRear)
{
    leftSideRear.setValue (frontRear);
    rightSideRear.setValue (frontRear);
}

void MonoStereoTo_7_1_2_Panner::setTopBottom (float topBottom)
{
    rightTopBottom.setValue (topBottom);
    leftTopBottom.setValue (topBottom);
}

void MonoStereoTo_7_1_2_Panner::process (const Block& input, Block& output)
{
    ConstBlock in;
    Block out;
    if (! fitBlocks (input, output, in, out))
        return;

    using namespace sevenTwo;
    const auto n = out.getNumSamples();
    front.process (in, ChannelPick<2> (out, { ch::left, ch::right }).block());
    // The top parts wait in the LFE and C channels, which are written last.
    rightTopBottom.process (channelOf (out, ch::right), ChannelPick<2> (out, { ch::right, ch::lfe }).block());
    // For each side, topBottom -1 keeps the signal in front and +1 moves it all into the holding
    // channel: C for left, LFE for right.
    leftTopBottom.process (channelOf (out, ch::left), ChannelPick<2> (out, { ch::left, ch::centre }).block());
    leftSideRear.process (channelOf (out, ch::left), ChannelPick<3> (out, { rearLeft, ch::left, sideLeft }).block());
    rightSideRear.process (channelOf (out, ch::right), ChannelPick<3> (out, { rearRight, ch::right, sideRight }).block());
    // The held top parts go to the top side channels before C and LFE are overwritten below.
    copyChannel (out.getChannelPointer (topSideLeft), out.getChannelPointer (ch::centre), n);
    copyChannel (out.getChannelPointer (topSideRight), out.getChannelPointer (ch::lfe), n);
    centreMixer.process (out.getChannelPointer (ch::left), out.getChannelPointer (ch::right), out.getChannelPointer (ch::centre), n);
    // Overwrites the holding LFE channel with the input's LFE feed.
    lfe.process (in, out.getChannelPointer (ch::lfe), n);
}

//==============================================================================
MonoStereoTo_7_1_4_Panner::MonoStereoTo_7_1_4_Panner()
    : SurroundPannerBase ({ &rightTopBottom, &leftTopBottom, &leftSideRear, &rightSideRear,
                            &topLeftFrontRear, &topRightFrontRear },
                          sevenFour::numChannels)
{
}

void MonoStereoTo_7_1_4_Panner::setFrontRear (float frontRear)
{
    leftSideRear.setValue (frontRear);
    rightSideRear.setValue (frontRear);
    topLeftFrontRear.setValue (frontRear);
    topRightFrontRear.setValue (frontRear);
}

void MonoStereoTo_7_1_4_Panner::setTopBottom (float topBottom)
{
    rightTopBottom.setValue (topBottom);
    leftTopBottom.setValue (topBottom);
}

void MonoStereoTo_7_1_4_Panner::process (const Block& input, Block& output)
{
    ConstBlock in;
    Block out;
    if (! fitBlocks (input, output, in, out))
        return;

    using namespace sevenFour;
    const auto n = out.getNumSamples();
    front.process (in, ChannelPick<2> (out, { ch::left, ch::right }).block());
    // The top parts wait in the LFE and C channels, which are written last.
    rightTopBottom.process (channelOf (out, ch::right), ChannelPick<2> (out, { ch::right, ch::lfe }).block());
    leftTopBottom.process (channelOf (out, ch::left), ChannelPick<2> (out, { ch::left, ch::centre }).block());
    leftSideRear.process (channelOf (out, ch::left), ChannelPick<3> (out, { rearLeft, ch::left, sideLeft }).block());
    rightSideRear.process (channelOf (out, ch::right), ChannelPick<3> (out, { rearRight, ch::right, sideRight }).block());
    // The held top parts are split between top rear and top front by frontRear, -1 sending them
    // all to the rear, before C and LFE are overwritten.
    topLeftFrontRear.process (channelOf (out, ch::centre), ChannelPick<2> (out, { topRearLeft, topFrontLeft }).block());
    topRightFrontRear.process (channelOf (out, ch::lfe), ChannelPick<2> (out, { topRearRight, topFrontRight }).block());
    centreMixer.process (out.getChannelPointer (ch::left), out.getChannelPointer (ch::right), out.getChannelPointer (ch::centre), n);
    lfe.process (in, out.getChannelPointer (ch::lfe), n);
}

} // namespace zorv
