#include "MainPluginProcessor.h"

#include "EditorSizeRequests.h"
#include "ParameterFacts.h"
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

    // Every change of the layouts is made under the audio lock, whichever thread makes it (the
    // host preparing, a restore, the channel popup): so a running pair reaches the audio thread
    // only together with the re-preparation for it, and the host's pair and the user's choice
    // never change halfway through one another.
    channelConfiguration.setGuard ([this] (const std::function<void()>& work)
    {
        const ScopedAudioLock lock (*this);
        work();
    });
    channelConfiguration.setRunningConfigurationChangedCallback ([this] { reprepare(); });

    // Before the parameters: each announces itself on the message thread as soon as it exists,
    // and PitchEnabled's announcement reports a latency through this callback. The figure it
    // brings is left behind: by the time the message thread runs the report, a preparation on
    // the host's thread may have changed it, so the report asks the engine afresh.
    delayLineList.setLatencyCallback ([weakThis = juce::WeakReference<MainPluginProcessor> (this)] (int)
    {
        juce::MessageManager::callAsync ([weakThis]
        {
            if (auto* processor = weakThis.get())
                processor->reportEngineLatency();
        });
    });

    addParameters();

    // In place at once, not deferred: a host may save or restore from its own thread right
    // away, and nothing queued for later may call into a processor that a subclass is still
    // building.
    stateManager.putDefaultStateInPlace();
}

MainPluginProcessor::~MainPluginProcessor()
{
    zorv::unregisterPluginInstance();

    // The host may destroy the processor on its own thread while the message thread is about
    // to run something for it. Stop all of that while the message thread cannot be running it:
    // the timer, the parameters' change callbacks and queued latency reports. The command
    // manager leaves the desktop's listeners meanwhile too.
    whileMessageThreadIsIdle ([this]
    {
        stopTimer();
        commandManager.reset();
        for (auto* parameter : juce::AudioProcessor::getParameters())
            if (auto* main = dynamic_cast<MainParameter*> (parameter))
                main->cancelPendingUpdate();
        masterReference.clear();
    });
}

void MainPluginProcessor::addParameters()
{
    for (const auto& definition : getParameterDefinitions())
    {
        const auto range = TypedParameter::getDefaultRange (definition.type);

        // The audio path reads dry/wet at the start of every block; its callback has nothing to
        // tell (the editor's knob follows the parameter itself).
        if (definition.type == flat::ParameterType_DryWet)
        {
            auto parameter = std::make_unique<MainParameter> (definition.type, range, definition.defaultValue, definition.inverted, 1,
                                                              MainParameter::OnChange {});
            dryWetParameter = parameter.get();
            addParameter (parameter.release());
            continue;
        }

        addParameter (new MainParameter (definition.type, range, definition.defaultValue, definition.inverted, 1,
                                         [this] (const MainParameter& p) { delayLineList.notifyUpdatedMainParameter (p); }));
    }

    globalParameters = DelayLine::findGlobalParameters (juce::AudioProcessor::getParameters());
}

float MainPluginProcessor::getDryWetProportion() const noexcept
{
    return dryWetParameter != nullptr ? dryWetParameter->getValue() : 0.0f;
}

float MainPluginProcessor::getParameterDefault (flat::ParameterType type)
{
    return ParameterFacts::of (type).defaultValue;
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
    if (index == 0)
        resetToDefaultState();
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
    JUCE_ASSERT_MESSAGE_THREAD
    if (commandManager == nullptr)
        commandManager = std::make_unique<juce::ApplicationCommandManager>();
    return *commandManager;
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
void MainPluginProcessor::resetToDefaultState()
{
    stateManager.resetToDefaultState();
}

void MainPluginProcessor::timerCallback()
{
    if (isHostSyncEnabled())
    {
        setBpm (hostBpm.load(), true, nullptr);
        setTimeSignature (timeSignature.load());
    }
    else
    {
        setTimeSignature (commonTime);
    }

    if (nonFiniteInput.exchange (false) && ! nonFiniteInputLogged)
    {
        nonFiniteInputLogged = true;
        SPDLOG_WARN ("Input samples that are not finite numbers were replaced by silence");
    }
}

void MainPluginProcessor::updateLatency (int samples)
{
    const std::lock_guard lock (latencyMutex);
    updateLatencyLocked (samples);
}

void MainPluginProcessor::reportEngineLatency()
{
    const std::lock_guard lock (latencyMutex);
    updateLatencyLocked (delayLineList.getLatencySamples());
}

int MainPluginProcessor::getReportedLatency()
{
    const std::lock_guard lock (latencyMutex);
    return getLatencySamples();
}

void MainPluginProcessor::updateLatencyLocked (int samples)
{
    if (samples == getLatencySamples())
        return;

    setLatencySamples (samples);

    const auto sampleRate = getSampleRate();
    const auto milliseconds = sampleRate > 0.0 ? samples * 1000.0 / sampleRate : -1.0;
    SPDLOG_INFO ("Updated latency to {} samples {} ms", samples, milliseconds);
}

void MainPluginProcessor::reprepare()
{
    const ScopedAudioLock lock (*this);

    // Only what the host prepared can be prepared again. The rate stays, and with it the
    // latency: nothing to report.
    if (prepared)
        prepareForRunningLayout();
}

bool MainPluginProcessor::isPrepared() const
{
    const ScopedAudioLock lock (const_cast<MainPluginProcessor&> (*this));
    return prepared;
}

//==============================================================================================
void MainPluginProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // A VST3 host reads the latency once it has set up the rate, right before it activates the
    // plug-in, which is what calls this.
    const auto latencyHostHolds = getReportedLatency();

    {
        const ScopedAudioLock lock (*this);
        prepared = false;
        oversizedBlockLogged = false;
        spec.sampleRate = sampleRate;
        spec.maximumBlockSize = (juce::uint32) std::max (0, maximumBlockSize);

        if (getBusCount (true) != 1 || getBusCount (false) != 1)
        {
            SPDLOG_ERROR ("Unexpected number of input or output buses");
        }
        else if (! (std::isfinite (sampleRate) && sampleRate > 0.0) || maximumBlockSize <= 0)
        {
            SPDLOG_ERROR ("Cannot prepare for sample rate {} and block size {}", sampleRate, maximumBlockSize);
        }
        else
        {
            // The bus layouts are the host's, read here on its thread only: the host may change
            // them on that thread whenever it is not processing.
            channelConfiguration.setPluginChannelConfiguration ({ getChannelLayoutOfBus (true, 0), getChannelLayoutOfBus (false, 0) });
            prepareForRunningLayout();
        }
    }

    // In force before the host's call returns: a host reads the latency right after preparing and
    // renders at once, and compensates with what it read. Outside the audio lock, since the host
    // may answer the report at once.
    reportEngineLatency();
    tellHostOfLatencyMovedFrom (latencyHostHolds);
}

void MainPluginProcessor::tellHostOfLatencyMovedFrom (int latencyHostHolds)
{
    // The wrapper tells the host of a change at once only on the message thread; from any other
    // thread it queues the news for the message thread, which gives it to the host after the
    // host's activation has returned and it has begun to render with the figure it read. That
    // also holds for a report the preparation queued itself that the message thread ran
    // meanwhile, so what counts is the figure the host held when the preparation began, not
    // which thread changed it. Only a figure that moved is told: a host that answers by
    // activating again prepares for the same rate, finds it unchanged and is not told again.
    const auto latency = getReportedLatency();
    if (latency == latencyHostHolds || juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (hostComponentHandler.tellLatencyChanged())
        SPDLOG_DEBUG ("Told the host of the latency of {} samples while it activates", latency);
}

void MainPluginProcessor::setIComponentHandler (Steinberg::FUnknown* handler)
{
    hostComponentHandler.set (handler);
}

void MainPluginProcessor::prepareForRunningLayout()
{
    prepared = false;

    const auto running = channelConfiguration.getRunningChannelConfiguration();
    spec.numChannels = (juce::uint32) std::max (running.input.size(), running.output.size());

    delayLineList.prepare (spec, running);

    // The JUCE blocks need a channel; without one every block is cleared anyway.
    auto blockSpec = spec;
    blockSpec.numChannels = std::max (1u, spec.numChannels);

    const auto maximumBlockSize = (int) spec.maximumBlockSize;
    if (scratch.getNumChannels() != (int) blockSpec.numChannels || scratch.getNumSamples() != maximumBlockSize)
        scratch.setSize ((int) blockSpec.numChannels, maximumBlockSize);

    latencyLine.prepare (blockSpec);
    latencyLine.setMaximumDelayInSamples ((int) (spec.sampleRate / 1000.0 * maximumLatencyCompensationMs));

    // The rule and the proportion are set before the reset the preparation ends with, so the
    // first block starts at the right gains instead of ramping to them.
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::sin3dB);
    mixer.setWetMixProportion (getDryWetProportion());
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
void MainPluginProcessor::readPlayHead (BlockControls& controls)
{
    std::optional<double> tempo;
    auto signature = commonTime;
    const bool sync = isHostSyncEnabled();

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
        tempo = getOwnBpm();

    controls.bpm = *tempo;
    controls.timeSignature = signature;
}

void MainPluginProcessor::readParameters (BlockControls& controls) const noexcept
{
    // Whatever the host set before this block (automation arrives that way) acts in it, however
    // far behind the message thread is.
    controls.globals = DelayLine::readGlobalValues (globalParameters);
    controls.wetProportion = getDryWetProportion();
    controls.latencySamples = delayLineList.getLatencySamples (controls.globals);
}

bool MainPluginProcessor::isLayoutUsable (int numBufferChannels) const noexcept
{
    const auto& running = channelConfiguration.getRunningChannelConfigurationInGuard();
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

    const auto& running = channelConfiguration.getRunningChannelConfigurationInGuard();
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

    // A mono source is centred: on both front channels, for the dry path and the points alike.
    if (numInputs == 1 && numOutputs >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    return true;
}

void MainPluginProcessor::updateLatencyLineDelay (int samples) noexcept
{
    latencyLine.setDelay (std::clamp ((float) samples, 0.0f, (float) latencyLine.getMaximumDelayInSamples()));
}

void MainPluginProcessor::logOversizedBlock()
{
    if (oversizedBlockLogged)
        return;

    // Once per preparation: a host that keeps doing it would fill the log from the audio thread.
    oversizedBlockLogged = true;
    SPDLOG_ERROR ("Block size exceeds maximum block size");
}

void MainPluginProcessor::processPiece (juce::dsp::AudioBlock<float>& main, const BlockControls& controls) noexcept
{
    const auto numSamples = main.getNumSamples();

    auto dry = juce::dsp::AudioBlock<float> (scratch).getSubsetChannelBlock (0, main.getNumChannels()).getSubBlock (0, numSamples);
    updateLatencyLineDelay (controls.latencySamples);
    latencyLine.process (juce::dsp::ProcessContextNonReplacing<float> (main, dry));

    mixer.setWetMixProportion (controls.wetProportion);
    mixer.pushDrySamples (dry);

    delayLineList.process (main, controls.timeSignature, controls.bpm, controls.globals);

    mixer.mixWetSamples (main);
}

void MainPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const std::lock_guard lock (audioMutex);
    const juce::ScopedNoDenormals noDenormals;

    BlockControls controls;
    readPlayHead (controls);
    readParameters (controls);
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
        processPiece (piece, controls);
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
    BlockControls controls;
    readParameters (controls);
    auto main = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numOutputs);
    updateLatencyLineDelay (controls.latencySamples);
    latencyLine.process (juce::dsp::ProcessContextReplacing<float> (main));
}

//==============================================================================================
void MainPluginProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    stateManager.save (destination);
}

void MainPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateManager.restore (data, sizeInBytes);
}

//==============================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Once per process, before the first processor; it lives until the process exits.
    static LoggingSetup loggingSetup;
    return new MainPluginProcessor();
}
