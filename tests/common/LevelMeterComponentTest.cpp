/*
 * Tests the level meter view: where `layoutBars` puts each bar, its level rectangle, clip zone and
 * peak line, which colours a painted view shows, when the view stops asking for repaints, and how
 * it follows a `LevelMeter`. Geometry tests call the static `layoutBars` directly with readings
 * and the default scale. The paint and repaint tests drive a `CountingMeterView` on the message
 * thread. Each of its ticks sets the test clock, feeds one level per channel and then signals the
 * update, so decay depends only on the tick times. The last test paints several views into one
 * image and saves it as a PNG for people to inspect.
 */
#include "common/juce/LevelMeterComponent.h"

#include "gui/GuiTestSupport.h"
#include "support/TestMessageThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Bar = LevelMeterComponent::Bar;
using Reading = LevelMeterComponent::Reading;
using quivet::test::runOnMessageThread;

// Default scale shared by the geometry tests; expected level positions below are computed through
// its `toPosition`.
const LevelMeter::Scale& scale = LevelMeter::Scale::getDefault();

/** A meter view whose clock the test sets and which counts the repaints it asks for. */
class CountingMeterView : public LevelMeterComponent
{
public:
    // The clock lambda captures `this`, so the view's ballistics read whatever `nowMs` the latest
    // tick stored rather than real time.
    explicit CountingMeterView (int numChannels, Options viewOptions = {})
        : LevelMeterComponent (&LevelMeter::Scale::getDefault(), viewOptions)
    {
        setClock ([this] { return nowMs; });
        setNumChannels (numChannels);
    }

    /** One meter tick: the levels of the tick, then the update. */
    void tick (std::uint32_t ms, const std::vector<double>& levels)
    {
        // Setting `nowMs` before feeding levels means every clock read during this tick sees the
        // tick's time.
        nowMs = ms;
        // Entry i of `levels` goes to channel i; an empty vector sends only `onLevelsUpdated`,
        // which is how the tests tick in silence.
        for (int channel = 0; channel < (int) levels.size(); ++channel)
            onLevel ({ channel, levels[(std::size_t) channel] });
        onLevelsUpdated();
    }

    // Test-controlled milliseconds returned by the clock installed in the constructor.
    std::uint32_t nowMs = 0;
    int repaints = 0;

protected:
    // Counts repaint requests instead of repainting, so the repaint test needs no window.
    void requestRepaint() override { ++repaints; }
};

TEST (LevelMeterViewGeometry, BarsStandUprightUnlessTheViewIsWider)
{
    struct Case
    {
        juce::Rectangle<float> bounds;
        int channels;
        std::vector<juce::Rectangle<float>> areas;
        bool horizontal;
    };
    // Bars split the long side of the view less 1-pixel gaps. With 6 channels across 144 px there
    // are 5 gaps, so each bar is (144 − 5) / 6 ≈ 23.1667 wide and the next starts at 23.1667 + 1 =
    // 24.1667. A square view stands upright, and zero channels give no bars.
    const Case cases[] = {
        // Two bars of 5.5 px with a 1-pixel gap.
        { { 0, 0, 12, 200 }, 2, { { 0, 0, 5.5f, 200 }, { 6.5f, 0, 5.5f, 200 } }, false },
        { { 0, 0, 200, 12 }, 2, { { 0, 0, 200, 5.5f }, { 0, 6.5f, 200, 5.5f } }, true },
        { { 0, 0, 20, 20 }, 1, { { 0, 0, 20, 20 } }, false }, // a square one stands upright
        { { 0, 0, 144, 300 }, 6, { { 0, 0, 23.166666f, 300 }, { 24.166666f, 0, 23.166666f, 300 }, { 48.333332f, 0, 23.166666f, 300 },
                                   { 72.5f, 0, 23.166666f, 300 }, { 96.666664f, 0, 23.166666f, 300 }, { 120.83333f, 0, 23.166666f, 300 } }, false },
        { { 0, 0, 30, 10 }, 0, {}, true },
    };
    for (const auto& c : cases)
    {
        // Default readings: only the channel count matters for bar placement.
        const auto bars = LevelMeterComponent::layoutBars (c.bounds, std::vector<Reading> ((std::size_t) c.channels), scale);
        ASSERT_EQ (bars.size(), c.areas.size());
        for (std::size_t i = 0; i < bars.size(); ++i)
        {
            EXPECT_NEAR (bars[i].area.getX(), c.areas[i].getX(), 1.0e-4) << c.bounds.toString() << " bar " << i;
            EXPECT_NEAR (bars[i].area.getY(), c.areas[i].getY(), 1.0e-4) << c.bounds.toString() << " bar " << i;
            EXPECT_NEAR (bars[i].area.getWidth(), c.areas[i].getWidth(), 1.0e-4) << c.bounds.toString() << " bar " << i;
            EXPECT_NEAR (bars[i].area.getHeight(), c.areas[i].getHeight(), 1.0e-4) << c.bounds.toString() << " bar " << i;
            EXPECT_EQ (bars[i].horizontal, c.horizontal);
        }
    }
}

TEST (LevelMeterViewGeometry, TheLastTenPixelsAreKeptForTheClipZone)
{
    struct Case
    {
        juce::Rectangle<float> bounds;
        Reading reading;
        juce::Rectangle<float> level;
        juce::Rectangle<float> clipZone;
        int peakAt;
    };
    // A 130-px bar keeps its top 10 px for the clip zone, leaving a 120-px run measured up from y
    // = 130. Gain 0.5 maps just under 10/12, so the level's top lands just below y = 130 − 100 =
    // 30.
    const auto halfScaleTop = static_cast<float> (130 - 120 * scale.toPosition (0.5));
    // In a vertical bar the run sits below the clip zone, so full scale starts at y = 10. In a
    // horizontal one the run is on the left and the clip zone at x = 20. `peakAt` is the pixel of
    // the peak line, and silence puts it at the run's far end (30).
    const Case cases[] = {
        // A 30-pixel bar runs 20 pixels: full scale fills exactly those.
        { { 0, 0, 10, 30 }, { 1.0, 1.0 }, { 0, 10, 10, 20 }, {}, 10 },
        { { 0, 0, 30, 10 }, { 1.0, 1.0 }, { 0, 0, 20, 10 }, {}, 20 },
        // The clip zone shows from the single-precision 1.001 up.
        { { 0, 0, 10, 30 }, { 1.0, 0.999 }, { 0, 10, 10, 20 }, {}, 10 },
        { { 0, 0, 10, 30 }, { 1.0, 1.002 }, { 0, 10, 10, 20 }, { 0, 0, 10, 10 }, 10 },
        { { 0, 0, 30, 10 }, { 1.0, 1.002 }, { 0, 0, 20, 10 }, { 20, 0, 10, 10 }, 20 },
        { { 0, 0, 10, 30 }, { 1.0, static_cast<double> (1.001f) }, { 0, 10, 10, 20 }, { 0, 0, 10, 10 }, 10 },
        // -6.02 dB sits just under 10/12 of the run; silence fills nothing.
        { { 0, 0, 10, 130 }, { 0.5, 0.5 }, { 0, halfScaleTop, 10, 130 - halfScaleTop }, {}, juce::roundToInt (halfScaleTop) },
        { { 0, 0, 10, 30 }, { 0.0, 0.0 }, { 0, 30, 10, 0 }, {}, 30 },
    };
    for (const auto& c : cases)
    {
        // One reading gives one bar; the cases compare the level rectangle within 1e-3 but the
        // clip zone and peak pixel exactly.
        const auto bars = LevelMeterComponent::layoutBars (c.bounds, { c.reading }, scale);
        ASSERT_EQ (bars.size(), 1u);
        const auto& bar = bars[0];
        EXPECT_NEAR (bar.level.getY(), c.level.getY(), 1.0e-3) << c.bounds.toString() << " peak " << c.reading.peak;
        EXPECT_NEAR (bar.level.getX(), c.level.getX(), 1.0e-3) << c.bounds.toString() << " peak " << c.reading.peak;
        EXPECT_NEAR (bar.level.getWidth(), c.level.getWidth(), 1.0e-3) << c.bounds.toString() << " peak " << c.reading.peak;
        EXPECT_NEAR (bar.level.getHeight(), c.level.getHeight(), 1.0e-3) << c.bounds.toString() << " peak " << c.reading.peak;
        EXPECT_EQ (bar.clipZone, c.clipZone) << c.bounds.toString() << " peak " << c.reading.peak;
        EXPECT_EQ (bar.peakAt, c.peakAt) << c.bounds.toString() << " peak " << c.reading.peak;
    }
}

TEST (LevelMeterViewPaint, LevelPeakClipZoneAndOutline)
{
    juce::Image image;
    runOnMessageThread ([&]
    {
        CountingMeterView view (2);
        // A 12×200 view: two 5.5-px bars with a 1-pixel gap, each with a 190-px run under a 10-px
        // clip zone.
        view.setSize (12, 200);
        view.tick (0, { 1.002, 0.0 }); // clipping on the left bar, silence on the right
        // Snapshot at scale 1.0 so image pixels match component coordinates.
        image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    });

    using quivet::test::colourIs;
    EXPECT_TRUE (colourIs (image.getPixelAt (2, 5), LevelMeterComponent::clipColour));       // clip zone
    EXPECT_TRUE (colourIs (image.getPixelAt (2, 100), LevelMeterComponent::levelColour));    // level
    // Full scale and above clamp to the run's top, 200 − 190 = 10, where the peak line is drawn.
    EXPECT_TRUE (colourIs (image.getPixelAt (3, 10), LevelMeterComponent::peakColour));      // peak line at the run's top
    EXPECT_EQ (image.getPixelAt (9, 100).getAlpha(), 0);                                     // the silent bar
    EXPECT_EQ (image.getPixelAt (9, 5).getAlpha(), 0);
    // The four corners and column 6, inside the gap between the bars, all show the outline colour.
    for (const auto corner : { juce::Point<int> (0, 0), { 11, 0 }, { 0, 199 }, { 11, 199 }, { 6, 0 } })
        EXPECT_TRUE (colourIs (image.getPixelAt (corner.x, corner.y), LevelMeterComponent::outlineColour));
}

TEST (LevelMeterViewPaint, WithoutChannelsOnlyTheOutlineIsDrawn)
{
    juce::Image image;
    runOnMessageThread ([&]
    {
        // With no channels the view still draws its outline, while its interior stays transparent.
        CountingMeterView view (0);
        view.setSize (20, 40);
        image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    });
    EXPECT_TRUE (quivet::test::colourIs (image.getPixelAt (0, 20), LevelMeterComponent::outlineColour));
    EXPECT_TRUE (quivet::test::isBlank (image, { 1, 1, 18, 38 }));
}

TEST (LevelMeterViewRepaints, ASilentMeterRepaintsOnceMoreAfterTheLastVisibleLevelThenStops)
{
    runOnMessageThread ([]
    {
        CountingMeterView view (2);

        // Silence from the start: one repaint draws it empty, then none.
        view.tick (0, {});
        view.tick (33, {});
        EXPECT_EQ (view.repaints, 1);
        EXPECT_TRUE (view.isIdle());

        // A full-scale level, then silence: a repaint per tick while the decaying display
        // shows, one more, then none.
        view.repaints = 0;
        view.tick (66, { 1.0, 0.0 });
        EXPECT_FALSE (view.isIdle());
        int visibleTicks = 0;
        std::uint32_t now = 66;
        // 600 ticks is only a cap: the loop leaves as soon as the view goes idle, asserting one
        // repaint per tick until then.
        for (int tick = 0; tick < 600; ++tick) // 20 s at 30 Hz
        {
            now += 33;
            const int before = view.repaints;
            view.tick (now, {});
            if (view.isIdle())
                break;
            EXPECT_EQ (view.repaints, before + 1);
            ++visibleTicks;
        }
        EXPECT_TRUE (view.isIdle());
        // 2 s of peak hold, then 11.7 dB/s down past about -99.8 dB: some 10.5 s of ticks.
        EXPECT_GT (visibleTicks, 300);
        EXPECT_LT (visibleTicks, 340);

        const int afterIdle = view.repaints;
        // Once idle, a further 100 silent ticks must not request any repaint.
        for (int tick = 0; tick < 100; ++tick)
            view.tick (now += 33, {});
        EXPECT_EQ (view.repaints, afterIdle);
    });
}

TEST (LevelMeterViewSubscription, FollowsItsMeterAndFoldsWhenAskedForFewerChannels)
{
    runOnMessageThread ([]
    {
        LevelMeter meter;
        meter.prepareToPlay (6);
        // Built from a meter, the view takes the meter's channel count (6 here) unless
        // `maxChannels` is lower, in which case channels fold into that many bars.
        LevelMeterComponent wide (meter, &scale, {});
        EXPECT_EQ (wide.getNumChannels(), 6);

        LevelMeterComponent::Options one;
        one.maxChannels = 1;
        LevelMeterComponent folded (meter, &scale, one);
        EXPECT_EQ (folded.getNumChannels(), 1);

        // Default options: marks at −12 dB and −1 dB, at most 64 channels.
        EXPECT_EQ (wide.getOptions().lowerMarkDb, -12.0);
        EXPECT_EQ (wide.getOptions().upperMarkDb, -1.0);
        EXPECT_EQ (wide.getOptions().maxChannels, 64);
    });
}

/** A few meters as the editor would show them, for people to look at. */
TEST (LevelMeterViewPaint, WritesASnapshot)
{
    // Transparent ARGB image that is then filled with a background colour before the meters are
    // painted onto it.
    juce::Image picture (juce::Image::ARGB, 420, 240, true);
    runOnMessageThread ([&]
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xff333e48));

        // Each call builds a fresh view sized to the area, gives it one tick at time 0 and paints
        // it at the area's origin; the saved state restores the origin for the next call.
        const auto draw = [&g] (juce::Rectangle<int> area, int channels, const std::vector<double>& levels)
        {
            CountingMeterView view (channels);
            view.setSize (area.getWidth(), area.getHeight());
            view.tick (0, levels);
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (area.getPosition());
            view.paintEntireComponent (g, true);
        };
        draw ({ 10, 10, 40, 220 }, 2, { 0.5, 0.1 });                          // stereo at -6 and -20 dB
        draw ({ 60, 10, 40, 220 }, 2, { 1.5, 0.9 });                          // clipping on the left
        draw ({ 110, 10, 144, 220 }, 6, { 1.0, 0.7, 0.3, 0.01, 0.0005, 0.0 }); // 5.1 as the main view's column
        draw ({ 270, 10, 140, 24 }, 2, { 0.25, 0.6 });                        // stacked bars
        draw ({ 270, 44, 140, 12 }, 1, { 1.2 });
    });

    const auto folder = quivet::test::getArtefactsFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("level-meter.png");
    // The old file is removed first because `juce::FileOutputStream` writes at the end of an
    // existing file.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    juce::PNGImageFormat png;
    EXPECT_TRUE (png.writeImageToStream (picture, stream));
}

} // namespace
