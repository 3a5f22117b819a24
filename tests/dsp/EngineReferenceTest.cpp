// The engine renders exactly what every point rendered when it kept its own delay line: the
// same sample values, bit for bit, through whatever happens while audio runs.
#include "support/StandInContext.h"
#include "support/TestMessageThread.h"

#include "reference/ReferenceVoice.h"

#include "source/dsp/DelayLineList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using quivet::reference::ReferenceVoice;
using quivet::test::runOnMessageThread;
using quivet::test::StandInContext;
using Set = juce::AudioChannelSet;
using TimeSignature = juce::AudioPlayHead::TimeSignature;

// The rate every engine, reference voice and panner here is prepared with; a scenario's seconds
// become samples through it, e.g. 3.0 s is 144000 samples.
constexpr double sampleRate = 48000.0;

/** Every point as it was: one reference voice per point, each reading the bus's input, then
    the bus cleared and their outputs added in list order. */
class ReferenceEngine
{
public:
    // Stores the piece size and layout for voices added later, then prepares every existing voice
    // again with them, so a repeated prepare reaches old and new points alike.
    void prepare (int blockSize, const zorv::ChannelConfiguration& layout)
    {
        maximumBlockSize = blockSize;
        configuration = layout;
        for (auto& [id, voice] : voices)
            voice->prepare (sampleRate, maximumBlockSize, configuration);
    }

    // A new voice is prepared with the stored size and layout before it joins; an id that already
    // has a voice gets a fresh one, the map assignment destroying the old.
    void add (int id)
    {
        auto voice = std::make_unique<ReferenceVoice>();
        voice->prepare (sampleRate, maximumBlockSize, configuration);
        voices[id] = std::move (voice);
    }

    // Erasing an id that has no voice does nothing.
    void remove (int id) { voices.erase (id); }

    void reset()
    {
        for (auto& [id, voice] : voices)
            voice->reset();
    }

    // One point's inputs for a block: the id selects the voice, and the position in bars and
    // control values go to that voice unchanged.
    struct Point
    {
        int id;
        double positionBars;
        ReferenceVoice::ControlValues values;
    };

    // The bus holds the input on entry and the mixed output on return; points must come in list
    // order and each id must have a voice, or at() throws.
    void process (juce::dsp::AudioBlock<float>& bus, const TimeSignature& timeSignature, double bpm, const std::vector<Point>& points)
    {
        const juce::ScopedNoDenormals noDenormals; // as the list, and the processor around it
        const auto numSamples = bus.getNumSamples();
        // Cuts the block into pieces of at most the prepared size, as the list does with longer
        // blocks: 1027 samples prepared for 512 become 512, 512 and 3.
        const auto pieceSize = (size_t) maximumBlockSize;
        for (size_t start = 0; start < numSamples; start += pieceSize)
        {
            auto piece = bus.getSubBlock (start, std::min (pieceSize, numSamples - start));
            // Every voice reads the untouched input first; clearing only after all have read, then
            // summing, keeps one point's output out of another's input.
            for (const auto& point : points)
                voices.at (point.id)->process (piece, timeSignature, bpm, point.positionBars, point.values);
            piece.clear();
            // Float addition depends on order, so outputs are added in the points' list order to
            // give the list's exact bits.
            for (const auto& point : points)
                voices.at (point.id)->addOutputTo (piece);
        }
    }

private:
    // Stored by prepare and used both for voices added later and as the piece size in process.
    int maximumBlockSize = 0;
    zorv::ChannelConfiguration configuration;
    // Keyed by the list's point ids; a voice's state lasts as long as its point does.
    std::map<int, std::unique_ptr<ReferenceVoice>> voices;
};

// One parameterised run: the layouts, block size, length and seed fix the whole sequence of inputs
// and edits.
struct Scenario
{
    std::string name;
    Set in, out;
    int maximumBlockSize;
    double seconds;
    int seed;
    bool longDelays = false; ///< slow tempos and far points: the 10 s limit is heard
};

// Lets gtest print a scenario by its name instead of its bytes.
void PrintTo (const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

/** Drives the engine and the reference side by side with the same input, tempo, global values
    and point edits, at random, and compares every output sample. */
class EngineMatchesReference : public ::testing::TestWithParam<Scenario>
{
protected:
    // The context is made on the message thread; the global parameter pointers are then copied, in
    // order, into the fixed-size array the reference voice reads.
    void SetUp() override
    {
        context = quivet::test::makeOnMessageThread<StandInContext>();
        parameters = DelayLine::findGlobalParameters (context->getParameters());
        for (size_t i = 0; i < parameters.size(); ++i)
            referenceParameters[i] = parameters[i];
    }

    // Destroys the context on the message thread, where it was made.
    void TearDown() override { quivet::test::destroyOnMessageThread (context); }

    DelayLineList& list() { return context->list; }

    // Both sides get the scenario's block size and layouts; the list gets as many channels as the
    // wider of input and output, e.g. six for mono into 5.1.
    void prepare()
    {
        const auto& s = GetParam();
        list().prepare ({ sampleRate, (juce::uint32) s.maximumBlockSize, (juce::uint32) std::max (s.in.size(), s.out.size()) },
                        { s.in, s.out });
        reference.prepare (s.maximumBlockSize, { s.in, s.out });
    }

    /** Mirrors the list's points after a structural change: new ones get fresh reference voices,
        gone ones lose theirs. */
    void syncPoints()
    {
        // Ids in list order, read on the message thread where the list is edited.
        std::vector<int> now;
        runOnMessageThread ([&] { now = list().getIds(); });
        // Voices of vanished points go first; then each new id gets a voice and a cached pointer
        // to its delay line, fetched on the message thread.
        for (const auto id : ids)
            if (std::find (now.begin(), now.end(), id) == now.end())
                reference.remove (id);
        for (const auto id : now)
        {
            if (std::find (ids.begin(), ids.end(), id) == ids.end())
            {
                reference.add (id);
                runOnMessageThread ([&] { lines[id] = list().getDelayLine (id); });
            }
        }
        // Kept in the list's order, which referencePoints follows when the reference sums.
        ids = now;
    }

    double randomPosition()
    {
        const auto& s = GetParam();
        // One call in twelve gives a position in (-0.5, 0]; the rest fall in [0, 2) bars, or [0,
        // 12) in the long-delay scenario.
        if (random.nextInt (12) == 0)
            return -0.5 * random.nextDouble(); // before the start: no delay
        return (s.longDelays ? 12.0 : 2.0) * random.nextDouble();
    }

    // Creates the point on the message thread, then mirrors it in the reference.
    void createPoint()
    {
        const auto position = randomPosition();
        runOnMessageThread ([&] { list().createDelayLine (position); });
        syncPoints();
    }

    enum class Edit
    {
        create, duplicate, remove, move, pointValue, globalValue, globalSwitch, tempo, timeSignature, reset, prepare
    };

    /** One edit between two blocks, as a user, a host or the editor makes them while audio
        runs; creation and moves more often than the rest, resets and preparations seldom. */
    void editAtRandom()
    {
        const auto& s = GetParam();
        // Indexes with nextInt of the size, so every branch using it first checks that ids is not
        // empty.
        const auto pick = [this] { return ids[(size_t) random.nextInt ((int) ids.size())]; };

        // Twenty entries: three each for create and move; two each for remove, point value, global
        // value, switch and tempo; one each for duplicate, time signature, reset and prepare. A
        // reset is thus 1 edit in 20.
        static const Edit weighted[] = {
            Edit::create, Edit::create, Edit::create, Edit::duplicate, Edit::remove, Edit::remove,
            Edit::move, Edit::move, Edit::move, Edit::pointValue, Edit::pointValue, Edit::globalValue,
            Edit::globalValue, Edit::globalSwitch, Edit::globalSwitch, Edit::tempo, Edit::tempo,
            Edit::timeSignature, Edit::reset, Edit::prepare,
        };
        // Continuous parameters, set per point and as global values.
        static const flat::ParameterType values[] = {
            flat::ParameterType_Volume, flat::ParameterType_Pan, flat::ParameterType_Center,
            flat::ParameterType_LFE, flat::ParameterType_FrontRear, flat::ParameterType_TopBottom,
            flat::ParameterType_HiPass, flat::ParameterType_LowPass, flat::ParameterType_Pitch,
        };
        // On/off parameters, flipped by the globalSwitch edit.
        static const flat::ParameterType switches[] = {
            flat::ParameterType_VolumeEnabled, flat::ParameterType_PanEnabled,
            flat::ParameterType_HiPassLowPassEnabled, flat::ParameterType_PitchEnabled,
        };

        switch (weighted[random.nextInt ((int) std::size (weighted))])
        {
            case Edit::create:
                // At eight points a create does nothing and is not counted.
                if (ids.size() < 8)
                {
                    createPoint();
                    ++counts.created;
                }
                break;
            case Edit::duplicate:
                // Duplicating needs a source point and stays under the same cap of eight.
                if (! ids.empty() && ids.size() < 8)
                {
                    const auto id = pick();
                    runOnMessageThread ([&] { list().duplicateDelayLine (id); });
                    syncPoints();
                    ++counts.created;
                }
                break;
            case Edit::remove:
                // Removal needs two or more points, so at least one is left to render and to pick
                // from.
                if (ids.size() > 1)
                {
                    const auto id = pick();
                    runOnMessageThread ([&] { list().removeDelayLine (id); });
                    syncPoints();
                    ++counts.removed;
                }
                break;
            case Edit::move:
                if (! ids.empty())
                {
                    const auto id = pick();
                    const auto position = randomPosition();
                    // Only the position changes, so no sync is needed; referencePoints reads the
                    // new position from the line.
                    runOnMessageThread ([&] { list().setPosition (id, position, false); });
                    ++counts.moved;
                }
                break;
            case Edit::pointValue:
                if (! ids.empty())
                {
                    const auto id = pick();
                    const auto kind = values[random.nextInt ((int) std::size (values))];
                    const auto value = random.nextFloat();
                    // Set on the line itself; the reference sees it through the line's offsets
                    // when the next block's points are built.
                    runOnMessageThread ([&] { lines.at (id)->setNormalisedValue (kind, value); });
                }
                break;
            case Edit::globalValue:
                // A host automating a global parameter: the value is there before the block.
                context->parameter (values[random.nextInt ((int) std::size (values))]).setValue (random.nextFloat());
                break;
            case Edit::globalSwitch:
                {
                    auto& parameter = context->parameter (switches[random.nextInt ((int) std::size (switches))]);
                    // Flips the switch: 0.5 or more becomes 0, anything lower becomes 1.
                    parameter.setValue (parameter.getValue() >= 0.5f ? 0.0f : 1.0f);
                }
                break;
            case Edit::tempo:
                {
                    // Includes a zero and a negative tempo, so both sides meet the same degenerate
                    // timing; long-delay runs instead draw a tempo in [20, 60) bpm.
                    static const double tempos[] = { 120.0, 60.0, 97.5, 180.0, 240.0, 40.0, 0.0, -30.0 };
                    bpm = s.longDelays ? 20.0 + 40.0 * random.nextDouble() : tempos[random.nextInt ((int) std::size (tempos))];
                    ++counts.tempoChanges;
                }
                break;
            case Edit::timeSignature:
                {
                    // The last signature has a zero denominator, and both sides are driven with it
                    // alike.
                    static const TimeSignature signatures[] = { { 4, 4 }, { 3, 4 }, { 6, 8 }, { 7, 8 }, { 5, 4 }, { 4, 0 } };
                    timeSignature = signatures[random.nextInt ((int) std::size (signatures))];
                }
                break;
            case Edit::reset:
                // The host's reset, or the start of a bypass: every point forgets, and while
                // bypassed no block reaches the points.
                list().reset();
                // Both sides reset together, so neither keeps audio the other has forgotten.
                reference.reset();
                // One reset in three is followed by 1 to 20 turns of the loop that render nothing
                // and feed no input to either side.
                skipBlocks = random.nextInt (3) == 0 ? 1 + random.nextInt (20) : 0;
                ++counts.resets;
                break;
            case Edit::prepare:
                // Re-preparing comes from one in three of these picks, one edit in sixty overall.
                if (random.nextInt (3) == 0)
                {
                    prepare(); // the host prepares again with the same settings
                    ++counts.preparations;
                }
                break;
        }
    }

    void fillInput (juce::AudioBuffer<float>& bus, int numSamples)
    {
        const auto& s = GetParam();
        // Clears every channel, so output channels beyond the input start silent.
        bus.clear();
        for (int c = 0; c < s.in.size(); ++c)
        {
            auto* samples = bus.getWritePointer (c);
            for (int i = 0; i < numSamples; ++i)
            {
                // Noise with a click now and then, different in each channel.
                samples[i] = (random.nextFloat() - 0.5f) * 0.25f;
                // About one sample in 3000 becomes a click whose height falls with the channel,
                // 0.8 on channel 1; the noise itself lies in [-0.125, 0.125).
                if (random.nextInt (3000) == 0)
                    samples[i] = 1.0f - 0.2f * (float) c;
            }
        }
        // As the processor does: a mono source on both front channels.
        if (s.in.size() == 1 && s.out.size() >= 2)
            bus.copyFrom (1, 0, bus, 0, 0, numSamples);
    }

    /** The points in list order as the reference renders them, from the values the block takes. */
    std::vector<ReferenceEngine::Point> referencePoints (const DelayLine::GlobalValues& globals) const
    {
        // One entry per point in ids order, the order the reference sums in.
        std::vector<ReferenceEngine::Point> points;
        for (const auto id : ids)
        {
            const auto* line = lines.at (id);
            const auto offsets = line->getOffsets();
            // Grid and global values are copied into zero-filled arrays of the reference's binding
            // count, so shorter sources leave the rest at zero; computeControlValues combines them
            // with the shared parameter pointers into the voice's values.
            std::array<float, ReferenceVoice::numBindings> gridValues {};
            std::copy (offsets.gridValues.begin(), offsets.gridValues.end(), gridValues.begin());
            std::array<float, ReferenceVoice::numBindings> globalValues {};
            std::copy (globals.begin(), globals.end(), globalValues.begin());
            const auto values = ReferenceVoice::computeControlValues (referenceParameters, globalValues, gridValues);
            points.push_back ({ id, line->getPosition(), values });
        }
        return points;
    }

    // Owns the list under test and the parameters; made and destroyed on the message thread.
    std::unique_ptr<StandInContext> context;
    DelayLine::GlobalParameters parameters {};
    // The same pointers as parameters, in the array form the reference voice takes.
    std::array<const TypedParameter*, ReferenceVoice::numBindings> referenceParameters {};
    ReferenceEngine reference;
    std::vector<int> ids;
    // Delay lines owned by the list, reached by id to set point values and read offsets and
    // positions.
    std::map<int, DelayLine*> lines;
    // Seeded per scenario in the test, so inputs, edits and block sizes repeat from run to run.
    juce::Random random;
    double bpm = 120.0;
    TimeSignature timeSignature { 4, 4 };
    // Loop turns still to pass over after a reset; zero means render.
    int skipBlocks = 0;

    // Tallies checked at the end to show the random run exercised each kind of edit.
    struct
    {
        int created = 0, removed = 0, moved = 0, tempoChanges = 0, resets = 0, preparations = 0, pitchBlocks = 0;
    } counts;
};

TEST_P (EngineMatchesReference, EverySampleOfEveryBlock)
{
    const auto& s = GetParam();
    // All randomness comes from this seed, drawn in a fixed order, so a failure replays from the
    // scenario name.
    random.setSeed (s.seed);
    prepare();
    // Four points to start, so edits that need a point have one.
    for (int i = 0; i < 4; ++i)
        createPoint();
    if (s.longDelays)
        bpm = 30.0;

    const auto numChannels = std::max (s.in.size(), s.out.size());
    // Twice the prepared size plus three makes the list render in three pieces, the last of three
    // samples: 512 gives 1027 = 512 + 512 + 3, and 7 gives 17.
    const auto longest = 2 * s.maximumBlockSize + 3;
    juce::AudioBuffer<float> bus (numChannels, longest), expected (numChannels, longest);

    // e.g. 13 s gives 624000 samples.
    const auto total = (long long) (s.seconds * sampleRate);
    long long done = 0;
    int blocks = 0;
    bool pitchSwitchedOn = false;
    while (done < total)
    {
        // An edit before one block in six, or one in forty in the long-delay scenario, so its slow
        // tempo and far positions hold across many blocks.
        if (random.nextInt (s.longDelays ? 40 : 6) == 0)
            editAtRandom();

        // Pitch on from a third of the way, whatever the edits did before.
        if (! pitchSwitchedOn && done >= total / 3)
        {
            context->parameter (flat::ParameterType_PitchEnabled).setValue (1.0f);
            pitchSwitchedOn = true;
        }

        // A skipped turn advances neither done nor blocks, so edits keep being drawn until
        // rendering resumes; a reset during the skip draws a new count.
        if (skipBlocks > 0)
        {
            --skipBlocks;
            continue;
        }

        // Mostly blocks of 1 to the prepared size, small ones often; now and then a longer
        // one, which the list renders in pieces.
        int numSamples = 0;
        // One turn in eight each gives 1 sample, 1 to 16 samples, or exactly the prepared size;
        // case 3 gives the longest block one time in twenty; the rest are random up to the
        // prepared size.
        switch (random.nextInt (8))
        {
            case 0:  numSamples = 1; break;
            case 1:  numSamples = 1 + random.nextInt (16); break;
            case 2:  numSamples = s.maximumBlockSize; break;
            case 3:  numSamples = random.nextInt (20) == 0 ? longest : 1 + random.nextInt (s.maximumBlockSize); break;
            default: numSamples = 1 + random.nextInt (s.maximumBlockSize); break;
        }

        fillInput (bus, numSamples);
        // Both buffers hold the same input, silent channels included.
        expected.makeCopyOf (bus, true);

        // Globals are read once and handed to both sides, so no parameter can differ between them
        // within the block.
        const auto globals = DelayLine::readGlobalValues (parameters);
        // Counts blocks with pitch on, which must exceed ten by the end.
        counts.pitchBlocks += globals[DelayLine::pitchEnabledBinding] >= 0.5f ? 1 : 0;
        const auto outputs = [&] (juce::AudioBuffer<float>& buffer)
        {
            // Only the output channels and the block's length are processed and compared; stereo
            // into 7.1.4 gives twelve channels.
            return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) s.out.size()).getSubBlock (0, (size_t) numSamples);
        };
        auto busBlock = outputs (bus);
        auto expectedBlock = outputs (expected);

        // The reference gets the points as the list holds them now, with the same globals, tempo
        // and signature.
        reference.process (expectedBlock, timeSignature, bpm, referencePoints (globals));
        list().process (busBlock, timeSignature, bpm, globals);

        for (int c = 0; c < s.out.size(); ++c)
        {
            const auto* got = bus.getReadPointer (c);
            const auto* want = expected.getReadPointer (c);
            // memcmp compares bits, so -0 against +0, or NaNs with different bits, count as
            // different.
            if (std::memcmp (got, want, (size_t) numSamples * sizeof (float)) == 0)
                continue;
            int i = 0;
            // A channel that differs has a first differing float; it is found here and reported
            // with the block, its length and its start in samples.
            while (std::memcmp (got + i, want + i, sizeof (float)) == 0)
                ++i;
            FAIL() << "block " << blocks << " (" << numSamples << " samples from " << done << "), channel " << c
                   << ", sample " << i << ": " << got[i] << " instead of " << want[i];
        }

        done += numSamples;
        ++blocks;
    }

    // The scenario did what it is there for.
    EXPECT_GT (blocks, 100);
    // These minimums hold for the listed seeds because the draw sequence is fixed; changing a seed
    // or the order of draws changes what each run exercises.
    EXPECT_GE (counts.created, 3);
    EXPECT_GE (counts.removed, 1);
    EXPECT_GE (counts.moved, 3);
    EXPECT_GE (counts.tempoChanges, 1);
    EXPECT_GE (counts.resets, 1);
    EXPECT_GT (counts.pitchBlocks, 10);
}

// Each scenario runs under its own name via the last argument; seeds differ, so the two plain
// stereo cases see different edits, and 0.4 s at blocks of at most 17 samples still gives far more
// than 100 blocks.
INSTANTIATE_TEST_SUITE_P (
    Layouts, EngineMatchesReference,
    ::testing::Values (
        Scenario { "StereoToStereo", Set::stereo(), Set::stereo(), 512, 3.0, 1 },
        Scenario { "StereoToStereoOtherEvents", Set::stereo(), Set::stereo(), 512, 3.0, 7 },
        Scenario { "StereoTo7_1_4", Set::stereo(), Set::create7point1point4(), 512, 3.0, 2 },
        Scenario { "StereoTo7_1_4SmallBlocks", Set::stereo(), Set::create7point1point4(), 64, 1.5, 3 },
        Scenario { "MonoToStereo", Set::mono(), Set::stereo(), 256, 2.0, 4 },
        Scenario { "MonoTo5_1", Set::mono(), Set::create5point1(), 128, 1.5, 5 },
        Scenario { "StereoTo7_1_2", Set::stereo(), Set::create7point1point2(), 300, 1.5, 6 },
        Scenario { "PreparedForSevenSamples", Set::stereo(), Set::stereo(), 7, 0.4, 8 },
        Scenario { "TenSecondLimit", Set::stereo(), Set::stereo(), 512, 13.0, 9, true }),
    [] (const ::testing::TestParamInfo<Scenario>& caseInfo) { return caseInfo.param.name; });

} // namespace

namespace
{
// Every panner against its former self: random controls before every block (pan enabled and
// disabled too), blocks of any length up to the prepared size, resets now and then.
TEST (PannersMatchReference, EverySampleForEveryLayoutPair)
{
    struct Pair { Set in, out; };
    // Mono and stereo into layouts up to 7.1.4, surround into the same surround, and stereo into
    // quad.
    const Pair pairs[] = {
        { Set::mono(), Set::mono() },
        { Set::mono(), Set::stereo() },
        { Set::stereo(), Set::stereo() },
        { Set::mono(), Set::create5point1() },
        { Set::stereo(), Set::create5point1() },
        { Set::mono(), Set::create7point1point2() },
        { Set::stereo(), Set::create7point1point2() },
        { Set::mono(), Set::create7point1point4() },
        { Set::stereo(), Set::create7point1point4() },
        { Set::create5point1(), Set::create5point1() },
        { Set::create7point1point4(), Set::create7point1point4() },
        { Set::stereo(), Set::quadraphonic() },
    };
    // Every block is 1 to 256 samples long.
    constexpr int maximumBlockSize = 256;

    for (const auto& pair : pairs)
    {
        const auto what = pair.in.getDescription() + " => " + pair.out.getDescription();
        zorv::SurroundPanner panner;
        quivet::reference::SurroundPanner reference;
        // setLayout's result must agree with what the reference's prepare reports for the same
        // layouts.
        const auto found = panner.setLayout ({ pair.in, pair.out });
        panner.prepare ({ sampleRate, maximumBlockSize, (juce::uint32) pair.out.size() });
        EXPECT_EQ (found, reference.prepare (maximumBlockSize, { pair.in, pair.out }, sampleRate)) << what;

        // Seed from the channel counts, e.g. 206 for stereo into 5.1; no two listed pairs give the
        // same seed.
        juce::Random random (pair.in.size() * 100 + pair.out.size());
        juce::AudioBuffer<float> input (pair.in.size(), maximumBlockSize), output (pair.out.size(), maximumBlockSize),
            expected (pair.out.size(), maximumBlockSize);

        // 400 blocks per pair, with input noise in [-0.5, 0.5).
        for (int block = 0; block < 400; ++block)
        {
            const auto numSamples = 1 + random.nextInt (maximumBlockSize);
            for (int c = 0; c < input.getNumChannels(); ++c)
                for (int i = 0; i < numSamples; ++i)
                    input.setSample (c, i, random.nextFloat() - 0.5f);

            // Values that stay for a while, so that the smoothing arrives as well as moves.
            if (random.nextInt (8) == 0)
            {
                // Pan enabled five times in six; pan, front-rear and top-bottom in [-1, 1), centre
                // in [0, 1), LFE gain zero one time in four and otherwise in [0, 2).
                const auto enabled = random.nextInt (6) != 0;
                const auto pan = random.nextFloat() * 2.0f - 1.0f, frontRear = random.nextFloat() * 2.0f - 1.0f;
                const auto topBottom = random.nextFloat() * 2.0f - 1.0f, centre = random.nextFloat();
                const auto lfe = random.nextInt (4) == 0 ? 0.0f : random.nextFloat() * 2.0f;
                panner.setEnabled (enabled);
                reference.setEnabled (enabled);
                panner.setPan (pan);
                reference.setPan (pan);
                panner.setTopBottom (topBottom);
                reference.setTopBottom (topBottom);
                panner.setFrontRear (frontRear);
                reference.setFrontRear (frontRear);
                panner.setCentre (centre);
                reference.setCentre (centre);
                panner.setLfeGain (lfe);
                reference.setLfeGain (lfe);
            }
            // A reset about once in 50 blocks, on both.
            if (random.nextInt (50) == 0)
            {
                panner.reset();
                reference.reset();
            }

            const auto in = juce::dsp::AudioBlock<float> (input).getSubBlock (0, (size_t) numSamples);
            auto out = juce::dsp::AudioBlock<float> (output).getSubBlock (0, (size_t) numSamples);
            auto want = juce::dsp::AudioBlock<float> (expected).getSubBlock (0, (size_t) numSamples);
            // The panner writes into a separate output block; the reference reads the same input
            // and writes into expected.
            panner.process (juce::dsp::ProcessContextNonReplacing<float> (in, out));
            reference.process (in, want);

            // Exact float equality here, so unlike a byte compare +0 equals -0.
            for (int c = 0; c < output.getNumChannels(); ++c)
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i)) << what << ", block " << block << ", channel " << c
                                                                                   << ", sample " << i;
        }
    }
}
} // namespace
