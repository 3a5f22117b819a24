#include "tools/host/TestSignal.h"
#include "tools/host/WaveformPicture.h"

#include <gtest/gtest.h>

namespace
{
/** Two seconds of the demo at 48 kHz in stereo with its dry copy and one tap half a second late,
    as the tap finder would report them. */
WaveformPicture::Content demoWithOneTap()
{
    WaveformPicture::Content content;
    content.sampleRate = 48000.0;
    juce::AudioBuffer<float> input (1, 1);
    juce::String error;
    TestSignal::make ("demo", content.sampleRate, 2.0, 1.0f, input, error);
    content.input.assign (input.getReadPointer (0), input.getReadPointer (0) + 96000);

    content.output.setSize (2, 96000);
    content.output.clear();
    for (int c = 0; c < 2; ++c)
    {
        content.output.addFrom (c, 0, input, 0, 0, 96000, 0.7071f);
        content.output.addFrom (c, 24000, input, 0, 0, 72000, 0.5f);
    }
    content.channelNames = { "L", "R" };
    content.tempo = TapFinder::Tempo { 120.0, 4, 4 };
    content.onsets = { 0, 6000, 12000 };
    content.copies = { { 0, 0.7071f, { 0.7071f, 0.7071f } }, { 24000, 0.5f, { 0.5f, 0.5f } } };
    content.title = "demo";
    return content;
}

/** The taps' orange, also where it is blended over the lane or the waveform. */
bool isTapColour (juce::Colour c) { return c.getRed() > 150 && c.getRed() > c.getGreen() + 20 && c.getGreen() > c.getBlue() + 20; }

TEST (WaveformPicture, TheSameContentGivesTheSamePixels)
{
    const auto content = demoWithOneTap();
    const auto a = WaveformPicture::draw (content, 800, 400);
    const auto b = WaveformPicture::draw (content, 800, 400);
    ASSERT_EQ (a.getWidth(), 800);
    ASSERT_EQ (a.getHeight(), 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            ASSERT_EQ (a.getPixelAt (x, y).getARGB(), b.getPixelAt (x, y).getARGB()) << x << "," << y;
}

TEST (WaveformPicture, MarksTheTapInEveryLaneWhereItsFirstCopySounds)
{
    const auto content = demoWithOneTap();
    const int width = 1600, height = WaveformPicture::defaultHeight (2);
    ASSERT_EQ (height, 484);
    const auto image = WaveformPicture::draw (content, width, height);

    // Plot: 56 px in from the left, 16 px margin on the right; lanes between y 56 and 456.
    const auto plotWidth = width - 56 - 16;
    const auto tapX = 56 + 24000 * plotWidth / 96000;
    for (const int y : { 130, 330 }) // one row in each lane, clear of the labels
    {
        bool marked = false;
        for (int x = tapX - 1; x <= tapX + 1; ++x)
            marked = marked || isTapColour (image.getPixelAt (x, y));
        EXPECT_TRUE (marked) << "lane row " << y;
        EXPECT_FALSE (isTapColour (image.getPixelAt (tapX - 40, y))) << "lane row " << y;
    }
}
} // namespace
