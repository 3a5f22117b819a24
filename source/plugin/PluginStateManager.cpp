#include "PluginStateManager.h"

#include "MainPluginProcessor.h"
#include "PluginStateBuffer.h"
#include "SavedStateChecker.h"
#include "TypedParameter.h"

#include "common/juce/logging/Logging.h"

#include <algorithm>

PluginStateManager::PluginStateManager (MainPluginProcessor& owner)
    : processor (owner)
{
}

PluginStateManager::~PluginStateManager() = default;

//==============================================================================================
void PluginStateManager::save (juce::MemoryBlock& destination)
{
    flat::PluginStateT state;
    {
        const std::lock_guard lock (mutex);

        state.preset = std::make_unique<flat::PresetT>();
        auto& preset = *state.preset;

        auto* dryWet = processor.getDryWetParameter();
        preset.dryWet = dryWet != nullptr ? dryWet->getRealValue() : 0.0f;
        preset.delayLines = processor.getDelayLineList().toFlat();
        for (auto* parameter : processor.juce::AudioProcessor::getParameters())
            if (auto* typed = dynamic_cast<TypedParameter*> (parameter))
                preset.parameters.push_back (typed->toFlat());

        const auto fields = processor.getSavedFields();
        const auto& settingsValues = processor.getSettingsValues();

        preset.timelineSettings = std::make_unique<flat::TimelineSettingsT> (fields.timelineSettings);

        state.userSettings = std::make_unique<flat::UserSettingsT>();
        auto& user = *state.userSettings;
        user.snapToGrid = settingsValues.isSnapToGrid();
        user.settingsMenuOpen = settingsValues.isSettingsMenuOpen();
        user.hostSyncEnabled = fields.hostSyncEnabled;
        user.bpm = fields.ownBpm;
        user.tooltipsEnabled = fields.tooltipsEnabled;

        state.gridSettings = std::make_unique<flat::GridSettingsT> (fields.gridSettings);
        state.channelConfiguration = processor.getPluginChannelConfiguration().toFlat();
    }

    const auto buffer = PluginStateBuffer::pack (state);
    destination.append (buffer.getData(), buffer.getSize());
}

//==============================================================================================
void PluginStateManager::restore (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return;

    std::unique_ptr<flat::PluginStateT> state;
    if (data != nullptr)
    {
        state = PluginStateBuffer::unpack (data, (size_t) sizeInBytes);
        if (state == nullptr)
            SPDLOG_ERROR ("Verification of state information failed");
        else
            SavedStateChecker::check (*state, &MainPluginProcessor::getParameterDefault);
    }

    Announcements changed;
    {
        const std::lock_guard lock (mutex);
        if (state != nullptr)
            restoreLocked (state.get(), changed);
        else
            resetLocked (changed);
    }
    announce (changed);
}

void PluginStateManager::restoreLocked (flat::PluginStateT* state, Announcements& changed)
{
    if (state->userSettings == nullptr)
        SPDLOG_WARN ("No user settings information available");
    if (state->gridSettings == nullptr)
        SPDLOG_WARN ("No grid settings information available");
    if (state->channelConfiguration == nullptr)
        SPDLOG_WARN ("No plugin channel configuration information available");

    auto& context = static_cast<PluginContext&> (processor);

    if (const auto* user = state->userSettings.get())
    {
        processor.getSettingsValues().snapToGrid = user->snapToGrid; // the saved settingsMenuOpen is not applied
        context.setBpm (user->bpm, false, nullptr);
        context.setHostSyncEnabled (user->hostSyncEnabled, nullptr);
        context.setTooltipsEnabled (user->tooltipsEnabled);
    }

    if (const auto* grid = state->gridSettings.get())
    {
        context.updateGridSettings ([division = grid->division, divisionType = grid->divisionType] (flat::GridSettingsT& settings)
        {
            settings.division = division;
            settings.divisionType = divisionType;
        });
    }

    // A changed running layout re-prepares the processor, under the audio lock, before this returns.
    if (const auto* channels = state->channelConfiguration.get())
        processor.getPluginChannelConfiguration().fromFlat (*channels);

    auto* preset = state->preset.get();
    if (preset == nullptr)
    {
        // After the settings above, which the default state leaves alone.
        SPDLOG_ERROR ("Failed to restore state because no preset information available");
        resetLocked (changed);
        return;
    }

    if (const auto* timeline = preset->timelineSettings.get())
        context.setTimelineSettings (*timeline);
    else
        SPDLOG_ERROR ("No timeline settings available, failed to restore");

    // Each parameter takes the first record of its kind, or its default.
    for (auto* parameter : processor.juce::AudioProcessor::getParameters())
    {
        auto* typed = dynamic_cast<TypedParameter*> (parameter);
        if (typed == nullptr)
            continue;

        const auto entry = std::find_if (preset->parameters.begin(), preset->parameters.end(),
                                         [typed] (const auto& record) { return record->type == typed->getType(); });
        setParameterLocked (*typed, entry != preset->parameters.end() ? typed->convertTo0to1 ((*entry)->value) : typed->getDefaultValue(),
                            changed);
    }

    if (auto* dryWet = processor.getDryWetParameter())
        setParameterLocked (*dryWet, dryWet->convertTo0to1 (preset->dryWet), changed);

    // One swap: the next block renders these points and the next save writes them.
    if (! processor.getDelayLineList().fromFlat (preset->delayLines.get()))
        SPDLOG_ERROR ("Failed to restore state because no delay line information is available");
}

//==============================================================================================
void PluginStateManager::resetToDefaultState()
{
    Announcements changed;
    {
        const std::lock_guard lock (mutex);
        resetLocked (changed);
    }
    announce (changed);
}

void PluginStateManager::putDefaultStateInPlace()
{
    // Nobody can see the processor yet: nothing is announced or left for the message thread.
    const std::lock_guard lock (mutex);
    processor.getDelayLineList().setInitialDelayLines (makeDefaultPoints());
    processor.getSettingsValues().snapToGrid = true;

    // Each parameter through its normalised default, as any later reset does (HiPass, created at
    // 0 Hz below its range, reads 20 Hz from here on); no normalised value moves, so the host
    // hears of nothing.
    Announcements changed;
    resetParametersLocked (changed);
    jassert (changed.isEmpty());
}

DelayLineList::Points PluginStateManager::makeDefaultPoints() const
{
    DelayLineList::Points points;
    for (const auto positionBars : { 0.25, 0.5, 0.75, 1.0 })
        points.push_back (std::make_unique<DelayLine> (processor.juce::AudioProcessor::getParameters(), positionBars));
    return points;
}

void PluginStateManager::resetLocked (Announcements& changed)
{
    processor.getDelayLineList().replaceDelayLines (makeDefaultPoints());
    processor.getSettingsValues().snapToGrid = true;
    resetParametersLocked (changed);
}

void PluginStateManager::resetParametersLocked (Announcements& changed)
{
    // Dry/wet among them: its default is the 50 % a reset gives.
    for (auto* parameter : processor.juce::AudioProcessor::getParameters())
        if (auto* typed = dynamic_cast<TypedParameter*> (parameter))
            setParameterLocked (*typed, typed->getDefaultValue(), changed);
}

void PluginStateManager::setParameterLocked (juce::RangedAudioParameter& parameter, float normalisedValue, Announcements& changed)
{
    // Only a value that moved is announced: on Linux the announcement reaches the host from
    // JUCE's message thread, which is not the host's, so nothing needless goes that way (a new
    // instance's reset moves nothing).
    const auto before = parameter.getValue();
    parameter.setValue (normalisedValue);
    if (parameter.getValue() != before)
        changed.addIfNotAlreadyThere (&parameter);
}

void PluginStateManager::announce (const Announcements& changed)
{
    // Outside the lock: the host's answer may need threads that wait for it.
    for (auto* parameter : changed)
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
