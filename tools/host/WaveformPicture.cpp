/*
 * Draws a rendered output as a picture, with one lane per output channel. Each lane holds the
 * input waveform under the output waveform, bar and beat lines when a tempo is given, triangles at
 * the input onsets, and lines and ticks where each found copy sounds. A seconds axis runs along
 * the bottom. The layers are painted in order, so later ones cover earlier ones. writePng saves
 * the resulting image to a file.
 */
#include "WaveformPicture.h"

#include <cmath>

namespace
{
// Pixel layout: the header band above the plot, the axis band below it, the side margins, and the
// gap between lanes.
constexpr int headerHeight = 56, axisHeight = 28, leftMargin = 56, rightMargin = 16, laneGap = 6;

const juce::Colour background (0xff17181c);
const juce::Colour laneFill (0xff21232a);
const juce::Colour gridBar (0xff5a5f6e);
const juce::Colour gridBeat (0xff30333c);
const juce::Colour textColour (0xffd8dae0);
const juce::Colour dimText (0xff8a8f9c);
const juce::Colour inputWave (0xff3d6f7a);
const juce::Colour outputWave (0xff9fd3ff);
const juce::Colour onsetColour (0xff4fd1c5);
const juce::Colour dryColour (0xffe8e8e8);
const juce::Colour tapColour (0xffffa94d);

juce::Font font (float height, bool bold = false)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

/** A "nice" tick step in seconds giving at least `minimumPixels` between ticks. */
double tickStep (double seconds, int pixels, int minimumPixels)
{
    // The first step whose ticks are at least minimumPixels apart wins. Over 2 s and 700 px with a
    // 70 px minimum, 0.1 s gives 35 px and 0.2 s gives 70 px, so the step is 0.2 s.
    const double steps[] = { 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0 };
    for (auto step : steps)
        if (step / seconds * pixels >= minimumPixels)
            return step;
    return 120.0;
}

juce::String secondsText (double seconds, double step)
{
    // Decimals follow the step: a 2 s step prints "4 s", and a 0.05 s step prints "0.15 s".
    const int decimals = step >= 1.0 ? 0 : (step >= 0.1 ? 1 : (step >= 0.01 ? 2 : 3));
    return (decimals == 0 ? juce::String ((int) std::lround (seconds)) : juce::String (seconds, decimals)) + " s";
}
} // namespace

int WaveformPicture::defaultHeight (int channels)
{
    // The header band, the axis band and one lane per channel (at least one), limited to the
    // allowed height range.
    return juce::jlimit (minimumHeight, maximumSide, headerHeight + axisHeight + juce::jmax (1, channels) * laneHeight);
}

juce::Image WaveformPicture::draw (const Content& content, int width, int height)
{
    width = juce::jlimit (minimumWidth, maximumSide, width);
    height = juce::jlimit (minimumHeight, maximumSide, height);
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);

    const auto& output = content.output;
    // Both values are at least 1, so the lane split and xOfSample never divide by zero, even for
    // an empty buffer.
    const int channels = juce::jmax (1, output.getNumChannels());
    const int length = juce::jmax (1, output.getNumSamples());
    const double seconds = length / content.sampleRate;

    const juce::Rectangle<int> plot (leftMargin, headerHeight, width - leftMargin - rightMargin, height - headerHeight - axisHeight);
    // The plot height, minus the gaps, is shared equally among the lanes. A 400 px plot with two
    // channels gives (400 − 6) / 2 = 197 px per lane.
    const auto laneSpan = (float) (plot.getHeight() - laneGap * (channels - 1)) / (float) channels;
    auto laneBounds = [&] (int c)
    {
        const auto top = (float) plot.getY() + c * (laneSpan + laneGap);
        return juce::Rectangle<float> ((float) plot.getX(), top, (float) plot.getWidth(), laneSpan);
    };
    // Maps sample 0 to the plot's left edge and sample `length` to its right edge.
    auto xOfSample = [&] (double sample) { return (float) plot.getX() + (float) (sample / length * plot.getWidth()); };
    auto xOfSeconds = [&] (double s) { return xOfSample (s * content.sampleRate); };

    // Only finite samples count toward the peak, so a NaN or an infinity cannot flatten the whole
    // picture.
    float peak = 0.0f;
    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (std::isfinite (output.getSample (c, i)))
                peak = juce::jmax (peak, std::abs (output.getSample (c, i)));
    for (auto v : content.input)
        if (std::isfinite (v))
            peak = juce::jmax (peak, std::abs (v));
    // The scale adds 10% headroom over the peak. It is used for the waveforms and printed in the
    // header, and a silent signal gets 1.
    const auto scale = peak > 0.0f ? peak * 1.1f : 1.0f;

    // Header: title and legend.
    g.setColour (textColour);
    g.setFont (font (16.0f, true));
    g.drawText (content.title, leftMargin, 6, width - leftMargin - rightMargin, 22, juce::Justification::centredLeft);
    {
        int x = leftMargin;
        const int y = 32;
        g.setFont (font (13.0f));
        // Each entry advances x past its swatch, its measured text and an 18 px gap. The scale
        // text then fills whatever width is left.
        auto legend = [&] (juce::Colour colour, const juce::String& text)
        {
            g.setColour (colour);
            g.fillRect (x, y + 5, 14, 3);
            g.setColour (dimText);
            const auto w = (int) std::ceil (g.getCurrentFont().getStringWidthFloat (text)) + 4;
            g.drawText (text, x + 18, y, w, 14, juce::Justification::centredLeft);
            x += 18 + w + 18;
        };
        legend (outputWave, "output");
        legend (inputWave, "input");
        legend (onsetColour, "input onset");
        legend (dryColour, "dry copy");
        legend (tapColour, "tap (delayed copy)");
        if (content.tempo)
            legend (gridBar, "bar line at " + juce::String (content.tempo->bpm, 1) + " BPM "
                                 + juce::String (content.tempo->numerator) + "/" + juce::String (content.tempo->denominator));
        g.setColour (dimText);
        g.drawText ("scale +/-" + juce::String (scale, 3), x, y, width - rightMargin - x, 14, juce::Justification::centredRight);
    }

    // Lanes and the bar and beat grid.
    for (int c = 0; c < channels; ++c)
    {
        g.setColour (laneFill);
        g.fillRect (laneBounds (c));
    }
    if (content.tempo)
    {
        const auto bar = TapFinder::barSeconds (*content.tempo);
        const auto beat = bar / content.tempo->numerator;
        // Beat lines are drawn only when beats are at least 6 px apart, and bar lines at 3 px. At
        // 120 BPM in 4/4 a beat is 0.5 s, so over 10 s with a 1000 px plot beats are 50 px apart.
        if (beat / seconds * plot.getWidth() >= 6.0)
        {
            g.setColour (gridBeat);
            for (int b = 0; b * beat <= seconds; ++b)
                for (int c = 0; c < channels; ++c)
                    g.drawVerticalLine ((int) xOfSeconds (b * beat), laneBounds (c).getY(), laneBounds (c).getBottom());
        }
        if (bar / seconds * plot.getWidth() >= 3.0)
        {
            g.setFont (font (12.0f));
            for (int b = 0; b * bar <= seconds; ++b)
            {
                const auto x = (int) xOfSeconds (b * bar);
                g.setColour (gridBar);
                for (int c = 0; c < channels; ++c)
                    g.drawVerticalLine (x, laneBounds (c).getY(), laneBounds (c).getBottom());
                g.setColour (dimText);
                // A bar label is drawn only where its 50 px box fits before the plot's right edge.
                if (x + 50 <= plot.getRight())
                    g.drawText ("bar " + juce::String (b + 1), x + 3, plot.getBottom() + 14, 50, 13, juce::Justification::centredLeft);
            }
        }
    }
    for (int c = 0; c < channels; ++c)
    {
        const auto lane = laneBounds (c);
        g.setColour (gridBeat.brighter (0.3f));
        g.drawHorizontalLine ((int) lane.getCentreY(), lane.getX(), lane.getRight());
        g.setColour (textColour);
        g.setFont (font (14.0f, true));
        // A channel with no name gets its 1-based number.
        g.drawText (c < content.channelNames.size() ? content.channelNames[c] : juce::String (c + 1),
                    0, (int) lane.getY(), leftMargin - 8, (int) lane.getHeight(), juce::Justification::centredRight);
    }

    // Waveforms: the extent of the samples under each pixel column.
    auto drawWave = [&] (const float* samples, int count, juce::Rectangle<float> lane, juce::Colour colour)
    {
        g.setColour (colour);
        const auto half = lane.getHeight() * 0.5f;
        for (int px = 0; px < plot.getWidth(); ++px)
        {
            // Each pixel column covers the samples [from, to), at least one of them. With 48000
            // samples over 800 px, column 0 covers samples 0 to 59.
            const auto from = (int) ((juce::int64) px * length / plot.getWidth());
            const auto to = juce::jmin (count, juce::jmax (from + 1, (int) ((juce::int64) (px + 1) * length / plot.getWidth())));
            // The waveform stops at its own count, so an input shorter than the output ends
            // partway across the lane.
            if (from >= count)
                break;
            // Both bounds start at 0, so each column's bar always reaches the lane's centre line.
            float low = 0.0f, high = 0.0f;
            for (int i = from; i < to; ++i)
            {
                const auto v = std::isfinite (samples[i]) ? juce::jlimit (-scale, scale, samples[i]) : 0.0f;
                low = juce::jmin (low, v);
                high = juce::jmax (high, v);
            }
            const auto top = lane.getCentreY() - high / scale * half;
            const auto bottom = lane.getCentreY() - low / scale * half;
            // Every column is at least one pixel tall, so a flat stretch still shows.
            g.drawVerticalLine (plot.getX() + px, top, juce::jmax (bottom, top + 1.0f));
        }
    };
    // The same mono input is drawn beneath the output in every real channel's lane.
    for (int c = 0; c < output.getNumChannels(); ++c)
    {
        if (! content.input.empty())
            drawWave (content.input.data(), (int) content.input.size(), laneBounds (c), inputWave);
        drawWave (output.getReadPointer (c), output.getNumSamples(), laneBounds (c), outputWave);
    }

    // Input onsets along the bottom of each lane.
    for (auto onset : content.onsets)
    {
        const auto x = xOfSample (onset);
        for (int c = 0; c < channels; ++c)
        {
            const auto lane = laneBounds (c);
            juce::Path triangle;
            triangle.addTriangle (x, lane.getBottom() - 9.0f, x - 5.0f, lane.getBottom(), x + 5.0f, lane.getBottom());
            g.setColour (onsetColour);
            g.fillPath (triangle);
        }
    }

    // Copies: a line where the first onset's copy sounds, ticks where the others' do.
    const auto firstOnset = content.onsets.empty() ? 0 : content.onsets.front();
    int tapNumber = 0;
    for (const auto& copy : content.copies)
    {
        // A copy counts as dry by the same rule describe() uses: its lag equals the reported
        // latency.
        const bool isDry = copy.lagSamples == content.latencySamples;
        const auto colour = isDry ? dryColour : tapColour;
        const auto x = xOfSample (firstOnset + copy.lagSamples);
        // A copy that would land past the end gets no line or label, but it still takes a tap
        // number. This keeps the numbers in step with the order of content.copies.
        if (firstOnset + copy.lagSamples < length)
        {
            g.setColour (colour.withAlpha (0.85f));
            for (int c = 0; c < channels; ++c)
                g.drawLine (x, laneBounds (c).getY(), x, laneBounds (c).getBottom(), 1.5f);

            const auto label = isDry ? juce::String ("dry")
                                     : "tap " + juce::String (++tapNumber) + "  " + juce::String (copy.lagSamples * 1000.0 / content.sampleRate, 1) + " ms";
            g.setFont (font (13.0f, true));
            const auto w = (int) std::ceil (g.getCurrentFont().getStringWidthFloat (label)) + 8;
            // The label is pulled left so it stays inside the right margin.
            const auto labelX = juce::jmin ((int) x + 4, width - rightMargin - w);
            g.setColour (background.withAlpha (0.7f));
            g.fillRect (labelX, plot.getY() + 2, w, 16);
            g.setColour (colour);
            g.drawText (label, labelX + 4, plot.getY() + 2, w - 4, 16, juce::Justification::centredLeft);
        }
        else if (! isDry)
        {
            ++tapNumber;
        }

        g.setColour (colour.withAlpha (0.7f));
        // Later onsets get short ticks at the top and bottom of each lane instead of full lines,
        // so repeated notes remain readable.
        for (size_t o = 1; o < content.onsets.size(); ++o)
        {
            const auto at = content.onsets[o] + copy.lagSamples;
            if (at >= length)
                continue;
            const auto tx = xOfSample (at);
            for (int c = 0; c < channels; ++c)
            {
                const auto lane = laneBounds (c);
                g.drawLine (tx, lane.getY(), tx, lane.getY() + 10.0f, 1.5f);
                g.drawLine (tx, lane.getBottom() - 10.0f, tx, lane.getBottom(), 1.5f);
            }
        }
    }

    // Time axis in seconds.
    {
        const auto step = tickStep (seconds, plot.getWidth(), 70);
        g.setFont (font (12.0f));
        // The small tolerance keeps the last tick when the length is an exact multiple of the step
        // but floating-point error puts k × step just above it.
        for (int k = 0; k * step <= seconds + 1.0e-9; ++k)
        {
            const auto x = (int) xOfSeconds (k * step);
            g.setColour (dimText);
            g.drawVerticalLine (x, (float) plot.getBottom(), (float) plot.getBottom() + 5.0f);
            g.drawText (secondsText (k * step, step), x - 40, plot.getBottom() + 1, 80, 13, juce::Justification::centred);
        }
    }
    return image;
}

bool WaveformPicture::writePng (const juce::Image& image, const juce::File& file)
{
    // Fails if the parent directory cannot be made.
    if (! file.getParentDirectory().createDirectory())
        return false;
    // JUCE's FileOutputStream appends to an existing file, so any old file is deleted first;
    // otherwise the PNG would be written after the old file's bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    // Success needs both the encoding and the stream's status to be OK.
    return png.writeImageToStream (image, stream) && stream.getStatus().wasOk();
}
