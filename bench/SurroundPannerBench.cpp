// Cost of one 512-sample block through the surround panners, controls set as a voice does.
#include "common/juce/SurroundPanner.h"

#include <benchmark/benchmark.h>

namespace
{
using Set = juce::AudioChannelSet;

// One non-replacing 512-sample block per iteration from input to output, with the panner laid out
// from in to out and prepared at 48 kHz for out.size() channels. Items processed counts samples
// per channel, not across channels.
void runPanner (benchmark::State& state, const Set& in, const Set& out)
{
    constexpr int blockSize = 512;
    zorv::SurroundPanner panner;
    panner.setLayout ({ in, out });
    panner.prepare ({ 48000.0, blockSize, (juce::uint32) out.size() });

    juce::AudioBuffer<float> input (in.size(), blockSize), output (out.size(), blockSize);
    // A sawtooth that repeats every 64 samples in every input channel: i = 0 gives -1, i = 32
    // gives 0 and i = 63 gives 31/32.
    for (int c = 0; c < input.getNumChannels(); ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, (float) ((i % 64) - 32) / 32.0f);

    auto inBlock = juce::dsp::AudioBlock<float> (input);
    auto outBlock = juce::dsp::AudioBlock<float> (output);
    float pan = -1.0f;
    for (auto _ : state)
    {
        // Pan climbs by 0.01 from -1 and wraps back to -1 once it reaches 1; front/rear takes the
        // opposite value and top/bottom half of it, so three controls change on every block.
        pan = pan >= 1.0f ? -1.0f : pan + 0.01f; // moving controls keep the ramps busy
        panner.setPan (pan);
        panner.setFrontRear (-pan);
        panner.setTopBottom (pan * 0.5f);
        panner.setCentre (0.3f);
        panner.setLfeGain (0.5f);
        panner.process (juce::dsp::ProcessContextNonReplacing<float> (inBlock, outBlock));
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

// Each capture names one case and passes its input and output channel sets to runPanner.
BENCHMARK_CAPTURE (runPanner, mono_to_stereo, Set::mono(), Set::stereo());
BENCHMARK_CAPTURE (runPanner, stereo_to_5_1, Set::stereo(), Set::create5point1());
BENCHMARK_CAPTURE (runPanner, stereo_to_7_1_2, Set::stereo(), Set::create7point1point2());
BENCHMARK_CAPTURE (runPanner, mono_to_7_1_4, Set::mono(), Set::create7point1point4());

BENCHMARK_MAIN();
