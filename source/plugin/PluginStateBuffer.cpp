/*
 * Turns a flat::PluginStateT into FlatBuffers bytes and checks and reads such bytes back. Verify
 * and unpack both check pointer and length first, then run the verifier on an aligned view,
 * copying the bytes into word storage when the address is misaligned. Unpack builds objects only
 * from bytes that passed in that same view.
 */
#include "PluginStateBuffer.h"

#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace PluginStateBuffer
{
namespace
{
    // FlatBuffers reads scalars in place; the largest scalar of the schema is 8 bytes wide.
    constexpr std::uintptr_t largestScalarAlignment = 8;

    bool isAligned (const void* data) noexcept
    {
        // The low three bits must be zero: an address ending in 0x8 passes, one ending in 0x3 does
        // not.
        return (reinterpret_cast<std::uintptr_t> (data) & (largestScalarAlignment - 1)) == 0;
    }

    bool verifyAligned (const std::uint8_t* bytes, std::size_t sizeBytes)
    {
        flatbuffers::Verifier::Options options;
        options.max_depth = maximumDepth;
        options.max_tables = maximumTables;
        options.check_alignment = true;

        flatbuffers::Verifier verifier (bytes, sizeBytes, options);
        return flat::VerifyPluginStateBuffer (verifier);
    }

    /** Calls fn with an 8-byte aligned view of the bytes, copying them only when they are not. */
    template <typename Fn>
    auto withAlignedBytes (const void* data, std::size_t sizeBytes, Fn&& fn)
    {
        if (isAligned (data))
            return fn (static_cast<const std::uint8_t*> (data));

        // Rounded up to whole words, so 13 bytes take two words; the verifier still gets the true
        // length.
        std::vector<std::uint64_t> storage ((sizeBytes + sizeof (std::uint64_t) - 1) / sizeof (std::uint64_t));
        std::memcpy (storage.data(), data, sizeBytes);
        return fn (reinterpret_cast<const std::uint8_t*> (storage.data()));
    }

    bool hasAcceptableSize (const void* data, std::size_t sizeBytes) noexcept
    {
        // An 11-byte buffer fails, as does one of exactly maximumSizeBytes.
        return data != nullptr && sizeBytes >= minimumSizeBytes && sizeBytes < maximumSizeBytes;
    }
} // namespace

juce::MemoryBlock pack (const flat::PluginStateT& state)
{
    flatbuffers::FlatBufferBuilder builder (initialBuilderSizeBytes);
    flat::FinishPluginStateBuffer (builder, flat::PluginState::Pack (builder, &state));
    // The MemoryBlock copies the finished bytes, which the builder frees on return.
    return { builder.GetBufferPointer(), builder.GetSize() };
}

bool verify (const void* data, std::size_t sizeBytes)
{
    if (! hasAcceptableSize (data, sizeBytes))
        return false;

    return withAlignedBytes (data, sizeBytes, [sizeBytes] (const std::uint8_t* bytes)
    {
        return verifyAligned (bytes, sizeBytes);
    });
}

std::unique_ptr<flat::PluginStateT> unpack (const void* data, std::size_t sizeBytes)
{
    if (! hasAcceptableSize (data, sizeBytes))
        return nullptr;

    return withAlignedBytes (data, sizeBytes, [sizeBytes] (const std::uint8_t* bytes) -> std::unique_ptr<flat::PluginStateT>
    {
        // The bytes unpacked are the ones just verified; the objects returned own their data, so a
        // temporary copy may go afterwards.
        if (! verifyAligned (bytes, sizeBytes))
            return nullptr;
        return flat::UnPackPluginState (bytes);
    });
}

} // namespace PluginStateBuffer
