#pragma once

#include "common/juce/AsyncSubscriberList.h"
#include "common/juce/ChannelConfiguration.h"
#include "common/juce/Subscription.h"

#include "PluginState_generated.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/** The channel layouts of the plug-in's one input bus and one output bus.

    Three pairs: the plugin pair (what the host last set), the preferred pair (the user's choice;
    an empty set means automatic) and the running pair (what the engine runs with, derived from
    the other two). All three start empty.

    Threads: the host sets its pair from its own thread while preparing the processor; the
    user's choice comes from the channel popup on the message thread, and a restore's from the
    host's state thread. Every change runs whole inside the owner's guard (setGuard), which takes
    the lock under which the owner's audio thread reads the running pair: so changes never
    interleave, the audio thread never sees a half-written pair nor a pair its engine is not
    prepared for, and it reads the running pair without a lock of its own
    (getRunningChannelConfigurationInGuard). The pairs are also written under a small lock, so
    any thread may take a copy of them (the getters, the popup's lists and names, a save).
    Subscribers are always called on the message thread: synchronously after a setter called
    there, otherwise later, in order; each call carries the pair as it is when the call is made.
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
        audio thread reads the running pair. The work changes the pairs and, for a change of the
        running pair the user or a restore made, runs the running-change callback (the
        re-preparation), which may call the setters again on the same thread. */
    using Guard = std::function<void (const std::function<void()>& work)>;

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

    /** Copies, taken whole. Any thread. */
    zorv::ChannelConfiguration getPluginChannelConfiguration() const;
    zorv::ChannelConfiguration getPreferredChannelConfiguration() const;
    zorv::ChannelConfiguration getRunningChannelConfiguration() const;

    /** The running pair itself, without a lock: only while holding the lock the owner's guard
        takes (the audio thread does, for every block). */
    const zorv::ChannelConfiguration& getRunningChannelConfigurationInGuard() const noexcept { return runningConfiguration; }

    /** Called, inside the guard, after a change of the preferred pair changed the running pair. */
    void setRunningConfigurationChangedCallback (std::function<void()> callback);

    /** Installs the owner's exclusion against its audio thread; without one the work runs
        directly (fine while no other thread changes or reads the pairs meanwhile). When the
        running-change callback calls a setter, the guard's lock must be recursive. */
    void setGuard (Guard guard);

    /** The supported input sets no wider than the host input, in their order. Any thread. */
    juce::Array<juce::AudioChannelSet> getAvailableInputChannelSets() const;

    /** The supported output sets no wider than the host output, no narrower than the preferred
        input, and, while the preferred input is automatic, no narrower than the host input. Any
        thread. */
    juce::Array<juce::AudioChannelSet> getAvailableOutputChannelSets() const;

    /** "Auto (N ch)" for an automatic set, N being the host set's channel count on that side;
        otherwise the set's description. Any thread. */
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
    /** A change of the running pair, told and logged once the guard is left. */
    struct RunningChange
    {
        zorv::ChannelConfiguration running;
        bool narrowerOutput = false;          ///< the preferred output gave way to the host's
        juce::AudioChannelSet preferredOutput; ///< for the warning, when it did
    };

    /** A preferred pair worked out from the current one (under the guard). */
    using PreferredChoice = std::function<zorv::ChannelConfiguration (const zorv::ChannelConfiguration& current)>;

    bool applyPreferred (const PreferredChoice& choose);
    void guarded (const std::function<void()>& work);
    /** Inside the guard. */
    std::optional<RunningChange> updateRunningInGuard (bool callCallback);
    void store (zorv::ChannelConfiguration& pair, const zorv::ChannelConfiguration& value);
    zorv::ChannelConfiguration read (const zorv::ChannelConfiguration& pair) const;
    void tellRunningChange (const RunningChange& change);
    void notifyPreferredChanged();
    /** At once on the message thread, else posted there. */
    void deliver (std::function<void (Subscriber&)> notification);

    // Changed only inside the guard, and then under pairsMutex; read under pairsMutex, or inside
    // the guard without it.
    zorv::ChannelConfiguration pluginConfiguration;
    zorv::ChannelConfiguration preferredConfiguration;
    zorv::ChannelConfiguration runningConfiguration;
    mutable std::mutex pairsMutex;

    std::function<void()> runningChangedCallback;
    Guard guard;

    // Last, so that it goes first: a delivery it runs reads the pairs.
    zorv::AsyncSubscriberList<Subscriber> subscribers;
};
