// The processor as a Linux VST3 host drives it: the test's thread is the host's thread, JUCE's
// message thread runs apart, and an audio thread of the test's own processes blocks. These tests
// prove the outcome every time; run in the thread-sanitizer build they prove the absence of
// data races too.

#include "HostedProcessor.h"

#include "common/juce/plugins/PluginInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using quivet::test::HostedProcessor;
using quivet::test::runOnMessageThread;
using quivet::test::settle;
using Set = juce::AudioChannelSet;

void spinMicroseconds (int microseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds (microseconds);
    while (std::chrono::steady_clock::now() < end)
    {
    }
}

/** Processes blocks of noise on a thread of its own until stopped; counts samples that are not
    finite numbers. */
class AudioThread
{
public:
    AudioThread (MainPluginProcessor& p, int numChannels, int blockSize)
        : processor (p), thread ([this, numChannels, blockSize] { run (numChannels, blockSize); })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int blocks() const { return numBlocks.load(); }
    int nonFinite() const { return numNonFinite.load(); }

private:
    void run (int numChannels, int blockSize)
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (9);
        while (running)
        {
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

            if (numBlocks % 7 == 3)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++numNonFinite;
            ++numBlocks;
        }
    }

    MainPluginProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> numBlocks { 0 }, numNonFinite { 0 };
    std::thread thread;
};
} // namespace

//==============================================================================================
TEST (ProcessorThreads, BuiltAndPreparedOnTheHostThreadWhileTheMessageThreadSetsItUp)
{
    for (int i = 0; i < 20; ++i)
    {
        HostedProcessor hosted;
        hosted.prepare(); // while the deferred reset and the parameters' announcements run
        settle();
        EXPECT_EQ (hosted.getPointPositions(), (std::vector<double> { 0.25, 0.5, 0.75, 1.0 })) << i;
        EXPECT_FLOAT_EQ (hosted->getDryWetProportion(), 0.5f);
    }
}

TEST (ProcessorThreads, RestoreRacingThePendingDefaultStateAlwaysKeepsTheRestoredState)
{
    const auto state = HostedProcessor::stateWith ({ 0.375, 1.25, 2.5 }, -18.0f, 93.0);

    juce::Random random (21);
    for (int i = 0; i < 60; ++i)
    {
        HostedProcessor hosted;
        // Sometimes before, sometimes during, sometimes after the message thread's reset.
        spinMicroseconds (random.nextInt (400));
        hosted.restore (state);
        settle();

        ASSERT_EQ (hosted.getPointPositions(), (std::vector<double> { 0.375, 1.25, 2.5 })) << "round " << i;
        ASSERT_EQ (hosted.parameter (flat::ParameterType_Volume).getRealValue(), -18.0f) << "round " << i;
        ASSERT_EQ (hosted->getOwnBpm(), 93.0) << "round " << i;
    }
}

TEST (ProcessorThreads, StateSavedAndRestoredOnTheHostThreadWhileAudioRuns)
{
    // Host stereo in, 7.1.4 out; the two states prefer different outputs, so each restore
    // changes the running layout and re-prepares the processor under the audio lock.
    const auto first = HostedProcessor::stateWith ({ 0.25 }, -3.0f, 110.0, Set::create5point1());
    const auto second = HostedProcessor::stateWith ({ 0.5, 0.75 }, -9.0f, 130.0, Set::stereo());

    HostedProcessor hosted;
    settle();
    ASSERT_TRUE (hosted.setLayout (Set::stereo(), Set::create7point1point4()));
    hosted.prepare (48000.0, 256);
    settle();

    AudioThread audio (*hosted, 12, 256);
    std::atomic<bool> stopParameters { false };
    std::thread parameters ([&]
    {
        juce::Random random (4);
        const auto& all = hosted->getParameters();
        while (! stopParameters)
        {
            all[random.nextInt (all.size())]->setValueNotifyingHost (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    while (audio.blocks() == 0)
        std::this_thread::yield();

    for (int round = 0; round < 40; ++round)
    {
        juce::MemoryBlock saved;
        hosted->getStateInformation (saved);
        ASSERT_NE (PluginStateBuffer::unpack (saved.getData(), saved.getSize()), nullptr);
        hosted.restore (round % 2 == 0 ? first : second);
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    stopParameters = true;
    parameters.join();
    hosted.restore (second);
    settle();
    audio.stop();

    EXPECT_EQ (audio.nonFinite(), 0);
    EXPECT_EQ (hosted.getPointPositions(), (std::vector<double> { 0.5, 0.75 }));
    EXPECT_EQ (hosted->getPluginChannelConfiguration().getRunningChannelConfiguration().output, Set::stereo());
    EXPECT_TRUE (hosted->isPrepared());
}

TEST (ProcessorThreads, DestroyedOnTheHostThreadWithWorkQueuedForTheMessageThread)
{
    const auto state = HostedProcessor::stateWith ({ 0.5, 1.5 }, -6.0f, 100.0);
    const auto instancesBefore = zorv::getPluginInstanceCount();
    juce::Random random (8);
    for (int i = 0; i < 24; ++i)
    {
        auto hosted = std::make_unique<HostedProcessor>();
        hosted->prepare (22050.0, 256);    // queues a latency report
        hosted->restore (state);           // queues the settings for the message thread
        hosted->parameter (flat::ParameterType_PitchEnabled).setValueNotifyingHost (1.0f); // queues a callback
        ASSERT_EQ ((*hosted)->getDelayLineList().toFlat()->delayLines.size(), 2u) << i; // the points are in already
        spinMicroseconds (random.nextInt (300));
        hosted.reset();                    // while the message thread may be running any of it
    }
    settle();
    EXPECT_EQ (zorv::getPluginInstanceCount(), instancesBefore);
}

TEST (ProcessorThreads, DestroyedOnTheHostThreadWhileTheMessageThreadRestoresItsPoints)
{
    // The points' restore announces every new point to the list's subscribers on the message
    // thread; one of them holds that thread there until the host thread has begun destroying.
    struct Holder : public DelayLineList::Subscriber
    {
        void onDelayLineUpdated (int, const DelayLine* line) override
        {
            if (armed && line != nullptr && ! started.exchange (true))
            {
                entered.signal();
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
            }
        }
        std::atomic<bool> armed { false }, started { false };
        juce::WaitableEvent entered;
    };

    const auto state = HostedProcessor::stateWith ({ 0.5, 1.5, 2.5 }, -6.0f, 100.0);
    Holder holder;
    {
        auto hosted = std::make_unique<HostedProcessor>();
        settle();
        runOnMessageThread ([&] { holder.subscribe ((*hosted)->getDelayLineList()); });
        holder.armed = true;

        hosted->restore (state);
        holder.entered.wait (-1);
        hosted.reset(); // waits for the running restore, then drops what is queued
    }
    settle();
    EXPECT_TRUE (holder.started.load());
}

TEST (ProcessorThreads, ProgramChangeFromTheHostThreadIsInPlaceWhenItReturns)
{
    HostedProcessor hosted;
    settle();
    hosted.prepare();
    AudioThread audio (*hosted, 2, 512);
    for (int i = 0; i < 5; ++i)
    {
        hosted.setPoints ({ 4.0 });
        hosted->setCurrentProgram (0);
        EXPECT_EQ (hosted->getDelayLineList().toFlat()->delayLines.size(), 4u);
        EXPECT_EQ (hosted.getPointPositions(), (std::vector<double> { 0.25, 0.5, 0.75, 1.0 }));
    }
    audio.stop();
    EXPECT_EQ (audio.nonFinite(), 0);
}

// Saves taken on one thread while another restores and resets hold one whole set of points
// every time: the four of the default state or the three of the restored state.
TEST (ProcessorThreads, SavesWhileRestoresAndResetsRunAreNeverTorn)
{
    const std::vector<double> restored { 0.375, 1.25, 2.5 };
    const std::vector<double> defaults { 0.25, 0.5, 0.75, 1.0 };
    const auto state = HostedProcessor::stateWith (restored, -18.0f, 93.0);

    HostedProcessor hosted;
    settle();
    hosted.prepare (22050.0, 256); // prepared points: each swap brings memory to allocate

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, torn { 0 };
    std::thread saver ([&]
    {
        while (! stop)
        {
            const auto saved = hosted.saveObjects();
            std::vector<double> positions;
            for (const auto& point : saved->preset->delayLines->delayLines)
                positions.push_back (point->position);
            torn += (positions == restored || positions == defaults) ? 0 : 1;
            ++saves;
        }
    });

    for (int round = 0; round < 30; ++round)
    {
        if (round % 2 == 0)
            hosted.restore (state);
        else
            hosted->setCurrentProgram (0);
    }
    while (saves < 50)
        std::this_thread::yield();
    stop = true;
    saver.join();
    settle();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (hosted.getPointPositions(), defaults);
}

// The host prepares again and again with changing layouts on its own thread while the channel
// popup, on the message thread, reads what it may offer and chooses layouts. In the
// thread-sanitizer build this shows that the host's pair and the user's choice are never read
// while being written; in every build, that the pairs end consistent and the processor prepared
// for the running one.
TEST (ProcessorThreads, HostPreparesWhileTheChannelPopupOffersAndChoosesLayouts)
{
    const std::vector<std::pair<Set, Set>> hostLayouts { { Set::stereo(), Set::create7point1point4() }, { Set::mono(), Set::stereo() },
                                                         { Set::stereo(), Set::create5point1() }, { Set::mono(), Set::create7point1point2() } };
    HostedProcessor hosted;
    settle();
    auto& configuration = hosted->getPluginChannelConfiguration();

    std::atomic<bool> stop { false };
    std::atomic<int> preparations { 0 };
    std::thread host ([&]
    {
        for (size_t i = 0; ! stop; ++i)
        {
            const auto& [in, out] = hostLayouts[i % hostLayouts.size()];
            hosted.setLayout (in, out);
            hosted.prepare (48000.0, 256);
            ++preparations;
        }
    });

    int offeredTooWide = 0;
    for (int round = 0; round < 60 || preparations < 10; ++round)
    {
        runOnMessageThread ([&]
        {
            // As the popup does at every press: lists and names, then a choice from the lists.
            const auto inputs = configuration.getAvailableInputChannelSets();
            const auto outputs = configuration.getAvailableOutputChannelSets();
            for (const auto& set : inputs)
                offeredTooWide += set.size() > 2 ? 1 : 0;
            juce::ignoreUnused (configuration.getChannelSetName ({}, true), configuration.getChannelSetName ({}, false));

            if (round % 3 == 0)
                configuration.setPreferredChannelSet ({}, true);
            else if (! inputs.isEmpty())
                configuration.setPreferredChannelSet (inputs[round % inputs.size()], true);
            if (! outputs.isEmpty())
                configuration.setPreferredChannelSet (outputs[round % outputs.size()], false);
        });
    }
    stop = true;
    host.join();
    settle();

    EXPECT_EQ (offeredTooWide, 0);

    // The running pair is the one the host's and the user's pairs give, and it renders.
    const auto plugin = configuration.getPluginChannelConfiguration();
    const auto preferred = configuration.getPreferredChannelConfiguration();
    const auto running = configuration.getRunningChannelConfiguration();
    const auto expectedIn = (! preferred.input.isDisabled() && preferred.input.size() <= plugin.input.size()) ? preferred.input : plugin.input;
    EXPECT_EQ (running.input, expectedIn);
    EXPECT_LE (running.input.size(), running.output.size());
    EXPECT_LE (running.output.size(), plugin.output.size());
    EXPECT_TRUE (hosted->isPrepared());

    const auto output = hosted.process (HostedProcessor::impulse (hosted.getNumBufferChannels(), 1024), 256);
    for (const auto& hit : HostedProcessor::hits (output))
        EXPECT_TRUE (std::isfinite (hit.value));
}
