/*
 * Loads the first VST3 type found in a module, configures it (layout, saved state, parameter
 * values) and renders a WAV file or a test signal through it block by block. It then reports
 * levels and non-finite samples, optionally writes WAV, PNG and state files, and finds delayed
 * copies of the input. render() prepares the instance, starts HostStress workers and runs
 * processAll() on an audio thread of its own, while the calling thread keeps the message loop
 * turning for the instance. load() must come first, since the other calls use the instance and
 * description it sets; unload() drops the instance.
 */
#include "PluginRenderer.h"

#include "HostPlayHead.h"
#include "HostStress.h"
#include "MessageLoop.h"
#include "TapFinder.h"
#include "TestSignal.h"
#include "WaveformPicture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

namespace
{
juce::String layoutName (const juce::AudioChannelSet& set)
{
    return HostOptions::nameOfLayout (set);
}
} // namespace

PluginRenderer::PluginRenderer()
{
    // Only the VST3 format is registered, so load() looks for plug-ins of that format alone.
    formats.addFormat (new juce::VST3PluginFormat());
}

// Returns false, with a message on stderr, when the module is missing, holds no plug-in type or
// cannot be instantiated. On success the message loop runs for settleMs so that deferred start-up
// work in the plug-in happens before any other call.
bool PluginRenderer::load (const HostOptions& options)
{
    if (! options.module.exists())
    {
        std::cerr << "error: no module at " << options.module.getFullPathName() << std::endl;
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        format->findAllTypesForFile (found, options.module.getFullPathName());

    if (found.isEmpty())
    {
        std::cerr << "error: no plug-in found in " << options.module.getFullPathName() << std::endl;
        return false;
    }

    // A module may register several types; only the first is used. The description is kept for
    // printInfo() and for the picture title.
    description = *found[0];
    juce::String error;
    // The rate and block size given here are only initial; render() sets them again before
    // preparing.
    instance = formats.createPluginInstance (description, options.sampleRate, options.blockSize, error);
    if (instance == nullptr)
    {
        std::cerr << "error: could not create the plug-in: " << error << std::endl;
        return false;
    }

    runMessageLoop (options.settleMs);
    return true;
}

bool PluginRenderer::loadAsConfigured (const HostOptions& options)
{
    // Stops at the first step that fails. Parameters are applied after the state, so a value given
    // on the command line wins over the one in a loaded state.
    return load (options) && applyLayout (options) && applyState (options) && applyParameters (options);
}

void PluginRenderer::unload()
{
    instance.reset();
}

void PluginRenderer::printInfo (std::ostream& out)
{
    out << "name: " << description.name << "\n"
        << "manufacturer: " << description.manufacturerName << "\n"
        << "version: " << description.version << "\n"
        << "format: " << description.pluginFormatName << "\n"
        << "category: " << description.category << "\n"
        << "unique id: " << juce::String::toHexString (description.uniqueId) << "\n"
        << "is instrument: " << (description.isInstrument ? "yes" : "no") << "\n"
        << "file: " << description.fileOrIdentifier << "\n"
        << "accepts midi: " << (instance->acceptsMidi() ? "yes" : "no") << "\n"
        << "produces midi: " << (instance->producesMidi() ? "yes" : "no") << "\n"
        << "tail seconds: " << instance->getTailLengthSeconds() << "\n"
        << "programs: " << instance->getNumPrograms() << "\n";

    for (int i = 0; i < instance->getNumPrograms(); ++i)
        out << "program " << i << ": " << instance->getProgramName (i) << "\n";

    for (const bool isInput : { true, false })
    {
        for (int i = 0; i < instance->getBusCount (isInput); ++i)
        {
            auto* bus = instance->getBus (isInput, i);
            out << (isInput ? "input bus " : "output bus ") << i << ": \"" << bus->getName() << "\" "
                << layoutName (bus->getDefaultLayout()) << (bus->isEnabledByDefault() ? ", enabled" : ", disabled")
                << "\n";
        }
    }

    // Probing changes the instance's layout, so the current one is saved and restored afterwards.
    // Each probe asks for one input bus and one output bus: 3 inputs times 5 outputs, 15 lines.
    const auto original = instance->getBusesLayout();
    const char* names[] = { "mono", "stereo", "5.1", "7.1.2", "7.1.4" };
    for (auto* inName : { "mono", "stereo", "5.1" })
    {
        for (auto* outName : names)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (*HostOptions::layoutFromName (inName));
            layout.outputBuses.add (*HostOptions::layoutFromName (outName));
            out << "layout " << inName << " -> " << outName << ": "
                << (instance->setBusesLayout (layout) ? "accepted" : "refused") << "\n";
        }
    }
    instance->setBusesLayout (original);

    const auto& parameters = instance->getParameters();
    out << "parameters: " << parameters.size() << "\n";
    for (auto* parameter : parameters)
    {
        // Only hosted parameters carry an ID; for any other the id field prints empty.
        juce::String id;
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            id = hosted->getParameterID();
        // The text is the plug-in's own display of the default value, cut at 100 characters like
        // the name.
        const auto defaultValue = parameter->getDefaultValue();
        out << "parameter " << parameter->getParameterIndex() << ": id=" << id
            << " name=\"" << parameter->getName (100) << "\""
            << " label=\"" << parameter->getLabel() << "\""
            << " default=" << defaultValue
            << " text=\"" << parameter->getText (defaultValue, 100) << "\""
            << " steps=" << parameter->getNumSteps()
            << (parameter->isAutomatable() ? " automatable" : "")
            << (parameter->isBoolean() ? " boolean" : "") << "\n";
    }
}

bool PluginRenderer::applyLayout (const HostOptions& options)
{
    // Without a layout on the command line the plug-in keeps its default buses. Otherwise a
    // refusal is an error, not a fallback to the defaults.
    if (! options.layoutGiven)
        return true;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (options.inputLayout);
    layout.outputBuses.add (options.outputLayout);
    if (! instance->setBusesLayout (layout))
    {
        std::cerr << "error: the plug-in refused the layout " << layoutName (options.inputLayout) << " -> "
                  << layoutName (options.outputLayout) << std::endl;
        return false;
    }
    return true;
}

bool PluginRenderer::applyState (const HostOptions& options)
{
    // A default File means no state was asked for.
    if (options.loadState == juce::File())
        return true;

    juce::MemoryBlock block;
    if (! options.loadState.loadFileAsData (block))
    {
        std::cerr << "error: cannot read " << options.loadState.getFullPathName() << std::endl;
        return false;
    }
    // The loop runs afterwards so work the plug-in defers on restore is done before rendering.
    instance->setStateInformation (block.getData(), (int) block.getSize());
    runMessageLoop (options.settleMs);
    return true;
}

// For each parameter the hosted ID is tried, then the name cut at 100 characters. Only when no
// parameter matches either way is an all-digit key taken as an index. So a parameter whose name is
// "3" wins over the parameter at index 3. Returns null for an unknown key or an index out of
// range.
juce::AudioProcessorParameter* PluginRenderer::findParameter (const juce::String& key) const
{
    for (auto* parameter : instance->getParameters())
    {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == key)
                return parameter;
        if (parameter->getName (100) == key)
            return parameter;
    }
    if (key.containsOnly ("0123456789"))
    {
        const auto index = key.getIntValue();
        if (juce::isPositiveAndBelow (index, instance->getParameters().size()))
            return instance->getParameters()[index];
    }
    return nullptr;
}

bool PluginRenderer::applyParameters (const HostOptions& options)
{
    for (const auto& [key, value] : options.parameters)
    {
        auto* parameter = findParameter (key);
        if (parameter == nullptr)
        {
            std::cerr << "error: no parameter " << key << std::endl;
            return false;
        }
        // Unlike the scheduled and random changes, which call setValue, these notify the host. The
        // loop below runs once after all of them, and only if any were given.
        parameter->setValueNotifyingHost (value);
    }
    if (! options.parameters.empty())
        runMessageLoop (options.settleMs);
    return true;
}

bool PluginRenderer::makeInput (const HostOptions& options, juce::AudioBuffer<float>& input)
{
    // At least one channel, so a plug-in without inputs still gets a signal, whose length sets the
    // length of the whole render.
    const int channels = juce::jmax (1, instance->getTotalNumInputChannels());

    if (options.inputWav != juce::File())
    {
        juce::AudioFormatManager manager;
        manager.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (options.inputWav));
        // Empty files and files too long for the int-sized buffers are refused along with
        // unreadable ones.
        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        {
            std::cerr << "error: cannot read " << options.inputWav.getFullPathName() << std::endl;
            return false;
        }
        input.setSize (channels, (int) reader->lengthInSamples);
        input.clear();
        juce::AudioBuffer<float> file ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&file, 0, (int) reader->lengthInSamples, 0, true, true);
        // Channels wrap: a mono file fills every input channel, and a stereo file on six inputs
        // gives L, R, L, R, L, R.
        for (int c = 0; c < channels; ++c)
            input.copyFrom (c, 0, file, c % file.getNumChannels(), 0, file.getNumSamples());
        // The file is not resampled; a mismatch with the rate only warns.
        if (! juce::approximatelyEqual (reader->sampleRate, options.sampleRate))
            std::cerr << "warning: the file's rate " << reader->sampleRate << " differs from --rate" << std::endl;
        return true;
    }

    input.setSize (channels, 1);
    juce::String error;
    // -1000 dB is the floor given to decibelsToGain: gains at or below it become silence.
    if (! TestSignal::make (options.signal, options.sampleRate, options.seconds,
                            juce::Decibels::decibelsToGain ((float) options.gainDb, -1000.0f), input, error))
    {
        std::cerr << "error: " << error << std::endl;
        return false;
    }
    return true;
}

void PluginRenderer::processAll (const HostOptions& options, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                 const std::vector<ScheduledChange>& scheduled)
{
    // The play head lives on this stack frame; it is detached again at the end, so the instance is
    // left holding no pointer to it.
    HostPlayHead playHead (options);
    instance->setPlayHead (options.noPlayHead ? nullptr : &playHead);

    const int numIn = instance->getTotalNumInputChannels();
    const int numOut = instance->getTotalNumOutputChannels();
    const int total = input.getNumSamples();

    // Sized once for blockSize and for the larger of the input and output channel counts, so the
    // plug-in processes in place. The later setSize calls ask to avoid reallocating, and
    // blockPattern entries do not exceed blockSize.
    juce::AudioBuffer<float> block (juce::jmax (numIn, numOut, 1), options.blockSize);
    juce::MidiBuffer midi;
    const auto started = std::chrono::steady_clock::now();

    size_t patternIndex = 0;
    size_t nextChange = 0;
    juce::int64 done = 0;
    while (done < total)
    {
        // Example: pattern {256, 100}, 1000 samples, a change at 300. The blocks are 256, then 44
        // (cut at 300, which uses up the 100 slot), then 256 after the change is applied, 100, 256
        // and a final 88 clipped to what remains.
        int size = options.blockPattern.empty() ? options.blockSize : options.blockPattern[patternIndex++ % options.blockPattern.size()];
        size = (int) juce::jmin ((juce::int64) size, (juce::int64) total - done);

        // Automation: what is due goes in right before the block; a block that would span the
        // next change ends where it is due.
        for (; nextChange < scheduled.size() && scheduled[nextChange].sample <= done; ++nextChange)
            scheduled[nextChange].parameter->setValue (scheduled[nextChange].value);
        // A change due at or before the current position was applied just above, with several at
        // one sample applied in order; this cut makes the next one land exactly on its sample.
        if (nextChange < scheduled.size())
            size = (int) juce::jmin ((juce::int64) size, scheduled[nextChange].sample - done);

        block.setSize (block.getNumChannels(), size, false, false, true);
        // Cleared so that channels beyond the inputs start from silence; input channels wrap over
        // the input buffer as in makeInput().
        block.clear();
        for (int c = 0; c < numIn; ++c)
            block.copyFrom (c, 0, input, c % input.getNumChannels(), (int) done, size);

        midi.clear();
        // Published before processing, so getPosition() called from processBlock reports this
        // block's first sample.
        playHead.setSamplePosition (done);
        if (options.bypass)
            instance->processBlockBypassed (block, midi);
        else
            instance->processBlock (block, midi);

        for (int c = 0; c < numOut; ++c)
            output.copyFrom (c, (int) done, block, c, 0, size);
        done += size;

        // Sleeps until the wall-clock time the samples done so far take at the rate, measured from
        // the start, so one late block is made up by the next rather than adding up. Example: at
        // 48000 Hz after 24000 samples it wakes 500 ms after the start.
        if (options.realtime)
            std::this_thread::sleep_until (started + std::chrono::microseconds ((juce::int64) ((double) done * 1.0e6 / options.sampleRate)));
    }
    instance->setPlayHead (nullptr);
}

// Returns failed on any input, parameter or file error. It returns nonFiniteOutput when the
// plug-in produced NaN or infinity, but only after every report and file has been written, and
// rendered otherwise.
PluginRenderer::RenderResult PluginRenderer::render (const HostOptions& options, std::ostream& out)
{
    juce::AudioBuffer<float> input;
    if (! makeInput (options, input))
        return failed;

    // Scheduled parameters are resolved before preparing, so an unknown one fails before any audio
    // is processed.
    std::vector<ScheduledChange> scheduled;
    for (const auto& change : options.scheduledChanges)
    {
        auto* parameter = findParameter (change.parameter);
        if (parameter == nullptr)
        {
            std::cerr << "error: no parameter " << change.parameter << std::endl;
            return failed;
        }
        scheduled.push_back ({ change.sample, parameter, change.value });
    }

    // Done on every call, because runRender passes one instance through each rate, and each rate
    // needs a fresh prepare.
    instance->setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    instance->prepareToPlay (options.sampleRate, options.blockSize);

    const int numOut = instance->getTotalNumOutputChannels();
    const int total = input.getNumSamples();

    // A plug-in without an input or output bus is named from an empty channel set on that side.
    out << "layout: " << layoutName (instance->getBus (true, 0) != nullptr ? instance->getBus (true, 0)->getCurrentLayout() : juce::AudioChannelSet())
        << " -> " << layoutName (instance->getBus (false, 0) != nullptr ? instance->getBus (false, 0)->getCurrentLayout() : juce::AudioChannelSet()) << "\n";
    out << "latency samples: " << instance->getLatencySamples() << "\n";
    out << "tail seconds: " << instance->getTailLengthSeconds() << "\n";
    for (const auto& change : scheduled)
        out << "parameter change: sample=" << change.sample << " " << change.parameter->getName (100) << "="
            << juce::String (change.value, 6) << "\n";

    // At least one channel even without outputs; only numOut channels are filled and reported on.
    juce::AudioBuffer<float> output (juce::jmax (1, numOut), total);
    output.clear();

    // Audio on a thread of its own while this, the host's message thread, keeps its loop running:
    // the hosted instance locks the message thread for state calls and reports changes through it.
    HostStress stress (*instance, options.randomParametersSeed, options.stateRoundTrips);
    stress.start();
    std::atomic<bool> audioDone { false };
    // Holds off until every stress worker has begun, so their operations overlap the audio. It
    // captures locals by reference, and all of them outlive it because it is joined below.
    std::thread audio ([&]
    {
        while (! stress.begun())
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        processAll (options, input, output, scheduled);
        audioDone = true;
    });
    // The loop turns in 2 ms slices, first until the audio ends, then until the workers end,
    // because state calls from the workers lock this thread. Joining without turning the loop
    // could leave the threads waiting on each other.
    while (! audioDone.load())
        runMessageLoop (2);
    audio.join();
    // Workers stop only after the audio, so they act through the whole render.
    stress.requestStop();
    while (! stress.finished())
        runMessageLoop (2);
    stress.join();

    instance->releaseResources();
    runMessageLoop (juce::jmin (options.settleMs, 50));
    // Printed again to show any change the plug-in made to its latency while processing.
    out << "latency samples after render: " << instance->getLatencySamples() << "\n";
    if (stress.active())
        out << "stress: parameter changes=" << stress.parameterChanges() << " state round trips=" << stress.stateRoundTripsDone()
            << " seed=" << (options.randomParametersSeed ? juce::String (*options.randomParametersSeed) : juce::String ("none")) << "\n";

    // Every channel of the buffer is scanned, including the padding one when there are no outputs.
    // The first non-finite sample is the one with the lowest index, and only a strictly smaller
    // index replaces it. Example: NaN in channel 0 at 50 and in channel 1 at 10 reports channel 1,
    // index 10.
    int nonFinite = 0;
    int firstChannel = -1, firstIndex = -1;
    for (int c = 0; c < output.getNumChannels(); ++c)
    {
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            if (! std::isfinite (output.getSample (c, i)))
            {
                if (nonFinite++ == 0 || i < firstIndex)
                {
                    firstChannel = c;
                    firstIndex = i;
                }
            }
        }
    }

    out << "output: channels=" << numOut << " samples=" << total << " nonfinite=" << nonFinite << "\n";
    if (nonFinite > 0)
        out << "first nonfinite: ch=" << firstChannel << " index=" << firstIndex << "\n";
    for (int c = 0; c < numOut; ++c)
        out << "channel " << c << ": peak=" << output.getMagnitude (c, 0, total) << " rms=" << output.getRMSLevel (c, 0, total) << "\n";

    // Strictly above the level; a loud long render prints a line for each such sample.
    if (options.printPeaksAbove)
    {
        for (int c = 0; c < numOut; ++c)
            for (int i = 0; i < total; ++i)
                if (std::abs (output.getSample (c, i)) > *options.printPeaksAbove)
                    out << "sample ch=" << c << " index=" << i << " value=" << juce::String (output.getSample (c, i), 6) << "\n";
    }

    if (options.outputWav != juce::File())
    {
        // createOutputStream writes after any content already there, so an old file is deleted
        // first.
        options.outputWav.deleteFile();
        options.outputWav.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (options.outputWav.createOutputStream());
        std::unique_ptr<juce::AudioFormatWriter> writer;
        if (stream != nullptr)
            writer.reset (wav.createWriterFor (stream.get(), options.sampleRate, (unsigned int) juce::jmax (1, numOut), 32, {}, 0));
        if (writer == nullptr)
        {
            std::cerr << "error: cannot write " << options.outputWav.getFullPathName() << std::endl;
            return failed;
        }
        // Once created, the writer owns the stream, so the unique_ptr gives it up. If creation
        // failed, the unique_ptr still deletes the stream on return.
        stream.release();
        writer->writeFromAudioSampleBuffer (output, 0, total);
        // Destroying the writer finishes the file before its path is reported.
        writer.reset();
        out << "wrote: " << options.outputWav.getFullPathName() << "\n";
    }

    // analyse() runs only when taps or a picture are asked for; a failure there, such as an
    // unwritable PNG, fails the render.
    if (options.findTaps || options.outputPng != juce::File())
        if (! analyse (options, input, output, out))
            return failed;

    // Saved after the render, so the state includes changes made during it by scheduled, random or
    // round-trip operations.
    if (options.saveState != juce::File())
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        if (! options.saveState.replaceWithData (state.getData(), state.getSize()))
        {
            std::cerr << "error: cannot write " << options.saveState.getFullPathName() << std::endl;
            return failed;
        }
        out << "state bytes: " << state.getSize() << "\n";
    }

    // The reports are flushed before the non-finite error goes to stderr, so the two appear in
    // order when they share a terminal.
    out.flush();
    if (nonFinite > 0)
    {
        std::cerr << "error: " << nonFinite << " non-finite output samples, the first in channel " << firstChannel
                  << " at sample " << firstIndex << std::endl;
        return nonFiniteOutput;
    }
    return rendered;
}

// Searches the output for delayed copies of the mono mix of the input. It takes the plug-in's
// latency into account, and the tempo when the play head reported both tempo and meter. The same
// findings feed the printed lines and the picture.
bool PluginRenderer::analyse (const HostOptions& options, const juce::AudioBuffer<float>& input,
                              const juce::AudioBuffer<float>& output, std::ostream& out)
{
    // The copies are looked for against the mix of the input channels.
    std::vector<float> reference ((size_t) input.getNumSamples(), 0.0f);
    // Each channel adds its share: a stereo input of 1.0 and 0.0 gives 0.5.
    for (int c = 0; c < input.getNumChannels(); ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            reference[(size_t) i] += input.getSample (c, i) / (float) input.getNumChannels();

    TapFinder::Settings settings;
    settings.sampleRate = options.sampleRate;
    settings.thresholdGain = options.tapThresholdGain;
    settings.minimumSpacingMs = options.tapSpacingMs;
    // The search works on the whole render at once (FFTs of twice its length); a very long one
    // is searched over its start only.
    constexpr int longestSearched = 1 << 22;
    // 1 << 22 is 4194304 samples, about 87 s at 48 kHz.
    const auto searched = juce::jmin (longestSearched, output.getNumSamples());
    if (searched < output.getNumSamples())
        out << "note: taps are looked for in the first " << searched << " samples only\n";
    // A view over the first searched samples of the output, with no copy made; the const_cast only
    // suits the constructor, which takes non-const pointers.
    const juce::AudioBuffer<float> searchedOutput (const_cast<float* const*> (output.getArrayOfReadPointers()),
                                                   output.getNumChannels(), searched);
    TapFinder::SelfSimilarity selfSimilarity;
    // The reference is cut to the same length, so both signals cover the same span.
    const auto copies = TapFinder::findCopies (reference.data(), juce::jmin (searched, (int) reference.size()), searchedOutput,
                                               settings, &selfSimilarity);
    // Onsets come from the whole reference, not only the searched part.
    const auto onsets = TapFinder::findOnsets (reference.data(), (int) reference.size(), options.sampleRate);
    const auto latency = instance->getLatencySamples();

    std::optional<TapFinder::Tempo> tempo;
    // A tempo is passed only when the plug-in actually saw both values through the play head.
    if (! options.noPlayHead && options.bpm && options.timeSignature)
        tempo = TapFinder::Tempo { *options.bpm, options.timeSignature->first, options.timeSignature->second };

    if (options.findTaps)
    {
        out << "input onsets:";
        for (auto onset : onsets)
            out << " " << onset;
        out << "\n";
        for (const auto& line : TapFinder::describe (copies, latency, options.sampleRate, tempo))
            out << line << "\n";
        // Above 0.9 the input matches a shifted copy of itself, so a copy found at one lag may
        // really sit at a lag off by that shift.
        if (selfSimilarity.level > 0.9f)
            out << "warning: the input resembles itself " << selfSimilarity.lagSamples << " samples later (level "
                << juce::String (selfSimilarity.level, 2) << "), so lags may be off by that much\n";
    }

    if (options.outputPng != juce::File())
    {
        WaveformPicture::Content content;
        // The picture shows the whole output, while the copies drawn on it come from the searched
        // part only.
        content.output.makeCopyOf (output);
        content.input = reference;
        if (auto* bus = instance->getBus (false, 0))
            for (auto type : bus->getCurrentLayout().getChannelTypes())
                content.channelNames.add (juce::AudioChannelSet::getAbbreviatedChannelTypeName (type));
        content.sampleRate = options.sampleRate;
        content.tempo = tempo;
        content.onsets = onsets;
        content.copies = copies;
        content.latencySamples = latency;
        content.title = description.name + " - "
                        + (options.inputWav != juce::File() ? options.inputWav.getFileName() : "signal " + options.signal) + " - "
                        + juce::String (options.sampleRate, 0) + " Hz"
                        + (tempo ? " - " + juce::String (tempo->bpm, 1) + " BPM " + juce::String (tempo->numerator) + "/" + juce::String (tempo->denominator) : juce::String())
                        + (options.bypass ? " - bypassed" : "");

        // A size of zero or less falls back to the WaveformPicture defaults, with the height
        // chosen from the channel count.
        const auto width = options.pngWidth > 0 ? options.pngWidth : WaveformPicture::defaultWidth;
        const auto height = options.pngHeight > 0 ? options.pngHeight : WaveformPicture::defaultHeight (output.getNumChannels());
        if (! WaveformPicture::writePng (WaveformPicture::draw (content, width, height), options.outputPng))
        {
            std::cerr << "error: cannot write " << options.outputPng.getFullPathName() << std::endl;
            return false;
        }
        out << "wrote: " << options.outputPng.getFullPathName() << "\n";
    }
    return true;
}
