// A fixed corpus of saved states, generated and broken by the fuzz target's own mutator, through
// the restore of a prepared, running processor: none may crash, hang or leave audio that is not
// a finite number, and none may leave more points than the restore allows.

#include "HostedProcessor.h"

#include "source/plugin/SavedStateChecker.h"
#include "tools/fuzz/StateMutator.h"

#include <gtest/gtest.h>

#include <spdlog/spdlog.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using quivet::test::HostedProcessor;
using quivet::test::settle;

constexpr double sampleRate = 8000.0; // small: states with many points stay cheap
constexpr int blockSize = 256;

/** The corpus: for each seed a plausible state, the same state broken by the object mutator a
    few times over, and its bytes broken (flipped, cut, extended). */
std::vector<juce::MemoryBlock> makeCorpus (int numSeeds)
{
    std::vector<juce::MemoryBlock> corpus;
    for (int seed = 1; seed <= numSeeds; ++seed)
    {
        quivet::fuzz::StateMutator mutator (seed);
        auto state = mutator.makeState();
        corpus.push_back (PluginStateBuffer::pack (state));

        for (int round = 0; round < 3; ++round)
        {
            mutator.mutate (state);
            corpus.push_back (PluginStateBuffer::pack (state));
        }

        auto& random = mutator.getRandom();
        auto flipped = corpus.back();
        for (int i = 0; i < 8; ++i)
            static_cast<char*> (flipped.getData())[random.nextInt ((int) flipped.getSize())] ^= (char) (1 << random.nextInt (8));
        corpus.push_back (flipped);

        auto cut = corpus[corpus.size() - 4];
        cut.setSize ((size_t) random.nextInt ((int) cut.getSize()));
        corpus.push_back (cut);

        auto extended = corpus[corpus.size() - 5];
        extended.append ("\xff\x00\x7f\x80 trailing bytes", 20);
        corpus.push_back (extended);
    }
    return corpus;
}

bool rendersFinite (HostedProcessor& hosted)
{
    juce::AudioBuffer<float> input (2, 4 * blockSize);
    juce::Random random (2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    const auto output = hosted.process (input, blockSize);
    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (! std::isfinite (output.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST (StateRestoreCorpus, EveryStateRestoresIntoARunningProcessorAndRendersFiniteAudio)
{
    // Each state may bring the most points a restore allows, each building its pitch shifter:
    // a short corpus here, sanitized builds shorter still; the fuzz target runs the long haul.
#ifdef QUIVET_SANITIZED_BUILD
    constexpr int numSeeds = 3;
#else
    constexpr int numSeeds = 20;
#endif
    const auto corpus = makeCorpus (numSeeds);
    ASSERT_EQ (corpus.size(), 7u * numSeeds);

    // The restore logs every rejected value; a few thousand lines say nothing here.
    const auto level = spdlog::default_logger()->level();
    spdlog::default_logger()->set_level (spdlog::level::off);

    HostedProcessor hosted;
    settle();
    hosted.prepare (sampleRate, blockSize);
    settle();

    for (size_t i = 0; i < corpus.size(); ++i)
    {
        hosted.restore (corpus[i]);
        settle();

        ASSERT_LE (hosted->getDelayLineList().getNumDelayLines(), DelayLineList::maximumPoints) << "state " << i;
        ASSERT_TRUE (rendersFinite (hosted)) << "state " << i;

        // What it saves now restores as well.
        const auto saved = hosted.save();
        ASSERT_NE (PluginStateBuffer::unpack (saved.getData(), saved.getSize()), nullptr) << "state " << i;
    }

    spdlog::default_logger()->set_level (level);
}

TEST (StateRestoreCorpus, MutatedStatesAlwaysPassTheVerifier)
{
    // The mutator must reach the restore's own checks, not stop at the verifier.
    for (int seed = 1; seed <= 30; ++seed)
    {
        quivet::fuzz::StateMutator mutator (seed);
        auto state = mutator.makeState();
        for (int round = 0; round < 4; ++round)
        {
            mutator.mutate (state);
            const auto bytes = PluginStateBuffer::pack (state);
            ASSERT_TRUE (PluginStateBuffer::verify (bytes.getData(), bytes.getSize())) << "seed " << seed << " round " << round;
        }
    }
}
