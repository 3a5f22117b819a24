/*
 * Holds the instance-wide settings behind one recursive lock and queues notifications for their
 * changes. Each notification reads the current values through the getters when it runs, not when
 * it was queued. Setters compare, store and queue under the lock. Edits through a callable work on
 * a copy that is limited and then written back whole. Subscriber::subscribe joins the list and
 * replays a snapshot taken under the lock, and a subscriber's context pointer turns null once the
 * destructor clears the weak reference.
 */
#include "PluginContext.h"

#include "common/juce/ApproximatelyEqual.h"
#include "common/juce/logging/Logging.h"

#include <algorithm>

// Defaults until a restore: a 4/4 bar divided in 4, four bars shown at zoom 1, unscrolled.
PluginContext::PluginContext()
{
    gridSettings.division = 4;
    gridSettings.divisionType = flat::DivisionType_Normal;
    timeSignature = { 4, 4 };
    timelineSettings.numBars = 4;
    timelineSettings.zoom = 1.0;
    timelineSettings.scrollX = 0.0;
    timelineSettings.scrollY = 0.0;
}

PluginContext::~PluginContext()
{
    // Subscribers see the context gone before its queued notifications are dropped.
    masterReference.clear();
}

void PluginContext::setBpm (double bpm, bool fromHost, Subscriber* except)
{
    // The views pass on whatever was typed and a restore whatever was saved; the audio thread
    // renders with the own tempo, so it must be one the engine can run at.
    if (! fromHost && ! isUsableBpm (bpm))
    {
        SPDLOG_WARN ("Tempo {} is not usable, keeping {}", bpm, ownBpm.load());
        return;
    }

    const std::lock_guard lock (fieldsMutex);
    // Only the own tempo passes the usability check above; the host's is stored as given, and both
    // share the compare and the announcement below.
    auto& target = fromHost ? hostBpm : ownBpm;
    if (zorv::approximatelyEqual (bpm, target.load()))
        return;

    target.store (bpm);
    // Only a change to the tempo in force is announced: with sync on, a new own tempo of 100 is
    // stored silently and appears once sync is turned off.
    if (hostSyncEnabled.load() == fromHost)
        subscribers.callAsync ([this] (Subscriber& s) { s.bpmChanged (isHostSyncEnabled(), getBpmInForce()); }, except);
}

void PluginContext::setHostSyncEnabled (bool enabled, Subscriber* except)
{
    const std::lock_guard lock (fieldsMutex);
    if (enabled == hostSyncEnabled.load())
        return;

    hostSyncEnabled.store (enabled);
    // Switching sync changes which stored tempo is in force, so both the switch and the tempo are
    // announced.
    subscribers.callAsync ([this] (Subscriber& s)
                           {
                               s.hostSyncChanged (isHostSyncEnabled());
                               s.bpmChanged (isHostSyncEnabled(), getBpmInForce());
                           },
                           except);
}

void PluginContext::setTooltipsEnabled (bool enabled)
{
    const std::lock_guard lock (fieldsMutex);
    if (enabled == tooltipsEnabled.load())
        return;

    tooltipsEnabled.store (enabled);
    subscribers.callAsync ([this] (Subscriber& s) { s.tooltipsEnabledChanged (isTooltipsEnabled()); });
}

void PluginContext::setTimeSignature (juce::AudioPlayHead::TimeSignature newTimeSignature)
{
    const std::lock_guard lock (fieldsMutex);
    if (newTimeSignature.numerator == timeSignature.numerator && newTimeSignature.denominator == timeSignature.denominator)
        return;

    timeSignature = newTimeSignature;
    subscribers.callAsync ([this] (Subscriber& s) { s.timeSignatureChanged (getTimeSignature()); });
}

void PluginContext::setTimelineSettings (const flat::TimelineSettingsT& settings)
{
    const std::lock_guard lock (fieldsMutex);
    // Compared before limiting: with zoom stored at 10, settings asking for 20 differ, are limited
    // back to 10 and are still announced.
    if (settings.numBars == timelineSettings.numBars && settings.zoom == timelineSettings.zoom
        && settings.scrollX == timelineSettings.scrollX && settings.scrollY == timelineSettings.scrollY)
        return;

    // Starts from the stored settings, so any field not copied below keeps its value.
    auto limited = timelineSettings;
    limited.numBars = settings.numBars;
    limited.zoom = settings.zoom;
    limited.scrollX = settings.scrollX;
    limited.scrollY = settings.scrollY;
    limitTimelineSettings (limited);
    timelineSettings = limited;

    subscribers.callAsync ([this] (Subscriber& s) { s.timelineSettingsChanged (getTimelineSettings()); });
}

void PluginContext::updateTimelineSettings (const TimelineUpdate& update, zorv::CallbackStrategy strategy)
{
    // An empty callable returns before locking: nothing changes and nothing is announced.
    if (! update)
        return;

    const auto notification = [this] (Subscriber& s) { s.timelineSettingsChanged (getTimelineSettings()); };
    {
        const std::lock_guard lock (fieldsMutex);
        // Edited as a copy: the callable may read the context.
        auto edited = timelineSettings;
        update (edited);
        limitTimelineSettings (edited);
        timelineSettings = edited;

        // Asynchronous deliveries are queued while the lock is held, keeping their order with the
        // changes; a sync delivery runs after the block has released it.
        if (strategy != zorv::CallbackStrategy::sync)
        {
            subscribers.notify (notification, strategy);
            return;
        }
    }

    // At once, on this thread, outside the lock: a subscriber may change the context again.
    subscribers.notify (notification, strategy);
}

void PluginContext::updateGridSettings (const GridUpdate& update)
{
    if (! update)
        return;

    // There is no equality check: each call announces, even when the callable leaves the settings
    // as they were.
    const std::lock_guard lock (fieldsMutex);
    auto edited = gridSettings;
    update (edited);
    gridSettings = edited;
    subscribers.callAsync ([this] (Subscriber& s) { s.gridSettingsChanged (getGridSettings()); });
}

void PluginContext::increaseDivision()
{
    stepDivision (+1);
}

void PluginContext::decreaseDivision()
{
    stepDivision (-1);
}

void PluginContext::stepDivision (int direction)
{
    // One step from the division in force when the step is taken, whatever another thread does.
    const std::lock_guard lock (fieldsMutex);
    // A division outside the sequence, such as a restored 3, makes every step do nothing.
    const auto it = std::find (divisions.begin(), divisions.end(), gridSettings.division);
    if (it == divisions.end())
        return;

    // From 4 (index 2) a step up gives index 3, division 8; from 64 (index 6) it gives 7, past the
    // end, so nothing changes.
    const auto index = std::distance (divisions.begin(), it) + direction;
    if (index < 0 || index >= (std::ptrdiff_t) divisions.size())
        return;

    const auto next = divisions[(size_t) index];
    // Re-enters the held lock, which the recursive mutex allows, so the lookup and the write form
    // one change.
    updateGridSettings ([next] (flat::GridSettingsT& grid) { grid.division = next; });
}

PluginContext::SavedFields PluginContext::getSavedFields() const
{
    const std::lock_guard lock (fieldsMutex);
    // The own tempo is the one saved, not the host's.
    return { ownBpm.load(), hostSyncEnabled.load(), tooltipsEnabled.load(), gridSettings, timelineSettings };
}

flat::TimelineSettingsT PluginContext::getTimelineSettings() const
{
    const std::lock_guard lock (fieldsMutex);
    return timelineSettings;
}

flat::GridSettingsT PluginContext::getGridSettings() const
{
    const std::lock_guard lock (fieldsMutex);
    return gridSettings;
}

juce::AudioPlayHead::TimeSignature PluginContext::getTimeSignature() const
{
    const std::lock_guard lock (fieldsMutex);
    return timeSignature;
}

// Clamps in place: zoom 0.1 becomes 0.3 and 25 becomes 10, scrollX -5 becomes 0, numBars 0 becomes
// 1 and 150 becomes 100; scrollY is never touched.
void PluginContext::limitTimelineSettings (flat::TimelineSettingsT& t)
{
    // Comparisons written so that a NaN zoom or scroll falls to the nearest safe value.
    if (! (t.zoom >= minimumZoom))
        t.zoom = minimumZoom;
    else if (t.zoom > maximumZoom)
        t.zoom = maximumZoom;

    if (! (t.scrollX >= 0.0))
        t.scrollX = 0.0;

    t.numBars = juce::jlimit (minimumNumBars, maximumNumBars, t.numBars);
}

void PluginContext::Subscriber::subscribe (PluginContext& newContext)
{
    context = &newContext;
    // Drops any earlier subscription before the new one is added.
    subscription = {};
    subscription = newContext.subscribers.add (this);

    // One consistent picture of the context, replayed outside its lock.
    bool sync = false, tips = false;
    double bpm = 0.0;
    juce::AudioPlayHead::TimeSignature signature;
    flat::GridSettingsT grid;
    flat::TimelineSettingsT timeline;
    {
        const std::lock_guard lock (newContext.fieldsMutex);
        sync = newContext.isHostSyncEnabled();
        bpm = newContext.getBpmInForce();
        signature = newContext.timeSignature;
        grid = newContext.gridSettings;
        timeline = newContext.timelineSettings;
        tips = newContext.tooltipsEnabled.load();
    }

    // The tempo handler receives the sync flag before hostSyncChanged is called.
    bpmChanged (sync, bpm);
    timeSignatureChanged (signature);
    gridSettingsChanged (grid);
    timelineSettingsChanged (timeline);
    hostSyncChanged (sync);
    tooltipsEnabledChanged (tips);
}

void PluginContext::Subscriber::unsubscribe()
{
    // Only the subscription handle is released; the weak context pointer stays set.
    subscription = {};
}

PluginContext* PluginContext::Subscriber::getPluginContext() const
{
    return context.get();
}

bool PluginContext::Subscriber::updateTimelineSettings (const std::function<void (flat::TimelineSettingsT&)>& update)
{
    // The weak reference reads null once the context's destructor has cleared it, so a subscriber
    // outliving its context gets false.
    auto* c = context.get();
    if (! update || c == nullptr)
        return false;

    // Always asynchronous: true means the edit was made, not that it has been delivered.
    c->updateTimelineSettings (update, zorv::CallbackStrategy::async);
    return true;
}
