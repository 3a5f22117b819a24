// Cost of the delay engine: one block through DelayLineList::process for 1 to 64 delay points,
// stereo into stereo and stereo into 7.1.4, pitch off and on (+7 semitones), in 512- and
// 64-sample blocks at 48 kHz; the points spread over 10 s, filters, panning and the meters on,
// as a busy session has them. Counters:
//   core_percent   share of one core the block takes in real time (CPU time / block duration);
//   per_point_pct  the same per point;
//   delay_MB_per_point, pitch_MB_per_point, other_MB_per_point  memory a point holds: its
//                  delay memory, its pitch shifter (heap growth while one is configured), and
//                  the rest of the heap growth a new point brings;
//   total_MB       (fullList) the heap a list of DelayLineList::maximumPoints stereo points
//                  prepared at 48 kHz holds, pitch shifters included.
// A plain chain of the JUCE blocks (delay line, gain, two state-variable filters) runs as a
// reference in plainJuceChain.
#include "source/dsp/DelayLineList.h"
#include "source/dsp/PitchShifter.h"
#include "source/plugin/MainParameter.h"
#include "source/plugin/MainPluginProcessor.h"
#include "source/plugin/PluginContext.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace
{
using Set = juce::AudioChannelSet;
constexpr double sampleRate = 48000.0;

using Clock = std::chrono::steady_clock;

/** core_percent: the time a block took as a share of the block's duration in real time;
    per_point_pct: the same per point. */
void setLoadCounters (benchmark::State& state, Clock::duration elapsed, int blockSize, int numPoints)
{
    const auto secondsPerBlock = std::chrono::duration<double> (elapsed).count() / (double) state.iterations();
    const auto percent = 100.0 * secondsPerBlock / (blockSize / sampleRate);
    state.counters["core_percent"] = percent;
    state.counters["per_point_pct"] = percent / numPoints;
}

std::size_t heapInUse()
{
#if defined(__GLIBC__)
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

// The global parameters with the processor's kinds and defaults; callbacks are left out (the
// benchmark applies changes itself).
class BenchContext : public PluginContext
{
public:
    BenchContext()
    {
        for (const auto& d : MainPluginProcessor::getParameterDefinitions())
        {
            auto* p = parameters.add (std::make_unique<MainParameter> (d.type, TypedParameter::getDefaultRange (d.type),
                                                                       d.defaultValue, d.inverted, 1, MainParameter::OnChange {}));
            pointers.add (p);
        }
    }

    DelayLineList& getDelayLineList() override { return list; }
    const juce::Array<juce::AudioProcessorParameter*>& getParameters() const override { return pointers; }
    SettingsValues& getSettingsValues() override { std::abort(); }
    juce::ApplicationCommandManager& getCommandManager() override { std::abort(); }
    LevelMeter& getLevelMeter() override { std::abort(); }
    StartupOptions& getStartupOptions() override { std::abort(); }
    PluginChannelConfiguration& getPluginChannelConfiguration() override { std::abort(); }

    MainParameter& parameter (flat::ParameterType type)
    {
        for (auto* p : parameters)
            if (p->getType() == type)
                return *p;
        std::abort();
    }

    void setGlobal (flat::ParameterType type, float realValue)
    {
        auto& p = parameter (type);
        p.setValue (p.convertTo0to1 (realValue));
        list.notifyUpdatedMainParameter (p);
    }

    DelayLineList list { *this };

private:
    juce::OwnedArray<MainParameter> parameters;
    juce::Array<juce::AudioProcessorParameter*> pointers;
};

void runEngine (benchmark::State& state, const Set& out, bool pitch)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto numPoints = (int) state.range (0);
    const auto blockSize = (int) state.range (1);
    const Set in = Set::stereo();

    BenchContext context;
    auto& list = context.list;
    list.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) out.size() }, { in, out });

    const auto heapBefore = heapInUse();
    for (int i = 0; i < numPoints; ++i)
        list.createDelayLine (flat::ParameterType_Pan, 0.05 + 4.95 * i / numPoints, (float) i / (float) numPoints);
    const auto heapPerPoint = (double) (heapInUse() - heapBefore) / numPoints;

    // Filters that do something, pitch as asked (+7 semitones), positional controls away from 0.
    for (const auto id : list.getIds())
    {
        list.setTextValue (id, flat::ParameterType_HiPass, "80", false);
        list.setTextValue (id, flat::ParameterType_LowPass, "8000", false);
        list.setTextValue (id, flat::ParameterType_FrontRear, "30", false);
        list.setTextValue (id, flat::ParameterType_TopBottom, "20", false);
        list.setTextValue (id, flat::ParameterType_Center, "40", false);
        list.setTextValue (id, flat::ParameterType_Pitch, "7", false);
    }
    context.setGlobal (flat::ParameterType_PitchEnabled, pitch ? 1.0f : 0.0f);

    auto* line = list.getDelayLine (list.getIds().front());
    const auto delayBytes = (double) line->getDelayMemoryBytes();

    // One pitch shifter alone, configured as a point configures it.
    const auto heapBeforeShifter = heapInUse();
    auto shifter = std::make_unique<PitchShifter>();
    shifter->configure (sampleRate, in.size(), (int) (0.1 * sampleRate), (int) (0.04 * sampleRate));
    const auto shifterBytes = (double) (heapInUse() - heapBeforeShifter);
    shifter.reset();

    // Noise in the input channels; the copy into the bus each block is part of the figure (the
    // processor hands over its own buffer).
    juce::AudioBuffer<float> input (out.size(), blockSize), bus (out.size(), blockSize);
    input.clear();
    juce::Random random (1);
    for (int c = 0; c < in.size(); ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    const juce::AudioPlayHead::TimeSignature fourFour { 4, 4 };

    const auto start = Clock::now();
    for (auto _ : state)
    {
        bus.makeCopyOf (input, true);
        auto block = juce::dsp::AudioBlock<float> (bus);
        list.process (block, fourFour, 120.0);
        benchmark::DoNotOptimize (bus.getReadPointer (0));
    }
    setLoadCounters (state, Clock::now() - start, blockSize, numPoints);
    // Memory per point: its delay memory, its pitch shifter, and the rest of the heap growth a
    // point brings (block buffers, level queue, panner).
    state.counters["delay_MB_per_point"] = delayBytes / 1.0e6;
    state.counters["pitch_MB_per_point"] = shifterBytes / 1.0e6;
    state.counters["other_MB_per_point"] = (heapPerPoint - delayBytes - shifterBytes) / 1.0e6;
}

void plainJuceChain (benchmark::State& state)
{
    // Delay line, gain (no ramp), high-pass and low-pass as a JUCE processor chain; one per
    // point, no panner or meter.
    const auto numPoints = (int) state.range (0);
    constexpr int blockSize = 512;
    using Chain = juce::dsp::ProcessorChain<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>,
                                            juce::dsp::Gain<float>, juce::dsp::StateVariableTPTFilter<float>,
                                            juce::dsp::StateVariableTPTFilter<float>>;
    std::vector<std::unique_ptr<Chain>> chains;
    for (int i = 0; i < numPoints; ++i)
    {
        auto chain = std::make_unique<Chain>();
        chain->get<0>().setMaximumDelayInSamples (480000);
        chain->prepare ({ sampleRate, blockSize, 2 });
        chain->get<0>().setDelay (1000.0f + 7000.0f * i);
        chain->get<1>().setRampDurationSeconds (0.0);
        chain->get<1>().setGainLinear (0.5f);
        chain->get<2>().setType (juce::dsp::StateVariableTPTFilterType::highpass);
        chain->get<2>().setCutoffFrequency (80.0f);
        chain->get<3>().setCutoffFrequency (8000.0f);
        chains.push_back (std::move (chain));
    }

    juce::AudioBuffer<float> input (2, blockSize), scratch (2, blockSize);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    const auto start = Clock::now();
    for (auto _ : state)
    {
        const juce::ScopedNoDenormals noDenormals;
        for (auto& chain : chains)
        {
            auto in = juce::dsp::AudioBlock<float> (input);
            auto out = juce::dsp::AudioBlock<float> (scratch);
            out.copyFrom (in);
            chain->process (juce::dsp::ProcessContextReplacing<float> (out));
        }
        benchmark::DoNotOptimize (scratch.getReadPointer (0));
    }
    setLoadCounters (state, Clock::now() - start, blockSize, numPoints);
}

/** The heap the largest list a restore can make takes: maximumPoints points of stereo into
    stereo at 48 kHz, built and prepared as a restore does (one swap), then released. */
void fullList (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const Set in = Set::stereo();
    BenchContext context;
    auto& list = context.list;
    list.prepare ({ sampleRate, 512, 2 }, { in, in });

    double totalBytes = 0.0;
    for (auto _ : state)
    {
        const auto heapBefore = heapInUse();
        DelayLineList::Points points;
        for (int i = 0; i < DelayLineList::maximumPoints; ++i)
            points.push_back (std::make_unique<DelayLine> (context.getParameters(), 0.05 * i));
        list.replaceDelayLines (std::move (points));
        totalBytes = (double) (heapInUse() - heapBefore);
        list.removeAllDelayLines();
    }
    state.counters["total_MB"] = totalBytes / 1.0e6;
    state.counters["per_point_MB"] = totalBytes / 1.0e6 / DelayLineList::maximumPoints;
}

void pointCounts (benchmark::internal::Benchmark* b)
{
    for (const auto blockSize : { 512, 64 })
        for (const auto points : { 1, 4, 16, 64 })
            b->Args ({ points, blockSize });
    b->ArgNames ({ "points", "block" })->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK_CAPTURE (runEngine, stereo_to_stereo_pitch_off, Set::stereo(), false)->Apply (pointCounts);
BENCHMARK_CAPTURE (runEngine, stereo_to_7_1_4_pitch_off, Set::create7point1point4(), false)->Apply (pointCounts);
BENCHMARK_CAPTURE (runEngine, stereo_to_stereo_pitch_on, Set::stereo(), true)->Apply (pointCounts);
BENCHMARK_CAPTURE (runEngine, stereo_to_7_1_4_pitch_on, Set::create7point1point4(), true)->Apply (pointCounts);
BENCHMARK (plainJuceChain)->Arg (64)->Unit (benchmark::kMicrosecond);
BENCHMARK (fullList)->Iterations (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
