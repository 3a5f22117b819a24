#pragma once

#include "common/juce/AsyncSubscriberList.h"
#include "common/juce/ChannelConfiguration.h"
#include "common/juce/Subscription.h"

#include "PluginState_generated.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>
#include <mutex>

/** The channel layouts of the plug-in's one input bus and one output bus.

    Three pairs: the plugin pair (what the host last set), the preferred pair (the user's choice;
    an empty set means automatic) and the running pair (what the engine runs with, derived from
    the other two). All three start empty.

    Threads: the setters, fromFlat and subscribe run on one thread at a time: the message thread,
    except the host's pair, which a host sets from its own thread while preparing the processor.
    Subscribers are always called on the message thread: synchronously inside a setter called
    there, otherwise later, in order, with the values of the moment. The audio thread
    reads the running pair only while holding its owner's audio lock, and the running pair is
    stored only inside the owner's running-change guard (setRunningConfigurationGuard), which
    takes that lock, so the audio thread never sees a half-written pair nor a pair its engine is
    not prepared for. The preferred pair is also written under a small lock of its own, so that
    toFlat (a host saving the state) may run on any thread.
*/
class PluginChannelConfiguration
{
public:
    /** Told about changes of the preferred and the running pair. Destroying it unsubscribes. */
    class Subscriber
    {
    public:
        virtual ~Subscriber() = default;

        virtual void preferredChannelConfigurationChanged (const zorv::ChannelConfiguration& preferred) {}
        virtual void channelConfigurationChanged (const zorv::ChannelConfiguration& running) {}

        /** Leaves any previous configuration, joins this one, and replays its preferred and
            then its running pair to this subscriber only. */
        void subscribe (PluginChannelConfiguration& configuration);

        /** The configuration last joined, or null. */
        PluginChannelConfiguration* getPluginChannelConfiguration() const noexcept { return configuration; }

    private:
        tovk::Subscription subscription;
        PluginChannelConfiguration* configuration = nullptr;
    };

    /** Runs the work it is given once, synchronously, while holding the lock under which the
        audio thread reads the running pair. The work stores a new running pair and, for a change
        the user made, runs the running-change callback (the re-preparation). */
    using RunningConfigurationGuard = std::function<void (const std::function<void()>& work)>;

    PluginChannelConfiguration() = default;

    PluginChannelConfiguration (const PluginChannelConfiguration&) = delete;
    PluginChannelConfiguration& operator= (const PluginChannelConfiguration&) = delete;

    /** Accepts the host's layouts: discrete layouts of known sizes become their named layouts;
        a downmix or an unsupported set is refused with a warning. True when the plugin pair
        changed (the running pair follows without the running-change callback). */
    bool setPluginChannelConfiguration (zorv::ChannelConfiguration configuration);

    /** The user's choice. A preferred output is raised to at least the preferred input, and,
        while the input is automatic, to at least the host input. True when the preferred pair
        changed (the running pair follows, with the running-change callback). A refused pair
        changes nothing and logs nothing. */
    bool setPreferredChannelConfiguration (zorv::ChannelConfiguration configuration);

    /** setPreferredChannelConfiguration with this set on one side and the current preferred
        set on the other. */
    bool setPreferredChannelSet (const juce::AudioChannelSet& set, bool isInput);

    /** Recomputes the running pair from the plugin and the preferred pairs. When it changes, it
        is stored inside the guard (where, if callCallback, the running-change callback runs),
        then the subscribers are told. */
    void updateRunningChannelConfiguration (bool callCallback);

    const zorv::ChannelConfiguration& getPluginChannelConfiguration() const noexcept { return pluginConfiguration; }
    const zorv::ChannelConfiguration& getPreferredChannelConfiguration() const noexcept { return preferredConfiguration; }

    /** The audio thread calls this only while holding the lock its owner's guard takes. */
    const zorv::ChannelConfiguration& getRunningChannelConfiguration() const noexcept { return runningConfiguration; }

    /** Called, inside the guard, after a change of the preferred pair changed the running pair.
        It must not take the guard's lock again unless that lock is recursive. */
    void setRunningConfigurationChangedCallback (std::function<void()> callback);

    /** Installs the owner's exclusion against its audio thread; without one the work runs
        directly (fine while no audio thread reads the running pair). The setters must never be
        called while the guard's lock is held, unless that lock is recursive. */
    void setRunningConfigurationGuard (RunningConfigurationGuard guard);

    /** The supported input sets no wider than the host input, in their order. */
    juce::Array<juce::AudioChannelSet> getAvailableInputChannelSets() const;

    /** The supported output sets no wider than the host output, no narrower than the preferred
        input, and, while the preferred input is automatic, no narrower than the host input. */
    juce::Array<juce::AudioChannelSet> getAvailableOutputChannelSets() const;

    /** "Auto (N ch)" for an automatic set, N being the host set's channel count on that side;
        otherwise the set's description. */
    juce::String getChannelSetName (const juce::AudioChannelSet& set, bool isInput) const;

    /** The preferred pair in its saved form: speaker-arrangement strings, empty for automatic.
        Any thread. */
    std::unique_ptr<flat::PluginChannelConfigurationT> toFlat() const;

    /** Restores the preferred pair through setPreferredChannelConfiguration, so the same checks
        apply; a refused pair changes nothing and is logged as a warning. */
    void fromFlat (const flat::PluginChannelConfigurationT& saved);

    /** Mono, stereo. Built once. */
    static const juce::Array<juce::AudioChannelSet>& getSupportedInputChannelSets();

    /** Mono, stereo, 5.1, 7.1.2, 7.1.4. Built once. */
    static const juce::Array<juce::AudioChannelSet>& getSupportedOutputChannelSets();

    /** A discrete layout of 1, 2, 6, 10 or 12 channels becomes mono, stereo, 5.1, 7.1.2 or 7.1.4;
        any other set is returned as it is. */
    static juce::AudioChannelSet upgradeChannelSet (const juce::AudioChannelSet& set);

    /** Whether the pair may be set: each side empty or supported, except an identical pair of
        more than two channels (passed through as it is), which is always allowed. */
    static bool isSupported (const zorv::ChannelConfiguration& configuration);

private:
    void notifyPreferredChanged();
    /** At once on the message thread, else posted there. */
    void deliver (std::function<void (Subscriber&)> notification);
    void storeRunningConfiguration (const zorv::ChannelConfiguration& running, bool callCallback);

    // All written on the message thread; the running pair also read by the audio thread (see above).
    zorv::ChannelConfiguration pluginConfiguration;
    zorv::ChannelConfiguration preferredConfiguration;
    zorv::ChannelConfiguration runningConfiguration;

    mutable std::mutex preferredMutex; // preferredConfiguration: written under it, read under it off the message thread

    std::function<void()> runningChangedCallback;
    RunningConfigurationGuard runningGuard;

    zorv::AsyncSubscriberList<Subscriber> subscribers;
};
