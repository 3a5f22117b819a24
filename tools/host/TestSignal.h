#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The built-in input signals of quivet-host. Every channel carries the same samples. */
class TestSignal
{
public:
    /** Names accepted by make(), for the help text. */
    static juce::String names();

    /** Fills `into` (its channel count kept, resized to seconds x sampleRate samples, at least one)
        with the named signal at the given level (linear gain). Deterministic: the same arguments
        always give the same samples. Returns false, with a message in `error`, for an unknown name. */
    static bool make (const juce::String& name, double sampleRate, double seconds, float gain,
                      juce::AudioBuffer<float>& into, juce::String& error);

    /** Start times of the demo's notes, in seconds: sixteenth notes at 120 BPM. */
    static constexpr double demoNoteStartsSeconds[] = { 0.0, 0.125, 0.25 };

    /** The demo: three short plucked notes, each opening with a broadband burst (a sharp
        transient that marks its onset and makes its delayed copies easy to tell apart) and
        dying away within 0.12 s. Peak level is 0.5 times `gain`. */
    static void makeDemo (double sampleRate, float gain, juce::AudioBuffer<float>& into);
};
