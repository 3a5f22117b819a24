#include "PluginRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
/** Reports a fixed tempo and time signature, each only when given, and the running position. */
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    FixedPlayHead (const HostOptions& o, const juce::int64& position) : options (o), samplePosition (position) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (options.bpm)
            info.setBpm (*options.bpm);
        if (options.timeSignature)
            info.setTimeSignature (TimeSignature { options.timeSignature->first, options.timeSignature->second });
        info.setIsPlaying (true);
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds ((double) samplePosition / options.sampleRate);
        return info;
    }

private:
    const HostOptions& options;
    const juce::int64& samplePosition;
};

void settle (int milliseconds)
{
    if (milliseconds > 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::String layoutName (const juce::AudioChannelSet& set)
{
    return HostOptions::nameOfLayout (set);
}
} // namespace

bool PluginRenderer::load (const HostOptions& options)
{
    formats.addFormat (new juce::VST3PluginFormat());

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

    description = *found[0];
    juce::String error;
    instance = formats.createPluginInstance (description, options.sampleRate, options.blockSize, error);
    if (instance == nullptr)
    {
        std::cerr << "error: could not create the plug-in: " << error << std::endl;
        return false;
    }

    settle (options.settleMs);
    return true;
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
        juce::String id;
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            id = hosted->getParameterID();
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
    if (options.loadState == juce::File())
        return true;

    juce::MemoryBlock block;
    if (! options.loadState.loadFileAsData (block))
    {
        std::cerr << "error: cannot read " << options.loadState.getFullPathName() << std::endl;
        return false;
    }
    instance->setStateInformation (block.getData(), (int) block.getSize());
    settle (options.settleMs);
    return true;
}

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
        parameter->setValueNotifyingHost (value);
    }
    if (! options.parameters.empty())
        settle (options.settleMs);
    return true;
}

bool PluginRenderer::makeInput (const HostOptions& options, juce::AudioBuffer<float>& input, double& inputRate)
{
    const int channels = juce::jmax (1, instance->getTotalNumInputChannels());
    inputRate = options.sampleRate;

    if (options.inputWav != juce::File())
    {
        juce::AudioFormatManager manager;
        manager.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (options.inputWav));
        if (reader == nullptr)
        {
            std::cerr << "error: cannot read " << options.inputWav.getFullPathName() << std::endl;
            return false;
        }
        input.setSize (channels, (int) reader->lengthInSamples);
        input.clear();
        juce::AudioBuffer<float> file ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&file, 0, (int) reader->lengthInSamples, 0, true, true);
        for (int c = 0; c < channels; ++c)
            input.copyFrom (c, 0, file, c % file.getNumChannels(), 0, file.getNumSamples());
        if (! juce::approximatelyEqual (reader->sampleRate, options.sampleRate))
            std::cerr << "warning: the file's rate " << reader->sampleRate << " differs from --rate" << std::endl;
        return true;
    }

    const auto samples = (int) std::llround (options.seconds * options.sampleRate);
    input.setSize (channels, juce::jmax (1, samples));
    input.clear();
    const auto gain = juce::Decibels::decibelsToGain ((float) options.gainDb, -1000.0f);
    const auto& signal = options.signal;

    if (signal == "impulse")
    {
        for (int c = 0; c < channels; ++c)
            input.setSample (c, 0, gain);
    }
    else if (signal.startsWith ("sine"))
    {
        const auto hz = signal.containsChar (':') ? signal.fromFirstOccurrenceOf (":", false, false).getDoubleValue() : 440.0;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto v = gain * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / options.sampleRate);
            for (int c = 0; c < channels; ++c)
                input.setSample (c, i, v);
        }
    }
    else if (signal == "noise")
    {
        juce::Random random (1);
        for (int i = 0; i < input.getNumSamples(); ++i)
            for (int c = 0; c < channels; ++c)
                input.setSample (c, i, gain * (random.nextFloat() * 2.0f - 1.0f));
    }
    else if (signal == "demo")
    {
        // Three short plucked notes in the first beat: a decaying harmonic tone each.
        const double starts[] = { 0.0, 0.125, 0.25 };
        const double pitches[] = { 440.0, 554.37, 659.26 };
        for (int n = 0; n < 3; ++n)
        {
            const auto first = (int) (starts[n] * options.sampleRate);
            const auto length = (int) (0.1 * options.sampleRate);
            for (int i = 0; i < length && first + i < input.getNumSamples(); ++i)
            {
                const auto t = i / options.sampleRate;
                const auto envelope = std::exp (-t * 40.0);
                const auto tone = std::sin (juce::MathConstants<double>::twoPi * pitches[n] * t)
                                  + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 2.0 * pitches[n] * t);
                for (int c = 0; c < channels; ++c)
                    input.addSample (c, first + i, gain * (float) (0.5 * envelope * tone));
            }
        }
    }
    else if (signal != "silence")
    {
        std::cerr << "error: unknown signal " << signal << std::endl;
        return false;
    }
    return true;
}

bool PluginRenderer::render (const HostOptions& options, std::ostream& out)
{
    juce::AudioBuffer<float> input;
    double inputRate = 0.0;
    if (! makeInput (options, input, inputRate))
        return false;

    instance->setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    instance->prepareToPlay (options.sampleRate, options.blockSize);

    juce::int64 position = 0;
    FixedPlayHead playHead (options, position);
    instance->setPlayHead (options.noPlayHead ? nullptr : &playHead);

    const int numIn = instance->getTotalNumInputChannels();
    const int numOut = instance->getTotalNumOutputChannels();
    const int total = input.getNumSamples();

    out << "layout: " << layoutName (instance->getBus (true, 0) != nullptr ? instance->getBus (true, 0)->getCurrentLayout() : juce::AudioChannelSet())
        << " -> " << layoutName (instance->getBus (false, 0) != nullptr ? instance->getBus (false, 0)->getCurrentLayout() : juce::AudioChannelSet()) << "\n";
    out << "latency samples: " << instance->getLatencySamples() << "\n";

    juce::AudioBuffer<float> output (juce::jmax (1, numOut), total);
    output.clear();
    juce::AudioBuffer<float> block (juce::jmax (numIn, numOut, 1), options.blockSize);
    juce::MidiBuffer midi;

    size_t patternIndex = 0;
    while (position < total)
    {
        int size = options.blockPattern.empty() ? options.blockSize : options.blockPattern[patternIndex++ % options.blockPattern.size()];
        size = (int) juce::jmin ((juce::int64) size, (juce::int64) total - position);

        block.setSize (block.getNumChannels(), size, false, false, true);
        block.clear();
        for (int c = 0; c < numIn; ++c)
            block.copyFrom (c, 0, input, c % input.getNumChannels(), (int) position, size);

        midi.clear();
        if (options.bypass)
            instance->processBlockBypassed (block, midi);
        else
            instance->processBlock (block, midi);

        for (int c = 0; c < numOut; ++c)
            output.copyFrom (c, (int) position, block, c, 0, size);
        position += size;
    }

    instance->releaseResources();
    out << "latency samples after render: " << instance->getLatencySamples() << "\n";

    int nonFinite = 0;
    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (! std::isfinite (output.getSample (c, i)))
                ++nonFinite;

    out << "output: channels=" << numOut << " samples=" << total << " nonfinite=" << nonFinite << "\n";
    for (int c = 0; c < numOut; ++c)
        out << "channel " << c << ": peak=" << output.getMagnitude (c, 0, total) << " rms=" << output.getRMSLevel (c, 0, total) << "\n";

    if (options.printPeaksAbove)
    {
        for (int c = 0; c < numOut; ++c)
            for (int i = 0; i < total; ++i)
                if (std::abs (output.getSample (c, i)) > *options.printPeaksAbove)
                    out << "sample ch=" << c << " index=" << i << " value=" << juce::String (output.getSample (c, i), 6) << "\n";
    }

    if (options.outputWav != juce::File())
    {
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
            return false;
        }
        stream.release();
        writer->writeFromAudioSampleBuffer (output, 0, total);
        writer.reset();
        out << "wrote: " << options.outputWav.getFullPathName() << "\n";
    }

    if (options.saveState != juce::File())
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        if (! options.saveState.replaceWithData (state.getData(), state.getSize()))
        {
            std::cerr << "error: cannot write " << options.saveState.getFullPathName() << std::endl;
            return false;
        }
        out << "state bytes: " << state.getSize() << "\n";
    }

    out.flush();
    return true;
}
