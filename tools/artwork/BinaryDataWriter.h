#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quivet::artwork
{

/** Writes resources as the C++ sources "BinaryData.h" and "BinaryData.cpp" with JUCE's
    binary-data interface: namespace BinaryData, one `const char*` and one `<name>Size` per
    resource, namedResourceList, originalFilenames, getNamedResource and
    getNamedResourceOriginalFilename. A resource's name is its file name with every character
    that cannot stand in an identifier replaced by '_' ("down_arrow.svg" gives down_arrow_svg). */
class BinaryDataWriter
{
public:
    void add (const juce::String& fileName, juce::MemoryBlock data);

    /** False, with a message on the error stream, when a file cannot be written or two
        resources share a name. */
    bool write (const juce::File& folder) const;

    static juce::String makeResourceName (const juce::String& fileName);

private:
    struct Resource
    {
        juce::String fileName;
        juce::String name;
        juce::MemoryBlock data;
    };

    std::vector<Resource> resources;
};

} // namespace quivet::artwork
