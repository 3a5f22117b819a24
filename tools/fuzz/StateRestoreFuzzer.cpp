// libFuzzer target: a saved state from the fuzzer restored into a prepared processor, driven as
// a Linux host drives it (this thread is the host's; JUCE's message thread runs apart), then
// a few blocks of audio. A crash, a sanitizer report, a hang or a sample that is not a finite
// number is a finding. Built only by scripts/build-fuzz.sh (clang, -DQUIVET_BUILD_FUZZ=ON).
//
// The custom mutator works on the object API (tools/fuzz/StateMutator.h), so most inputs pass
// the FlatBuffers verifier and reach the restore's own checks; a quarter of the mutations are
// libFuzzer's byte-level ones, which exercise the verifier.

#include "StateMutator.h"

#include "source/plugin/MainPluginProcessor.h"
#include "source/plugin/PluginStateBuffer.h"

#include "tests/support/TestMessageThread.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" size_t LLVMFuzzerMutate (uint8_t* data, size_t size, size_t maxSize);

namespace
{
constexpr double sampleRate = 8000.0; // small, so that many points stay cheap to allocate
constexpr int blockSize = 256;

struct Harness
{
    Harness()
    {
        spdlog::set_level (spdlog::level::off);
        quivet::test::TestMessageThread::start();
    }
};

void settle()
{
    for (int i = 0; i < 4; ++i)
        quivet::test::drainMessageThread();
}

void renderAndCheck (MainPluginProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Harness harness;

    auto processor = std::make_unique<MainPluginProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    settle();

    processor->setStateInformation (data, (int) size);
    settle();

    if (processor->getDelayLineList().getNumDelayLines() > DelayLineList::maximumPoints)
        std::abort();

    renderAndCheck (*processor);

    // And once more, as a host saves what it restored and restores that.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    settle();
    renderAndCheck (*processor);

    processor.reset();

    // libFuzzer ends the process with exit(). Registered once JUCE's own statics exist, this runs
    // before they go: the message thread shuts JUCE down and is joined while all is still there.
    static const bool stopsAtExit = (std::atexit ([] { quivet::test::TestMessageThread::stop(); }) == 0);
    juce::ignoreUnused (stopsAtExit);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator (uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    quivet::fuzz::StateMutator mutator ((juce::int64) seed);
    if (mutator.getRandom().nextInt (4) == 0)
        return LLVMFuzzerMutate (data, size, maxSize);

    auto unpacked = PluginStateBuffer::unpack (data, size);
    auto state = unpacked != nullptr ? std::move (unpacked) : std::make_unique<flat::PluginStateT> (mutator.makeState());
    mutator.mutate (*state);

    const auto packed = PluginStateBuffer::pack (*state);
    if (packed.getSize() > maxSize)
        return LLVMFuzzerMutate (data, size, maxSize);

    std::memcpy (data, packed.getData(), packed.getSize());
    return packed.getSize();
}
