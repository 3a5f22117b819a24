#pragma once

#include "PluginState_generated.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** The saved state's bytes: packing a `flat::PluginStateT` into one FlatBuffers buffer (root
    `flat::PluginState`, no file identifier, no size prefix) and reading such a buffer back.

    Scalars equal to their defaults, null sub-objects, empty strings and empty vectors are left
    out of the bytes and read back as their defaults. Any thread; no shared state.
*/
namespace PluginStateBuffer
{

/** The builder's initial size, bytes; it grows as needed. */
inline constexpr std::size_t initialBuilderSizeBytes = 1024;

/** The smallest buffer that can hold a root offset, a table and its vtable. */
inline constexpr std::size_t minimumSizeBytes = 12;

/** FlatBuffers' size limit (2^31 - 1 bytes): a buffer must be shorter. */
inline constexpr std::size_t maximumSizeBytes = 2'147'483'647;

/** The verifier's limits: nesting depth in tables, number of tables, alignment enforced. */
inline constexpr unsigned int maximumDepth = 64;
inline constexpr unsigned int maximumTables = 1'000'000;

/** Packs the state. Vectors of sub-objects must hold no null entries. */
juce::MemoryBlock pack (const flat::PluginStateT& state);

/** True when the bytes form a well-formed state buffer that lies wholly inside [data, data +
    sizeBytes): at least minimumSizeBytes and below maximumSizeBytes long, a non-zero root offset
    inside the buffer, every table, vector and string in bounds and aligned, at most
    maximumDepth deep and maximumTables tables. A null pointer fails. */
bool verify (const void* data, std::size_t sizeBytes);

/** Verifies the bytes and, only when they pass, unpacks them into new objects; null otherwise.
    Present sub-objects are created, absent ones stay null, missing scalars take their defaults. */
std::unique_ptr<flat::PluginStateT> unpack (const void* data, std::size_t sizeBytes);

} // namespace PluginStateBuffer
