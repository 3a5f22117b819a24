// The command-line host's render, picture, tap report and validator checks, through whatever
// module is built: every expectation here holds for any effect that passes audio when bypassed.

#include "support/HostProcess.h"
#include "support/ScopedTemporaryFolder.h"
#include "tools/host/TestSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <ostream>

using quivet::test::builtModule;
using quivet::test::linesOf;
using quivet::test::runHost;
using quivet::test::ScopedTemporaryFolder;

namespace
{
/** The integer after `prefix` on the first line that starts with it, or -1. */
int valueAfter (const juce::StringArray& lines, const juce::String& prefix)
{
    // Only the first line that starts with the prefix counts; the rest of that line is trimmed and
    // read as an integer, so "latency samples after render: 128" gives 128. Callers treat a
    // negative result as "no such line".
    for (const auto& line : lines)
        if (line.startsWith (prefix))
            return line.substring (prefix.length()).trim().getIntValue();
    return -1;
}

// The "render" command, the built module and a 50 ms settle always come first; each test's own
// options are appended after them.
juce::StringArray renderArguments (const juce::StringArray& extra)
{
    juce::StringArray arguments { "render", builtModule().getFullPathName(), "--settle-ms", "50" };
    arguments.addArray (extra);
    return arguments;
}

// The rate and length go to the host as text, as a user would type them. The expected sample count
// is rate times seconds: 48000 × 0.5 = 24000, 44100 × 1 = 44100, 96000 × 0.25 = 24000.
struct WavCase
{
    const char* name;
    const char* rate;
    const char* seconds;
    double expectedRate;
    int expectedSamples;
};

// Lets GoogleTest name a failing case by its name rather than dumping the struct's bytes.
void PrintTo (const WavCase& c, std::ostream* os) { *os << c.name; }

class HostRenderWav : public ::testing::TestWithParam<WavCase>
{
};

TEST_P (HostRenderWav, ImpulseRenderWritesAStereoFloatWavOfTheSignalsLength)
{
    const auto& param = GetParam();
    ScopedTemporaryFolder folder;
    // The "out" subfolder is not made here, so the render has to write into a folder that does not
    // exist yet.
    const auto wav = folder.get().getChildFile ("out/impulse.wav");

    const auto result = runHost (renderArguments ({ "--signal", "impulse", "--rate", param.rate, "--seconds", param.seconds,
                                                    "--out", wav.getFullPathName() }));
    ASSERT_TRUE (result.ok()) << result.output;
    const auto lines = linesOf (result.output);
    // The exact line the host prints: two channels, the whole length, and no non-finite samples.
    EXPECT_TRUE (lines.contains ("output: channels=2 samples=" + juce::String (param.expectedSamples) + " nonfinite=0")) << result.output;
    EXPECT_TRUE (lines.contains ("wrote: " + wav.getFullPathName())) << result.output;

    juce::WavAudioFormat format;
    // The reader takes ownership of the released stream, and deletes it itself if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, param.expectedSamples);
    EXPECT_EQ (reader->sampleRate, param.expectedRate);
    // The file must be 32-bit IEEE float, not integer PCM.
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
}

INSTANTIATE_TEST_SUITE_P (Lengths, HostRenderWav,
                          ::testing::Values (WavCase { "HalfASecondAt48k", "48000", "0.5", 48000.0, 24000 },
                                             WavCase { "OneSecondAt44k1", "44100", "1", 44100.0, 44100 },
                                             WavCase { "QuarterSecondAt96k", "96000", "0.25", 96000.0, 24000 }),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (HostRenderPicture, PngHasTheDefaultSizeForTwoLanesOrTheSizeAskedAndIsTheSameEveryTime)
{
    ScopedTemporaryFolder folder;
    const auto first = folder.get().getChildFile ("first.png");
    const auto second = folder.get().getChildFile ("second.png");
    const auto small = folder.get().getChildFile ("small.png");

    // The same demo render, written to two files, so the bytes can be compared at the end.
    for (const auto& png : { first, second })
    {
        const auto result = runHost (renderArguments ({ "--signal", "demo", "--seconds", "1", "--png", png.getFullPathName() }));
        ASSERT_TRUE (result.ok()) << result.output;
        EXPECT_TRUE (linesOf (result.output).contains ("wrote: " + png.getFullPathName())) << result.output;
    }
    // An explicit size overrides the default one, whatever the number of lanes.
    const auto result = runHost (renderArguments ({ "--signal", "impulse", "--seconds", "1", "--png", small.getFullPathName(),
                                                    "--png-size", "640x300" }));
    ASSERT_TRUE (result.ok()) << result.output;

    const auto picture = juce::ImageFileFormat::loadFrom (first);
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 1600);
    // The default picture is 1600 wide, and 84 px plus 200 px for each of the two output lanes, so
    // 484 px high.
    EXPECT_EQ (picture.getHeight(), 84 + 2 * 200);

    const auto smallPicture = juce::ImageFileFormat::loadFrom (small);
    ASSERT_TRUE (smallPicture.isValid());
    EXPECT_EQ (smallPicture.getWidth(), 640);
    EXPECT_EQ (smallPicture.getHeight(), 300);

    // The files are compared byte for byte, so any difference in drawing or encoding between runs
    // fails the test.
    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a));
    ASSERT_TRUE (second.loadFileAsData (b));
    EXPECT_TRUE (a == b) << "two renders of the same input drew different pictures";
}

struct BypassCase
{
    const char* name;
    const char* signal; ///< a built-in signal, or "file" for a WAV the test writes
};

void PrintTo (const BypassCase& c, std::ostream* os) { *os << c.name; }

class HostTapsWhenBypassed : public ::testing::TestWithParam<BypassCase>
{
};

TEST_P (HostTapsWhenBypassed, TheOnlyCopyIsTheDrySignalAtTheReportedLatency)
{
    ScopedTemporaryFolder folder;
    // A built-in signal is named directly; the "file" case replaces these arguments with "--in"
    // and a WAV path.
    juce::StringArray input { "--signal", GetParam().signal };
    if (juce::String (GetParam().signal) == "file")
    {
        // Noise bursts of different lengths: not a signal the host can make itself.
        juce::AudioBuffer<float> samples (1, 72000);
        samples.clear();
        // The fixed seed makes the noise the same on every run.
        juce::Random random (3);
        // Bursts of 480, 2400 and 96 samples start at 0, 9000 and 30000, all inside the buffer.
        // Their amplitude stays within ±0.4.
        for (const auto& [start, length] : { std::pair { 0, 480 }, std::pair { 9000, 2400 }, std::pair { 30000, 96 } })
            for (int i = 0; i < length; ++i)
                samples.setSample (0, start + i, 0.4f * (random.nextFloat() * 2.0f - 1.0f));

        const auto wav = folder.get().getChildFile ("bursts.wav");
        juce::WavAudioFormat format;
        // The writer is mono, 48 kHz, 32 bits, with no metadata, and it owns the released stream.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (wav.createOutputStream().release(), 48000.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()));
        // Destroying the writer finishes the file before the host reads it.
        writer.reset();
        input = { "--in", wav.getFullPathName() };
    }

    auto arguments = renderArguments ({ "--bypass", "--find-taps", "--seconds", "1.5" });
    arguments.addArray (input);
    const auto result = runHost (arguments);
    ASSERT_TRUE (result.ok()) << result.output;

    const auto lines = linesOf (result.output);
    // Reads the latency the host reports after rendering. A missing line gives -1 and stops the
    // test at the next check.
    const auto latency = valueAfter (lines, "latency samples after render:");
    ASSERT_GE (latency, 0) << result.output;
    // With bypass on, the input must come back once, delayed by exactly that latency, at unity
    // gain on both channels.
    EXPECT_TRUE (lines.contains ("dry: " + juce::String (latency) + " samples, gain 1.000, channels 1.000 1.000")) << result.output;
    EXPECT_TRUE (lines.contains ("taps: 0")) << result.output;
    // Checks that no individual tap is listed either, not only that the count line says zero.
    EXPECT_FALSE (result.output.contains ("tap 1:")) << result.output;
}

INSTANTIATE_TEST_SUITE_P (Inputs, HostTapsWhenBypassed,
                          ::testing::Values (BypassCase { "Impulse", "impulse" }, BypassCase { "Demo", "demo" },
                                             BypassCase { "NoiseBurstsFromAFile", "file" }),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (HostTaps, DemoOnsetsAreReportedAtTheNotes)
{
    const auto result = runHost (renderArguments ({ "--signal", "demo", "--find-taps" }));
    ASSERT_TRUE (result.ok()) << result.output;
    // The exact onset positions, in samples, that the host finds in its own demo signal.
    EXPECT_TRUE (linesOf (result.output).contains ("input onsets: 0 6000 12000")) << result.output;
}

TEST (HostValidatorChecks, ParametersAndStateChangingWhileAudioRunsAcrossRepeatedInstancesGiveFiniteOutput)
{
    // Three repeated instances, each rendering in real time. The block pattern includes odd sizes,
    // down to a single sample, while parameters and state change.
    const auto result = runHost (renderArguments ({ "--stress", "--repeat", "3", "--realtime", "--seconds", "0.3",
                                                    "--signal", "noise", "--block-pattern", "512,37,1,256" }));
    ASSERT_TRUE (result.ok()) << result.output;

    const auto lines = linesOf (result.output);
    int runs = 0, finiteRenders = 0, stressed = 0;
    for (const auto& line : lines)
    {
        // Counts the "run k of 3" lines, one for each instance.
        runs += line.startsWith ("run ") && line.endsWith (" of 3") ? 1 : 0;
        // 14400 samples is 0.3 s at 48 kHz; each run must print this exact line, with no
        // non-finite output.
        finiteRenders += line == "output: channels=2 samples=14400 nonfinite=0" ? 1 : 0;
        if (line.startsWith ("stress: "))
        {
            // Each worker finishes at least one operation, and the plug-in always has at least
            // the bypass parameter.
            EXPECT_GE (line.fromFirstOccurrenceOf ("parameter changes=", false, false).getIntValue(), 1) << line;
            EXPECT_GE (line.fromFirstOccurrenceOf ("state round trips=", false, false).getIntValue(), 1) << line;
            // The stress report names its seed, and the runs are expected to use seed 1.
            EXPECT_TRUE (line.endsWith ("seed=1")) << line;
            ++stressed;
        }
    }
    // Each of the three counts must equal the number of repeats: one of every line per instance.
    EXPECT_EQ (runs, 3) << result.output;
    EXPECT_EQ (finiteRenders, 3) << result.output;
    EXPECT_EQ (stressed, 3) << result.output;
}

TEST (HostCommandLine, HelpDescribesTheAnalysisAndValidatorOptions)
{
    const auto result = runHost ({ "help" });
    ASSERT_TRUE (result.ok()) << result.output;
    // "--png " keeps its trailing space, so "--png-size" alone does not satisfy it.
    for (auto* option : { "--find-taps", "--png ", "--png-size", "--tap-threshold", "--random-params", "--state-round-trips",
                          "--stress", "--repeat", "--realtime", "--block-pattern", "--param-at", "--rates", "non-finite" })
        EXPECT_TRUE (result.output.contains (option)) << option;
}

TEST (HostCommandLine, BadValuesAreRefusedBeforeLoading)
{
    // Each entry is a malformed or out-of-range value for one option: a zero, negative, missing or
    // non-numeric part.
    for (const auto& bad : { juce::StringArray { "--repeat", "0" }, juce::StringArray { "--png-size", "640" },
                             juce::StringArray { "--tap-threshold", "0" }, juce::StringArray { "--seconds", "-1" },
                             juce::StringArray { "--block-pattern", "0,512" }, juce::StringArray { "--param-at", "Volume=0" },
                             juce::StringArray { "--param-at", "-5:Volume=0" }, juce::StringArray { "--param-at", "100:Volume" },
                             juce::StringArray { "--rates", "48000,0" }, juce::StringArray { "--rates", "44100,x" } })
    {
        const auto result = runHost (renderArguments (bad));
        // The process must start and run to its end; exit code 2 together with the usage text
        // marks a refusal of the command line.
        EXPECT_TRUE (result.started && result.finished);
        EXPECT_EQ (result.exitCode, 2u) << bad.joinIntoString (" ") << "\n" << result.output;
        EXPECT_TRUE (result.output.contains ("usage:")) << bad.joinIntoString (" ");
    }
}
} // namespace
