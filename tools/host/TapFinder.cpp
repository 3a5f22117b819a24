#include "TapFinder.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
/** Output-minus-copies per channel, with the response of one unit copy at lag 0 (the kernel). */
struct Residual
{
    std::vector<std::vector<float>> channels; ///< [channel][lag], lags 0..output length - 1
    std::vector<float> kernel;                 ///< response at lag m stored at index centre + m
    int centre = 0;
    std::vector<float> autocorrelation;        ///< of the input, lags 0.., relative to lag 0
};

int firstNonZero (const float* samples, int length)
{
    for (int i = 0; i < length; ++i)
        if (samples[i] != 0.0f)
            return i;
    return -1;
}

int lastNonZero (const float* samples, int length)
{
    for (int i = length; --i >= 0;)
        if (samples[i] != 0.0f)
            return i;
    return -1;
}

/** An impulse as input: the output already is the sum of copies, scaled by the impulse's level. */
Residual fromImpulse (int at, float level, const juce::AudioBuffer<float>& output)
{
    const int length = output.getNumSamples();
    Residual r;
    r.channels.assign ((size_t) output.getNumChannels(), std::vector<float> ((size_t) length, 0.0f));
    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int lag = 0; lag + at < length; ++lag)
            r.channels[(size_t) c][(size_t) lag] = output.getSample (c, lag + at) / level;
    r.kernel.assign (1, 1.0f);
    r.centre = 0;
    return r;
}

/** Any other input: divides the input's spectrum out of each output channel's. Where the input
    has (almost) no energy the division is held back by a floor 60 dB under its strongest bin,
    so the estimate there is not noise blown up. The kernel is the same estimate made for the
    input itself, so copies and their sidelobes can be subtracted exactly. */
Residual fromDeconvolution (const float* reference, int referenceLength, const juce::AudioBuffer<float>& output)
{
    const int length = output.getNumSamples();
    int order = 1;
    while ((1 << order) < juce::jmax (length + referenceLength, 2 * length))
        ++order;
    const int size = 1 << order;
    const int bins = size / 2 + 1;
    juce::dsp::FFT fft (order);

    std::vector<float> input ((size_t) size * 2, 0.0f);
    std::copy (reference, reference + referenceLength, input.begin());
    fft.performRealOnlyForwardTransform (input.data(), true);
    auto* x = reinterpret_cast<std::complex<float>*> (input.data());

    std::vector<double> power ((size_t) bins);
    double strongest = 0.0;
    for (int k = 0; k < bins; ++k)
    {
        power[(size_t) k] = (double) std::norm (x[k]);
        strongest = juce::jmax (strongest, power[(size_t) k]);
    }
    const auto floor = strongest * 1.0e-6;

    Residual r;
    std::vector<float> work ((size_t) size * 2, 0.0f);
    auto* w = reinterpret_cast<std::complex<float>*> (work.data());
    for (int k = 0; k < bins; ++k)
        w[k] = (float) power[(size_t) k];
    fft.performRealOnlyInverseTransform (work.data());
    r.autocorrelation.resize ((size_t) length);
    for (int lag = 0; lag < length; ++lag)
        r.autocorrelation[(size_t) lag] = work[(size_t) lag] / work[0];

    std::fill (work.begin(), work.end(), 0.0f);
    for (int k = 0; k < bins; ++k)
        w[k] = (float) (power[(size_t) k] / (power[(size_t) k] + floor));
    fft.performRealOnlyInverseTransform (work.data());

    const auto atZero = work[0];
    r.centre = length - 1;
    r.kernel.assign ((size_t) (2 * length - 1), 0.0f);
    for (int m = -(length - 1); m < length; ++m)
        r.kernel[(size_t) (r.centre + m)] = work[(size_t) ((m + size) % size)] / atZero;

    r.channels.assign ((size_t) output.getNumChannels(), std::vector<float> ((size_t) length, 0.0f));
    for (int c = 0; c < output.getNumChannels(); ++c)
    {
        std::fill (work.begin(), work.end(), 0.0f);
        std::copy (output.getReadPointer (c), output.getReadPointer (c) + length, work.begin());
        fft.performRealOnlyForwardTransform (work.data(), true);
        for (int k = 0; k < bins; ++k)
            w[k] = (std::complex<float>) ((std::complex<double>) w[k] * std::conj ((std::complex<double>) x[k])
                                          / (power[(size_t) k] + floor));
        fft.performRealOnlyInverseTransform (work.data());
        for (int lag = 0; lag < length; ++lag)
            r.channels[(size_t) c][(size_t) lag] = work[(size_t) lag] / atZero;
    }
    return r;
}

/** Sets the copies' gains to those whose sum of delayed references best matches the output
    (least squares over the output's length). This takes out what each peak holds of the other
    copies, and counts a copy whose end was cut off by the end of the output at its full gain. */
void solveGains (std::vector<TapFinder::Copy>& copies, const float* reference, int first, int last,
                 const juce::AudioBuffer<float>& output)
{
    const auto n = copies.size();
    const auto channels = (size_t) output.getNumChannels();
    const int length = output.getNumSamples();

    // Gaussian elimination with partial pivoting on [A | b_1 .. b_channels], where
    // A_ij = sum over the output of ref(t - lag_i) ref(t - lag_j), b_ic = sum of ref(t - lag_i) out_c(t).
    std::vector<std::vector<double>> m (n, std::vector<double> (n + channels, 0.0));
    double largestDiagonal = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const int lagI = copies[i].lagSamples;
        for (size_t j = i; j < n; ++j)
        {
            const int shift = lagI - copies[j].lagSamples;
            double sum = 0.0;
            const int to = juce::jmin (last, last - shift, length - 1 - lagI);
            for (int t = juce::jmax (first, first - shift); t <= to; ++t)
                sum += (double) reference[t] * reference[t + shift];
            m[i][j] = m[j][i] = sum;
        }
        largestDiagonal = juce::jmax (largestDiagonal, m[i][i]);
        for (size_t c = 0; c < channels; ++c)
        {
            const auto* out = output.getReadPointer ((int) c);
            double sum = 0.0;
            for (int t = first; t <= juce::jmin (last, length - 1 - lagI); ++t)
                sum += (double) reference[t] * out[t + lagI];
            m[i][n + c] = sum;
        }
    }
    for (size_t col = 0; col < n; ++col)
    {
        size_t pivot = col;
        for (size_t row = col + 1; row < n; ++row)
            if (std::abs (m[row][col]) > std::abs (m[pivot][col]))
                pivot = row;
        if (! (std::abs (m[pivot][col]) > largestDiagonal * 1.0e-9))
            return; // copies the input cannot tell apart: keep the gains read at the peaks
        std::swap (m[col], m[pivot]);
        for (size_t row = 0; row < n; ++row)
        {
            if (row == col || m[row][col] == 0.0)
                continue;
            const auto factor = m[row][col] / m[col][col];
            for (size_t k = col; k < n + channels; ++k)
                m[row][k] -= factor * m[col][k];
        }
    }
    for (size_t i = 0; i < n; ++i)
    {
        auto& copy = copies[i];
        copy.gain = 0.0f;
        for (size_t c = 0; c < channels; ++c)
        {
            copy.channelGains[c] = (float) (m[i][n + c] / m[i][i]);
            if (std::abs (copy.channelGains[c]) > std::abs (copy.gain))
                copy.gain = copy.channelGains[c];
        }
    }
}
} // namespace

std::vector<TapFinder::Copy> TapFinder::findCopies (const float* reference, int referenceLength,
                                                    const juce::AudioBuffer<float>& output, const Settings& settings,
                                                    SelfSimilarity* selfSimilarity)
{
    if (selfSimilarity != nullptr)
        *selfSimilarity = {};

    const int length = output.getNumSamples();
    const int channels = output.getNumChannels();
    if (reference == nullptr || referenceLength <= 0 || length <= 0 || channels <= 0)
        return {};

    const int first = firstNonZero (reference, referenceLength);
    if (first < 0)
        return {};
    const int last = lastNonZero (reference, referenceLength);

    auto residual = first == last
                        ? fromImpulse (first, reference[first], output)
                        : fromDeconvolution (reference, referenceLength, output);

    const auto spacing = juce::jmax (0, (int) std::lround (settings.minimumSpacingMs * settings.sampleRate / 1000.0));
    if (selfSimilarity != nullptr)
    {
        for (int m = juce::jmax (1, spacing); m < (int) residual.autocorrelation.size(); ++m)
        {
            const auto level = std::abs (residual.autocorrelation[(size_t) m]);
            if (level > selfSimilarity->level)
                *selfSimilarity = { level, m };
        }
    }
    std::vector<bool> taken ((size_t) length, false);
    std::vector<Copy> copies;

    while ((int) copies.size() < settings.maximumCopies)
    {
        // The strongest lag left, over all channels together, among those loud enough to report.
        int best = -1;
        double bestEnergy = 0.0;
        for (int lag = 0; lag < length; ++lag)
        {
            if (taken[(size_t) lag])
                continue;
            double energy = 0.0;
            float loudest = 0.0f;
            for (int c = 0; c < channels; ++c)
            {
                const auto g = residual.channels[(size_t) c][(size_t) lag];
                energy += (double) g * g;
                loudest = juce::jmax (loudest, std::abs (g));
            }
            if (loudest >= settings.thresholdGain && energy > bestEnergy)
            {
                bestEnergy = energy;
                best = lag;
            }
        }
        if (best < 0)
            break;

        Copy copy;
        copy.lagSamples = best;
        for (int c = 0; c < channels; ++c)
        {
            const auto g = residual.channels[(size_t) c][(size_t) best];
            copy.channelGains.push_back (g);
            if (std::abs (g) > std::abs (copy.gain))
                copy.gain = g;
        }

        // Remove this copy's whole response, so its sidelobes cannot pass for copies.
        const auto kernelSize = (int) residual.kernel.size();
        const int from = juce::jmax (0, best - residual.centre);
        const int to = juce::jmin (length, best - residual.centre + kernelSize);
        for (int c = 0; c < channels; ++c)
        {
            auto& samples = residual.channels[(size_t) c];
            const auto g = copy.channelGains[(size_t) c];
            for (int lag = from; lag < to; ++lag)
                samples[(size_t) lag] -= g * residual.kernel[(size_t) (lag - best + residual.centre)];
        }
        for (int lag = juce::jmax (0, best - spacing); lag <= juce::jmin (length - 1, best + spacing); ++lag)
            taken[(size_t) lag] = true;

        copies.push_back (std::move (copy));
    }

    // The peaks give the lags; the gains are fitted for all copies at once. Copies that then fall
    // under the threshold go, and the rest are fitted again.
    for (int pass = 0; pass < 2 && ! copies.empty(); ++pass)
    {
        solveGains (copies, reference, first, last, output);
        const auto before = copies.size();
        copies.erase (std::remove_if (copies.begin(), copies.end(), [&] (const Copy& copy) { return ! (std::abs (copy.gain) >= settings.thresholdGain); }),
                      copies.end());
        if (copies.size() == before)
            break;
    }

    std::sort (copies.begin(), copies.end(), [] (const Copy& a, const Copy& b) { return a.lagSamples < b.lagSamples; });
    return copies;
}

std::vector<int> TapFinder::findOnsets (const float* samples, int numSamples, double sampleRate, double quietMs)
{
    std::vector<int> onsets;
    if (samples == nullptr || numSamples <= 0)
        return onsets;

    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        peak = juce::jmax (peak, std::abs (samples[i]));
    if (! (peak > 0.0f) || ! std::isfinite (peak))
        return onsets;

    const auto loud = 0.1f * peak;
    const auto silent = 1.0e-4f * peak;
    const auto quietNeeded = juce::jmax (1, (int) std::lround (quietMs * sampleRate / 1000.0));
    const auto lookBack = juce::jmax (1, (int) std::lround (0.005 * sampleRate));
    int quietRun = quietNeeded;

    for (int i = 0; i < numSamples; ++i)
    {
        if (std::abs (samples[i]) > loud)
        {
            if (quietRun >= quietNeeded)
            {
                // The sound begins where it left silence, a little before it grew loud.
                int start = i;
                while (start > 0 && i - start < lookBack && std::abs (samples[start - 1]) > silent)
                    --start;
                onsets.push_back (start);
            }
            quietRun = 0;
        }
        else
        {
            ++quietRun;
        }
    }
    return onsets;
}

double TapFinder::barSeconds (const Tempo& tempo)
{
    return tempo.numerator * (4.0 / tempo.denominator) * 60.0 / tempo.bpm;
}

juce::StringArray TapFinder::describe (const std::vector<Copy>& copies, int latencySamples, double sampleRate,
                                       std::optional<Tempo> tempo)
{
    auto gains = [] (const Copy& copy)
    {
        juce::String text = "gain " + juce::String (copy.gain, 3) + ", channels";
        for (auto g : copy.channelGains)
            text << " " << juce::String (g, 3);
        return text;
    };

    if (tempo && ! (tempo->bpm > 0.0 && tempo->numerator > 0 && tempo->denominator > 0))
        tempo.reset();

    juce::StringArray lines;
    const Copy* dry = nullptr;
    for (const auto& copy : copies)
        if (copy.lagSamples == latencySamples)
            dry = &copy;

    lines.add (dry != nullptr ? "dry: " + juce::String (dry->lagSamples) + " samples, " + gains (*dry) : juce::String ("dry: none"));

    int number = 0;
    for (const auto& copy : copies)
    {
        if (&copy == dry)
            continue;
        const auto seconds = copy.lagSamples / sampleRate;
        juce::String line;
        line << "tap " << ++number << ": " << copy.lagSamples << " samples, " << juce::String (seconds * 1000.0, 3) << " ms, ";
        if (tempo)
            line << juce::String (seconds / barSeconds (*tempo), 4) << " bars, ";
        line << gains (copy);
        lines.add (line);
    }
    lines.add ("taps: " + juce::String (number));
    return lines;
}
