// quivet-host: loads a VST3 module, prints its registration, buses and parameters, and renders
// audio through it with a play head of its own (tempo and time signature).

#include "HostOptions.h"
#include "PluginRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
int runInfo (const HostOptions& options)
{
    PluginRenderer renderer;
    if (! renderer.load (options))
        return 1;
    renderer.printInfo (std::cout);
    return 0;
}

int runRender (const HostOptions& options)
{
    PluginRenderer renderer;
    if (! renderer.load (options))
        return 1;
    if (! renderer.applyLayout (options) || ! renderer.applyState (options) || ! renderer.applyParameters (options))
        return 1;
    return renderer.render (options, std::cout) ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    HostOptions options;
    juce::String error;
    if (! HostOptions::parse (argc, argv, options, error))
    {
        std::cerr << error << "\n\n" << HostOptions::usage() << std::endl;
        return 2;
    }

    if (options.command == "info")
        return runInfo (options);
    if (options.command == "render")
        return runRender (options);

    std::cout << HostOptions::usage() << std::endl;
    return options.command == "help" ? 0 : 2;
}
