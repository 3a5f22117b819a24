// Cost of metering one block on the audio thread, and of the queue alone.
#include "common/juce/LevelMeter.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

namespace
{
// Times LevelMeter::process on one 512-sample block of range(0) channels (2 or 12 as registered).
// Every 64 blocks timing is paused for a timerCallback, so the message thread's drain still runs
// but stays out of the figure.
void meterBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto numChannels = (int) state.range (0);
    constexpr int blockSize = 512;

    LevelMeter meter;
    meter.prepareToPlay (numChannels);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    // A fixed ramp in place of noise: (i * 7 + c) % 100 / 100 - 0.5 gives values from -0.5 to
    // 0.49; for example, i = 1 and c = 0 give -0.43.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (c, i, (float) ((i * 7 + c) % 100) / 100.0f - 0.5f);

    int blocks = 0;
    for (auto _ : state)
    {
        meter.process (block);
        if (++blocks % 64 == 0)
        {
            state.PauseTiming();
            meter.timerCallback(); // the message thread's drain, not measured
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed (state.iterations() * numChannels * blockSize);
}

// Each iteration makes twelve pushes and then twelve pops, so the queue ends every iteration as it
// began; items processed counts the twelve pushes.
void queuePushPop (benchmark::State& state)
{
    LevelMeter::LevelQueue queue;
    queue.reserve();
    LevelMeter::ChannelLevel level;
    for (auto _ : state)
    {
        for (int i = 0; i < 12; ++i)
            queue.push ({ i, 0.5 });
        for (int i = 0; i < 12; ++i)
            queue.pop (level);
        benchmark::DoNotOptimize (level);
    }
    state.SetItemsProcessed (state.iterations() * 12);
}
} // namespace

BENCHMARK (meterBlock)->Arg (2)->Arg (12);
BENCHMARK (queuePushPop);

BENCHMARK_MAIN();
