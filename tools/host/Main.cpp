// quivet-host: loads a VST3 module, prints its registration, buses and parameters, and renders
// audio through it with a play head of its own (tempo and time signature); finds the delayed
// copies of the input in the output, draws the output, and runs validator-style checks. It also
// opens the plug-in's editor in a window, presses on it and takes its picture.

#include "EditorSession.h"
#include "HostOptions.h"
#include "PluginRenderer.h"
#include "X11Desktop.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <vector>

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
    int status = PluginRenderer::rendered;
    for (int run = 1; run <= options.repeat; ++run)
    {
        if (options.repeat > 1)
            std::cout << "run " << run << " of " << options.repeat << "\n";
        if (! renderer.loadAsConfigured (options))
            return PluginRenderer::failed;

        // One instance through every rate, as a host whose rate changes prepares it again.
        const auto rates = options.sampleRates.empty() ? std::vector<double> { options.sampleRate } : options.sampleRates;
        for (const auto rate : rates)
        {
            auto atRate = options;
            atRate.sampleRate = rate;
            if (! options.sampleRates.empty())
                std::cout << "rate: " << rate << "\n";
            const auto result = renderer.render (atRate, std::cout);
            if (result == PluginRenderer::failed)
                return result;
            status = juce::jmax (status, (int) result);
        }
        renderer.unload();
    }
    return status;
}

int runEditor (const HostOptions& options)
{
    X11Desktop desktop;
    if (! desktop.isAvailable())
    {
        std::cerr << "error: the editor command needs an X display with the XTest extension "
                     "(scripts/with-display.sh starts a virtual one)" << std::endl;
        return 1;
    }

    PluginRenderer renderer;
    if (! renderer.loadAsConfigured (options))
        return 1;
    {
        EditorSession session (*renderer.getInstance(), options, desktop);
        if (! session.run (std::cout))
            return 1;
    }
    renderer.unload();
    std::cout << "instance destroyed" << std::endl;

    if (options.reopenScreenshot != juce::File())
    {
        if (! renderer.load (options))
            return 1;
        EditorSession session (*renderer.getInstance(), options, desktop);
        if (! session.openTakePictureAndClose (options.reopenScreenshot, std::cout))
            return 1;
        renderer.unload();
        std::cout << "instance destroyed" << std::endl;
    }
    return 0;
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
    if (options.command == "editor")
        return runEditor (options);

    std::cout << HostOptions::usage() << std::endl;
    return options.command == "help" ? 0 : 2;
}
