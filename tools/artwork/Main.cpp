// quivet-artwork: draws the editor's pictures and writes every embedded resource (fonts, icons,
// pictures) as the BinaryData C++ sources of the plug-in. Runs at build time, headless.
//
//   quivet-artwork --output <folder> [--embed [<file name>=]<path>]...
//
// The pictures also land as PNG files in <folder>/images, for looking at them.

#include "Artwork.h"
#include "BinaryDataWriter.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// Prints the prefixed message to stderr and returns 1, so main can return it directly as the exit
// status.
int fail (const juce::String& message)
{
    std::cerr << "quivet-artwork: " << message << "\n";
    return 1;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    png.writeImageToStream (image, stream);
    // An empty block signals that encoding failed; main checks for it before writing.
    return stream.getMemoryBlock();
}
} // namespace

int main (int argc, char* argv[])
{
    juce::File output;
    quivet::artwork::BinaryDataWriter writer;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (i + 1 >= argc)
            return fail ("missing a value after " + argument);

        const juce::String value (argv[++i]);
        if (argument == "--output")
        {
            output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (argument == "--embed")
        {
            // With "name=path" the text before the first '=' becomes the embedded file name and
            // the rest the path; without '=' the file's own name is used.
            const auto named = value.containsChar ('=');
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (named ? value.fromFirstOccurrenceOf ("=", false, false)
                                                                                          : value);
            juce::MemoryBlock data;
            if (! file.loadFileAsData (data) || data.isEmpty())
                return fail ("cannot read " + file.getFullPathName());
            const auto fileName = named ? value.upToFirstOccurrenceOf ("=", false, false) : file.getFileName();
            // Fonts are registered while arguments are parsed, before any artwork is drawn, so
            // pictures that draw text can find them.
            if (fileName.endsWithIgnoreCase (".ttf"))
                quivet::artwork::registerFont (fileName, data);
            writer.add (fileName, std::move (data));
        }
        else
        {
            return fail ("unknown option " + argument);
        }
    }

    // A default File means no --output was given.
    if (output == juce::File())
        return fail ("no --output folder");

    const auto images = output.getChildFile ("images");
    if (! images.createDirectory())
        return fail ("cannot create " + images.getFullPathName());

    // Each picture is written twice: as a PNG under images and as an embedded resource.
    for (const auto& artwork : quivet::artwork::getAllArtwork())
    {
        auto png = encodePng (quivet::artwork::drawArtwork (artwork));
        if (png.isEmpty())
            return fail ("cannot encode " + artwork.fileName);
        if (! images.getChildFile (artwork.fileName).replaceWithData (png.getData(), png.getSize()))
            return fail ("cannot write " + artwork.fileName);
        writer.add (artwork.fileName, std::move (png));
    }

    // Exit status 0 only if the BinaryData sources are written.
    return writer.write (output) ? 0 : 1;
}
