// A frozen copy of the delay voice's filters from when every point kept its own delay
// line: the reference the engine's output is compared with, sample by sample. Do not change it
// to follow the product.

#include "HighLowPassFilter.h"
#include <algorithm>
#include <cmath>

namespace quivet::reference
{
namespace
{
// 1/sqrt(2): the flat 12 dB/octave response, kept in single precision as the JUCE filter does.
const float resonance = static_cast<float> (1.0 / std::sqrt (2.0));

// Four channels side by side: SSE on x86, NEON on arm.
#if defined(__GNUC__) || defined(__clang__)
using Lanes = float __attribute__ ((vector_size (16)));
#else
struct Lanes
{
    float v[4] {};
    float& operator[] (int i) noexcept { return v[i]; }
    float operator[] (int i) const noexcept { return v[i]; }
    friend Lanes operator+ (Lanes a, Lanes b) noexcept { for (int i = 0; i < 4; ++i) a.v[i] += b.v[i]; return a; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { for (int i = 0; i < 4; ++i) a.v[i] -= b.v[i]; return a; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { for (int i = 0; i < 4; ++i) a.v[i] *= b.v[i]; return a; }
};
#endif

inline Lanes splat (float value) noexcept
{
    Lanes lanes {};
    for (int i = 0; i < 4; ++i)
        lanes[i] = value;
    return lanes;
}
} // namespace

void HighLowPassFilter::Coefficients::update (float newCutoffHz, double rate) noexcept
{
    if (newCutoffHz == cutoffHz)
        return;

    // The JUCE filter's own expressions, types included.
    cutoffHz = newCutoffHz;
    g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / rate));
    R2 = static_cast<float> (1.0 / resonance);
    h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));

    const double gd = g, hd = h, kd = g + R2;
    hk = static_cast<float> (hd * kd);
    a1 = static_cast<float> (2.0 * gd * hd * kd);
    b1 = static_cast<float> (2.0 * gd * hd);
    a2 = static_cast<float> (2.0 * gd * (1.0 - gd * hd * kd));
    b2 = static_cast<float> (2.0 * gd * gd * hd);
}

float HighLowPassFilter::limitCutoff (float cutoffHz, double rate) noexcept
{
    if (std::isnan (cutoffHz))
        return 0.0f;
    return juce::jlimit (0.0f, static_cast<float> (rate * maximumCutoffRatio), cutoffHz);
}

void HighLowPassFilter::prepare (double newSampleRate, int channels)
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    numChannels = std::max (1, channels);

    for (auto* state : { &highS1, &highS2, &lowS1, &lowS2 })
        state->assign ((size_t) numChannels, 0.0f);

    // Recomputed for the new rate at the next setCutoffFrequencies.
    highPass.cutoffHz = -1.0f;
    lowPass.cutoffHz = -1.0f;
    setCutoffFrequencies (20.0f, 20000.0f);
}

void HighLowPassFilter::setCutoffFrequencies (float highPassHz, float lowPassHz) noexcept
{
    highPass.update (limitCutoff (highPassHz, sampleRate), sampleRate);
    lowPass.update (limitCutoff (lowPassHz, sampleRate), sampleRate);
}

void HighLowPassFilter::reset() noexcept
{
    for (auto* state : { &highS1, &highS2, &lowS1, &lowS2 })
        std::fill (state->begin(), state->end(), 0.0f);
}

void HighLowPassFilter::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = (int) std::min (block.getNumChannels(), (size_t) numChannels);
    const auto numSamples = (int) block.getNumSamples();

    float* pointers[4] {};
    for (int first = 0; first < channels; first += 4)
    {
        const auto lanes = std::min (4, channels - first);
        for (int lane = 0; lane < lanes; ++lane)
            pointers[lane] = block.getChannelPointer ((size_t) (first + lane));

        switch (lanes)
        {
            case 1:  processLanes<1> (pointers, numSamples, first); break;
            case 2:  processLanes<2> (pointers, numSamples, first); break;
            case 3:  processLanes<3> (pointers, numSamples, first); break;
            default: processLanes<4> (pointers, numSamples, first); break;
        }
    }
}

template <int numLanes>
void HighLowPassFilter::processLanes (float* const* channels, int numSamples, int firstChannel) noexcept
{
    // Lanes beyond numLanes carry silence and stay silent.
    Lanes hs1 {}, hs2 {}, ls1 {}, ls2 {};
    for (int lane = 0; lane < numLanes; ++lane)
    {
        hs1[lane] = highS1[(size_t) (firstChannel + lane)];
        hs2[lane] = highS2[(size_t) (firstChannel + lane)];
        ls1[lane] = lowS1[(size_t) (firstChannel + lane)];
        ls2[lane] = lowS2[(size_t) (firstChannel + lane)];
    }

    const auto hh = splat (highPass.h), hhk = splat (highPass.hk);
    const auto ha1 = splat (highPass.a1), hb1 = splat (highPass.b1), ha2 = splat (highPass.a2), hb2 = splat (highPass.b2);
    const auto la1 = splat (lowPass.a1), lb1 = splat (lowPass.b1), la2 = splat (lowPass.a2), lb2 = splat (lowPass.b2);
    const auto half = splat (0.5f);

    for (int i = 0; i < numSamples; ++i)
    {
        Lanes x {};
        for (int lane = 0; lane < numLanes; ++lane)
            x[lane] = channels[lane][i];

        // High-pass.
        const auto d = x - hs2;
        const auto highPassed = hh * d - hhk * hs1;
        const auto nextHs1 = (hs1 - ha1 * hs1) + hb1 * d;
        const auto nextHs2 = (hs2 + ha2 * hs1) + hb2 * d;
        hs1 = nextHs1;
        hs2 = nextHs2;

        // Low-pass of the high-passed sample.
        const auto e = highPassed - ls2;
        const auto nextLs1 = (ls1 - la1 * ls1) + lb1 * e;
        const auto nextLs2 = (ls2 + la2 * ls1) + lb2 * e;
        const auto lowPassed = (ls2 + nextLs2) * half;
        ls1 = nextLs1;
        ls2 = nextLs2;

        for (int lane = 0; lane < numLanes; ++lane)
            channels[lane][i] = lowPassed[lane];
    }

    for (int lane = 0; lane < numLanes; ++lane)
    {
        // A NaN or an infinity in the input would stay in the recursion for good: it passes
        // with its own block, and the filter starts again from silence.
        if (! std::isfinite (hs1[lane] + hs2[lane] + ls1[lane] + ls2[lane]))
            hs1[lane] = hs2[lane] = ls1[lane] = ls2[lane] = 0.0f;

        highS1[(size_t) (firstChannel + lane)] = hs1[lane];
        highS2[(size_t) (firstChannel + lane)] = hs2[lane];
        lowS1[(size_t) (firstChannel + lane)] = ls1[lane];
        lowS2[(size_t) (firstChannel + lane)] = ls2[lane];
    }
}

} // namespace quivet::reference
