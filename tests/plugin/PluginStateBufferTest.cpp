/*
 * Checks how the saved plugin state is packed with FlatBuffers. pack turns an object-API state
 * into a memory block, verify checks raw bytes before anything reads them, and unpack returns a
 * new object, or null when the bytes fail. The round-trip tests pack states built in memory and
 * read the raw tables through root and hasField to see which fields were actually written. They
 * then compare the unpacked object with the original. The remaining tests feed verify handmade,
 * truncated, unaligned and oversized buffers and check which are accepted.
 */
#include "source/plugin/PluginStateBuffer.h"

#include <flatbuffers/flatbuffers.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Builds one heap-allocated record, as the object API's vectors of unique_ptr need.
std::unique_ptr<flat::ParameterValueT> parameterValue (flat::ParameterType type, float value, bool negative = false)
{
    auto record = std::make_unique<flat::ParameterValueT>();
    record->type = type;
    record->value = value;
    record->negative = negative;
    return record;
}

/** What a fresh instance saves: four points, every global parameter at its default, dry/wet 50,
    the default timeline and grid, snap to grid on, 120 BPM with host sync, automatic layouts. */
flat::PluginStateT freshInstanceState()
{
    flat::PluginStateT state;

    state.preset = std::make_unique<flat::PresetT>();
    auto& preset = *state.preset;
    preset.delayLines = std::make_unique<flat::DelayLineListT>();
    // Four points at quarter-bar steps, each with Volume and Pan at zero.
    for (double positionBars : { 0.25, 0.5, 0.75, 1.0 })
    {
        auto point = std::make_unique<flat::DelayLineT>();
        point->position = positionBars;
        point->parameters.push_back (parameterValue (flat::ParameterType_Volume, 0.0f));
        point->parameters.push_back (parameterValue (flat::ParameterType_Pan, 0.0f));
        preset.delayLines->delayLines.push_back (std::move (point));
    }

    // The round-trip test relies on this order: it reads entry 0 as Volume and entry 1 as Center.
    const std::pair<flat::ParameterType, float> globals[] = {
        { flat::ParameterType_Volume, 0.0f },      { flat::ParameterType_Center, 50.0f },
        { flat::ParameterType_LFE, 0.0f },         { flat::ParameterType_Pan, 0.0f },
        { flat::ParameterType_FrontRear, 0.0f },   { flat::ParameterType_TopBottom, 0.0f },
        { flat::ParameterType_HiPass, 0.0f },      { flat::ParameterType_LowPass, 20000.0f },
        { flat::ParameterType_Pitch, 0.0f },       { flat::ParameterType_VolumeEnabled, 1.0f },
        { flat::ParameterType_PanEnabled, 1.0f },  { flat::ParameterType_HiPassLowPassEnabled, 1.0f },
        { flat::ParameterType_PitchEnabled, 0.0f }, { flat::ParameterType_DryWet, 50.0f },
    };
    for (auto [type, value] : globals)
        preset.parameters.push_back (parameterValue (type, value));

    preset.dryWet = 50.0f;
    // Left default-constructed: every field equals its schema default, so none of them are
    // written.
    preset.timelineSettings = std::make_unique<flat::TimelineSettingsT>();

    state.userSettings = std::make_unique<flat::UserSettingsT>();
    state.userSettings->snapToGrid = true;
    state.userSettings->hostSyncEnabled = true;
    state.userSettings->bpm = 120.0;

    state.gridSettings = std::make_unique<flat::GridSettingsT>();
    state.channelConfiguration = std::make_unique<flat::PluginChannelConfigurationT>();
    return state;
}

// Reads the root table without any check, so callers must verify the buffer first.
const flat::PluginState& root (const juce::MemoryBlock& buffer)
{
    return *flat::GetPluginState (buffer.getData());
}

/** Whether the field's bytes are in the buffer (generated tables hide their base privately). */
template <typename GeneratedTable>
bool hasField (const GeneratedTable& table, flatbuffers::voffset_t field)
{
    // CheckField is true only when the vtable holds a nonzero entry for the field, that is, when
    // its bytes were written. A scalar equal to its schema default is left out by the builder.
    return ((const flatbuffers::Table&) table).CheckField (field);
}

} // namespace

TEST (PluginStateBuffer, FreshStateRoundTripsWithDefaultValuedFieldsAbsent)
{
    const auto state = freshInstanceState();
    const auto buffer = PluginStateBuffer::pack (state);

    ASSERT_TRUE (PluginStateBuffer::verify (buffer.getData(), buffer.getSize()));
    const auto restored = PluginStateBuffer::unpack (buffer.getData(), buffer.getSize());
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (*restored == state);

    // The defaults read back from nothing: the bytes hold none of them.
    const auto& timeline = *root (buffer).preset()->timelineSettings();
    for (auto field : { flat::TimelineSettings::VT_NUMBARS, flat::TimelineSettings::VT_ZOOM,
                        flat::TimelineSettings::VT_SCROLLX, flat::TimelineSettings::VT_SCROLLY })
        EXPECT_FALSE (hasField (timeline, field)) << field;
    // Absent fields read back as schema defaults: 4 bars and zoom 1.
    EXPECT_EQ (restored->preset->timelineSettings->numBars, 4);
    EXPECT_EQ (restored->preset->timelineSettings->zoom, 1.0);

    const auto& grid = *root (buffer).gridSettings();
    EXPECT_FALSE (hasField (grid, flat::GridSettings::VT_DIVISION));
    EXPECT_FALSE (hasField (grid, flat::GridSettings::VT_DIVISIONTYPE));
    EXPECT_EQ (restored->gridSettings->division, 4);
    EXPECT_EQ (restored->gridSettings->divisionType, flat::DivisionType_Normal);

    // Volume at 0 with negative false matches every default, so the record holds no fields. Center
    // at 50 differs in both type and value.
    const auto& firstGlobal = *root (buffer).preset()->parameters()->Get (0); // Volume, 0 dB
    EXPECT_FALSE (hasField (firstGlobal, flat::ParameterValue::VT_TYPE));
    EXPECT_FALSE (hasField (firstGlobal, flat::ParameterValue::VT_VALUE));
    EXPECT_FALSE (hasField (firstGlobal, flat::ParameterValue::VT_NEGATIVE));
    const auto& center = *root (buffer).preset()->parameters()->Get (1);
    EXPECT_TRUE (hasField (center, flat::ParameterValue::VT_TYPE));
    EXPECT_TRUE (hasField (center, flat::ParameterValue::VT_VALUE));

    const auto& userSettings = *root (buffer).userSettings();
    // bpm 120 is written, so it differs from its default. The unset tooltips flag is not written.
    EXPECT_TRUE (hasField (userSettings, flat::UserSettings::VT_BPM));
    EXPECT_FALSE (hasField (userSettings, flat::UserSettings::VT_TOOLTIPSENABLED));
}

// A state holding only default user settings. The table exists but has no fields, and the preset
// that was never set reads as null.
TEST (PluginStateBuffer, DefaultValuedUserSettingsPackToATableWithoutFields)
{
    flat::PluginStateT state;
    state.userSettings = std::make_unique<flat::UserSettingsT>();
    const auto buffer = PluginStateBuffer::pack (state);

    ASSERT_TRUE (PluginStateBuffer::verify (buffer.getData(), buffer.getSize()));
    const auto& userSettings = *root (buffer).userSettings();
    for (auto field : { flat::UserSettings::VT_SNAPTOGRID, flat::UserSettings::VT_SETTINGSMENUOPEN,
                        flat::UserSettings::VT_HOSTSYNCENABLED, flat::UserSettings::VT_BPM,
                        flat::UserSettings::VT_TOOLTIPSENABLED })
        EXPECT_FALSE (hasField (userSettings, field)) << field;
    EXPECT_EQ (root (buffer).preset(), nullptr);
}

// Empty strings and vectors are not written. unpack reads them back as an empty string and an
// empty vector, while the unset timeline table stays null.
TEST (PluginStateBuffer, EmptyStringsAndVectorsStayAbsentAndReadBackEmpty)
{
    flat::PluginStateT state;
    state.channelConfiguration = std::make_unique<flat::PluginChannelConfigurationT>();
    state.preset = std::make_unique<flat::PresetT>();
    state.preset->delayLines = std::make_unique<flat::DelayLineListT>();
    const auto buffer = PluginStateBuffer::pack (state);

    ASSERT_TRUE (PluginStateBuffer::verify (buffer.getData(), buffer.getSize()));
    const auto& layouts = *root (buffer).channelConfiguration();
    EXPECT_EQ (layouts.inputChannelSet(), nullptr);
    EXPECT_EQ (layouts.outputChannelSet(), nullptr);
    EXPECT_EQ (root (buffer).preset()->delayLines()->delayLines(), nullptr);
    EXPECT_EQ (root (buffer).preset()->parameters(), nullptr);

    const auto restored = PluginStateBuffer::unpack (buffer.getData(), buffer.getSize());
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->channelConfiguration->inputChannelSet, "");
    EXPECT_EQ (restored->channelConfiguration->outputChannelSet, "");
    ASSERT_NE (restored->preset->delayLines, nullptr);
    EXPECT_TRUE (restored->preset->delayLines->delayLines.empty());
    EXPECT_EQ (restored->preset->timelineSettings, nullptr);
}

TEST (PluginStateBuffer, NonEmptyStringsSurviveTheRoundTrip)
{
    flat::PluginStateT state;
    state.channelConfiguration = std::make_unique<flat::PluginChannelConfigurationT>();
    state.channelConfiguration->inputChannelSet = "L R";
    state.channelConfiguration->outputChannelSet = "L R C LFE Ls Rs";
    const auto buffer = PluginStateBuffer::pack (state);

    const auto restored = PluginStateBuffer::unpack (buffer.getData(), buffer.getSize());
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (*restored == state);
}

// Every prefix shorter than the full buffer, from zero bytes up, must fail both verify and unpack.
// The strings are added so that string data gets cut as well.
TEST (PluginStateBuffer, EveryTruncationOfAValidBufferFailsVerification)
{
    auto state = freshInstanceState();
    state.channelConfiguration->inputChannelSet = "L R";
    state.channelConfiguration->outputChannelSet = "L R C LFE Ls Rs";
    const auto buffer = PluginStateBuffer::pack (state);
    const auto* bytes = static_cast<const std::uint8_t*> (buffer.getData());

    for (std::size_t size = 0; size < buffer.getSize(); ++size)
    {
        std::vector<std::uint8_t> truncated (bytes, bytes + size);
        EXPECT_FALSE (PluginStateBuffer::verify (truncated.data(), truncated.size())) << "kept " << size << " of " << buffer.getSize();
        EXPECT_EQ (PluginStateBuffer::unpack (truncated.data(), truncated.size()), nullptr) << size;
    }
}

// Worked layout: the root offset 8 points at the table in bytes 8 to 11, whose value 4 places its
// vtable at 8 - 4 = 4. That vtable gives both its own size and the table's as 4.
TEST (PluginStateBuffer, MalformedBuffersFailVerification)
{
    // The smallest well-formed state: a root offset, an empty root table and its vtable.
    const std::vector<std::uint8_t> smallest { 8, 0, 0, 0, /* vtable */ 4, 0, 4, 0, /* table */ 4, 0, 0, 0 };
    ASSERT_TRUE (PluginStateBuffer::verify (smallest.data(), smallest.size()));

    // Copies smallest with only the first byte, the root offset, changed.
    auto withRootOffset = [&] (std::uint8_t offset)
    {
        auto bytes = smallest;
        bytes[0] = offset;
        return bytes;
    };

    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // In the 8-byte case, root offset 4 puts the table at byte 4, so its vtable sits at 4 - 4 = 0,
    // on top of the root offset itself. An offset of 6 is not a multiple of 4.
    const Case cases[] = {
        { "8 bytes: an empty root table whose vtable overlaps the root offset", { 4, 0, 0, 0, 4, 0, 0, 0 } },
        { "11 bytes", std::vector<std::uint8_t> (smallest.begin(), smallest.end() - 1) },
        { "root offset zero", withRootOffset (0) },
        { "root offset beyond the buffer", withRootOffset (12) },
        { "root offset far beyond the buffer", withRootOffset (200) },
        { "misaligned root table", withRootOffset (6) },
        { "all zeros", std::vector<std::uint8_t> (64, 0) },
        { "all ones", std::vector<std::uint8_t> (64, 0xff) },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (PluginStateBuffer::verify (c.bytes.data(), c.bytes.size())) << c.what;

    // A null pointer with a nonzero size must fail rather than be read.
    EXPECT_FALSE (PluginStateBuffer::verify (nullptr, 100));
    EXPECT_EQ (PluginStateBuffer::unpack (nullptr, 100), nullptr);
}

// The copy starts one byte into storage, so the bytes sit at an odd address. Both verify and
// unpack must still accept them.
TEST (PluginStateBuffer, BufferAtAnUnalignedAddressStillVerifiesAndUnpacks)
{
    const auto state = freshInstanceState();
    const auto buffer = PluginStateBuffer::pack (state);

    std::vector<std::uint8_t> storage (buffer.getSize() + 1);
    std::memcpy (storage.data() + 1, buffer.getData(), buffer.getSize());

    EXPECT_TRUE (PluginStateBuffer::verify (storage.data() + 1, buffer.getSize()));
    const auto restored = PluginStateBuffer::unpack (storage.data() + 1, buffer.getSize());
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (*restored == state);
}

// A state without grid and channel tables packs without them. unpack leaves those pointers null
// and still reads the rest.
TEST (PluginStateBuffer, StateOfAnOlderBuildWithoutATableReadsItAsNull)
{
    auto state = freshInstanceState();
    state.gridSettings.reset();
    state.channelConfiguration.reset();
    const auto buffer = PluginStateBuffer::pack (state);

    const auto restored = PluginStateBuffer::unpack (buffer.getData(), buffer.getSize());
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->gridSettings, nullptr);
    EXPECT_EQ (restored->channelConfiguration, nullptr);
    ASSERT_NE (restored->userSettings, nullptr);
    EXPECT_EQ (restored->userSettings->bpm, 120.0);
}

TEST (PluginStateBuffer, MoreTablesThanTheLimitFailVerification)
{
    // One parameter record named by every entry of the preset's vector: each entry counts as a
    // table. With the root and the preset, the limit is reached at exactly limit - 2 entries.
    auto bufferWithEntries = [] (std::size_t entries)
    {
        // Built by hand with the generated Create functions, so every vector entry can name the
        // same record.
        flatbuffers::FlatBufferBuilder builder;
        const auto record = flat::CreateParameterValue (builder, flat::ParameterType_Center, 50.0f);
        // N copies of one offset keep the buffer small while the verifier still visits the record
        // N times.
        const std::vector<flatbuffers::Offset<flat::ParameterValue>> offsets (entries, record);
        const auto preset = flat::CreatePreset (builder, 0, builder.CreateVector (offsets));
        flat::FinishPluginStateBuffer (builder, flat::CreatePluginState (builder, preset));
        return std::vector<std::uint8_t> (builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
    };

    const auto atLimit = bufferWithEntries (PluginStateBuffer::maximumTables - 2);
    EXPECT_TRUE (PluginStateBuffer::verify (atLimit.data(), atLimit.size()));

    const auto overLimit = bufferWithEntries (PluginStateBuffer::maximumTables - 1);
    EXPECT_FALSE (PluginStateBuffer::verify (overLimit.data(), overLimit.size()));
}
