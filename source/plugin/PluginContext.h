#pragma once

#include "common/juce/AsyncSubscriberList.h"

#include "PluginState_generated.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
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

    Message thread: the setters, and the getters that return references. Every setter writes
    under the context's own lock, so another thread (a host saving the state) can take a whole
    copy of what a state holds with `getSavedFields`. The audio thread never touches the
    context. Every setter notifies later, on the message thread, through the context's own
    executor, except `updateTimelineSettings`, which delivers by the caller's strategy.
    Notifications carry copies of the values at the moment of the set.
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
        change nothing; only the tempo in force is announced, to everyone but except. */
    void setBpm (double bpm, bool fromHost, Subscriber* except);
    void setHostSyncEnabled (bool enabled, Subscriber* except);
    void setTooltipsEnabled (bool enabled);
    void setTimeSignature (juce::AudioPlayHead::TimeSignature timeSignature);

    /** Stores the settings within their limits and announces them, unless they equal the stored
        ones (compared before limiting). */
    void setTimelineSettings (const flat::TimelineSettingsT& settings);

    /** Edits the stored settings in place, applies the limits and announces them by strategy
        (always, when the callable is not empty). */
    void updateTimelineSettings (const TimelineUpdate& update, zorv::CallbackStrategy strategy);

    /** Edits the stored grid settings in place and announces them; no limits. */
    void updateGridSettings (const GridUpdate& update);

    /** Steps the division along `divisions`; nothing at the ends or off the sequence. */
    void increaseDivision();
    void decreaseDivision();

    bool isHostSyncEnabled() const noexcept { return hostSyncEnabled; }
    double getOwnBpm() const noexcept { return ownBpm; }
    double getHostBpm() const noexcept { return hostBpm; }
    bool isTooltipsEnabled() const noexcept { return tooltipsEnabled; }
    const flat::TimelineSettingsT& getTimelineSettings() const noexcept { return timelineSettings; }
    const flat::GridSettingsT& getGridSettings() const noexcept { return gridSettings; }

    /** A copy of the saved fields, taken whole under the context's lock. Any thread. */
    SavedFields getSavedFields() const;

    /** The limits the context stores timeline settings within: zoom into 0.3..10, scrollX to 0
        or above, numBars into 1..100; scrollY unchanged. */
    static void limitTimelineSettings (flat::TimelineSettingsT& settings);

private:
    void stepDivision (int direction);

    mutable std::mutex fieldsMutex; // the fields below: written under it (message thread), copied under it elsewhere

    zorv::AsyncSubscriberList<Subscriber> subscribers;
    double hostBpm = 0.0;
    double ownBpm = defaultBpm;
    bool hostSyncEnabled = true;
    bool tooltipsEnabled = false;
    flat::GridSettingsT gridSettings;
    juce::AudioPlayHead::TimeSignature timeSignature;
    flat::TimelineSettingsT timelineSettings;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginContext)
};
