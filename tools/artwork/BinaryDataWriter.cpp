/*
 * Turns a list of named byte blocks into a JUCE-style BinaryData header and source. add derives
 * each resource's identifier at once; write sorts a copy by identifier, refuses duplicates, builds
 * the header as text and the source in a memory stream, then writes both files into the folder.
 * The sorted index numbers the private data arrays, which the public pointers, the name list, the
 * file-name list and the lookup table all refer to in that same order.
 */
#include "BinaryDataWriter.h"

#include <algorithm>
#include <iostream>
#include <set>

namespace quivet::artwork
{

namespace
{
/** The bytes as adjacent string literals of 64 bytes each: printable characters as they are,
    every other byte as a three-digit octal escape (three digits, so that a digit after it is
    never read as part of it). Compilers read a string literal many times faster, and in a
    fraction of the memory, than a list of numbers: the knob strips are megabytes. The literal
    ends with the compiler's own NUL, one byte after the data. */
void appendStringLiteral (juce::MemoryOutputStream& out, const juce::MemoryBlock& data)
{
    // Each line is one literal, and the compiler joins adjacent literals into one array.
    static constexpr int bytesPerLine = 64;
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    const auto size = data.getSize();
    // An empty resource still gets a literal, so its array holds only the terminating NUL while
    // its Size is 0.
    if (size == 0)
    {
        out << " \"\"";
        return;
    }

    static const char* const octal = "01234567";
    for (std::size_t i = 0; i < size; ++i)
    {
        // At i = 0 the first literal opens on a new line; at i = 64, 128 and so on the previous
        // literal is closed and the next one opened.
        if (i % bytesPerLine == 0)
            out << (i == 0 ? "\n    \"" : "\"\n    \"");

        const auto byte = bytes[i];
        // Quotes and backslashes would end or change the literal; question marks are escaped so
        // that no two of them can form a trigraph.
        if (byte >= 32 && byte < 127 && byte != '"' && byte != '\\' && byte != '?')
        {
            out.writeByte (static_cast<char> (byte));
        }
        else
        {
            // Splits the byte into three 3-bit groups; for example, 200 (binary 11 001 000) gives
            // \310 and a newline (10) gives \012.
            const char escape[] = { '\\', octal[(byte >> 6) & 7], octal[(byte >> 3) & 7], octal[byte & 7] };
            out.write (escape, sizeof (escape));
        }
    }
    out << "\"";
}
} // namespace

juce::String BinaryDataWriter::makeResourceName (const juce::String& fileName)
{
    juce::String name;
    // Characters that are not ASCII letters or digits, including non-ASCII letters, become '_':
    // "down-arrow.svg" gives down_arrow_svg.
    for (auto character : fileName)
        name << (juce::CharacterFunctions::isLetterOrDigit (character) && character < 128 ? juce::String::charToString (character)
                                                                                         : juce::String ("_"));
    // An identifier cannot start with a digit, so "4x.png" becomes _4x_png; an empty file name
    // gives "_".
    if (name.isEmpty() || juce::CharacterFunctions::isDigit (name[0]))
        name = "_" + name;
    return name;
}

void BinaryDataWriter::add (const juce::String& fileName, juce::MemoryBlock data)
{
    // Duplicate names are not rejected here; write checks for them.
    resources.push_back ({ fileName, makeResourceName (fileName), std::move (data) });
}

bool BinaryDataWriter::write (const juce::File& folder) const
{
    // The copy is needed because write is const; sorting makes the output independent of the order
    // of add calls.
    auto sorted = resources;
    std::sort (sorted.begin(), sorted.end(), [] (const Resource& a, const Resource& b) { return a.name < b.name; });

    std::set<juce::String> names;
    for (const auto& resource : sorted)
    {
        // Different file names can map to one identifier, for example "a-b.png" and "a_b.png",
        // which would otherwise give two definitions of the same symbol.
        if (! names.insert (resource.name).second)
        {
            std::cerr << "Two resources are named " << resource.name << "\n";
            return false;
        }
    }

    juce::String header;
    header << "// Generated at build time by quivet-artwork: the embedded fonts, icons and pictures.\n\n"
              "#pragma once\n\n"
              "namespace BinaryData\n{\n";
    for (const auto& resource : sorted)
        header << "    extern const char* " << resource.name << ";\n"
               << "    const int " << resource.name << "Size = " << static_cast<int> (resource.data.getSize()) << ";\n\n";
    header << "    const int namedResourceListSize = " << static_cast<int> (sorted.size()) << ";\n"
              "    extern const char* namedResourceList[];\n"
              "    extern const char* originalFilenames[];\n\n"
              "    /** The data of a resource by name, or nullptr (and a size of 0). */\n"
              "    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);\n\n"
              "    /** The file name a resource was made from, or nullptr. */\n"
              "    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);\n"
              "}\n";

    juce::MemoryOutputStream source;
    source << "// Generated at build time by quivet-artwork.\n\n"
              "#include \"BinaryData.h\"\n\n"
              "#include <cstring>\n\n"
              "namespace\n{\n";
    for (std::size_t index = 0; index < sorted.size(); ++index)
    {
        // The arrays sit in an anonymous namespace as data0, data1 and so on, and only the
        // BinaryData pointers below expose them.
        source << "const char data" << static_cast<int> (index) << "[] =";
        appendStringLiteral (source, sorted[index].data);
        source << ";\n\n";
    }
    source << "} // namespace\n\n"
              "namespace BinaryData\n{\n";
    // Each public pointer is bound to the array with the same sorted index, so name order and data
    // order stay aligned.
    for (std::size_t index = 0; index < sorted.size(); ++index)
        source << "const char* " << sorted[index].name << " = data"
               << static_cast<int> (index) << ";\n";

    source << "\nconst char* namedResourceList[] = {\n";
    for (const auto& resource : sorted)
        source << "    \"" << resource.name << "\",\n";
    source << "};\n\nconst char* originalFilenames[] = {\n";
    for (const auto& resource : sorted)
        source << "    \"" << resource.fileName << "\",\n";
    source << "};\n\n"
              "const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)\n{\n"
              "    struct Entry { const char* name; const char* data; int size; };\n"
              "    static const Entry entries[] = {\n";
    // The generated lookup compares names one by one with strcmp; a null or unknown name yields
    // nullptr and a size of 0.
    for (const auto& resource : sorted)
        source << "        { \"" << resource.name << "\", " << resource.name << ", " << resource.name << "Size },\n";
    source << "    };\n\n"
              "    for (const auto& entry : entries)\n"
              "    {\n"
              "        if (resourceNameUTF8 != nullptr && std::strcmp (entry.name, resourceNameUTF8) == 0)\n"
              "        {\n"
              "            dataSizeInBytes = entry.size;\n"
              "            return entry.data;\n"
              "        }\n"
              "    }\n\n"
              "    dataSizeInBytes = 0;\n"
              "    return nullptr;\n"
              "}\n\n"
              "const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)\n{\n"
              "    for (int i = 0; i < namedResourceListSize; ++i)\n"
              "        if (resourceNameUTF8 != nullptr && std::strcmp (namedResourceList[i], resourceNameUTF8) == 0)\n"
              "            return originalFilenames[i];\n\n"
              "    return nullptr;\n"
              "}\n\n"
              "} // namespace BinaryData\n";

    if (! folder.createDirectory())
    {
        std::cerr << "Cannot create " << folder.getFullPathName() << "\n";
        return false;
    }

    const auto headerFile = folder.getChildFile ("BinaryData.h");
    const auto sourceFile = folder.getChildFile ("BinaryData.cpp");
    // The header is written as plain text with "\n" line endings and no Unicode header bytes,
    // while the source goes out as the stream's raw bytes, so any byte in it reaches the file
    // unchanged.
    if (! headerFile.replaceWithText (header, false, false, "\n")
        || ! sourceFile.replaceWithData (source.getData(), source.getDataSize()))
    {
        std::cerr << "Cannot write the binary-data sources into " << folder.getFullPathName() << "\n";
        return false;
    }
    return true;
}

} // namespace quivet::artwork
