#include "MainPluginProcessor.h"

#include "EditorSizeRequests.h"
#include "ParameterFacts.h"
#include "PluginStateBuffer.h"
#include "SavedStateChecker.h"
#include "TypedParameter.h"

#include "common/juce/logging/Logging.h"
#include "common/juce/plugins/PluginInstance.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::AudioPlayHead::TimeSignature commonTime { 4, 4 };

/** Runs fn while the message thread is held between two messages, so that nothing it runs for
    this processor can be running meanwhile (on the message thread itself: at once). When the
    message loop is gone or stopping, fn runs anyway: nothing will run there any more. */
template <typename Fn>
void whileMessageThreadIsIdle (Fn&& fn)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        fn();
        return;
    }

    const juce::MessageManagerLock lock;
    fn();
}

bool isOnMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}
} // namespace

//==============================================================================================
MainPluginProcessor::ScopedAudioLock::ScopedAudioLock (MainPluginProcessor& owner)
    : processor (owner)
{
    if (processor.audioMutexOwner.load() == std::this_thread::get_id())
        return;

    processor.audioMutex.lock();
    processor.audioMutexOwner.store (std::this_thread::get_id());
    owns = true;
}

MainPluginProcessor::ScopedAudioLock::~ScopedAudioLock()
{
    if (! owns)
        return;

    processor.audioMutexOwner.store (std::thread::id());
    processor.audioMutex.unlock();
}

//==============================================================================================
const std::array<MainPluginProcessor::ParameterDefinition, 14>& MainPluginProcessor::getParameterDefinitions()
{
    static const auto definitions = []
    {
        constexpr std::array<flat::ParameterType, 14> creationOrder {
            flat::ParameterType_Volume, flat::ParameterType_Center, flat::ParameterType_LFE,
            flat::ParameterType_Pan, flat::ParameterType_FrontRear, flat::ParameterType_TopBottom,
            flat::ParameterType_HiPass, flat::ParameterType_LowPass, flat::ParameterType_Pitch,
            flat::ParameterType_VolumeEnabled, flat::ParameterType_PanEnabled,
            flat::ParameterType_HiPassLowPassEnabled, flat::ParameterType_PitchEnabled,
            flat::ParameterType_DryWet,
        };

        std::array<ParameterDefinition, 14> made {};
        for (size_t i = 0; i < creationOrder.size(); ++i)
        {
            const auto& facts = ParameterFacts::of (creationOrder[i]);
            made[i] = { facts.type, facts.defaultValue, facts.inverted };
        }
        return made;
    }();
    return definitions;
}

//==============================================================================================
MainPluginProcessor::MainPluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    zorv::registerPluginInstance();

    // A running pair changed on the user's or a restore's request reaches the audio thread only
    // together with the re-preparation for it: both happen under the audio lock.
    channelConfiguration.setRunningConfigurationGuard ([this] (const std::function<void()>& work)
    {
        const ScopedAudioLock lock (*this);
        work();
    });
    channelConfiguration.setRunningConfigurationChangedCallback ([this] { reprepare(); });

    // Before the parameters: each announces itself on the message thread as soon as it exists,
    // and PitchEnabled's announcement reports a latency through this callback.
    delayLineList.setLatencyCallback ([weakThis = juce::WeakReference<MainPluginProcessor> (this)] (int samples)
    {
        juce::MessageManager::callAsync ([weakThis, samples]
        {
            if (auto* processor = weakThis.get())
                processor->updateLatency (samples);
        });
    });

    addParameters();

    PluginContext::Subscriber::subscribe (*this);

    // Last: the reset runs on the message thread, possibly before this constructor has returned.
    triggerAsyncUpdate();
}

MainPluginProcessor::~MainPluginProcessor()
{
    zorv::unregisterPluginInstance();

    // The host may destroy the processor on its own thread while the message thread is about
    // to run something for it. Stop all of that while the message thread cannot be running it:
    // the timer, the deferred reset, the parameters' change callbacks, the context's queued
    // notifications to this processor and queued latency reports. The executor (the last
    // member, so the first destroyed) drops queued restores and waits for a running one.
    whileMessageThreadIsIdle ([this]
    {
        stopTimer();
        cancelPendingUpdate();
        for (auto* parameter : juce::AudioProcessor::getParameters())
            if (auto* main = dynamic_cast<MainParameter*> (parameter))
                main->cancelPendingUpdate();
        PluginContext::Subscriber::unsubscribe();
        masterReference.clear();
    });
}

void MainPluginProcessor::addParameters()
{
    for (const auto& definition : getParameterDefinitions())
    {
        const auto range = TypedParameter::getDefaultRange (definition.type);

        if (definition.type == flat::ParameterType_DryWet)
        {
            auto parameter = std::make_unique<MainParameter> (definition.type, range, definition.defaultValue, definition.inverted, 1,
                                                              [this] (const MainParameter& p) { dryWet.store (p.getValue()); });
            dryWetParameter = parameter.get();
            addParameter (parameter.release());
            continue;
        }

        addParameter (new MainParameter (definition.type, range, definition.defaultValue, definition.inverted, 1,
                                         [this] (const MainParameter& p) { delayLineList.notifyUpdatedMainParameter (p); }));
    }
}

float MainPluginProcessor::getParameterDefault (flat::ParameterType type) const
{
    for (const auto& definition : getParameterDefinitions())
        if (definition.type == type)
            return definition.defaultValue;
    return 0.0f;
}

//==============================================================================================
const juce::String MainPluginProcessor::getName() const
{
    return JucePlugin_Name;
}

double MainPluginProcessor::getTailLengthSeconds() const
{
    return DelayLine::maximumDelayMs / 1000.0;
}

bool MainPluginProcessor::acceptsMidi() const
{
    return false;
}

bool MainPluginProcessor::producesMidi() const
{
    return false;
}

bool MainPluginProcessor::hasEditor() const
{
    return true;
}

int MainPluginProcessor::getNumPrograms()
{
    return 1;
}

int MainPluginProcessor::getCurrentProgram()
{
    return 0;
}

void MainPluginProcessor::setCurrentProgram (int index)
{
    if (index != 0)
        return;

    if (! zorv::MessageThreadExecutor::callOnMessageThread ([this] { resetToDefaultState(); }, -1.0))
        SPDLOG_ERROR ("Failed to reset to default state.");
}

const juce::String MainPluginProcessor::getProgramName (int)
{
    return "Default";
}

void MainPluginProcessor::changeProgramName (int, const juce::String&)
{
}

//==============================================================================================
bool MainPluginProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return isLayoutSupported (layout, juce::PluginHostType().type,
                              juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName());
}

bool MainPluginProcessor::isLayoutSupported (const BusesLayout& layout, juce::PluginHostType::HostType hostType,
                                             const juce::String& hostApplicationPath)
{
    const auto in = layout.getMainInputChannelSet();
    const auto out = layout.getMainOutputChannelSet();

    // Apple's audio-unit tools and Logic probe layouts the plug-in then never gets.
    if (hostType == juce::PluginHostType::AppleInfoHelper || hostType == juce::PluginHostType::AppleLogic
        || hostType == juce::PluginHostType::AUVal)
        return true;

    if (hostApplicationPath.contains ("auval"))
        return true;

    if (in.size() > out.size())
        return false;

    if (PluginChannelConfiguration::getSupportedInputChannelSets().contains (in)
        && PluginChannelConfiguration::getSupportedOutputChannelSets().contains (out))
        return true;

    return in == out;
}

//==============================================================================================
DelayLineList& MainPluginProcessor::getDelayLineList()
{
    return delayLineList;
}

const juce::Array<juce::AudioProcessorParameter*>& MainPluginProcessor::getParameters() const
{
    return juce::AudioProcessor::getParameters();
}

SettingsValues& MainPluginProcessor::getSettingsValues()
{
    return settingsValues;
}

juce::ApplicationCommandManager& MainPluginProcessor::getCommandManager()
{
    return commandManager;
}

void MainPluginProcessor::scheduleSizeUpdate()
{
    if (auto* editor = dynamic_cast<EditorSizeRequests*> (getActiveEditor()))
        editor->scheduleSizeUpdate();
}

void MainPluginProcessor::scheduleSizeLimitsUpdate()
{
    if (auto* editor = dynamic_cast<EditorSizeRequests*> (getActiveEditor()))
        editor->scheduleSizeLimitsUpdate();
}

LevelMeter& MainPluginProcessor::getLevelMeter()
{
    return levelMeter;
}

StartupOptions& MainPluginProcessor::getStartupOptions()
{
    return startupOptions;
}

PluginChannelConfiguration& MainPluginProcessor::getPluginChannelConfiguration()
{
    return channelConfiguration;
}

//==============================================================================================
void MainPluginProcessor::handleAsyncUpdate()
{
    std::uint64_t generation = 0;
    {
        // Taken with the generation in one step: a restore that clears the flag later is seen.
        const std::lock_guard lock (parameterMutex);
        if (! resetPending.exchange (false))
            return;
        generation = stateGeneration;
    }

    resetPointsAndSettings();
    resetParameters (generation);
}

void MainPluginProcessor::resetToDefaultState()
{
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock (parameterMutex);
        generation = stateGeneration;
    }

    resetPointsAndSettings();
    resetParameters (generation);
}

void MainPluginProcessor::resetPointsAndSettings()
{
    delayLineList.removeAllDelayLines();
    for (const auto positionBars : { 0.25, 0.5, 0.75, 1.0 })
        delayLineList.createDelayLine (positionBars);

    const std::lock_guard lock (settingsMutex);
    settingsValues.snapToGrid = true;
}

void MainPluginProcessor::resetParameters (std::optional<std::uint64_t> stateGenerationAtStart)
{
    juce::Array<juce::AudioProcessorParameter*> changed;
    {
        const std::lock_guard lock (parameterMutex);

        // A restore that arrived meanwhile (on another thread) wins.
        if (stateGenerationAtStart.has_value() && *stateGenerationAtStart != stateGeneration)
            return;

        changed = resetParametersLocked();
    }

    // The host hears of the values outside the lock: its answer may need threads that wait for it.
    for (auto* parameter : changed)
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

juce::Array<juce::AudioProcessorParameter*> MainPluginProcessor::resetParametersLocked()
{
    juce::Array<juce::AudioProcessorParameter*> changed;

    // Only a value that moved is announced: on Linux the announcement reaches the host from
    // JUCE's message thread, which is not the host's, so nothing needless goes that way (a new
    // instance's reset moves nothing).
    const auto set = [&changed] (TypedParameter& parameter, float normalisedValue)
    {
        const auto before = parameter.getValue();
        parameter.setValue (normalisedValue);
        if (parameter.getValue() != before)
            changed.addIfNotAlreadyThere (&parameter);
    };

    if (dryWetParameter != nullptr)
        set (*dryWetParameter, dryWetParameter->convertTo0to1 (defaultDryWet));

    for (auto* parameter : juce::AudioProcessor::getParameters())
        if (auto* typed = dynamic_cast<TypedParameter*> (parameter))
            set (*typed, typed->getDefaultValue());

    return changed;
}

void MainPluginProcessor::timerCallback()
{
    const std::lock_guard lock (settingsMutex);

    if (isHostSyncEnabled())
    {
        setBpm (hostBpm.load(), true, nullptr);
        setTimeSignature (timeSignature.load());
    }
    else
    {
        setBpm (ownBpm.load(), false, nullptr);
        setTimeSignature (commonTime);
    }

    if (nonFiniteInput.exchange (false) && ! nonFiniteInputLogged)
    {
        nonFiniteInputLogged = true;
        SPDLOG_WARN ("Input samples that are not finite numbers were replaced by silence");
    }
}

void MainPluginProcessor::bpmChanged (bool fromHost, double bpm)
{
    if (fromHost)
        return;

    // The settings menu passes on whatever was typed; the audio thread needs a usable tempo.
    if (! (std::isfinite (bpm) && bpm > 0.0))
    {
        SPDLOG_WARN ("Tempo {} is not usable, keeping {}", bpm, ownBpm.load());
        return;
    }
    ownBpm.store (bpm);
}

void MainPluginProcessor::hostSyncChanged (bool enabled)
{
    hostSync.store (enabled);
}

void MainPluginProcessor::updateLatency (int samples)
{
    if (samples == getLatencySamples())
        return;

    latency.store (samples);
    setLatencySamples (samples);

    const auto sampleRate = getSampleRate();
    const auto milliseconds = sampleRate > 0.0 ? samples * 1000.0 / sampleRate : -1.0;
    SPDLOG_INFO ("Updated latency to {} samples {} ms", samples, milliseconds);
}

void MainPluginProcessor::reprepare()
{
    const ScopedAudioLock lock (*this);

    // Before the host's first preparation there is nothing to prepare again.
    if (spec.sampleRate > 0.0 && spec.maximumBlockSize > 0)
        prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);
}

bool MainPluginProcessor::isPrepared() const
{
    const ScopedAudioLock lock (const_cast<MainPluginProcessor&> (*this));
    return prepared;
}

//==============================================================================================
void MainPluginProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const ScopedAudioLock lock (*this);

    prepared = false;
    oversizedBlockLogged = false;
    spec.sampleRate = sampleRate;
    spec.maximumBlockSize = (juce::uint32) std::max (0, maximumBlockSize);

    if (getBusCount (true) != 1 || getBusCount (false) != 1)
    {
        SPDLOG_ERROR ("Unexpected number of input or output buses");
        return;
    }

    if (! (std::isfinite (sampleRate) && sampleRate > 0.0) || maximumBlockSize <= 0)
    {
        SPDLOG_ERROR ("Cannot prepare for sample rate {} and block size {}", sampleRate, maximumBlockSize);
        return;
    }

    channelConfiguration.setPluginChannelConfiguration ({ getChannelLayoutOfBus (true, 0), getChannelLayoutOfBus (false, 0) });

    const auto& running = channelConfiguration.getRunningChannelConfiguration();
    spec.numChannels = (juce::uint32) std::max (running.input.size(), running.output.size());

    delayLineList.prepare (spec, running);

    // The JUCE blocks need a channel; without one every block is cleared anyway.
    auto blockSpec = spec;
    blockSpec.numChannels = std::max (1u, spec.numChannels);

    if (scratch.getNumChannels() != (int) blockSpec.numChannels || scratch.getNumSamples() != maximumBlockSize)
        scratch.setSize ((int) blockSpec.numChannels, maximumBlockSize);

    latencyLine.prepare (blockSpec);
    latencyLine.setMaximumDelayInSamples ((int) (sampleRate / 1000.0 * maximumLatencyCompensationMs));

    // The rule and the proportion are set before the reset the preparation ends with, so the
    // first block starts at the right gains instead of ramping to them.
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::sin3dB);
    mixer.setWetMixProportion (dryWet.load());
    mixer.prepare (blockSpec);

    levelMeter.prepareToPlay ((int) spec.numChannels);

    startTimer (timerIntervalMs);
    prepared = true;
}

void MainPluginProcessor::releaseResources()
{
    stopTimer();
}

void MainPluginProcessor::reset()
{
    delayLineList.reset();
}

//==============================================================================================
MainPluginProcessor::BlockTiming MainPluginProcessor::readPlayHead()
{
    std::optional<double> tempo;
    auto signature = commonTime;
    const bool sync = hostSync.load();

    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            // A tempo that is not a number is no tempo at all.
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
            {
                hostBpm.store (*bpm);
                if (sync)
                    tempo = *bpm;
            }

            // Neither is a time signature with no beats or no beat length.
            if (const auto hostSignature = position->getTimeSignature();
                hostSignature.hasValue() && hostSignature->numerator > 0 && hostSignature->denominator > 0)
            {
                timeSignature.store (*hostSignature);
                if (sync)
                    signature = *hostSignature;
            }
            else
            {
                timeSignature.store (commonTime);
            }
        }
    }

    if (! tempo.has_value() || ! (*tempo > 0.0))
        tempo = ownBpm.load();

    return { *tempo, signature };
}

bool MainPluginProcessor::isLayoutUsable (int numBufferChannels) const noexcept
{
    const auto& running = channelConfiguration.getRunningChannelConfiguration();
    const auto in = running.input.size();
    const auto out = running.output.size();
    return ! (in > numBufferChannels || out > numBufferChannels || in <= 0 || out <= 0 || in > out);
}

bool MainPluginProcessor::startBlock (juce::AudioBuffer<float>& buffer, int& numInputs, int& numOutputs) noexcept
{
    if (! prepared || ! isLayoutUsable (buffer.getNumChannels()))
    {
        buffer.clear();
        return false;
    }

    const auto& running = channelConfiguration.getRunningChannelConfiguration();
    numInputs = running.input.size();
    numOutputs = running.output.size();

    const auto numSamples = buffer.getNumSamples();
    for (int channel = numInputs; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // One NaN or infinity from the host would otherwise live on in the delay memory and the
    // filters; the block carries silence in its place.
    bool replaced = false;
    for (int channel = 0; channel < numInputs; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
        {
            if (! std::isfinite (samples[i]))
            {
                samples[i] = 0.0f;
                replaced = true;
            }
        }
    }

    if (replaced)
        nonFiniteInput.store (true);

    if (numInputs == 1 && numOutputs == 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    return true;
}

void MainPluginProcessor::updateLatencyLineDelay() noexcept
{
    latencyLine.setDelay (std::clamp ((float) latency.load(), 0.0f, (float) latencyLine.getMaximumDelayInSamples()));
}

void MainPluginProcessor::logOversizedBlock()
{
    if (oversizedBlockLogged)
        return;

    // Once per preparation: a host that keeps doing it would fill the log from the audio thread.
    oversizedBlockLogged = true;
    SPDLOG_ERROR ("Block size exceeds maximum block size");
}

void MainPluginProcessor::processPiece (juce::dsp::AudioBlock<float>& main, const BlockTiming& timing) noexcept
{
    const auto numSamples = main.getNumSamples();

    auto dry = juce::dsp::AudioBlock<float> (scratch).getSubsetChannelBlock (0, main.getNumChannels()).getSubBlock (0, numSamples);
    updateLatencyLineDelay();
    latencyLine.process (juce::dsp::ProcessContextNonReplacing<float> (main, dry));

    mixer.setWetMixProportion (dryWet.load());
    mixer.pushDrySamples (dry);

    delayLineList.process (main, timing.timeSignature, timing.bpm);

    mixer.mixWetSamples (main);
}

void MainPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const std::lock_guard lock (audioMutex);
    const juce::ScopedNoDenormals noDenormals;

    const auto timing = readPlayHead();
    bypassed = false;

    int numInputs = 0, numOutputs = 0;
    if (! startBlock (buffer, numInputs, numOutputs))
        return;

    const auto numSamples = (size_t) buffer.getNumSamples();
    const auto pieceSize = (size_t) spec.maximumBlockSize;

    // A longer block than announced goes through in pieces the buffers were sized for.
    if (numSamples > pieceSize)
        logOversizedBlock();

    auto main = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numOutputs);
    for (size_t start = 0; start < numSamples; start += pieceSize)
    {
        auto piece = main.getSubBlock (start, std::min (pieceSize, numSamples - start));
        processPiece (piece, timing);
    }

    levelMeter.process (buffer);
}

void MainPluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const std::lock_guard lock (audioMutex);
    const juce::ScopedNoDenormals noDenormals;

    // No echo of what came before the bypass may sound when it ends. The points hear nothing
    // while bypassed, so forgetting once, on the way in, is enough.
    if (! bypassed)
    {
        delayLineList.reset();
        bypassed = true;
    }

    int numInputs = 0, numOutputs = 0;
    if (! startBlock (buffer, numInputs, numOutputs))
        return;

    // Delayed as the processed output is, so that bypassing does not shift the audio in time.
    auto main = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numOutputs);
    updateLatencyLineDelay();
    latencyLine.process (juce::dsp::ProcessContextReplacing<float> (main));
}

//==============================================================================================
void MainPluginProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    flat::PluginStateT state;
    state.preset = std::make_unique<flat::PresetT>();
    auto& preset = *state.preset;

    preset.dryWet = dryWetParameter != nullptr ? dryWetParameter->getRealValue() : 0.0f;
    preset.delayLines = delayLineList.toFlat();
    for (auto* parameter : juce::AudioProcessor::getParameters())
        if (auto* typed = dynamic_cast<TypedParameter*> (parameter))
            preset.parameters.push_back (typed->toFlat());

    {
        const std::lock_guard lock (settingsMutex);

        preset.timelineSettings = std::make_unique<flat::TimelineSettingsT> (getTimelineSettings());

        state.userSettings = std::make_unique<flat::UserSettingsT>();
        state.userSettings->snapToGrid = (bool) settingsValues.snapToGrid.getValue();
        state.userSettings->settingsMenuOpen = (bool) settingsValues.settingsMenuOpen.getValue();
        state.userSettings->hostSyncEnabled = isHostSyncEnabled();
        state.userSettings->bpm = getOwnBpm();
        state.userSettings->tooltipsEnabled = isTooltipsEnabled();

        state.gridSettings = std::make_unique<flat::GridSettingsT> (getGridSettings());
        state.channelConfiguration = channelConfiguration.toFlat();
    }

    const auto buffer = PluginStateBuffer::pack (state);
    destination.append (buffer.getData(), buffer.getSize());
}

void MainPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return;

    std::shared_ptr<flat::PluginStateT> state;
    if (data != nullptr)
    {
        auto unpacked = PluginStateBuffer::unpack (data, (size_t) sizeInBytes);
        if (unpacked == nullptr)
        {
            SPDLOG_ERROR ("Verification of state information failed");
        }
        else
        {
            SavedStateChecker::check (*unpacked, [this] (flat::ParameterType type) { return getParameterDefault (type); });
            state = std::move (unpacked);
        }
    }

    restore (std::move (state));
}

void MainPluginProcessor::restore (std::shared_ptr<flat::PluginStateT> state)
{
    const bool hasPreset = state != nullptr && state->preset != nullptr;

    if (state != nullptr)
    {
        if (state->userSettings == nullptr)
            SPDLOG_WARN ("No user settings information available");
        if (state->gridSettings == nullptr)
            SPDLOG_WARN ("No grid settings information available");
        if (state->channelConfiguration == nullptr)
            SPDLOG_WARN ("No plugin channel configuration information available");
        if (! hasPreset)
            SPDLOG_ERROR ("Failed to restore state because no preset information available");
        else if (state->preset->timelineSettings == nullptr)
            SPDLOG_ERROR ("No timeline settings available, failed to restore");
    }

    // What the audio thread and the host read: at once, on this thread.
    {
        const std::lock_guard lock (parameterMutex);
        ++stateGeneration;
        resetPending.store (false); // the construction's deferred reset must not undo this

        if (state != nullptr && state->userSettings != nullptr)
        {
            ownBpm.store (state->userSettings->bpm);
            hostSync.store (state->userSettings->hostSyncEnabled);
        }

        if (hasPreset)
        {
            const auto& preset = *state->preset;
            for (auto* parameter : juce::AudioProcessor::getParameters())
            {
                auto* typed = dynamic_cast<TypedParameter*> (parameter);
                if (typed == nullptr)
                    continue;

                const auto entry = std::find_if (preset.parameters.begin(), preset.parameters.end(),
                                                 [typed] (const auto& record) { return record->type == typed->getType(); });
                if (entry != preset.parameters.end())
                    typed->fromFlat (*entry);
                else
                    typed->resetToDefault();
            }

            if (dryWetParameter != nullptr)
                dryWetParameter->setValueNotifyingHost (dryWetParameter->convertTo0to1 (preset.dryWet));
        }
        else
        {
            for (auto* parameter : resetParametersLocked())
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
        }
    }

    // What belongs to the message thread: there.
    if (isOnMessageThread())
        restoreMessageThreadParts (state, ! hasPreset);
    else
        executor.post ([this, state, hasPreset] { restoreMessageThreadParts (state, ! hasPreset); });
}

void MainPluginProcessor::restoreMessageThreadParts (const std::shared_ptr<flat::PluginStateT>& state, bool fallBackToDefault)
{
    {
        const std::lock_guard lock (settingsMutex);

        if (state != nullptr)
        {
            if (const auto* user = state->userSettings.get())
            {
                // The processor is left out: its atomics were set with the parameters.
                settingsValues.snapToGrid = user->snapToGrid;
                setBpm (user->bpm, false, this);
                setHostSyncEnabled (user->hostSyncEnabled, this);
                setTooltipsEnabled (user->tooltipsEnabled);
            }

            if (const auto* grid = state->gridSettings.get())
            {
                updateGridSettings ([division = grid->division, divisionType = grid->divisionType] (flat::GridSettingsT& settings)
                {
                    settings.division = division;
                    settings.divisionType = divisionType;
                });
            }

            if (const auto* channels = state->channelConfiguration.get())
            {
                // The host's set-up thread writes the host's pair under the audio lock.
                const ScopedAudioLock audioLock (*this);
                channelConfiguration.fromFlat (*channels);
            }

            if (state->preset != nullptr && state->preset->timelineSettings != nullptr)
                setTimelineSettings (*state->preset->timelineSettings);
        }
    }

    if (fallBackToDefault)
        resetPointsAndSettings();
    else
        executor.post ([this, state] { restorePoints (state); });
}

void MainPluginProcessor::restorePoints (std::shared_ptr<flat::PluginStateT> state)
{
    if (! delayLineList.fromFlat (state->preset->delayLines.get()))
        SPDLOG_ERROR ("Failed to restore state because no delay line information is available");
}

//==============================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Once per process, before the first processor; it lives until the process exits.
    static LoggingSetup loggingSetup;
    return new MainPluginProcessor();
}
