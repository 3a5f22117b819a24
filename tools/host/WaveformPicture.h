#pragma once

#include "TapFinder.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/** A picture of a render: one lane per output channel over a time axis in seconds, with the
    bar and beat lines of the play head's tempo, the input's onsets, and the dry copy and each
    tap found in the output marked where they sound. Drawing depends only on the content and
    the size, so the same render always gives the same picture. */
class WaveformPicture
{
public:
    struct Content
    {
        juce::AudioBuffer<float> output;
        std::vector<float> input;            ///< mono mix of the input, drawn faintly behind each lane
        juce::StringArray channelNames;      ///< one per output channel ("L", "R", ...)
        double sampleRate = 48000.0;
        std::optional<TapFinder::Tempo> tempo;
        std::vector<int> onsets;             ///< input onsets, samples
        std::vector<TapFinder::Copy> copies; ///< as found; the one at the latency is the dry copy
        int latencySamples = 0;
        juce::String title;
    };

    static constexpr int defaultWidth = 1600;
    static constexpr int laneHeight = 200;
    static constexpr int minimumWidth = 320, minimumHeight = 160, maximumSide = 16384;

    /** Height of the default picture for this many lanes. */
    static int defaultHeight (int channels);

    static juce::Image draw (const Content& content, int width, int height);

    /** Writes the picture as PNG, replacing the file; creates its folder. */
    static bool writePng (const juce::Image& image, const juce::File& file);
};
