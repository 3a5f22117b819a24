#include "PluginContext.h"

#include "common/juce/ApproximatelyEqual.h"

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
    auto& target = fromHost ? hostBpm : ownBpm;
    if (zorv::approximatelyEqual (bpm, target))
        return;

    {
        const std::lock_guard lock (fieldsMutex);
        target = bpm;
    }

    if (hostSyncEnabled == fromHost)
        subscribers.callAsync ([fromHost, bpm] (Subscriber& s) { s.bpmChanged (fromHost, bpm); }, except);
}

void PluginContext::setHostSyncEnabled (bool enabled, Subscriber* except)
{
    if (enabled == hostSyncEnabled)
        return;

    {
        const std::lock_guard lock (fieldsMutex);
        hostSyncEnabled = enabled;
    }
    const auto bpmInForce = enabled ? hostBpm : ownBpm;
    subscribers.callAsync ([enabled, bpmInForce] (Subscriber& s)
                           {
                               s.hostSyncChanged (enabled);
                               s.bpmChanged (enabled, bpmInForce);
                           },
                           except);
}

void PluginContext::setTooltipsEnabled (bool enabled)
{
    if (enabled == tooltipsEnabled)
        return;

    {
        const std::lock_guard lock (fieldsMutex);
        tooltipsEnabled = enabled;
    }
    subscribers.callAsync ([enabled] (Subscriber& s) { s.tooltipsEnabledChanged (enabled); });
}

void PluginContext::setTimeSignature (juce::AudioPlayHead::TimeSignature newTimeSignature)
{
    if (newTimeSignature.numerator == timeSignature.numerator && newTimeSignature.denominator == timeSignature.denominator)
        return;

    {
        const std::lock_guard lock (fieldsMutex);
        timeSignature = newTimeSignature;
    }
    subscribers.callAsync ([newTimeSignature] (Subscriber& s) { s.timeSignatureChanged (newTimeSignature); });
}

void PluginContext::setTimelineSettings (const flat::TimelineSettingsT& settings)
{
    if (settings.numBars == timelineSettings.numBars && settings.zoom == timelineSettings.zoom
        && settings.scrollX == timelineSettings.scrollX && settings.scrollY == timelineSettings.scrollY)
        return;

    auto limited = timelineSettings;
    limited.numBars = settings.numBars;
    limited.zoom = settings.zoom;
    limited.scrollX = settings.scrollX;
    limited.scrollY = settings.scrollY;
    limitTimelineSettings (limited);
    {
        const std::lock_guard lock (fieldsMutex);
        timelineSettings = limited;
    }

    subscribers.callAsync ([copy = timelineSettings] (Subscriber& s) { s.timelineSettingsChanged (copy); });
}

void PluginContext::updateTimelineSettings (const TimelineUpdate& update, zorv::CallbackStrategy strategy)
{
    if (! update)
        return;

    // Edited as a copy: the callable may read the context.
    auto edited = timelineSettings;
    update (edited);
    limitTimelineSettings (edited);
    {
        const std::lock_guard lock (fieldsMutex);
        timelineSettings = edited;
    }
    subscribers.notify ([copy = timelineSettings] (Subscriber& s) { s.timelineSettingsChanged (copy); }, strategy);
}

void PluginContext::updateGridSettings (const GridUpdate& update)
{
    if (! update)
        return;

    auto edited = gridSettings;
    update (edited);
    {
        const std::lock_guard lock (fieldsMutex);
        gridSettings = edited;
    }
    subscribers.callAsync ([copy = gridSettings] (Subscriber& s) { s.gridSettingsChanged (copy); });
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
    const auto it = std::find (divisions.begin(), divisions.end(), gridSettings.division);
    if (it == divisions.end())
        return;

    const auto index = std::distance (divisions.begin(), it) + direction;
    if (index < 0 || index >= (std::ptrdiff_t) divisions.size())
        return;

    const auto next = divisions[(size_t) index];
    updateGridSettings ([next] (flat::GridSettingsT& grid) { grid.division = next; });
}

PluginContext::SavedFields PluginContext::getSavedFields() const
{
    const std::lock_guard lock (fieldsMutex);
    return { ownBpm, hostSyncEnabled, tooltipsEnabled, gridSettings, timelineSettings };
}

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
    subscription = {};
    subscription = newContext.subscribers.add (this);

    const auto& c = newContext;
    bpmChanged (c.hostSyncEnabled, c.hostSyncEnabled ? c.hostBpm : c.ownBpm);
    timeSignatureChanged (c.timeSignature);
    gridSettingsChanged (c.gridSettings);
    timelineSettingsChanged (c.timelineSettings);
    hostSyncChanged (c.hostSyncEnabled);
    tooltipsEnabledChanged (c.tooltipsEnabled);
}

void PluginContext::Subscriber::unsubscribe()
{
    subscription = {};
}

PluginContext* PluginContext::Subscriber::getPluginContext() const
{
    return context.get();
}

bool PluginContext::Subscriber::updateTimelineSettings (const std::function<void (flat::TimelineSettingsT&)>& update)
{
    auto* c = context.get();
    if (! update || c == nullptr)
        return false;

    c->updateTimelineSettings (update, zorv::CallbackStrategy::async);
    return true;
}
