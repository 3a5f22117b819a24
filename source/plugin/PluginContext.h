#pragma once

#include "common/juce/AsyncSubscriberList.h"

#include "PluginState_generated.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>

namespace juce
{
class ApplicationCommandManager;
class AudioProcessorParameter;
} // namespace juce

class DelayLineList;
class LevelMeter;
class PluginChannelConfiguration;
class SettingsValues;
class StartupOptions;

/** The instance-wide state shared by the editor's views and the processor (tempo, host sync,
    tooltips, time signature, grid and timeline settings), and the door through which a view
    reaches the engine.

    Each value has one owner: this context. The processor's audio thread reads the own tempo and
    host sync straight from it (atomics), a host's save reads it, and the views hear of it, so
    there is no second copy that an older value could be written back from.

    Threads: the setters may be called on any thread (the views and the processor's timer on the
    message thread, a host's restore or program change on its own). Every change is made whole
    under the context's lock, and its notification is queued under the same lock, so changes and
    notifications keep one order. Notifications go to the subscribers later, on the message
    thread, through the context's own executor, except `updateTimelineSettings`, which delivers
    by the caller's strategy. A notification carries the values in force when it is delivered, not
    those of the moment it was queued: a late delivery can never put an older value back in front
    of a subscriber. The getters may be called on any thread; the tempo and switch getters are
    lock-free (the audio thread uses them).
*/
class PluginContext
{
public:
    class Subscriber
    {
    public:
        virtual ~Subscriber() = default;

        virtual void bpmChanged (bool fromHost, double bpm) { juce::ignoreUnused (fromHost, bpm); }
        virtual void timeSignatureChanged (const juce::AudioPlayHead::TimeSignature&) {}
        virtual void gridSettingsChanged (const flat::GridSettingsT&) {}
        virtual void timelineSettingsChanged (const flat::TimelineSettingsT&) {}
        virtual void hostSyncChanged (bool enabled) { juce::ignoreUnused (enabled); }
        virtual void tooltipsEnabledChanged (bool enabled) { juce::ignoreUnused (enabled); }

        /** Joins the context (leaving any earlier one) and replays its state at once, on this
            thread: tempo in force, time signature, grid, timeline, host sync, tooltips. */
        void subscribe (PluginContext& context);

        /** Leaves the context at once: notifications still queued no longer reach this
            subscriber. Call it where the message thread cannot be walking the list (on it, or
            while it is held). */
        void unsubscribe();

        /** The joined context; null before subscribing and once the context is gone. */
        PluginContext* getPluginContext() const;

        /** Edits the context's timeline settings and delivers the change later. False when the
            callable is empty or the context is gone. */
        bool updateTimelineSettings (const std::function<void (flat::TimelineSettingsT&)>& update);

    private:
        tovk::Subscription subscription;
        juce::WeakReference<PluginContext> context;
    };

    /** The fields a saved state holds, copied together. */
    struct SavedFields
    {
        double ownBpm = 0.0;
        bool hostSyncEnabled = false;
        bool tooltipsEnabled = false;
        flat::GridSettingsT gridSettings;
        flat::TimelineSettingsT timelineSettings;
    };

    using TimelineUpdate = std::function<void (flat::TimelineSettingsT&)>;
    using GridUpdate = std::function<void (flat::GridSettingsT&)>;

    static constexpr double defaultBpm = 120.0;
    static constexpr double minimumZoom = 0.3;
    static constexpr double maximumZoom = 10.0;
    static constexpr int minimumNumBars = 1;
    static constexpr int maximumNumBars = 100;

    /** A tempo the engine can run at: a finite number of BPM above 0. */
    static bool isUsableBpm (double bpm) noexcept { return std::isfinite (bpm) && bpm > 0.0; }

    /** The grid divisions of a bar the user chooses among, in order. */
    static constexpr std::array<std::int32_t, 7> divisions { 1, 2, 4, 8, 16, 32, 64 };

    PluginContext();
    virtual ~PluginContext();

    PluginContext (const PluginContext&) = delete;
    PluginContext& operator= (const PluginContext&) = delete;

    // The engine objects, implemented by the processor.
    virtual DelayLineList& getDelayLineList() = 0;
    virtual const juce::Array<juce::AudioProcessorParameter*>& getParameters() const = 0;
    virtual SettingsValues& getSettingsValues() = 0;
    virtual juce::ApplicationCommandManager& getCommandManager() = 0;
    virtual void scheduleSizeUpdate() {}
    virtual void scheduleSizeLimitsUpdate() {}
    virtual LevelMeter& getLevelMeter() = 0;
    virtual StartupOptions& getStartupOptions() = 0;
    virtual PluginChannelConfiguration& getPluginChannelConfiguration() = 0;

    /** Sets the host's tempo (fromHost) or the own one. Values within rounding of the stored one
        change nothing; an own tempo the engine cannot run at (see isUsableBpm) is refused with a
        warning; only the tempo in force is announced, to everyone but except. */
    void setBpm (double bpm, bool fromHost, Subscriber* except);
    void setHostSyncEnabled (bool enabled, Subscriber* except);
    void setTooltipsEnabled (bool enabled);
    void setTimeSignature (juce::AudioPlayHead::TimeSignature timeSignature);

    /** Stores the settings within their limits and announces them, unless they equal the stored
        ones (compared before limiting). */
    void setTimelineSettings (const flat::TimelineSettingsT& settings);

    /** Edits the stored settings in place, applies the limits and announces them by strategy
        (always, when the callable is not empty). The callable runs under the context's lock, so
        no other change can slip in between its read and its write; it may read the context but
        must not wait for another thread. Strategy sync is for the message thread. */
    void updateTimelineSettings (const TimelineUpdate& update, zorv::CallbackStrategy strategy);

    /** Edits the stored grid settings in place and announces them; no limits. The callable runs
        under the context's lock, as for updateTimelineSettings. */
    void updateGridSettings (const GridUpdate& update);

    /** Steps the division along `divisions`; nothing at the ends or off the sequence. */
    void increaseDivision();
    void decreaseDivision();

    /** Lock-free: the audio thread reads the tempo it renders with through these. */
    bool isHostSyncEnabled() const noexcept { return hostSyncEnabled.load(); }
    double getOwnBpm() const noexcept { return ownBpm.load(); }
    double getHostBpm() const noexcept { return hostBpm.load(); }
    bool isTooltipsEnabled() const noexcept { return tooltipsEnabled.load(); }

    /** The tempo shown and announced as the one in force: the host's while synced, else the own
        one. Lock-free. */
    double getBpmInForce() const noexcept { return isHostSyncEnabled() ? getHostBpm() : getOwnBpm(); }

    /** Copies, taken under the context's lock. */
    flat::TimelineSettingsT getTimelineSettings() const;
    flat::GridSettingsT getGridSettings() const;

    /** A copy of the saved fields, taken whole under the context's lock. Any thread. */
    SavedFields getSavedFields() const;

    /** The limits the context stores timeline settings within: zoom into 0.3..10, scrollX to 0
        or above, numBars into 1..100; scrollY unchanged. */
    static void limitTimelineSettings (flat::TimelineSettingsT& settings);

private:
    void stepDivision (int direction);

    juce::AudioPlayHead::TimeSignature getTimeSignature() const;

    // Every write, whole, and every read of the structures below. Recursive: an edit's callable
    // may read the context.
    mutable std::recursive_mutex fieldsMutex;

    std::atomic<double> hostBpm { 0.0 };
    std::atomic<double> ownBpm { defaultBpm };
    std::atomic<bool> hostSyncEnabled { true };
    std::atomic<bool> tooltipsEnabled { false };
    flat::GridSettingsT gridSettings;
    juce::AudioPlayHead::TimeSignature timeSignature;
    flat::TimelineSettingsT timelineSettings;

    // After the fields, so that it goes first: a delivery it runs reads them.
    zorv::AsyncSubscriberList<Subscriber> subscribers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginContext)
};
