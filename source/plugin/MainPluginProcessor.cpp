#include "MainPluginProcessor.h"

#include "common/juce/logging/Logging.h"
#include "common/juce/plugins/PluginInstance.h"

MainPluginProcessor::MainPluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    zorv::registerPluginInstance();
}

MainPluginProcessor::~MainPluginProcessor()
{
    zorv::unregisterPluginInstance();
}

const juce::String MainPluginProcessor::getName() const
{
    return JucePlugin_Name;
}

void MainPluginProcessor::prepareToPlay (double, int) {}

void MainPluginProcessor::releaseResources() {}

void MainPluginProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

void MainPluginProcessor::getStateInformation (juce::MemoryBlock&) {}

void MainPluginProcessor::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    static LoggingSetup loggingSetup;
    return new MainPluginProcessor();
}
