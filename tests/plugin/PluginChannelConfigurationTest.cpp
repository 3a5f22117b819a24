/*
 * Tests PluginChannelConfiguration, which holds three input/output pairs. The plugin pair is what
 * the host offers, the preferred pair is what the user chooses, and a disabled set in it means
 * automatic; the running pair is derived from both. Host pairs are upgraded from discrete channel
 * counts to named layouts, checked against the supported sets and the no-downmix rule, and logged;
 * preferred pairs narrow the running pair within what the host offers. Subscribers hear a
 * preferred notice and then a running notice on the message thread. The running-change callback
 * never runs on the host path, and a guard lets the owner hold its audio lock while the running
 * pair changes.
 */
#include "source/plugin/PluginChannelConfiguration.h"

#include "support/LogCapture.h"
#include "support/TestMessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using quivet::test::LogCapture;
using quivet::test::runOnMessageThread;
using Set = juce::AudioChannelSet;
using Pair = zorv::ChannelConfiguration;

namespace
{

// A disabled set means automatic in a preferred pair and is described as "Discrete #0".
const Set none = Set::disabled();
const Set mono = Set::mono();
const Set stereo = Set::stereo();
const Set s51 = Set::create5point1();
const Set s712 = Set::create7point1point2();
const Set s714 = Set::create7point1point4();

// Compares and prints pairs through JUCE's set descriptions, such as "5.1 Surround", so failures
// read as layout names.
std::string describe (const Set& set) { return set.getDescription().toStdString(); }
std::string describe (const Pair& pair) { return describe (pair.input) + " -> " + describe (pair.output); }

/** Records every notification, and the running-change callback, as one line each. */
struct RecordingSubscriber : PluginChannelConfiguration::Subscriber
{
    std::vector<std::string> events;

    void preferredChannelConfigurationChanged (const Pair& preferred) override
    {
        // Once any call arrives off the message thread, the flag stays false.
        onMessageThreadOnly = onMessageThreadOnly && quivet::test::isMessageThread();
        events.push_back ("preferred " + describe (preferred));
    }

    void channelConfigurationChanged (const Pair& running) override
    {
        onMessageThreadOnly = onMessageThreadOnly && quivet::test::isMessageThread();
        events.push_back ("running " + describe (running));
    }

    bool onMessageThreadOnly = true;
};

struct Fixture
{
    Fixture()
    {
        // The callback is written into the same list as the notices, so its order relative to them
        // can be checked.
        configuration.setRunningConfigurationChangedCallback ([this] { subscriber.events.push_back ("callback"); });
        // Subscribing replays the current pairs straight away, so the list is cleared and each
        // test starts empty.
        subscriber.subscribe (configuration);
        subscriber.events.clear();
    }

    // Declared before the subscriber, so the subscriber is destroyed first.
    PluginChannelConfiguration configuration;
    RecordingSubscriber subscriber;
};

} // namespace

// ---------------------------------------------------------------------------------------------

TEST (PluginChannelConfiguration, HostPairsAreUpgradedCheckedAndStored)
{
    // As the user and the editor use it: on the message thread.
    runOnMessageThread ([&]
    {
        struct Case
        {
            Pair host;
            bool accepted;
            Pair running;                               // also the stored plugin pair when accepted
            spdlog::level::level_enum level;
            std::string log;
        };

        const auto info = spdlog::level::info;
        const auto warn = spdlog::level::warn;

        // Discrete sets are upgraded by channel count (6 to 5.1, 12 to 7.1.4, 1 to mono) and
        // identical pairs pass through. Refusals are a downmix, a 5.1 input, and quadraphonic, 5.0
        // or three discrete output channels that are not on the supported list.
        const Case cases[] = {
            { { Set::discreteChannels (6), Set::discreteChannels (6) }, true, { s51, s51 }, info, "Upgraded plugin channel configuration to: 5.1 Surround -> 5.1 Surround" },
            { { Set::discreteChannels (2), Set::discreteChannels (12) }, true, { stereo, s714 }, info, "Upgraded plugin channel configuration to: Stereo -> 7.1.4 Surround" },
            { { Set::discreteChannels (1), s712 }, true, { mono, s712 }, info, "Upgraded plugin channel configuration to: Mono -> 7.1.2 Surround" },
            { { stereo, s714 }, true, { stereo, s714 }, info, "Plugin channel configuration set to: Stereo -> 7.1.4 Surround" },
            { { mono, stereo }, true, { mono, stereo }, info, "Plugin channel configuration set to: Mono -> Stereo" },
            { { mono, mono }, true, { mono, mono }, info, "Running channel configuration set to: Mono -> Mono" },
            { { none, stereo }, true, { none, stereo }, info, "Plugin channel configuration set to: Discrete #0 -> Stereo" },
            // Identical multichannel pairs pass through without consulting the lists.
            { { Set::quadraphonic(), Set::quadraphonic() }, true, { Set::quadraphonic(), Set::quadraphonic() }, info, "Plugin channel configuration set to: Quadraphonic -> Quadraphonic" },
            { { Set::create7point1(), Set::create7point1() }, true, { Set::create7point1(), Set::create7point1() }, info, "Running channel configuration set to: 7.1 Surround -> 7.1 Surround" },
            { { Set::discreteChannels (3), Set::discreteChannels (3) }, true, { Set::discreteChannels (3), Set::discreteChannels (3) }, info, "Plugin channel configuration set to: Discrete #3 -> Discrete #3" },
            { { stereo, mono }, false, {}, warn, "Downmixing is not supported" },
            { { s51, s714 }, false, {}, warn, "Input channel set not supported: 5.1 Surround" },
            { { mono, Set::quadraphonic() }, false, {}, warn, "Output channel set not supported: Quadraphonic" },
            { { stereo, Set::create5point0() }, false, {}, warn, "Output channel set not supported: 5.0 Surround" },
            { { Set::discreteChannels (2), Set::discreteChannels (3) }, false, {}, warn, "Output channel set not supported: Discrete #3" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (describe (c.host));
            LogCapture log;
            Fixture f;

            EXPECT_EQ (f.configuration.setPluginChannelConfiguration (c.host), c.accepted);
            // Every attempt is logged first with the pair as the host gave it, whether or not it
            // is accepted.
            EXPECT_TRUE (log.contains (spdlog::level::info, "Plugin channel configuration attempting to be set to: " + describe (c.host)));
            EXPECT_TRUE (log.contains (c.level, c.log)) << "missing: " << c.log;
            // With no preference the plugin and running pairs are equal; a refused pair leaves
            // both at the empty default.
            EXPECT_EQ (describe (f.configuration.getPluginChannelConfiguration()), describe (c.running));
            EXPECT_EQ (describe (f.configuration.getRunningChannelConfiguration()), describe (c.running));
            EXPECT_EQ (describe (f.configuration.getPreferredChannelConfiguration()), describe (Pair {}));

            // The host path never runs the re-preparation callback.
            const std::vector<std::string> expected = c.accepted
                ? std::vector<std::string> { "preferred " + describe (Pair {}), "running " + describe (c.running) }
                : std::vector<std::string> {};
            // Accepting notifies the preferred pair, unchanged and empty, then the running pair;
            // refusing notifies nothing.
            EXPECT_EQ (f.subscriber.events, expected);
        }
    });
}

// A host prepares the processor on its own thread: the views hear of the new pairs on the
// message thread, in order, with the values of the moment, whatever that thread is doing.
TEST (PluginChannelConfiguration, HostPairFromTheHostsThreadReachesTheSubscribersOnTheMessageThread)
{
    std::unique_ptr<Fixture> f;
    // Made on the message thread, so the subscriber belongs to that thread.
    runOnMessageThread ([&] { f = std::make_unique<Fixture>(); });
    {
        quivet::test::HeldMessageThread held;
        // While the message thread is held, the host-thread calls still return and update the
        // running pair; only the notices wait.
        ASSERT_TRUE (f->configuration.setPluginChannelConfiguration ({ stereo, s51 }));
        ASSERT_TRUE (f->configuration.setPluginChannelConfiguration ({ mono, s714 }));
        EXPECT_TRUE (f->subscriber.events.empty());
        EXPECT_EQ (describe (f->configuration.getRunningChannelConfiguration()), "Mono -> 7.1.4 Surround");
    }
    // Lets the queued notices run before the checks.
    quivet::test::drainMessageThread();

    // Each in order, with the pair in force when it arrives: none shows a pair already replaced.
    runOnMessageThread ([&]
    {
        // Both deliveries carry Mono -> 7.1.4, the pair in force when they ran, and never the
        // replaced stereo -> 5.1.
        EXPECT_EQ (f->subscriber.events, (std::vector<std::string> { "preferred Discrete #0 -> Discrete #0", "running Mono -> 7.1.4 Surround",
                                                                     "preferred Discrete #0 -> Discrete #0", "running Mono -> 7.1.4 Surround" }));
        EXPECT_TRUE (f->subscriber.onMessageThreadOnly);
        // Destroyed on the message thread, where it was made.
        f.reset();
    });
}

TEST (PluginChannelConfiguration, TheSameHostPairTwiceChangesNothingTheSecondTime)
{
    // As the user and the editor use it: on the message thread.
    runOnMessageThread ([&]
    {
        Fixture f;
        ASSERT_TRUE (f.configuration.setPluginChannelConfiguration ({ stereo, s51 }));
        f.subscriber.events.clear();

        LogCapture log;
        // Two and six discrete channels upgrade to the stereo -> 5.1 already stored, so the call
        // returns false as no change: no notices and no "set to" log.
        EXPECT_FALSE (f.configuration.setPluginChannelConfiguration ({ Set::discreteChannels (2), Set::discreteChannels (6) }));
        EXPECT_TRUE (f.subscriber.events.empty());
        EXPECT_EQ (log.countContaining ("channel configuration set to"), 0);
    });
}

// ---------------------------------------------------------------------------------------------

namespace
{

struct Step
{
    enum Kind { host, preferred, preferredInput, preferredOutput } kind;
    Pair pair;                 // for the two single-set kinds, the set is pair.input
    bool result;
    Pair expectedPreferred;
    Pair expectedRunning;
    int expectedCallbacks;     // running-change callbacks so far
};

struct Sequence
{
    const char* name;
    std::vector<Step> steps;
};

// The single-set kinds pass step.pair.input, and the flag picks input (true) or output (false).
bool apply (PluginChannelConfiguration& configuration, const Step& step)
{
    switch (step.kind)
    {
        case Step::host:            return configuration.setPluginChannelConfiguration (step.pair);
        case Step::preferred:       return configuration.setPreferredChannelConfiguration (step.pair);
        case Step::preferredInput:  return configuration.setPreferredChannelSet (step.pair.input, true);
        case Step::preferredOutput: return configuration.setPreferredChannelSet (step.pair.input, false);
    }
    // Reached only for a Kind value outside the four cases.
    return false;
}

} // namespace

TEST (PluginChannelConfiguration, PreferredPairsShapeTheRunningPair)
{
    // As the user and the editor use it: on the message thread.
    runOnMessageThread ([&]
    {
        // A preferred output no wider than the host's output runs at once and runs the callback; a
        // wider one waits until the host offers it. A mono output is raised to stereo under a
        // stereo input, and a preference outlives host changes. For example, host stereo -> 7.1.4
        // with a preferred output of 5.1 runs stereo -> 5.1 with one callback; setting the same
        // output again returns false; setting it back to automatic runs stereo -> 7.1.4 with a
        // second callback.
        const Sequence sequences[] = {
            { "a narrower preferred output runs at once, with the callback",
              { { Step::host, { stereo, s714 }, true, {}, { stereo, s714 }, 0 },
                { Step::preferredOutput, { s51, none }, true, { none, s51 }, { stereo, s51 }, 1 },
                { Step::preferredOutput, { s51, none }, false, { none, s51 }, { stereo, s51 }, 1 },
                { Step::preferredOutput, { none, none }, true, {}, { stereo, s714 }, 2 } } },

            { "a preferred output wider than the host's waits until the host offers it",
              { { Step::host, { stereo, stereo }, true, {}, { stereo, stereo }, 0 },
                { Step::preferredOutput, { s714, none }, true, { none, s714 }, { stereo, stereo }, 0 },
                { Step::host, { stereo, s714 }, true, { none, s714 }, { stereo, s714 }, 0 },
                { Step::host, { stereo, s51 }, true, { none, s714 }, { stereo, s51 }, 0 } } },

            { "a mono output is raised to a stereo preferred input",
              { { Step::host, { stereo, s714 }, true, {}, { stereo, s714 }, 0 },
                { Step::preferred, { stereo, mono }, true, { stereo, stereo }, { stereo, stereo }, 1 } } },

            { "a mono output is raised to the host's stereo input while the input is automatic",
              { { Step::host, { stereo, s51 }, true, {}, { stereo, s51 }, 0 },
                { Step::preferred, { none, mono }, true, { none, stereo }, { stereo, stereo }, 1 } } },

            { "a stereo input makes an automatic output stereo",
              { { Step::host, { stereo, s714 }, true, {}, { stereo, s714 }, 0 },
                { Step::preferredInput, { stereo, none }, true, { stereo, stereo }, { stereo, stereo }, 1 } } },

            { "a mono input under a stereo host input",
              { { Step::host, { stereo, s51 }, true, {}, { stereo, s51 }, 0 },
                { Step::preferred, { mono, s51 }, true, { mono, s51 }, { mono, s51 }, 1 },
                { Step::host, { mono, stereo }, true, { mono, s51 }, { mono, stereo }, 1 } } },

            { "unsupported preferred pairs are refused without a change",
              { { Step::host, { stereo, s714 }, true, {}, { stereo, s714 }, 0 },
                { Step::preferred, { stereo, Set::quadraphonic() }, false, {}, { stereo, s714 }, 0 },
                { Step::preferred, { s51, s714 }, false, {}, { stereo, s714 }, 0 },
                { Step::preferredOutput, { Set::create7point1(), none }, false, {}, { stereo, s714 }, 0 } } },

            { "the preferred pair outlives host changes",
              { { Step::host, { mono, s714 }, true, {}, { mono, s714 }, 0 },
                { Step::preferred, { mono, s51 }, true, { mono, s51 }, { mono, s51 }, 1 },
                { Step::host, { mono, mono }, true, { mono, s51 }, { mono, mono }, 1 },
                { Step::host, { mono, s712 }, true, { mono, s51 }, { mono, s51 }, 1 } } },
        };

        for (const auto& sequence : sequences)
        {
            SCOPED_TRACE (sequence.name);
            // A fresh fixture per sequence, so state and callback counts do not carry across
            // sequences.
            Fixture f;
            int stepIndex = 0;
            for (const auto& step : sequence.steps)
            {
                SCOPED_TRACE ("step " + std::to_string (stepIndex++));
                EXPECT_EQ (apply (f.configuration, step), step.result);
                EXPECT_EQ (describe (f.configuration.getPreferredChannelConfiguration()), describe (step.expectedPreferred));
                EXPECT_EQ (describe (f.configuration.getRunningChannelConfiguration()), describe (step.expectedRunning));
                // Counts callbacks from the start of the sequence, matching expectedCallbacks as a
                // running total.
                EXPECT_EQ (std::count (f.subscriber.events.begin(), f.subscriber.events.end(), "callback"), step.expectedCallbacks);
            }
        }
    });
}

TEST (PluginChannelConfiguration, UserChoiceNotifiesPreferredThenRunsTheCallbackThenNotifiesRunning)
{
    // As the user and the editor use it: on the message thread.
    runOnMessageThread ([&]
    {
        Fixture f;
        ASSERT_TRUE (f.configuration.setPluginChannelConfiguration ({ stereo, s714 }));
        f.subscriber.events.clear();
        LogCapture log;

        // Preferring a 5.1 output under a stereo -> 7.1.4 host changes the running pair, so the
        // callback falls between the two notices.
        ASSERT_TRUE (f.configuration.setPreferredChannelSet (s51, false));

        const std::vector<std::string> expected { "preferred Discrete #0 -> 5.1 Surround", "callback", "running Stereo -> 5.1 Surround" };
        EXPECT_EQ (f.subscriber.events, expected);
        // The automatic input is named with the host input's channel count, here 2.
        EXPECT_EQ (log.texts(), (std::vector<std::string> { "Preferred channel configuration set to: Auto (2 ch) -> 5.1 Surround",
                                                            "Running channel configuration set to: Stereo -> 5.1 Surround" }));
    });
}

TEST (PluginChannelConfiguration, PreferredChangeThatLeavesTheRunningPairAloneRunsNoCallback)
{
    // As the user and the editor use it: on the message thread.
    runOnMessageThread ([&]
    {
        Fixture f;
        ASSERT_TRUE (f.configuration.setPluginChannelConfiguration ({ stereo, stereo }));
        f.subscriber.events.clear();
        LogCapture log;

        // 7.1.4 is wider than the host's stereo output, so only the preferred pair changes: no
        // callback, no running notice.
        ASSERT_TRUE (f.configuration.setPreferredChannelSet (s714, false));

        EXPECT_EQ (f.subscriber.events, (std::vector<std::string> { "preferred Discrete #0 -> 7.1.4 Surround" }));
        EXPECT_EQ (log.countContaining ("Running channel configuration"), 0);
    });
}

TEST (PluginChannelConfiguration, SubscribingReplaysPreferredThenRunningToTheNewcomerOnly)
{
    // As the user and the editor use it: on the message thread.
    runOnMessageThread ([&]
    {
        Fixture f;
        ASSERT_TRUE (f.configuration.setPluginChannelConfiguration ({ mono, s51 }));
        // With host mono -> 5.1, a preferred stereo output runs mono -> stereo, which the newcomer
        // is shown below.
        ASSERT_TRUE (f.configuration.setPreferredChannelSet (stereo, false));
        f.subscriber.events.clear();

        RecordingSubscriber newcomer;
        // Subscribing replays the current preferred and running pairs to this subscriber alone.
        newcomer.subscribe (f.configuration);

        EXPECT_EQ (newcomer.events, (std::vector<std::string> { "preferred Discrete #0 -> Stereo", "running Mono -> Stereo" }));
        EXPECT_TRUE (f.subscriber.events.empty());
        EXPECT_EQ (newcomer.getPluginChannelConfiguration(), &f.configuration);

        // Subscribing again keeps one membership: a change reaches it once.
        newcomer.subscribe (f.configuration);
        newcomer.events.clear();
        ASSERT_TRUE (f.configuration.setPreferredChannelSet (s51, false));
        // Two events, one preferred and one running, so the second subscribe added no second
        // membership; the callback goes to the fixture's list, not here.
        EXPECT_EQ (newcomer.events.size(), 2u);
    });
}

TEST (PluginChannelConfiguration, DestroyedSubscriberIsNoLongerCalled)
{
    // As the user and the editor use it: on the message thread.
    runOnMessageThread ([&]
    {
        Fixture f;
        {
            RecordingSubscriber shortLived;
            // Subscribes and is destroyed at the end of the block; the later change must not call
            // it.
            shortLived.subscribe (f.configuration);
        }
        EXPECT_TRUE (f.configuration.setPluginChannelConfiguration ({ stereo, stereo }));
        // Only the fixture's subscriber hears the change: its preferred and running notices.
        EXPECT_EQ (f.subscriber.events.size(), 2u);
    });
}

// ---------------------------------------------------------------------------------------------

TEST (PluginChannelConfiguration, HostInputWiderThanThePreferredOutputRunsTheHostOutput)
{
    // As the user and the editor use it: on the message thread.
    runOnMessageThread ([&]
    {
        struct Case
        {
            const char* what;
            Pair firstHost;
            Pair preferred;
            Pair secondHost;
            Pair running;
            std::string warning;
        };
        // A preferred output narrower than the host's new input is dropped for the host's output
        // with a warning, e.g. mono out under a host that becomes stereo -> stereo runs stereo ->
        // stereo.
        const Case cases[] = {
            { "mono out chosen under a mono host, then the host goes stereo to stereo",
              { mono, stereo }, { none, mono }, { stereo, stereo }, { stereo, stereo },
              "Preferred output channel set Mono is narrower than the input Stereo, running with the host's output Stereo" },
            { "stereo out chosen under a stereo host, then the host passes 5.1 through",
              { stereo, s51 }, { none, stereo }, { s51, s51 }, { s51, s51 },
              "Preferred output channel set Stereo is narrower than the input 5.1 Surround, running with the host's output 5.1 Surround" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            Fixture f;
            ASSERT_TRUE (f.configuration.setPluginChannelConfiguration (c.firstHost));
            ASSERT_TRUE (f.configuration.setPreferredChannelConfiguration (c.preferred));
            ASSERT_EQ (describe (f.configuration.getPreferredChannelConfiguration()), describe (c.preferred));

            LogCapture log;
            EXPECT_TRUE (f.configuration.setPluginChannelConfiguration (c.secondHost));
            const auto& running = f.configuration.getRunningChannelConfiguration();
            EXPECT_EQ (describe (running), describe (c.running));
            // The running input is never wider than the running output.
            EXPECT_LE (running.input.size(), running.output.size());
            EXPECT_TRUE (log.contains (spdlog::level::warn, c.warning));

            // The choice stays, and applies again once the host goes back.
            EXPECT_EQ (describe (f.configuration.getPreferredChannelConfiguration()), describe (c.preferred));
            EXPECT_TRUE (f.configuration.setPluginChannelConfiguration (c.firstHost));
            // Back under the first host the preference applies again: mono -> stereo with a mono
            // preference runs mono -> mono.
            EXPECT_EQ (describe (f.configuration.getRunningChannelConfiguration()), describe (Pair { c.firstHost.input, c.preferred.output }));
        }
    });
}

// ---------------------------------------------------------------------------------------------

TEST (PluginChannelConfiguration, SetNamesAndAvailableSets)
{
    // Used on the test's thread with no subscribers, for plain queries only.
    PluginChannelConfiguration configuration;
    ASSERT_TRUE (configuration.setPluginChannelConfiguration ({ stereo, s714 }));

    // An automatic output is named with the host output's count, 12 for 7.1.4, and an automatic
    // input with the host input's, 2.
    EXPECT_EQ (configuration.getChannelSetName (none, false), "Auto (12 ch)");
    EXPECT_EQ (configuration.getChannelSetName (none, true), "Auto (2 ch)");
    EXPECT_EQ (configuration.getChannelSetName (s51, true), "5.1 Surround");
    // A configuration the host has not set names automatic as 0 channels.
    EXPECT_EQ (PluginChannelConfiguration().getChannelSetName (none, true), "Auto (0 ch)");

    struct Case
    {
        Pair host;
        Set preferredInput;
        juce::Array<Set> inputs;
        juce::Array<Set> outputs;
    };
    // Inputs offered are mono and stereo up to the host input, and none when the host input is
    // disabled. Outputs run from the effective input's width up to the host output among mono,
    // stereo, 5.1, 7.1.2 and 7.1.4; a 5.1 pass-through offers only 5.1. For example, a stereo
    // preferred input drops mono from the outputs.
    const Case cases[] = {
        { { stereo, s712 }, none, { mono, stereo }, { stereo, s51, s712 } },
        { { mono, s714 }, none, { mono }, { mono, stereo, s51, s712, s714 } },
        { { stereo, s51 }, mono, { mono, stereo }, { mono, stereo, s51 } },
        { { stereo, s51 }, stereo, { mono, stereo }, { stereo, s51 } },
        { { none, stereo }, none, {}, { mono, stereo } },
        { { s51, s51 }, none, { mono, stereo }, { s51 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.host));
        PluginChannelConfiguration f;
        ASSERT_TRUE (f.setPluginChannelConfiguration (c.host));
        // A disabled entry means the input stays automatic.
        if (! c.preferredInput.isDisabled())
        {
            ASSERT_TRUE (f.setPreferredChannelSet (c.preferredInput, true));
        }
        EXPECT_EQ (f.getAvailableInputChannelSets(), c.inputs);
        EXPECT_EQ (f.getAvailableOutputChannelSets(), c.outputs);
    }
}

TEST (PluginChannelConfiguration, SavedFormHoldsThePreferredPair)
{
    // As the user and the editor use it: on the message thread.
    runOnMessageThread ([&]
    {
        Fixture f;
        ASSERT_TRUE (f.configuration.setPluginChannelConfiguration ({ stereo, s714 }));
        ASSERT_TRUE (f.configuration.setPreferredChannelConfiguration ({ mono, s51 }));

        const auto saved = f.configuration.toFlat();
        // Mono saves as its speaker-arrangement string, "C", and 5.1 as its own.
        EXPECT_EQ (saved->inputChannelSet, "C");
        EXPECT_EQ (saved->outputChannelSet, s51.getSpeakerArrangementAsString().toStdString());

        Fixture restored;
        ASSERT_TRUE (restored.configuration.setPluginChannelConfiguration ({ stereo, s714 }));
        restored.subscriber.events.clear();
        // Restoring sets the preferred pair and recomputes the running pair under the same host
        // pair.
        restored.configuration.fromFlat (*saved);
        EXPECT_EQ (describe (restored.configuration.getPreferredChannelConfiguration()), "Mono -> 5.1 Surround");
        EXPECT_EQ (describe (restored.configuration.getRunningChannelConfiguration()), "Mono -> 5.1 Surround");

        // Automatic sets save as empty strings; restoring them over automatic changes nothing.
        const auto automatic = Fixture().configuration.toFlat();
        EXPECT_EQ (automatic->inputChannelSet, "");
        EXPECT_EQ (automatic->outputChannelSet, "");
        Fixture fresh;
        fresh.configuration.fromFlat (*automatic);
        // Restoring automatic over automatic sends no notice.
        EXPECT_TRUE (fresh.subscriber.events.empty());

        // Restoring the automatic form clears an existing preference.
        restored.configuration.fromFlat (*automatic);
        EXPECT_EQ (describe (restored.configuration.getPreferredChannelConfiguration()), describe (Pair {}));
    });
}

TEST (PluginChannelConfiguration, UnsupportedSavedPairIsLoggedAndIgnored)
{
    // As the user and the editor use it: on the message thread.
    runOnMessageThread ([&]
    {
        struct Case
        {
            std::string input, output, warning;
        };
        const auto s51Text = s51.getSpeakerArrangementAsString().toStdString();
        // A quadraphonic output, an LCR pair, a 5.1 input and a 5.1 input with an automatic output
        // are each refused as a whole.
        const Case cases[] = {
            { "L R", "L R Ls Rs", "Stereo -> Quadraphonic" },
            { "L R C", "L R C", "LCR -> LCR" },
            { s51Text, s51Text, "5.1 Surround -> 5.1 Surround" },
            { s51Text, "", "5.1 Surround -> Discrete #0" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.warning);
            Fixture f;
            ASSERT_TRUE (f.configuration.setPluginChannelConfiguration ({ stereo, s714 }));
            ASSERT_TRUE (f.configuration.setPreferredChannelConfiguration ({ mono, stereo }));
            f.subscriber.events.clear();

            // The saved form is built by hand, so the restore sees pairs the configuration would
            // never save.
            flat::PluginChannelConfigurationT saved;
            saved.inputChannelSet = c.input;
            saved.outputChannelSet = c.output;

            LogCapture log;
            f.configuration.fromFlat (saved);
            // The mono -> stereo preference and running pair stay, and no subscriber hears
            // anything.
            EXPECT_EQ (describe (f.configuration.getPreferredChannelConfiguration()), "Mono -> Stereo");
            EXPECT_EQ (describe (f.configuration.getRunningChannelConfiguration()), "Mono -> Stereo");
            EXPECT_TRUE (f.subscriber.events.empty());
            EXPECT_TRUE (log.contains (spdlog::level::warn, "Saved preferred channel configuration not supported, keeping the current one: " + c.warning));
        }
    });
}

// ---------------------------------------------------------------------------------------------

namespace
{

/** Stands in for the processor: its audio thread reads the running pair under the audio lock and
    relies on its engine being prepared for exactly that pair. */
class StandInProcessor
{
public:
    StandInProcessor()
    {
        // Whatever work the configuration hands over runs under audioMutex, so the running pair
        // and preparedFor change in the same locked step.
        configuration.setGuard ([this] (const std::function<void()>& work)
        {
            const std::scoped_lock lock (audioMutex);
            work();
        });
        // prepare() locks nothing itself, so this callback must be called while the guard holds
        // audioMutex.
        configuration.setRunningConfigurationChangedCallback ([this] { prepare(); });
    }

    /** Host thread, never during a block. */
    void prepareToPlay (const Pair& host)
    {
        configuration.setPluginChannelConfiguration (host);
        const std::scoped_lock lock (audioMutex);
        prepare();
    }

    /** Audio thread. False when the engine was not prepared for the pair it saw. */
    bool processBlock()
    {
        const std::scoped_lock lock (audioMutex);
        // The in-guard getter is read while audioMutex is held, as its name requires.
        const auto& running = configuration.getRunningChannelConfigurationInGuard();
        // A block fails if the running pair differs from the prepared one or has a wider input
        // than output.
        return running == preparedFor && running.input.size() <= running.output.size();
    }

    PluginChannelConfiguration configuration;

private:
    /** Under the audio lock. */
    void prepare() { preparedFor = configuration.getRunningChannelConfigurationInGuard(); }

    std::mutex audioMutex;
    Pair preparedFor; // written and read under audioMutex
};

} // namespace

TEST (PluginChannelConfiguration, AudioThreadNeverSeesARunningPairItIsNotPreparedFor)
{
    StandInProcessor processor;
    // Prepared once for stereo -> 7.1.4 before the audio thread starts.
    processor.prepareToPlay ({ stereo, s714 });

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<int> unpreparedBlocks { 0 };

    std::thread audioThread ([&]
    {
        while (! stop.load())
        {
            if (! processor.processBlock())
                ++unpreparedBlocks;
            ++blocks;
        }
    });

    // Each choice differs from the one before it, including the wrap from mono -> stereo back to
    // automatic -> 5.1, so every call in every round is a change.
    const std::vector<Pair> choices { { none, s51 }, { mono, mono }, { none, none }, { stereo, s712 },
                                      { mono, s714 }, { none, stereo }, { mono, stereo } };
    int changes = 0;
    for (int round = 0; round < 30; ++round)
    {
        for (const auto& choice : choices)
        {
            // Preferences are set on the message thread, as the user would set them.
            quivet::test::runOnMessageThread ([&] { changes += processor.configuration.setPreferredChannelConfiguration (choice) ? 1 : 0; });
            const int seen = blocks.load();
            // Waits until the audio thread has run five more blocks, so every pair is actually
            // seen by it.
            while (blocks.load() < seen + 5) // let a few blocks see this pair
                std::this_thread::yield();
        }
    }

    stop = true;
    audioThread.join();

    // 30 rounds of 7 choices gives 210 accepted changes.
    EXPECT_EQ (changes, 30 * static_cast<int> (choices.size()));
    // At least five blocks run after each change, so the block count must exceed the change count.
    EXPECT_GT (blocks.load(), changes);
    // No block saw a running pair its engine was not prepared for.
    EXPECT_EQ (unpreparedBlocks.load(), 0);
}
