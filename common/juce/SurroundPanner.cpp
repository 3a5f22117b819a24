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

ConstBlock channelOf (const Block& block, int index) noexcept
{
    return ConstBlock (block.getSingleChannelBlock ((size_t) index));
}

/** Up to three channels of a block, in any order, as a block of their own (no allocation). The
    pointers live here, so the view must not outlive this object. */
class ChannelPick
{
public:
    ChannelPick (const Block& block, const int* indices, size_t count) noexcept
        : numChannels (std::min (count, pointers.size())), numSamples (block.getNumSamples())
    {
        for (size_t i = 0; i < numChannels; ++i)
            pointers[i] = block.getChannelPointer ((size_t) indices[i]);
    }

    Block block() noexcept { return Block (pointers.data(), numChannels, numSamples); }

private:
    std::array<float*, 3> pointers {};
    size_t numChannels;
    size_t numSamples;
};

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

float limitControl (float value, float minimum, float maximum) noexcept
{
    if (std::isnan (value))
        return 0.0f;
    return juce::jlimit (minimum, maximum, value);
}

float limitPan (float value) noexcept { return limitControl (value, -1.0f, 1.0f); }

juce::dsp::ProcessSpec makeSpec (const juce::dsp::ProcessSpec& processSpec, int numChannels)
{
    return { processSpec.sampleRate, std::max (1u, processSpec.maximumBlockSize), (juce::uint32) numChannels };
}

void runStage (juce::dsp::Panner<float>& stage, const ConstBlock& input, const Block& output) noexcept
{
    auto out = output;
    stage.process (juce::dsp::ProcessContextNonReplacing<float> (input, out));
}
} // namespace

//==============================================================================
void SurroundPanner::Group::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    stage.prepare (makeSpec (processSpec, 2));
}

void SurroundPanner::Group::reset() noexcept
{
    // The stage's reset snaps to its last target, so the target goes to 0 first.
    value = 0.0f;
    stage.setPan (0.0f);
    stage.reset();
}

void SurroundPanner::Group::process (const ConstBlock& input, const Block& output) noexcept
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

void SurroundPanner::Group::processThreeSpeakers (const ConstBlock& input, const Block& output) noexcept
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
    leftStage.setPan (-1.0f);
    rightStage.setPan (1.0f);
}

void SurroundPanner::CentreMixer::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    const auto stageSpec = makeSpec (processSpec, 2);
    leftStage.prepare (stageSpec);
    rightStage.prepare (stageSpec);
    scratch.setSize (2, (int) stageSpec.maximumBlockSize);
    scratch.clear();
}

void SurroundPanner::CentreMixer::setCentre (float centre) noexcept
{
    leftStage.setPan (-1.0f + 2.0f * centre);
    rightStage.setPan (1.0f - 2.0f * centre);
}

void SurroundPanner::CentreMixer::setRule (juce::dsp::PannerRule rule) noexcept
{
    leftStage.setRule (rule);
    rightStage.setRule (rule);
}

void SurroundPanner::CentreMixer::reset() noexcept
{
    leftStage.reset();
    rightStage.reset();
    scratch.clear();
}

void SurroundPanner::CentreMixer::process (float* left, float* right, float* centre, size_t numSamples) noexcept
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
void SurroundPanner::LfeFeed::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    gain.setRampDurationSeconds (0.0);
    gain.prepare (makeSpec (processSpec, 1));
}

void SurroundPanner::LfeFeed::process (const ConstBlock& input, float* lfe, size_t numSamples) noexcept
{
    auto out = Block (&lfe, 1, numSamples);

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
bool SurroundPanner::setLayout (const ChannelConfiguration& configuration)
{
    impl = createPannerImpl (configuration);
    return impl != nullptr;
}

void SurroundPanner::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    if (impl != nullptr)
        impl->prepare (processSpec);
}

void SurroundPanner::process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();

    if (enabled)
    {
        if (impl != nullptr)
            impl->process (context);
        else
            output.clear();
        return;
    }

    output.clear();
    const auto numChannels = std::min (input.getNumChannels(), output.getNumChannels());
    const auto numSamples = std::min (input.getNumSamples(), output.getNumSamples());
    for (size_t c = 0; c < numChannels; ++c)
        copyChannel (output.getChannelPointer (c), input.getChannelPointer (c), numSamples);

    // Unpanned, a mono source sits in the middle: on both front channels.
    if (input.getNumChannels() == 1 && output.getNumChannels() >= 2)
        copyChannel (output.getChannelPointer (1), input.getChannelPointer (0), numSamples);
}

void SurroundPanner::setPan (float pan) noexcept
{
    if (impl != nullptr)
        impl->setPan (limitPan (pan));
}

void SurroundPanner::setFrontRear (float frontRear) noexcept
{
    if (impl != nullptr)
        impl->setFrontRear (limitPan (frontRear));
}

void SurroundPanner::setTopBottom (float topBottom) noexcept
{
    if (impl != nullptr)
        impl->setTopBottom (limitPan (topBottom));
}

void SurroundPanner::setCentre (float centre) noexcept
{
    if (impl != nullptr)
        impl->setCentre (limitControl (centre, 0.0f, 1.0f));
}

void SurroundPanner::setLfeGain (float gainLinear) noexcept
{
    if (impl != nullptr)
        impl->setLfeGain (limitControl (gainLinear, 0.0f, std::numeric_limits<float>::max()));
}

void SurroundPanner::setRule (juce::dsp::PannerRule rule) noexcept
{
    if (impl != nullptr)
        impl->setRule (rule);
}

void SurroundPanner::reset() noexcept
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
void MonoStereoPanner::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    pan.prepare (processSpec);
}

void MonoStereoPanner::process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    const auto numSamples = std::min (input.getNumSamples(), output.getNumSamples());
    const auto numOutputs = std::min<size_t> (output.getNumChannels(), 2);
    if (numOutputs == 0)
        return;
    pan.process (input.getSubBlock (0, numSamples), output.getSubBlock (0, numSamples).getSubsetChannelBlock (0, numOutputs));
}

void MonoStereoPanner::setPan (float value) noexcept { pan.setValue (value); }
void MonoStereoPanner::setRule (juce::dsp::PannerRule rule) noexcept { pan.setRule (rule); }
void MonoStereoPanner::reset() noexcept { pan.reset(); }

//==============================================================================
void SurroundPassthrough::process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    const auto numChannels = std::min (input.getNumChannels(), output.getNumChannels());
    const auto numSamples = std::min (input.getNumSamples(), output.getNumSamples());
    for (size_t c = 0; c < numChannels; ++c)
        copyChannel (output.getChannelPointer (c), input.getChannelPointer (c), numSamples);
}

//==============================================================================
const SurroundRouting& SurroundRouting::fivePointOne()
{
    constexpr int surroundLeft = 4, surroundRight = 5;
    static const SurroundRouting routing {
        6,
        {
            { Control::frontRear, ch::left, { surroundLeft, ch::left, 0 }, 2 },
            { Control::frontRear, ch::right, { surroundRight, ch::right, 0 }, 2 },
        },
        {},
    };
    return routing;
}

const SurroundRouting& SurroundRouting::sevenPointOnePointTwo()
{
    constexpr int sideLeft = 4, sideRight = 5, rearLeft = 6, rearRight = 7, topSideLeft = 8, topSideRight = 9;
    // The top parts wait in the LFE and C channels, which are written last.
    static const SurroundRouting routing {
        10,
        {
            { Control::topBottom, ch::right, { ch::right, ch::lfe, 0 }, 2 },
            { Control::topBottom, ch::left, { ch::left, ch::centre, 0 }, 2 },
            { Control::frontRear, ch::left, { rearLeft, ch::left, sideLeft }, 3 },
            { Control::frontRear, ch::right, { rearRight, ch::right, sideRight }, 3 },
        },
        {
            { ch::centre, topSideLeft },
            { ch::lfe, topSideRight },
        },
    };
    return routing;
}

const SurroundRouting& SurroundRouting::sevenPointOnePointFour()
{
    constexpr int sideLeft = 4, sideRight = 5, topFrontLeft = 6, topFrontRight = 7, topRearLeft = 8, topRearRight = 9,
                  rearLeft = 10, rearRight = 11;
    // The top parts wait in the LFE and C channels, which are written last.
    static const SurroundRouting routing {
        12,
        {
            { Control::topBottom, ch::right, { ch::right, ch::lfe, 0 }, 2 },
            { Control::topBottom, ch::left, { ch::left, ch::centre, 0 }, 2 },
            { Control::frontRear, ch::left, { rearLeft, ch::left, sideLeft }, 3 },
            { Control::frontRear, ch::right, { rearRight, ch::right, sideRight }, 3 },
            { Control::frontRear, ch::centre, { topRearLeft, topFrontLeft, 0 }, 2 },
            { Control::frontRear, ch::lfe, { topRearRight, topFrontRight, 0 }, 2 },
        },
        {},
    };
    return routing;
}

//==============================================================================
RoutedSurroundPanner::RoutedSurroundPanner (const SurroundRouting& routingToUse)
    : routing (routingToUse),
      groups (routingToUse.routes.size())
{
}

void RoutedSurroundPanner::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    front.prepare (processSpec);
    for (auto& group : groups)
        group.prepare (processSpec);
    centreMixer.prepare (processSpec);
    lfe.prepare (processSpec);
}

void RoutedSurroundPanner::setPan (float pan) noexcept { front.setValue (pan); }
void RoutedSurroundPanner::setFrontRear (float frontRear) noexcept { setValues (SurroundRouting::Control::frontRear, frontRear); }
void RoutedSurroundPanner::setTopBottom (float topBottom) noexcept { setValues (SurroundRouting::Control::topBottom, topBottom); }
void RoutedSurroundPanner::setCentre (float centre) noexcept { centreMixer.setCentre (centre); }
void RoutedSurroundPanner::setLfeGain (float gainLinear) noexcept { lfe.setGain (gainLinear); }

void RoutedSurroundPanner::setValues (SurroundRouting::Control control, float value) noexcept
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (routing.routes[i].control == control)
            groups[i].setValue (value);
}

void RoutedSurroundPanner::setRule (juce::dsp::PannerRule rule) noexcept
{
    front.setRule (rule);
    for (auto& group : groups)
        group.setRule (rule);
}

void RoutedSurroundPanner::reset() noexcept
{
    front.reset();
    for (auto& group : groups)
        group.reset();
    centreMixer.reset();
    lfe.reset();
}

void RoutedSurroundPanner::process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    if (output.getNumChannels() < routing.numOutputChannels)
    {
        jassertfalse; // prepared for another layout
        output.clear();
        return;
    }

    const auto n = std::min (input.getNumSamples(), output.getNumSamples());
    const auto in = input.getSubBlock (0, n);
    const auto out = output.getSubBlock (0, n);

    constexpr int frontPair[] { ch::left, ch::right };
    front.process (in, ChannelPick (out, frontPair, 2).block());

    for (size_t i = 0; i < groups.size(); ++i)
    {
        const auto& route = routing.routes[i];
        groups[i].process (channelOf (out, route.input), ChannelPick (out, route.outputs.data(), (size_t) route.numOutputs).block());
    }

    for (const auto& copy : routing.copies)
        copyChannel (out.getChannelPointer ((size_t) copy.to), out.getChannelPointer ((size_t) copy.from), n);

    centreMixer.process (out.getChannelPointer (ch::left), out.getChannelPointer (ch::right), out.getChannelPointer (ch::centre), n);
    lfe.process (in, out.getChannelPointer (ch::lfe), n);
}

} // namespace zorv
