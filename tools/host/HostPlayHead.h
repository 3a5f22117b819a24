#pragma once

#include "HostOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** What the host tells the plug-in about the song: playing, at the tempo and time signature of
    the options (each only when given), at the sample position the audio thread set last. */
class HostPlayHead : public juce::AudioPlayHead
{
public:
    explicit HostPlayHead (const HostOptions& o) : options (o) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (options.bpm)
            info.setBpm (*options.bpm);
        if (options.timeSignature)
            info.setTimeSignature (TimeSignature { options.timeSignature->first, options.timeSignature->second });
        const auto position = samplePosition.load();
        info.setIsPlaying (true);
        info.setTimeInSamples (position);
        info.setTimeInSeconds ((double) position / options.sampleRate);
        return info;
    }

    /** Audio thread, before each block: the block's first sample. */
    void setSamplePosition (juce::int64 position) noexcept { samplePosition.store (position); }

private:
    const HostOptions& options;
    std::atomic<juce::int64> samplePosition { 0 };
};
