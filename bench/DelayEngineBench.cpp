// Cost of the delay engine: blocks through DelayLineList::process for 1 to 128 delay points,
// stereo into stereo and stereo into 7.1.4, pitch off and on (+7 semitones), in 512- and
// 64-sample blocks at 48 kHz; the points spread over 10 s, filters, panning and the meters on,
// as a busy session has them. Run with repetitions (--benchmark_repetitions=5
// --benchmark_report_aggregates_only=true): the machine may be busy with other work.
//
// Counters of runEngine:
//   core_pct        share of one core the block takes in real time (the thread's CPU time over
//                   the block's duration);
//   pct_per_point   the same per point;
//   alloc_MB_pt     heap the engine holds per point once audio has run (mallinfo2), measured
//                   from an unprepared, empty list: the points and whatever the list holds
//                   for all of them, shared memory divided by the number of points;
//   rss_MB_pt       the same as resident memory (/proc/self/statm);
//   pitch_alloc_MB, pitch_rss_MB  what one point's pitch shifter holds (measured alone: see
//                   pitchShifterMemory);
//   alloc_MB_pt_ex_pitch, rss_MB_pt_ex_pitch  per point without its pitch shifter.
// fullList: the time and heap of a restore of DelayLineList::maximumPoints stereo points
// prepared at 48 kHz, pitch off. pitchShifterMemory: one pitch shifter's memory.
// plainJuceChain: a plain chain of the JUCE blocks (delay line, gain, two state-variable
// filters) per point, as a reference.
#include "source/dsp/DelayLineList.h"
#include "source/dsp/PitchShifter.h"

#include "tests/support/StandInContext.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace
{
using Set = juce::AudioChannelSet;
constexpr double sampleRate = 48000.0;

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** Heap in use and resident memory, bytes. */
struct Memory
{
    double allocated = 0.0;
    double resident = 0.0;

    /** Freed heap is handed back first, so that what follows is measured on fresh pages. */
    static Memory now (bool trimFirst = true)
    {
        Memory memory;
#if defined(__GLIBC__)
        if (trimFirst)
            malloc_trim (0);
        const auto info = mallinfo2();
        memory.allocated = (double) (info.uordblks + info.hblkhd);
#endif
        long pages = 0, residentPages = 0;
        if (auto* file = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (file, "%ld %ld", &pages, &residentPages) != 2)
                residentPages = 0;
            std::fclose (file);
        }
        memory.resident = (double) residentPages * (double) sysconf (_SC_PAGESIZE);
        return memory;
    }

    Memory operator- (const Memory& other) const { return { allocated - other.allocated, resident - other.resident }; }
};

/** One pitch shifter as a stereo point at 48 kHz prepares it. */
std::unique_ptr<PitchShifter> makeShifter()
{
    auto shifter = std::make_unique<PitchShifter>();
    shifter->prepare ({ sampleRate, 512, 2 });
    return shifter;
}

/** What one point's pitch shifter holds, measured once per process after a first one has
    set up whatever the engine's library keeps for all. */
const Memory& getShifterMemory()
{
    static const Memory memory = []
    {
        makeShifter().reset();
        const auto before = Memory::now();
        auto shifter = makeShifter();
        const auto grown = Memory::now (false) - before;
        shifter.reset();
        return grown;
    }();
    return memory;
}

using quivet::test::StandInContext;

void runEngine (benchmark::State& state, const Set& out, bool pitch)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto numPoints = (int) state.range (0);
    const auto blockSize = (int) state.range (1);
    const Set in = Set::stereo();
    const auto& shifterMemory = getShifterMemory();

    StandInContext context;
    auto& list = context.list;

    const auto before = Memory::now();
    list.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) out.size() }, { in, out });
    for (int i = 0; i < numPoints; ++i)
        list.createDelayLine (flat::ParameterType_Pan, 0.05 + 4.95 * i / numPoints, (float) i / (float) numPoints);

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

    // Noise in the input channels; the copy into the bus each block is part of the figure (the
    // processor hands over its own buffer).
    juce::AudioBuffer<float> input (out.size(), blockSize), bus (out.size(), blockSize);
    input.clear();
    juce::Random random (1);
    for (int c = 0; c < in.size(); ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    const juce::AudioPlayHead::TimeSignature fourFour { 4, 4 };

    const auto runBlock = [&]
    {
        bus.makeCopyOf (input, true);
        auto block = juce::dsp::AudioBlock<float> (bus);
        list.process (block, fourFour, 120.0);
        benchmark::DoNotOptimize (bus.getReadPointer (0));
    };

    // Past the pitch shifters' start and the first pass over the memory.
    for (int i = 0; i < (int) (0.25 * sampleRate) / blockSize; ++i)
        runBlock();

    const auto start = threadCpuSeconds();
    for (auto _ : state)
        runBlock();
    const auto cpuSeconds = threadCpuSeconds() - start;

    const auto grown = Memory::now (false) - before;

    const auto percent = 100.0 * cpuSeconds / ((double) state.iterations() * blockSize / sampleRate);
    state.counters["core_pct"] = percent;
    state.counters["pct_per_point"] = percent / numPoints;
    state.counters["alloc_MB_pt"] = grown.allocated / numPoints / 1.0e6;
    state.counters["rss_MB_pt"] = grown.resident / numPoints / 1.0e6;
    state.counters["pitch_alloc_MB"] = shifterMemory.allocated / 1.0e6;
    state.counters["pitch_rss_MB"] = shifterMemory.resident / 1.0e6;
    state.counters["alloc_MB_pt_ex_pitch"] = (grown.allocated / numPoints - shifterMemory.allocated) / 1.0e6;
    state.counters["rss_MB_pt_ex_pitch"] = (grown.resident / numPoints - shifterMemory.resident) / 1.0e6;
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

    const auto start = threadCpuSeconds();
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
    const auto percent = 100.0 * (threadCpuSeconds() - start) / ((double) state.iterations() * blockSize / sampleRate);
    state.counters["core_pct"] = percent;
    state.counters["pct_per_point"] = percent / numPoints;
}

/** A restore of the largest list: maximumPoints points of stereo into stereo at 48 kHz, pitch
    off, built and prepared as a restore does (one swap), then released. Its time is what the
    host's thread waits. */
void fullList (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const Set in = Set::stereo();
    StandInContext context;
    auto& list = context.list;
    list.prepare ({ sampleRate, 512, 2 }, { in, in });

    Memory grown;
    for (auto _ : state)
    {
        const auto before = Memory::now();
        DelayLineList::Points points;
        for (int i = 0; i < DelayLineList::maximumPoints; ++i)
            points.push_back (std::make_unique<DelayLine> (context.getParameters(), 0.05 * i));
        list.replaceDelayLines (std::move (points));
        state.PauseTiming();
        grown = Memory::now (false) - before;
        list.removeAllDelayLines();
        state.ResumeTiming();
    }
    state.counters["alloc_MB"] = grown.allocated / 1.0e6;
    state.counters["rss_MB"] = grown.resident / 1.0e6;
    state.counters["alloc_MB_pt"] = grown.allocated / 1.0e6 / DelayLineList::maximumPoints;
    state.counters["rss_MB_pt"] = grown.resident / 1.0e6 / DelayLineList::maximumPoints;
}

/** One pitch shifter's memory, as runEngine subtracts it. */
void pitchShifterMemory (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (getShifterMemory());
    state.counters["alloc_MB"] = getShifterMemory().allocated / 1.0e6;
    state.counters["rss_MB"] = getShifterMemory().resident / 1.0e6;
}

} // namespace

// Each case runs a fixed stretch of audio, so that its set-up (up to maximumPoints pitch
// shifters) runs once per repetition: 2 s in 512-sample blocks, 1 s in 64-sample blocks.
int main (int argc, char** argv)
{
    struct Output { const char* name; Set set; };
    const Output outputs[] = { { "stereo_to_stereo", Set::stereo() }, { "stereo_to_7_1_4", Set::create7point1point4() } };

    for (const auto pitch : { false, true })
        for (const auto& output : outputs)
            for (const auto blockSize : { 512, 64 })
                for (const auto points : { 1, 4, 16, 64, 128 })
                {
                    const auto name = std::string ("runEngine/") + output.name + (pitch ? "_pitch_on" : "_pitch_off");
                    const auto seconds = blockSize == 512 ? 2.0 : 1.0;
                    const auto run = [set = output.set, pitch] (benchmark::State& state) { runEngine (state, set, pitch); };
                    benchmark::RegisterBenchmark (name.c_str(), run)
                        ->Args ({ points, blockSize })
                        ->ArgNames ({ "points", "block" })
                        ->Iterations ((benchmark::IterationCount) (seconds * sampleRate / blockSize))
                        ->Unit (benchmark::kMicrosecond);
                }

    benchmark::RegisterBenchmark ("plainJuceChain", plainJuceChain)->Arg (64)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("fullList", fullList)->Iterations (1)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("pitchShifterMemory", pitchShifterMemory)->Iterations (1);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
