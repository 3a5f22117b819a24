/*
 * Keeps three channel pairs: the host's, the user's preferred one, and the running one the engine
 * uses, which is derived from the other two. Each setter first normalises and checks its pair,
 * then compares and stores it inside the owner's guard, and only after leaving the guard notifies
 * subscribers and logs. Preferred changes go through applyPreferred and re-derive the running pair
 * with the running-change callback; host changes re-derive it without the callback. Readers take
 * whole copies under pairsMutex, and notifications go to the message thread when one exists.
 */
#include "PluginChannelConfiguration.h"

#include "common/juce/logging/Logging.h"

#include <juce_events/juce_events.h>

namespace
{

bool contains (const juce::Array<juce::AudioChannelSet>& sets, const juce::AudioChannelSet& set)
{
    return sets.contains (set);
}

/** An automatic output counts as no channels, so it is raised to the input as well. */
zorv::ChannelConfiguration withOutputAtLeastInput (zorv::ChannelConfiguration configuration)
{
    // For example, preferred {stereo, mono} becomes {stereo, stereo}, and {stereo, auto} becomes
    // {stereo, stereo}. {auto, mono} is kept, because an automatic input has size 0.
    if (configuration.input.size() > configuration.output.size())
        configuration.output = configuration.input;
    return configuration;
}

} // namespace

// ---------------------------------------------------------------------------------------------

void PluginChannelConfiguration::Subscriber::subscribe (PluginChannelConfiguration& newConfiguration)
{
    subscription = {};
    subscription = newConfiguration.subscribers.add (this);
    configuration = &newConfiguration;

    // Both pairs are copied first and then replayed directly to this subscriber, preferred before
    // running, so it starts in step without the other subscribers hearing anything.
    const auto preferred = newConfiguration.getPreferredChannelConfiguration();
    const auto running = newConfiguration.getRunningChannelConfiguration();
    preferredChannelConfigurationChanged (preferred);
    channelConfigurationChanged (running);
}

// ---------------------------------------------------------------------------------------------

const juce::Array<juce::AudioChannelSet>& PluginChannelConfiguration::getSupportedInputChannelSets()
{
    // A function-local static is built once, even when several threads make the first call
    // together, and the reference handed out stays valid for the program's life.
    static const juce::Array<juce::AudioChannelSet> sets { juce::AudioChannelSet::mono(),
                                                           juce::AudioChannelSet::stereo() };
    return sets;
}

const juce::Array<juce::AudioChannelSet>& PluginChannelConfiguration::getSupportedOutputChannelSets()
{
    static const juce::Array<juce::AudioChannelSet> sets { juce::AudioChannelSet::mono(),
                                                           juce::AudioChannelSet::stereo(),
                                                           juce::AudioChannelSet::create5point1(),
                                                           juce::AudioChannelSet::create7point1point2(),
                                                           juce::AudioChannelSet::create7point1point4() };
    return sets;
}

juce::AudioChannelSet PluginChannelConfiguration::upgradeChannelSet (const juce::AudioChannelSet& set)
{
    // Disabled sets and named layouts pass through untouched; only a discrete layout is matched by
    // its count. A discrete 6-channel set becomes 5.1, while a discrete 8-channel set stays as it
    // is and is later refused unless both sides are that same set.
    if (set.isDisabled() || ! set.isDiscreteLayout())
        return set;

    switch (set.size())
    {
        case 1:  return juce::AudioChannelSet::mono();
        case 2:  return juce::AudioChannelSet::stereo();
        case 6:  return juce::AudioChannelSet::create5point1();
        case 10: return juce::AudioChannelSet::create7point1point2();
        case 12: return juce::AudioChannelSet::create7point1point4();
        default: return set;
    }
}

bool PluginChannelConfiguration::isSupported (const zorv::ChannelConfiguration& configuration)
{
    const auto& [in, out] = configuration;

    // An identical multichannel pair, such as 5.1 to 5.1 or the same discrete set of more than two
    // channels on both sides, is accepted even though such sets are not in the input list.
    // Identical mono or stereo pairs fall through to the list check.
    if (in == out && in.size() > 2)
        return true;

    return (in.isDisabled() || contains (getSupportedInputChannelSets(), in))
        && (out.isDisabled() || contains (getSupportedOutputChannelSets(), out));
}

// ---------------------------------------------------------------------------------------------

bool PluginChannelConfiguration::setPluginChannelConfiguration (zorv::ChannelConfiguration configuration)
{
    SPDLOG_INFO ("Plugin channel configuration attempting to be set to: {} -> {}",
                 configuration.input.getDescription(), configuration.output.getDescription());

    const zorv::ChannelConfiguration upgraded { upgradeChannelSet (configuration.input),
                                                upgradeChannelSet (configuration.output) };
    if (upgraded != configuration)
    {
        configuration = upgraded;
        SPDLOG_INFO ("Upgraded plugin channel configuration to: {} -> {}",
                     configuration.input.getDescription(), configuration.output.getDescription());
    }

    const auto& [in, out] = configuration;

    // This is checked before isSupported so a downmix gets its own warning. Stereo to mono is
    // refused here, and so is any enabled input with a disabled output, since an empty set has
    // size 0.
    if (in.size() > out.size())
    {
        SPDLOG_WARN ("Downmixing is not supported");
        return false;
    }

    if (! isSupported (configuration))
    {
        // When both sides are unsupported, only the input is named.
        if (! in.isDisabled() && ! contains (getSupportedInputChannelSets(), in))
            SPDLOG_WARN ("Input channel set not supported: {}", in.getDescription());
        else
            SPDLOG_WARN ("Output channel set not supported: {}", out.getDescription());
        return false;
    }

    bool changed = false;
    // The compare and the store run together under the guard, so no preferred change can slip in
    // between them. An identical host pair returns false and notifies nobody.
    guarded ([&]
    {
        if (configuration == pluginConfiguration)
            return;

        store (pluginConfiguration, configuration);
        changed = true;
    });

    if (! changed)
        return false;

    // Views listing the available sets depend on the host's sets.
    notifyPreferredChanged();

    SPDLOG_INFO ("Plugin channel configuration set to: {} -> {}", in.getDescription(), out.getDescription());

    // The host is preparing the processor anyway: no re-preparation here.
    updateRunningChannelConfiguration (false);
    return true;
}

bool PluginChannelConfiguration::setPreferredChannelConfiguration (zorv::ChannelConfiguration configuration)
{
    return applyPreferred ([&configuration] (const zorv::ChannelConfiguration&) { return configuration; });
}

bool PluginChannelConfiguration::setPreferredChannelSet (const juce::AudioChannelSet& set, bool isInput)
{
    // The other side as it is when the change is made, not as it was read before.
    return applyPreferred ([&set, isInput] (const zorv::ChannelConfiguration& current)
    {
        auto configuration = current;
        (isInput ? configuration.input : configuration.output) = set;
        return configuration;
    });
}

bool PluginChannelConfiguration::applyPreferred (const PreferredChoice& choose)
{
    bool changed = false;
    zorv::ChannelConfiguration stored;
    guarded ([&]
    {
        // The output is raised before the support check, so {stereo, mono} is checked and stored
        // as {stereo, stereo} rather than refused.
        auto configuration = withOutputAtLeastInput (choose (preferredConfiguration));

        if (! isSupported (configuration))
            return;

        auto& [in, out] = configuration;

        // With an automatic input the running input follows the host's, so an output narrower than
        // the host input is widened to it. With host input stereo, preferred {auto, mono} is
        // stored as {auto, stereo}.
        if (in.isDisabled() && ! out.isDisabled() && out.size() < pluginConfiguration.input.size())
            out = pluginConfiguration.input;

        // The comparison happens after both adjustments, so a choice that normalises to the stored
        // pair reports no change.
        if (configuration == preferredConfiguration)
            return;

        store (preferredConfiguration, configuration);
        // The pair is copied out because the log line below runs after the guard, when
        // preferredConfiguration may already hold a later pair.
        stored = configuration;
        changed = true;
    });

    if (! changed)
        return false;

    notifyPreferredChanged();

    SPDLOG_INFO ("Preferred channel configuration set to: {} -> {}",
                 getChannelSetName (stored.input, true),
                 getChannelSetName (stored.output, false));

    // From the pairs as they are then: a host pair that came in meanwhile counts too.
    updateRunningChannelConfiguration (true);
    return true;
}

void PluginChannelConfiguration::updateRunningChannelConfiguration (bool callCallback)
{
    std::optional<RunningChange> runningChange;
    // Only the recompute runs under the guard. Subscribers and logging happen after it is
    // released, so neither runs while the audio thread is held off.
    guarded ([&] { runningChange = updateRunningInGuard (callCallback); });

    if (runningChange.has_value())
        tellRunningChange (*runningChange);
}

std::optional<PluginChannelConfiguration::RunningChange> PluginChannelConfiguration::updateRunningInGuard (bool callCallback)
{
    auto running = pluginConfiguration;
    const auto& preferred = preferredConfiguration;

    // Each preferred side is used only when it is set and no wider than the host's side; otherwise
    // the host's side stays. Host {mono, stereo} with preferred {stereo, 5.1} runs {mono, stereo},
    // and host {stereo, 7.1.4} with preferred {mono, 5.1} runs {mono, 5.1}.
    if (! preferred.input.isDisabled() && preferred.input.size() <= pluginConfiguration.input.size())
        running.input = preferred.input;

    if (! preferred.output.isDisabled() && preferred.output.size() <= pluginConfiguration.output.size())
        running.output = preferred.output;

    // A preferred output chosen while the host's input was narrower may now be narrower than the
    // input. The engine cannot downmix and would go silent, dry signal included: keep the host's
    // output, which is never narrower than its input, until the user chooses again.
    const bool narrowerOutput = running.input.size() > running.output.size();
    // Example: preferred {auto, mono} was stored while the host input was mono. Once the host
    // sends {stereo, stereo}, the running pair would be {stereo, mono}, so its output reverts to
    // the host's stereo.
    if (narrowerOutput)
        running.output = pluginConfiguration.output;

    // If the running pair is unchanged, nothing is returned, so neither the callback nor any
    // subscriber runs.
    if (running == runningConfiguration)
        return std::nullopt;

    store (runningConfiguration, running);

    // The callback runs after the store, so the re-preparation it triggers already reads the new
    // running pair.
    if (callCallback && runningChangedCallback)
        runningChangedCallback();

    return RunningChange { running, narrowerOutput, preferred.output };
}

void PluginChannelConfiguration::tellRunningChange (const RunningChange& change)
{
    if (change.narrowerOutput)
        SPDLOG_WARN ("Preferred output channel set {} is narrower than the input {}, running with the host's output {}",
                     change.preferredOutput.getDescription(), change.running.input.getDescription(),
                     change.running.output.getDescription());

    deliver ([this] (Subscriber& subscriber) { subscriber.channelConfigurationChanged (getRunningChannelConfiguration()); });

    SPDLOG_INFO ("Running channel configuration set to: {} -> {}",
                 change.running.input.getDescription(), change.running.output.getDescription());
}

void PluginChannelConfiguration::guarded (const std::function<void()>& work)
{
    // Callers read the flags the work sets as soon as this returns, which is why the guard has to
    // run the work synchronously.
    if (guard)
        guard (work);
    else
        work();
}

void PluginChannelConfiguration::store (zorv::ChannelConfiguration& pair, const zorv::ChannelConfiguration& value)
{
    const std::lock_guard lock (pairsMutex);
    pair = value;
}

zorv::ChannelConfiguration PluginChannelConfiguration::read (const zorv::ChannelConfiguration& pair) const
{
    const std::lock_guard lock (pairsMutex);
    return pair;
}

zorv::ChannelConfiguration PluginChannelConfiguration::getPluginChannelConfiguration() const
{
    return read (pluginConfiguration);
}

zorv::ChannelConfiguration PluginChannelConfiguration::getPreferredChannelConfiguration() const
{
    return read (preferredConfiguration);
}

zorv::ChannelConfiguration PluginChannelConfiguration::getRunningChannelConfiguration() const
{
    return read (runningConfiguration);
}

void PluginChannelConfiguration::setRunningConfigurationChangedCallback (std::function<void()> callback)
{
    runningChangedCallback = std::move (callback);
}

void PluginChannelConfiguration::setGuard (Guard newGuard)
{
    guard = std::move (newGuard);
}

void PluginChannelConfiguration::notifyPreferredChanged()
{
    deliver ([this] (Subscriber& subscriber) { subscriber.preferredChannelConfigurationChanged (getPreferredChannelConfiguration()); });
}

void PluginChannelConfiguration::deliver (std::function<void (Subscriber&)> notification)
{
    // The host prepares the processor on its own thread; the subscribers (the editor's views)
    // hear of it on the message thread, in order. Each call reads the pair when it is made, so
    // one that waited in the queue never shows an older pair than the one in force.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    // With no MessageManager instance there is nothing to post to, so delivery runs synchronously
    // on the calling thread.
    const bool here = messageManager == nullptr || messageManager->isThisTheMessageThread();
    subscribers.notify (std::move (notification), here ? zorv::CallbackStrategy::sync : zorv::CallbackStrategy::async);
}

// ---------------------------------------------------------------------------------------------

juce::Array<juce::AudioChannelSet> PluginChannelConfiguration::getAvailableInputChannelSets() const
{
    const auto host = getPluginChannelConfiguration();

    juce::Array<juce::AudioChannelSet> available;
    // Only the host input's size limits the list. Host input stereo gives mono and stereo, host
    // input mono gives mono, and a disabled host input, of size 0, gives an empty list.
    for (const auto& set : getSupportedInputChannelSets())
        if (set.size() <= host.input.size())
            available.add (set);
    return available;
}

juce::Array<juce::AudioChannelSet> PluginChannelConfiguration::getAvailableOutputChannelSets() const
{
    zorv::ChannelConfiguration host, preferred;
    {
        // Both pairs are copied under one lock, so the filters below see a host pair and a
        // preferred pair from the same moment.
        const std::lock_guard lock (pairsMutex);
        host = pluginConfiguration;
        preferred = preferredConfiguration;
    }
    const auto& hostInput = host.input;
    const auto& preferredInput = preferred.input;

    juce::Array<juce::AudioChannelSet> available;
    for (const auto& set : getSupportedOutputChannelSets())
    {
        // Example: host {stereo, 7.1.4} with preferred input mono offers all five sets. With the
        // preferred input automatic, the host input's 2 channels also drop mono, which matches the
        // widening applyPreferred does.
        if (set.size() > host.output.size() || set.size() < preferredInput.size())
            continue;
        if (preferredInput.isDisabled() && ! hostInput.isDisabled() && set.size() < hostInput.size())
            continue;
        available.add (set);
    }
    return available;
}

juce::String PluginChannelConfiguration::getChannelSetName (const juce::AudioChannelSet& set, bool isInput) const
{
    if (set.isDisabled())
    {
        const auto host = getPluginChannelConfiguration();
        const auto& hostSet = isInput ? host.input : host.output;
        // For example, an automatic output while the host output is 5.1 reads "Auto (6 ch)". The
        // host pair is taken as a copy, so any thread may ask.
        return "Auto (" + juce::String (hostSet.size()) + " ch)";
    }
    return set.getDescription();
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<flat::PluginChannelConfigurationT> PluginChannelConfiguration::toFlat() const
{
    // Only the preferred pair is saved; the host and running pairs are not.
    const auto preferred = getPreferredChannelConfiguration();

    auto saved = std::make_unique<flat::PluginChannelConfigurationT>();
    saved->inputChannelSet = preferred.input.getSpeakerArrangementAsString().toStdString();
    saved->outputChannelSet = preferred.output.getSpeakerArrangementAsString().toStdString();
    return saved;
}

void PluginChannelConfiguration::fromFlat (const flat::PluginChannelConfigurationT& saved)
{
    const zorv::ChannelConfiguration restored {
        juce::AudioChannelSet::fromAbbreviatedString (juce::String::fromUTF8 (saved.inputChannelSet.c_str())),
        juce::AudioChannelSet::fromAbbreviatedString (juce::String::fromUTF8 (saved.outputChannelSet.c_str()))
    };

    // The channel popup offers only supported sets, so a saved pair holding anything else (even an
    // identical multichannel pair, which would pass the host's check) is damaged: mixed with the
    // host's sets it could make a running pair the engine cannot render.
    const bool isPreferable = (restored.input.isDisabled() || contains (getSupportedInputChannelSets(), restored.input))
                           && (restored.output.isDisabled() || contains (getSupportedOutputChannelSets(), restored.output));
    if (! isPreferable)
    {
        SPDLOG_WARN ("Saved preferred channel configuration not supported, keeping the current one: {} -> {}",
                     restored.input.getDescription(), restored.output.getDescription());
        return;
    }

    // The restore goes through applyPreferred, so the output widening applies and the running pair
    // is recomputed with the running-change callback. A pair that turns out unchanged or refused
    // there returns silently.
    setPreferredChannelConfiguration (restored);
}
