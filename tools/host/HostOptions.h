#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

/** The command line of quivet-host. */
struct HostOptions
{
    juce::String command;
    juce::File module;

    double sampleRate = 48000.0;
    /** One instance rendered at each of these rates in turn, prepared afresh for each; empty:
        sampleRate alone. */
    std::vector<double> sampleRates;
    int blockSize = 512;
    /** Blocks handed to the plug-in cycle through these sizes (each at most blockSize);
        empty: always blockSize. */
    std::vector<int> blockPattern;

    juce::AudioChannelSet inputLayout = juce::AudioChannelSet::stereo();
    juce::AudioChannelSet outputLayout = juce::AudioChannelSet::stereo();
    bool layoutGiven = false;

    /** Play head: tempo and time signature; absent values are not reported to the plug-in. */
    std::optional<double> bpm = 120.0;
    std::optional<std::pair<int, int>> timeSignature = std::make_pair (4, 4);
    bool noPlayHead = false;

    juce::File inputWav;
    juce::String signal = "impulse"; ///< impulse, sine:<Hz>, noise, silence, demo
    double seconds = 3.0;
    double gainDb = 0.0;

    juce::File outputWav;
    juce::File loadState, saveState;
    std::vector<std::pair<juce::String, float>> parameters; ///< id -> normalised value

    /** A parameter set on the audio thread right before the block that starts at a sample, as a
        host plays automation: the block that would span the sample is split there. */
    struct ScheduledChange
    {
        juce::int64 sample = 0;
        juce::String parameter; ///< id, name or index
        float value = 0.0f;     ///< normalised
    };
    std::vector<ScheduledChange> scheduledChanges; ///< in sample order

    bool bypass = false;
    /** Print the sample index and value of every sample above this absolute level. */
    std::optional<float> printPeaksAbove;
    /** Let the message loop run this long after loading, so deferred work in the plug-in runs. */
    int settleMs = 200;

    /** Picture of the output; size 0 means the default for the channel count. */
    juce::File outputPng;
    int pngWidth = 0, pngHeight = 0;

    /** Find the delayed copies of the input in the output and print them. */
    bool findTaps = false;
    float tapThresholdGain = 0.01f;
    double tapSpacingMs = 5.0;

    /** Validator-style checks while the audio runs: random parameter changes from another
        thread (seeded), state round trips from another thread, repeated instances, and blocks
        paced at real time so the other threads have the whole render to act in. */
    std::optional<juce::int64> randomParametersSeed;
    bool stateRoundTrips = false;
    int repeat = 1;
    bool realtime = false;

    /** The editor command: a press (button 1 left, 3 right) held for holdMs at a point of the
        editor, or a pause. */
    struct EditorAction
    {
        enum class Kind
        {
            press,
            wait
        };
        Kind kind = Kind::wait;
        juce::Point<int> position;
        int button = 1;
        int holdMs = 0;
        bool holdUntilChanged = false; ///< held on past holdMs until the screen changes
    };
    int editorCycles = 1;
    int editorOpenMs = 500;
    bool editorAudio = false;
    std::vector<EditorAction> editorActions;
    juce::File screenshot;
    juce::File reopenScreenshot;

    static bool parse (int argc, char* argv[], HostOptions& options, juce::String& error);
    static juce::String usage();
    static std::optional<juce::AudioChannelSet> layoutFromName (const juce::String& name);
    static juce::String nameOfLayout (const juce::AudioChannelSet& set);
};
