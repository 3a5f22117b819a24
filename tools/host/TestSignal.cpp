/*
 * Builds the host's named input signals. make() sizes and clears the buffer, then writes the same
 * value into every channel at each sample. The demo is three plucked notes, each synthesised into
 * a scratch vector and mixed into the buffer at its start time. Fixed random seeds make every
 * signal repeat exactly from call to call.
 */
#include "TestSignal.h"

#include <cmath>
#include <vector>

juce::String TestSignal::names()
{
    return "impulse, sine:<Hz>, noise, silence, demo";
}

bool TestSignal::make (const juce::String& name, double sampleRate, double seconds, float gain,
                       juce::AudioBuffer<float>& into, juce::String& error)
{
    // Length is seconds times rate, rounded, never below one: 0.5 s at 48000 Hz gives 24000
    // samples.
    const auto samples = juce::jmax (1, (int) std::llround (seconds * sampleRate));
    into.setSize (juce::jmax (1, into.getNumChannels()), samples);
    // The clear is needed because impulse, silence and the demo write only some samples, and the
    // demo adds onto what is there.
    into.clear();
    const int channels = into.getNumChannels();

    if (name == "impulse")
    {
        for (int c = 0; c < channels; ++c)
            into.setSample (c, 0, gain);
    }
    else if (name == "sine" || name.startsWith ("sine:"))
    {
        // A bare "sine" plays 440 Hz; "sine:1000" plays 1000 Hz. A suffix that is not a number
        // reads as 0 Hz, which gives all zeros.
        const auto hz = name.containsChar (':') ? name.fromFirstOccurrenceOf (":", false, false).getDoubleValue() : 440.0;
        for (int i = 0; i < samples; ++i)
        {
            const auto v = gain * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);
            for (int c = 0; c < channels; ++c)
                into.setSample (c, i, v);
        }
    }
    else if (name == "noise")
    {
        // Seed 1 makes the noise the same on every call.
        juce::Random random (1);
        for (int i = 0; i < samples; ++i)
        {
            const auto v = gain * (random.nextFloat() * 2.0f - 1.0f);
            for (int c = 0; c < channels; ++c)
                into.setSample (c, i, v);
        }
    }
    else if (name == "demo")
    {
        makeDemo (sampleRate, gain, into);
    }
    else if (name != "silence")
    {
        error = "unknown signal " + name;
        return false;
    }
    return true;
}

void TestSignal::makeDemo (double sampleRate, float gain, juce::AudioBuffer<float>& into)
{
    // Karplus-Strong plucks: a burst of noise one period long, recirculated through a damped
    // two-point average. The burst is the transient; the loop turns it into a decaying tone.
    const double pitchesHz[] = { 440.0, 554.37, 659.26 };
    const double noteSeconds = 0.12, fadeSeconds = 0.01;
    const auto noteLength = (int) (noteSeconds * sampleRate);
    const auto fadeLength = juce::jmax (1, (int) (fadeSeconds * sampleRate));

    std::vector<float> note ((size_t) juce::jmax (1, noteLength));
    for (int n = 0; n < 3; ++n)
    {
        // At 48000 Hz, 440 Hz gives a period of 109 samples.
        const auto period = juce::jmax (2, (int) std::lround (sampleRate / pitchesHz[n]));
        // Loss per period so that the tone falls by 60 dB over the note.
        const auto periodsPerNote = noteSeconds * sampleRate / period;
        // With that period there are about 52.8 periods in 0.12 s, so the loss is about 0.878 per
        // pass through the loop.
        const auto loss = std::pow (0.001, 1.0 / periodsPerNote);

        juce::Random random (100 + n);
        float peak = 0.0f;
        for (int i = 0; i < noteLength; ++i)
        {
            double v = 0.0;
            if (i < period)
                v = random.nextDouble() * 2.0 - 1.0;
            else
                v = loss * 0.5 * (note[(size_t) (i - period)] + (i - period - 1 >= 0 ? note[(size_t) (i - period - 1)] : 0.0f));
            note[(size_t) i] = (float) v;
            peak = juce::jmax (peak, std::abs ((float) v));
        }
        // Fade the tail to exact silence so each note ends before the next one starts.
        for (int i = juce::jmax (0, noteLength - fadeLength); i < noteLength; ++i)
            note[(size_t) i] *= (float) (noteLength - i) / (float) fadeLength;

        const auto first = (int) std::lround (demoNoteStartsSeconds[n] * sampleRate);
        // Each note is scaled to a peak of 0.5 × gain. A silent note gets scale 0, which avoids
        // dividing by zero.
        const auto scale = peak > 0.0f ? 0.5f * gain / peak : 0.0f;
        // Any part of a note that runs past the buffer's end is dropped.
        for (int i = 0; i < noteLength && first + i < into.getNumSamples(); ++i)
            for (int c = 0; c < into.getNumChannels(); ++c)
                into.addSample (c, first + i, scale * note[(size_t) i]);
    }
}
