// The processor through the built module in the command-line host: taps of the default state,
// the play head, every supported layout, the state through the VST3 wrapper, and what plug-in
// validators do to an instance.

#include "source/plugin/PluginStateBuffer.h"

#include "support/DefaultFilterResponse.h"
#include "support/HostProcess.h"
#include "support/ScopedTemporaryFolder.h"
#include "tools/host/TestSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using quivet::test::builtModule;
using quivet::test::linesOf;
using quivet::test::defaultFilterResponse;
using quivet::test::runHost;
using quivet::test::ScopedTemporaryFolder;

namespace
{
// These are the rates the tests expect when no --rate is given. Every index below assumes it; for
// example, a quarter bar at 120 BPM in 4/4 is 0.5 s, which is 24000 samples.
constexpr double sampleRate = 48000.0;
// sin3dB at 50 %: dry and wet gain sin(pi/4).
const double halfGain = std::sin (juce::MathConstants<double>::pi / 4.0);

// The render subcommand and the built module's path come first, so each test passes only its own
// options.
juce::StringArray renderArguments (const juce::StringArray& extra)
{
    juce::StringArray arguments { "render", builtModule().getFullPathName() };
    arguments.addArray (extra);
    return arguments;
}

/** The samples the host printed with --peaks: channel -> index -> value. */
std::map<int, std::map<int, double>> peaksOf (const juce::String& output)
{
    std::map<int, std::map<int, double>> peaks;
    for (const auto& line : linesOf (output))
    {
        if (! line.startsWith ("sample ch="))
            continue;
        // Each field is read from the text after its key; getIntValue stops at the first
        // non-digit, so the fields after it do not affect the number.
        const auto channel = line.fromFirstOccurrenceOf ("ch=", false, false).getIntValue();
        const auto index = line.fromFirstOccurrenceOf ("index=", false, false).getIntValue();
        const auto value = line.fromFirstOccurrenceOf ("value=", false, false).getDoubleValue();
        // A repeated channel and index overwrites the earlier value instead of adding a second
        // entry.
        peaks[channel][index] = value;
    }
    return peaks;
}

/** The plug-in's own bytes inside a state file of the host: the component's state without the
    JUCE wrapper's trailer. */
juce::MemoryBlock componentStateOf (const juce::File& hostStateFile)
{
    juce::MemoryBlock file;
    hostStateFile.loadFileAsData (file);
    // The host's state file is JUCE binary XML. An unreadable file or a missing IComponent child
    // gives an empty block, which then fails to unpack or to compare equal.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (file.getData(), (int) file.getSize());
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());

    const juce::String magic ("JUCEPrivateData");
    const auto size = component.getSize();
    const auto* bytes = static_cast<const char*> (component.getData());
    // The trailer is recognised only by the magic at the very end. The size check guarantees that
    // the 16 bytes before the magic exist before they are read.
    if (size >= (size_t) magic.length() + 16 && juce::String (bytes + size - (size_t) magic.length(), (size_t) magic.length()) == magic)
    {
        juce::uint64 privateSize = 0;
        // The private data's length is the 8 bytes just before the magic, copied in host byte
        // order.
        std::memcpy (&privateSize, bytes + size - (size_t) magic.length() - 8, 8);
        // This strips the magic, the 16 bytes before it and the private data. For example, a
        // 100-byte block with the 15-character magic and a private size of 20 keeps 100 - 15 - 16
        // - 20 = 49 bytes.
        component.setSize (size - (size_t) magic.length() - 16 - (size_t) privateSize);
    }
    return component;
}

/** A state file in the host's format holding the plug-in's own bytes as the component state. */
void writeHostStateFile (const juce::File& file, const juce::MemoryBlock& pluginState)
{
    // The layout mirrors what componentStateOf reads. It carries no trailer, so the whole
    // component state is the plug-in's bytes.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (state, data);
    file.replaceWithData (data.getData(), data.getSize());
}
} // namespace

//==============================================================================================
TEST (ProcessorEndToEnd, DefaultStateSoundsFourTapsAfterTheDryImpulse)
{
    // 2.1 s is 100800 samples, which covers the last tap at 96000 and its spread. The 0.01
    // threshold is why exactly four samples per tap are expected.
    const auto result = runHost (renderArguments ({ "--seconds", "2.1", "--peaks", "0.01" }));
    ASSERT_TRUE (result.ok()) << result.output;
    // With pitch off the module reports no latency, so the dry impulse is expected at index 0 and
    // each tap at its exact quarter-bar index.
    EXPECT_TRUE (linesOf (result.output).contains ("latency samples: 0")) << result.output;

    const auto peaks = peaksOf (result.output);
    // These are the first four samples of an impulse through the default filters; each tap's peaks
    // are compared against them in order.
    const auto response = defaultFilterResponse (sampleRate, 4);
    for (int channel = 0; channel < 2; ++channel)
    {
        ASSERT_EQ (peaks.count (channel), 1u) << result.output;
        const auto& samples = peaks.at (channel);
        ASSERT_EQ (samples.count (0), 1u) << result.output;
        // At the default 50 % mix the dry gain is sin(pi/4), about 0.7071.
        EXPECT_NEAR (samples.at (0), halfGain, 2.0e-6);

        for (const auto tap : { 24000, 48000, 72000, 96000 })
        {
            for (int i = 0; i < 4; ++i)
            {
                ASSERT_EQ (samples.count (tap + i), 1u) << "tap " << tap << " + " << i << "\n" << result.output;
                // Sample i after a tap should be the wet gain times the i-th sample of the filter
                // response.
                EXPECT_NEAR (samples.at (tap + i), halfGain * response[(size_t) i], 2.0e-6) << "tap " << tap << " + " << i;
            }
            // Nothing before a tap.
            EXPECT_EQ (samples.count (tap - 1), 0u);
        }
    }
}

TEST (ProcessorEndToEnd, PitchOnReportsItsLatencyAndDelaysDryAndTapsAlike)
{
    // 2.6 s leaves room for the last tap at 96000 plus the pitch latency.
    const auto result = runHost (renderArguments ({ "--seconds", "2.6", "--param", "Pitch Enabled=1", "--find-taps" }));
    ASSERT_TRUE (result.ok()) << result.output;

    // If the latency line is missing, -1 remains and ASSERT_GT fails, instead of the test
    // comparing lags against a made-up figure.
    int latency = -1;
    std::vector<int> lags;
    for (const auto& line : linesOf (result.output))
    {
        if (line.startsWith ("latency samples after render: "))
            latency = line.fromFirstOccurrenceOf (": ", false, false).getIntValue();
        else if (line.startsWith ("dry: ") || line.startsWith ("tap "))
            lags.push_back (line.fromFirstOccurrenceOf (": ", false, false).getIntValue());
    }

    // The host learns the latency, and the dry copy and the four taps all come that much later.
    ASSERT_GT (latency, 0) << result.output;
    // With the 4800 samples that pitch reports at 48000 Hz, the expected lags are 4800, 28800,
    // 52800, 76800 and 100800.
    EXPECT_EQ (lags, (std::vector<int> { latency, latency + 24000, latency + 48000, latency + 72000, latency + 96000 })) << result.output;
}

//==============================================================================================
// A host reads the latency right after preparing and compensates with that figure from the first
// block: it must be the engine's figure then, at every rate of one instance.
struct LatencyCase
{
    std::string name;
    juce::StringArray arguments;
    bool pitchStateFile; ///< a state saved with pitch on is restored before the first preparation
    // Each rate, in the order the host renders them, paired with the latency expected right after
    // preparing at that rate.
    std::vector<std::pair<double, int>> rateAndLatency;
};

// Printing the case name keeps gtest's failure output readable instead of dumping the struct's
// bytes.
void PrintTo (const LatencyCase& c, std::ostream* os) { *os << c.name; }

class ProcessorEndToEndLatency : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P (ProcessorEndToEndLatency, HostHoldsTheEngineLatencyFromTheFirstBlockAtEveryRate)
{
    const auto& c = GetParam();
    ScopedTemporaryFolder folder;
    // 2.2 s covers the fourth point at 2.0 s plus at most 0.1 s of latency.
    auto arguments = renderArguments ({ "--seconds", "2.2", "--find-taps" });
    arguments.addArray (c.arguments);

    juce::StringArray rates;
    for (const auto& [rate, latency] : c.rateAndLatency)
        rates.add (juce::String (rate, 0));
    arguments.addArray ({ "--rates", rates.joinIntoString (",") });

    // Pitch is turned on only through the restored state, so the first preparation must already
    // see the restored value.
    if (c.pitchStateFile)
    {
        // Saved by an instance with pitch on, as a project keeps it.
        const auto file = folder.get().getChildFile ("pitch.state");
        const auto saved = runHost (renderArguments ({ "--seconds", "0.1", "--param", "Pitch Enabled=1", "--save-state", file.getFullPathName() }));
        ASSERT_TRUE (saved.ok()) << saved.output;
        arguments.addArray ({ "--load-state", file.getFullPathName() });
    }

    const auto result = runHost (arguments, 240000);
    ASSERT_TRUE (result.ok()) << result.output;

    // One section per rate, in order, each opened by "rate: <Hz>".
    std::vector<juce::StringArray> sections;
    for (const auto& line : linesOf (result.output))
    {
        // Lines before the first rate header belong to no rate and are dropped.
        if (line.startsWith ("rate: "))
            sections.emplace_back();
        else if (! sections.empty())
            sections.back().add (line);
    }
    // A section count that differs from the case's means the host stopped early or rendered
    // another set of rates.
    ASSERT_EQ (sections.size(), c.rateAndLatency.size()) << result.output;

    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto [rate, latency] = c.rateAndLatency[i];
        const auto& lines = sections[i];
        // SCOPED_TRACE labels every failure below with the rate it happened at.
        SCOPED_TRACE (juce::String (rate, 0).toStdString() + " Hz");

        // Read right after preparing, before the first block.
        EXPECT_TRUE (lines.contains ("latency samples: " + juce::String (latency))) << result.output;
        EXPECT_TRUE (lines.contains ("tail seconds: 10")) << result.output;

        // The dry copy at exactly that lag; the four points a quarter bar (half a second at 120 BPM)
        // apart after it, their peaks within the default filters' spread.
        std::vector<int> taps;
        int dry = -1;
        for (const auto& line : lines)
        {
            if (line.startsWith ("dry: "))
                dry = line.fromFirstOccurrenceOf (": ", false, false).getIntValue();
            else if (line.startsWith ("tap "))
                taps.push_back (line.fromFirstOccurrenceOf (": ", false, false).getIntValue());
        }
        EXPECT_EQ (dry, latency) << result.output;
        ASSERT_EQ (taps.size(), 4u) << result.output;
        for (size_t k = 0; k < taps.size(); ++k)
            EXPECT_NEAR (taps[k], latency + (double) (k + 1) * rate / 2.0, 2.0) << "tap " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Rates, ProcessorEndToEndLatency,
    ::testing::Values (
        LatencyCase { "PitchOnAcrossRates", { "--param", "Pitch Enabled=1" }, false, { { 44100.0, 4410 }, { 48000.0, 4800 }, { 96000.0, 9600 } } },
        LatencyCase { "PitchOnFirstPreparation", { "--param", "Pitch Enabled=1" }, false, { { 96000.0, 9600 } } },
        LatencyCase { "PitchOnFromARestoredState", {}, true, { { 48000.0, 4800 }, { 96000.0, 9600 }, { 44100.0, 4410 } } },
        LatencyCase { "PitchOffAcrossRates", {}, false, { { 44100.0, 0 }, { 48000.0, 0 }, { 96000.0, 0 } } }),
    [] (const ::testing::TestParamInfo<LatencyCase>& caseInfo) { return caseInfo.param.name; });

TEST (ProcessorEndToEnd, WithoutFiltersEachTapIsOneSampleAtTheMixGain)
{
    // With the filters off, each tap is a single sample, so the tiny threshold still admits
    // nothing but the dry sample and the four taps.
    const auto result = runHost (renderArguments ({ "--seconds", "2.1", "--peaks", "0.000001",
                                                    "--param", "Hi-Pass/Low-Pass Enabled=0" }));
    ASSERT_TRUE (result.ok()) << result.output;
    const auto peaks = peaksOf (result.output);
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto& samples = peaks.at (channel);
        // Exactly five samples per channel: the dry impulse and the four taps, with no ringing
        // around them.
        ASSERT_EQ (samples.size(), 5u) << result.output;
        for (const auto index : { 0, 24000, 48000, 72000, 96000 })
        {
            ASSERT_EQ (samples.count (index), 1u) << index << "\n" << result.output;
            EXPECT_NEAR (samples.at (index), halfGain, 2.0e-6) << index;
        }
    }
}

//==============================================================================================
// Automation as an offline host plays it, faster than real time and without pauses: a change
// set right before a block acts in that block, the same way in every render.
TEST (ProcessorEndToEnd, VolumeStepsAtBlockBoundariesActInThoseBlocksEveryTime)
{
    // Silent from just before the first tap (block 46 of 512 samples), back to 0 dB from just
    // before the second (block 93).
    const auto arguments = renderArguments ({ "--seconds", "2.1", "--peaks", "0.000001", "--param", "Hi-Pass/Low-Pass Enabled=0",
                                              "--param-at", "23552:Global Volume=0", "--param-at", "47616:Global Volume=0.5" });
    // This holds run 0's sample lines; runs 1 and 2 must reproduce them exactly.
    juce::String first;
    for (int run = 0; run < 3; ++run)
    {
        const auto result = runHost (arguments);
        ASSERT_TRUE (result.ok()) << result.output;
        const auto peaks = peaksOf (result.output);
        for (int channel = 0; channel < 2; ++channel)
        {
            ASSERT_EQ (peaks.count (channel), 1u) << result.output;
            const auto& samples = peaks.at (channel);
            std::vector<int> indices;
            for (const auto& [index, value] : samples)
            {
                indices.push_back (index);
                // The tolerance is looser than elsewhere, allowing for the volume smoothing back
                // to 0 dB.
                EXPECT_NEAR (value, halfGain, 1.0e-4) << index;
            }
            // The tap at 24000 is missing because it falls in silent block 46 (samples 23552 to
            // 24063). The tap at 48000 falls in block 93, which starts at 47616, after the volume
            // is restored.
            EXPECT_EQ (indices, (std::vector<int> { 0, 48000, 72000, 96000 })) << "run " << run << "\n" << result.output;
        }

        juce::StringArray samples;
        for (const auto& line : linesOf (result.output))
            if (line.startsWith ("sample "))
                samples.add (line);
        if (run == 0)
            first = samples.joinIntoString ("\n");
        // On run 0 this compares the lines with themselves; it guards runs 1 and 2.
        EXPECT_EQ (samples.joinIntoString ("\n"), first) << "run " << run;
    }
}

TEST (ProcessorEndToEnd, DryWetStepAtABlockBoundaryActsInThatBlockUpToTheMixersRamp)
{
    // A steady tone, half dry until sample 4096 (block 8), then all wet: the dry part fades out
    // over the mixer's own 50 ms (2400 samples) and nothing sounds until the first tap at 24000.
    constexpr int step = 4096, ramp = 2400, firstTap = 24000;
    ScopedTemporaryFolder folder;
    juce::AudioBuffer<float> input (1, 1);
    juce::String error;
    // This is the reference copy of the tone the host is told to use: 0.55 s, or 26400 samples,
    // enough to reach the first tap.
    ASSERT_TRUE (TestSignal::make ("sine:1000", sampleRate, 0.55, 1.0f, input, error)) << error;

    std::vector<juce::AudioBuffer<float>> outputs;
    for (int run = 0; run < 3; ++run)
    {
        const auto wav = folder.get().getChildFile ("run" + juce::String (run) + ".wav");
        const auto result = runHost (renderArguments ({ "--signal", "sine:1000", "--seconds", "0.55", "--out", wav.getFullPathName(),
                                                        "--param-at", juce::String (step) + ":Dry-Wet=1" }));
        ASSERT_TRUE (result.ok()) << result.output;

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> output ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&output, 0, output.getNumSamples(), 0, true, true);
        // Equal lengths ensure that output and reference are compared sample for sample at the
        // same indices.
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

        for (int channel = 0; channel < 2; ++channel)
        {
            // Before the step, each channel should be exactly the half-gain dry signal.
            for (int i = 0; i < step; ++i)
                ASSERT_NEAR (output.getSample (channel, i), halfGain * input.getSample (0, i), 1.0e-6) << i;
            // From 4096 + 2400 = 6496 to 23999 the dry part has faded out and no tap has sounded,
            // so the output must be exactly zero. The ramp itself (4096 to 6495) is not checked.
            for (int i = step + ramp; i < firstTap; ++i)
                ASSERT_EQ (output.getSample (channel, i), 0.0f) << i;
        }
        outputs.push_back (std::move (output));
    }

    // The three renders must match bit for bit, so the step lands in the same block every time.
    for (int run = 1; run < 3; ++run)
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (outputs[(size_t) run].getSample (channel, i), outputs[0].getSample (channel, i)) << "run " << run << " sample " << i;
}

//==============================================================================================
struct TempoCase
{
    std::string name;
    juce::StringArray arguments;
    // The tempo and signature the module should end up using, after any fallback, not the values
    // passed to the host.
    double bpm;
    int numerator, denominator;
};

void PrintTo (const TempoCase& c, std::ostream* os) { *os << c.name; }

class ProcessorEndToEndTempo : public ::testing::TestWithParam<TempoCase>
{
};

TEST_P (ProcessorEndToEndTempo, TapsFollowThePlayHeadWithHostSyncOn)
{
    const auto& c = GetParam();
    // 2.6 s covers the slowest expected last point: one bar at 100 BPM in 4/4 is 115200 samples.
    auto arguments = renderArguments ({ "--seconds", "2.6", "--peaks", "0.000001", "--param", "Hi-Pass/Low-Pass Enabled=0" });
    arguments.addArray (c.arguments);
    const auto result = runHost (arguments);
    ASSERT_TRUE (result.ok()) << result.output;

    // operator[] yields an empty map if channel 0 is missing, which then fails the comparison
    // instead of throwing.
    const auto samples = peaksOf (result.output)[0];
    std::vector<int> indices;
    for (const auto& [index, value] : samples)
        indices.push_back (index);

    std::vector<int> expected { 0 };
    for (const auto bars : { 0.25, 0.5, 0.75, 1.0 })
        expected.push_back ((int) std::lround (bars * c.numerator * (4.0 / c.denominator) * 60.0 / c.bpm * sampleRate));
    EXPECT_EQ (indices, expected) << result.output;
}

INSTANTIATE_TEST_SUITE_P (
    PlayHead, ProcessorEndToEndTempo,
    ::testing::Values (TempoCase { "HostTempoAndSignature", { "--bpm", "150", "--time-signature", "3/4" }, 150.0, 3, 4 },
                       TempoCase { "HostSignatureOwnTempo", { "--bpm", "none", "--time-signature", "3/4" }, 120.0, 3, 4 },
                       TempoCase { "TempoZeroFallsBack", { "--bpm", "0", "--time-signature", "6/8" }, 120.0, 6, 8 },
                       TempoCase { "NoSignatureIsCommonTime", { "--bpm", "100", "--time-signature", "none" }, 100.0, 4, 4 },
                       TempoCase { "SignatureWithZeroIsCommonTime", { "--bpm", "100", "--time-signature", "3/0" }, 100.0, 4, 4 },
                       TempoCase { "NoPlayHead", { "--bpm", "150", "--no-playhead" }, 120.0, 4, 4 }),
    [] (const ::testing::TestParamInfo<TempoCase>& caseInfo) { return caseInfo.param.name; });

//==============================================================================================
struct LayoutCase
{
    std::string name;
    juce::String layout;
    int numOutputs;
};

void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ProcessorEndToEndLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (ProcessorEndToEndLayout, RendersDryAndTapsInTheLayout)
{
    const auto& c = GetParam();
    // 0.6 s is 28800 samples, the count the output line must report.
    const auto result = runHost (renderArguments ({ "--layout", c.layout, "--seconds", "0.6", "--peaks", "0.000001",
                                                    "--param", "Hi-Pass/Low-Pass Enabled=0" }));
    ASSERT_TRUE (result.ok()) << result.output;

    const auto lines = linesOf (result.output);
    EXPECT_TRUE (lines.contains ("output: channels=" + juce::String (c.numOutputs) + " samples=28800 nonfinite=0")) << result.output;

    // The dry impulse on the first channel at once, the first point a quarter bar later on some
    // channel, and nothing in between.
    const auto peaks = peaksOf (result.output);
    ASSERT_EQ (peaks.count (0), 1u) << result.output;
    // The smallest index on the first channel must be 0, which is where the dry impulse sits.
    EXPECT_EQ (peaks.at (0).begin()->first, 0);
    bool tapFound = false;
    for (const auto& [channel, samples] : peaks)
    {
        for (const auto& [index, value] : samples)
        {
            // The first point may land on any output channel, but no channel may hold anything
            // besides the dry sample and that point.
            EXPECT_TRUE (index == 0 || index == 24000) << "channel " << channel << " index " << index;
            tapFound = tapFound || index == 24000;
        }
    }
    EXPECT_TRUE (tapFound) << result.output;
}

INSTANTIATE_TEST_SUITE_P (
    Supported, ProcessorEndToEndLayout,
    ::testing::Values (LayoutCase { "MonoToMono", "mono:mono", 1 },
                       LayoutCase { "MonoToStereo", "mono:stereo", 2 },
                       LayoutCase { "StereoToStereo", "stereo:stereo", 2 },
                       LayoutCase { "MonoToFivePointOne", "mono:5.1", 6 },
                       LayoutCase { "StereoToFivePointOne", "stereo:5.1", 6 },
                       LayoutCase { "StereoToSevenPointOnePointTwo", "stereo:7.1.2", 10 },
                       LayoutCase { "MonoToSevenPointOnePointFour", "mono:7.1.4", 12 },
                       LayoutCase { "StereoToSevenPointOnePointFour", "stereo:7.1.4", 12 },
                       LayoutCase { "FivePointOnePassedThrough", "5.1:5.1", 6 },
                       LayoutCase { "SevenPointOnePointFourPassedThrough", "7.1.4:7.1.4", 12 }),
    [] (const ::testing::TestParamInfo<LayoutCase>& caseInfo) { return caseInfo.param.name; });

// A layout with fewer outputs than inputs (5.1 in, stereo out) must make the host report that the
// module refused it.
TEST (ProcessorEndToEnd, DownmixLayoutIsRefusedByTheModule)
{
    const auto result = runHost (renderArguments ({ "--layout", "5.1:stereo", "--seconds", "0.1" }));
    EXPECT_FALSE (result.ok());
    EXPECT_TRUE (result.output.contains ("refused the layout")) << result.output;
}

//==============================================================================================
TEST (ProcessorEndToEnd, StateGoesThroughTheWrapperAndComesBackWhole)
{
    ScopedTemporaryFolder folder;
    const auto first = folder.get().getChildFile ("first.state");
    const auto second = folder.get().getChildFile ("second.state");

    // Our own state, with points where the defaults have none.
    flat::PluginStateT state;
    state.preset = std::make_unique<flat::PresetT>();
    state.preset->dryWet = 100.0f;
    state.preset->delayLines = std::make_unique<flat::DelayLineListT>();
    // The positions are in bars. At 120 BPM in 4/4 a bar is 96000 samples, so 0.125 and 0.375
    // sound at 12000 and 36000.
    for (const auto bars : { 0.125, 0.375 })
    {
        auto point = std::make_unique<flat::DelayLineT>();
        point->position = bars;
        state.preset->delayLines->delayLines.push_back (std::move (point));
    }
    // Filters off keep each point to a single sample at full level.
    auto filtersOff = std::make_unique<flat::ParameterValueT>();
    filtersOff->type = flat::ParameterType_HiPassLowPassEnabled;
    filtersOff->value = 0.0f;
    state.preset->parameters.push_back (std::move (filtersOff));
    state.userSettings = std::make_unique<flat::UserSettingsT>();
    state.userSettings->bpm = 120.0;
    state.userSettings->hostSyncEnabled = true;
    // The packed bytes go straight into the component state with no JUCE trailer, as
    // componentStateOf returns them.
    writeHostStateFile (first, PluginStateBuffer::pack (state));

    const auto restored = runHost (renderArguments ({ "--load-state", first.getFullPathName(), "--save-state", second.getFullPathName(),
                                                      "--seconds", "0.8", "--peaks", "0.000001" }));
    ASSERT_TRUE (restored.ok()) << restored.output;

    // All wet: only the two points sound, at 12000 and 36000 samples, at full gain.
    const auto peaks = peaksOf (restored.output);
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto& samples = peaks.at (channel);
        ASSERT_EQ (samples.size(), 2u) << restored.output;
        // A dry/wet of 100 means no dry impulse at 0, and each point at gain 1.
        EXPECT_NEAR (samples.at (12000), 1.0, 1.0e-6);
        EXPECT_NEAR (samples.at (36000), 1.0, 1.0e-6);
    }

    // What the wrapper saved is the plug-in's state with the points and values restored.
    const auto saved = componentStateOf (second);
    const auto objects = PluginStateBuffer::unpack (saved.getData(), saved.getSize());
    // unpack gives null for bytes it cannot read, so the checks below stop here instead of
    // dereferencing it.
    ASSERT_NE (objects, nullptr);
    ASSERT_EQ (objects->preset->delayLines->delayLines.size(), 2u);
    EXPECT_EQ (objects->preset->delayLines->delayLines[0]->position, 0.125);
    EXPECT_EQ (objects->preset->delayLines->delayLines[1]->position, 0.375);
    EXPECT_EQ (objects->preset->dryWet, 100.0f);

    // Loading that again and saving gives the same bytes.
    const auto third = folder.get().getChildFile ("third.state");
    const auto again = runHost (renderArguments ({ "--load-state", second.getFullPathName(), "--save-state", third.getFullPathName(),
                                                   "--seconds", "0.1" }));
    ASSERT_TRUE (again.ok()) << again.output;
    // A second load and save must not change the bytes, so the saved state is a fixed point.
    EXPECT_EQ (componentStateOf (third), saved);
}

TEST (ProcessorEndToEnd, ParameterChangesTravelInTheSavedState)
{
    ScopedTemporaryFolder folder;
    const auto first = folder.get().getChildFile ("first.state");
    const auto second = folder.get().getChildFile ("second.state");

    // Parameter values given with --param are normalised to 0..1.
    const auto saving = runHost (renderArguments ({ "--param", "Global Volume=0.25", "--param", "Dry-Wet=0.8", "--save-state", first.getFullPathName(),
                                                    "--seconds", "0.1" }));
    ASSERT_TRUE (saving.ok()) << saving.output;
    const auto loading = runHost (renderArguments ({ "--load-state", first.getFullPathName(), "--save-state", second.getFullPathName(),
                                                     "--seconds", "0.1" }));
    ASSERT_TRUE (loading.ok()) << loading.output;

    const auto a = componentStateOf (first), b = componentStateOf (second);
    EXPECT_EQ (a, b);
    const auto objects = PluginStateBuffer::unpack (b.getData(), b.getSize());
    ASSERT_NE (objects, nullptr);
    // The normalised 0.8 is stored as 80 in the preset's dry/wet field.
    EXPECT_EQ (objects->preset->dryWet, 80.0f);
    // The test expects volume as the first stored parameter, since it is the only parameter
    // changed here apart from dry/wet.
    EXPECT_EQ (objects->preset->parameters[0]->type, flat::ParameterType_Volume);
    // The range's skew maps 0.5 to about 0 dB (-100 + 124 * 0.5^(1/3.22) is about 0). A normalised
    // 0.25 comes out near -19.4 dB.
    EXPECT_NEAR (objects->preset->parameters[0]->value, juce::NormalisableRange<float> (-100.0f, 24.0f, 0.01f, 3.2222712f).convertFrom0to1 (0.25f), 0.01f);
}

TEST (ProcessorEndToEnd, DamagedStateFallsBackToTheDefaultState)
{
    ScopedTemporaryFolder folder;
    const auto damaged = folder.get().getChildFile ("damaged.state");
    // A fixed seed gives the same 300 noise bytes on every run.
    juce::MemoryBlock noise (300);
    juce::Random (5).fillBitsRandomly (noise.getData(), noise.getSize());
    writeHostStateFile (damaged, noise);

    const auto result = runHost (renderArguments ({ "--load-state", damaged.getFullPathName(), "--seconds", "1.1", "--peaks", "0.000001",
                                                    "--param", "Hi-Pass/Low-Pass Enabled=0" }));
    ASSERT_TRUE (result.ok()) << result.output;
    EXPECT_TRUE (result.output.contains ("Verification of state information failed")) << result.output;
    const auto samples = peaksOf (result.output)[0];
    // 1.1 s is 52800 samples: long enough for the default taps at 24000 and 48000 but not the one
    // at 72000.
    EXPECT_EQ (samples.size(), 3u) << result.output; // dry, 24000, 48000
    EXPECT_EQ (samples.count (48000), 1u);
}

//==============================================================================================
struct ValidatorCase
{
    std::string name;
    juce::String rate;
    juce::String block;
    juce::String pattern;
};

void PrintTo (const ValidatorCase& c, std::ostream* os) { *os << c.name; }

class ProcessorEndToEndValidator : public ::testing::TestWithParam<ValidatorCase>
{
};

// What plug-in validators do: each common rate with small and large blocks (and blocks smaller
// than announced), random parameter changes and state round trips from other threads while
// the audio runs, across repeated instances.
TEST_P (ProcessorEndToEndValidator, StressedInstancesRenderFiniteAudio)
{
    const auto& c = GetParam();
    // Block patterns include sizes smaller than the announced block, such as 1 and 17. --repeat 2
    // runs two instances one after the other.
    const auto result = runHost (renderArguments ({ "--rate", c.rate, "--block", c.block, "--block-pattern", c.pattern,
                                                    "--stress", "--repeat", "2", "--realtime", "--seconds", "0.25",
                                                    "--signal", "noise", "--settle-ms", "50" }));
    ASSERT_TRUE (result.ok()) << result.output;

    // Each instance prints one stress line and one output line; these counters add them up over
    // both.
    int stressed = 0, finite = 0;
    for (const auto& line : linesOf (result.output))
    {
        if (line.startsWith ("stress: "))
        {
            EXPECT_GE (line.fromFirstOccurrenceOf ("parameter changes=", false, false).getIntValue(), 1) << line;
            EXPECT_GE (line.fromFirstOccurrenceOf ("state round trips=", false, false).getIntValue(), 1) << line;
            ++stressed;
        }
        // Only an output line ending in nonfinite=0 counts, so any NaN or infinity in an instance
        // leaves the count short.
        finite += line.startsWith ("output: ") && line.endsWith ("nonfinite=0") ? 1 : 0;
    }
    EXPECT_EQ (stressed, 2) << result.output;
    EXPECT_EQ (finite, 2) << result.output;
}

INSTANTIATE_TEST_SUITE_P (
    RatesAndBlocks, ProcessorEndToEndValidator,
    ::testing::Values (ValidatorCase { "Rate44100Block64", "44100", "64", "64,1,33,64" },
                       ValidatorCase { "Rate44100Block1024", "44100", "1024", "1024,512,17,1000" },
                       ValidatorCase { "Rate48000Block64", "48000", "64", "64,63,2" },
                       ValidatorCase { "Rate48000Block1024", "48000", "1024", "1024,1,256,999" },
                       ValidatorCase { "Rate96000Block64", "96000", "64", "64,7,64" },
                       ValidatorCase { "Rate96000Block1024", "96000", "1024", "1024,128,3,1024" }),
    [] (const ::testing::TestParamInfo<ValidatorCase>& caseInfo) { return caseInfo.param.name; });

TEST (ProcessorEndToEnd, RepeatedInstancesComeUpInTheDefaultStateEachTime)
{
    // Five instances in a row, each rendering far enough (0.6 s) to reach the first tap at 24000.
    const auto result = runHost (renderArguments ({ "--repeat", "5", "--seconds", "0.6", "--peaks", "0.000001",
                                                    "--param", "Hi-Pass/Low-Pass Enabled=0", "--settle-ms", "100" }));
    ASSERT_TRUE (result.ok()) << result.output;
    int taps = 0;
    for (const auto& line : linesOf (result.output))
        taps += line.startsWith ("sample ch=0 index=24000 ") ? 1 : 0;
    EXPECT_EQ (taps, 5) << result.output;
}
