// The point cap seen from the editor: at the cap a lane click and an Option-press add nothing,
// and what the editor made comes back whole from a saved state.

#include "TimelineTestSupport.h"

#include "source/gui/components/Palette.h"
#include "source/gui/components/rows/SingleParameterRow.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace quivet::test;

TEST (PointCap, AtTheCapTheEditorAddsNothingAndARestoreKeepsEveryPoint)
{
    EditorContext context;
    std::vector<double> positions;
    for (int i = 0; i < DelayLineList::maximumPoints; ++i)
        positions.push_back (i / 32.0);
    const auto ids = context.setPoints (positions);

    LogCapture log;
    std::unique_ptr<SingleParameterRow> row;
    runOnMessageThread ([&]
    {
        row = makeSingleRow (*context, flat::ParameterType_Volume, flat::ParameterType_VolumeEnabled, Palette::volumeBlue);

        Gesture click (*row, { 1000.0f, 70.0f }, left);
        click.press();
        click.releaseAt (0.0f, 0.0f);

        auto& handle = *row->findPoint (ids.front());
        Gesture duplicate (handle, { 16.0f, 16.0f }, altLeft);
        duplicate.press();
        EXPECT_EQ (handle.getDuplicateId(), -1);
        duplicate.dragBy (40.0f, 0.0f); // no copy: no duplicate drag either
        duplicate.releaseAt (40.0f, 0.0f);

        EXPECT_EQ (context.list().getNumDelayLines(), DelayLineList::maximumPoints);
        EXPECT_EQ (context.list().getDelayLine (ids.front())->getPosition(), 0.0);
        EXPECT_EQ ((int) row->getHandles().size(), DelayLineList::maximumPoints);
        row.reset();
    });
    EXPECT_EQ (log.countContaining ("an instance holds at most 128 points"), 2);

    const auto saved = context.host().save();
    EditorContext restored;
    restored.host().restore (saved);
    settle();
    EXPECT_EQ (restored.host().getPointPositions(), positions);
}

} // namespace
