/*
 * Checks the timeline's pixel geometry against hand-worked numbers, and checks what the size
 * provider reports by default. Each geometry case builds a fresh Timeline on the message thread
 * through ask. It feeds the timeline its settings once and reads back one value, so the cases
 * share no state. The expected numbers agree with a 300 px bar at zoom 1, placed after a 60 px
 * left margin.
 */
#include "source/gui/components/RequestedSizeProvider.h"
#include "source/gui/components/Timeline.h"

#include "support/TestMessageThread.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Only these four settings are set for a case; every other field keeps the settings type's
// default.
struct Geometry
{
    int numBars;
    double zoom, scrollX, scrollY;
};

// Builds the timeline on the message thread and asks it one question there.
template <typename Fn>
auto ask (const Geometry& g, Fn&& question)
{
    // The answer takes the question's return type and starts value-initialised. The question must
    // return a value, because the timeline it reads is destroyed when the lambda ends.
    decltype (question (std::declval<Timeline&>())) answer {};
    quivet::test::runOnMessageThread ([&]
    {
        Timeline timeline;
        flat::TimelineSettingsT settings;
        settings.numBars = g.numBars;
        settings.zoom = g.zoom;
        settings.scrollX = g.scrollX;
        settings.scrollY = g.scrollY;
        // Questions are asked only after this call, so each one sees the case's settings.
        timeline.timelineSettingsChanged (settings);
        answer = question (timeline);
    });
    return answer;
}
} // namespace

TEST (TimelineGeometry, WidthsAndPositions)
{
    struct Case { const char* what; Geometry g; double (*question) (Timeline&); double expected; };
    // Worked by that rule: bar 3 at zoom 0.5 is 60 + 3 × 150 = 510, and beat 3 of 4 is 60 + 3 × 75
    // = 285. scrollX 2 at zoom 1.5 is 2 × 450 = 900. Zoom 0.333 gives a 99.9 px bar whose whole
    // width is 99.
    const Case cases[] = {
        { "4 bars at zoom 1", { 4, 1.0, 0, 0 }, [] (Timeline& t) { return t.getTimelineWidth(); }, 1260.0 },
        { "bar at zoom 0.3", { 4, 0.3, 0, 0 }, [] (Timeline& t) { return t.getBarWidth(); }, 90.0 },
        { "bar at zoom 10", { 4, 10.0, 0, 0 }, [] (Timeline& t) { return t.getBarWidth(); }, 3000.0 },
        { "whole bar at zoom 0.333", { 4, 0.333, 0, 0 }, [] (Timeline& t) { return (double) t.getWholeBarWidth(); }, 99.0 },
        { "scrollY 1", { 4, 1.0, 0, 1.0 }, [] (Timeline& t) { return t.getScrollOffsetY(); }, 150.0 },
        { "scrollX 2 at zoom 1.5", { 4, 1.5, 2.0, 0 }, [] (Timeline& t) { return t.getScrollOffsetX(); }, 900.0 },
        { "bar 0", { 4, 2.0, 0, 0 }, [] (Timeline& t) { return t.getBarX (0); }, 60.0 },
        { "bar 3 at zoom 0.5", { 4, 0.5, 0, 0 }, [] (Timeline& t) { return t.getBarX (3); }, 510.0 },
        { "beat 3 of 4", { 4, 1.0, 0, 0 }, [] (Timeline& t) { return t.getBeatX (3, 4); }, 285.0 },
        { "beat width 6/8", { 4, 1.0, 0, 0 }, [] (Timeline& t) { return t.getBeatWidth (6); }, 50.0 },
        { "beat width of a zero signature", { 4, 1.0, 0, 0 }, [] (Timeline& t) { return t.getBeatWidth (0); }, 300.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (ask (c.g, c.question), c.expected) << c.what;
}

TEST (TimelineGeometry, GridLines)
{
    struct Case { int index, division, num, den; std::int16_t type; double expected; };
    // Dotted lines are spaced 1.5 times the plain spacing, and triplets two thirds of it. When the
    // division, numerator or denominator is zero, lines fall on whole bars, so index 2 is at 60 +
    // 2 × 300 = 660. A negative index expects the margin.
    const Case cases[] = {
        { 1, 4, 4, 4, 0, 135.0 },   // every 75 px
        { 1, 4, 4, 4, 1, 172.5 },   // dotted: 112.5
        { 1, 4, 4, 4, 2, 110.0 },   // triplet: 50
        { 0, 4, 4, 4, 1, 60.0 },    // index 0 always at the margin
        { 6, 8, 6, 8, 0, 360.0 },   // 6/8, division 8: six lines per 300-px bar
        { -3, 4, 4, 4, 0, 60.0 },
        { 2, 0, 4, 4, 0, 660.0 },   // division 0: one line per bar
        { 2, 4, 0, 4, 0, 660.0 },   // numerator 0
        { 2, 4, 4, 0, 0, 660.0 },   // denominator 0 (infinite lines per bar)
    };
    for (const auto& c : cases)
    {
        const auto x = ask (Geometry { 4, 1.0, 0, 0 }, [&] (Timeline& t)
                            { return t.getGridLineX (c.index, c.division, { c.num, c.den }, c.type); });
        EXPECT_DOUBLE_EQ (x, c.expected) << c.index << " " << c.division << " " << c.num << "/" << c.den << " type " << c.type;
    }
}

// With no settings call at all, the timeline already answers 4 bars at zoom 1, which gives the
// same 1260 px as the first width case.
TEST (TimelineGeometry, UntoldViewAnswersFromTheDefaults)
{
    quivet::test::runOnMessageThread ([]
    {
        Timeline timeline;
        EXPECT_EQ (timeline.getNumBars(), 4);
        EXPECT_EQ (timeline.getZoom(), 1.0);
        EXPECT_EQ (timeline.getScrollX(), 0.0);
        EXPECT_EQ (timeline.getTimelineWidth(), 1260.0);
    });
}

// With nothing overridden, every size is empty. Overriding only the requested height pins the
// minimum and maximum height to it, while the widths stay empty.
TEST (RequestedSizeProvider, DefaultsMakeNoRequestAndLimitsFollowTheRequest)
{
    RequestedSizeProvider none;
    EXPECT_FALSE (none.getRequestedHeight());
    EXPECT_FALSE (none.getRequestedWidth());
    EXPECT_FALSE (none.getMinimumHeight());
    EXPECT_FALSE (none.getMinimumWidth());
    EXPECT_FALSE (none.getMaximumHeight());
    EXPECT_FALSE (none.getMaximumWidth());

    struct HeightOnly : RequestedSizeProvider
    {
        std::optional<int> getRequestedHeight() override { return 420; }
    } heightOnly;
    EXPECT_EQ (heightOnly.getMinimumHeight(), 420);
    EXPECT_EQ (heightOnly.getMaximumHeight(), 420);
    EXPECT_FALSE (heightOnly.getMinimumWidth());
}
