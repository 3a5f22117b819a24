// The point menus without a window: their fields, texts, filters, apply, reset and layout.

#include "TimelineTestSupport.h"

#include "source/gui/components/rows/DualParameterContextMenu.h"
#include "source/gui/components/rows/SingleParameterContextMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
using namespace quivet::test;
using TimeSignature = juce::AudioPlayHead::TimeSignature;

/** Counts the list's notifications of one point. */
struct Counter : DelayLineList::Subscriber
{
    explicit Counter (int pointId) : id (pointId) {}
    // Notifications for other point ids are ignored, so the count covers only the point named at
    // construction.
    void onDelayLineUpdated (int updated, const DelayLine*) override { count += updated == id ? 1 : 0; }
    int id;
    int count = 0;
};

TEST (PointMenuTimeField, TypedMillisecondsBecomeBarsWithinTheEnginesTenSeconds)
{
    // Each case gives the typed text, the time signature and the tempo. The expected bar count is
    // empty when no bar length can be worked out.
    struct Case
    {
        const char* text;
        TimeSignature timeSignature;
        double bpm;
        std::optional<double> bars;
    };
    // A bar lasts numerator * 4 / denominator quarter notes. At 120 BPM a 4/4 bar is 2000 ms, so
    // 1500 ms is 0.75 bar; a 6/8 bar is 6 * 250 = 1500 ms, so 1500 ms is 1.0 bar. Input is capped
    // at 10 s, which is 5 bars at 120 BPM and 10000 / 240 bars at 1000 BPM.
    const Case cases[] = {
        { "1500", { 4, 4 }, 120.0, 0.75 },
        { "500", { 4, 4 }, 120.0, 0.25 },
        { "1500", { 6, 8 }, 120.0, 1.0 },
        { "", { 4, 4 }, 120.0, 0.0 },
        { ".", { 4, 4 }, 120.0, 0.0 },
        { "10000", { 4, 4 }, 120.0, 5.0 },
        { "20000", { 4, 4 }, 120.0, 5.0 },   // 10 s at most
        { "9999999", { 4, 4 }, 120.0, 5.0 },
        { "9999999", { 4, 4 }, 1000.0, 10000.0 / 240.0 },
        { "1500", { 4, 4 }, 1.0, 1500.0 / 240000.0 }, // 1 BPM still has a tempo
        { "1500", { 4, 4 }, 0.99, std::nullopt },
        { "1500", { 4, 4 }, 0.0, std::nullopt },
        { "1500", { 0, 4 }, 120.0, std::nullopt },    // no bar length
    };
    for (const auto& c : cases)
    {
        const auto bars = PointContextMenu::timeTextToBars (c.text, c.timeSignature, c.bpm);
        // ASSERT stops the loop when the presence of a value differs, so *c.bars below is only
        // read when both sides hold a value.
        ASSERT_EQ (bars.has_value(), c.bars.has_value()) << c.text << " at " << c.bpm;
        if (bars)
        {
            EXPECT_NEAR (*bars, *c.bars, 1.0e-12) << c.text << " at " << c.bpm;
        }
    }

    EXPECT_EQ (PointContextMenu::barsToTimeText (0.75, { 4, 4 }, 120.0), "1500.0");
    // One third of a 2000 ms bar is 666.67 ms, which is printed with one decimal as 666.7.
    EXPECT_EQ (PointContextMenu::barsToTimeText (1.0 / 3, { 4, 4 }, 120.0), "666.7");
    EXPECT_EQ (PointContextMenu::barsToTimeText (0.0, { 4, 4 }, 120.0), "0.0");
    EXPECT_EQ (PointContextMenu::barsToTimeText (0.75, { 4, 4 }, 0.5), "No bpm");
    EXPECT_EQ (PointContextMenu::barsToTimeText (0.75, { 4, 4 }, 0.0), "No bpm");
}

class PointMenu : public ::testing::Test
{
protected:
    // Each test starts with a single point at 0.25 bar.
    void SetUp() override { id = context.setPoints ({ 0.25 }).front(); }

    void TearDown() override
    {
        // Both menus are components, so they are destroyed on the message thread.
        runOnMessageThread ([this]
        {
            single.reset();
            dual.reset();
        });
    }

    void openSingle (flat::ParameterType type = flat::ParameterType_Volume)
    {
        runOnMessageThread ([this, type]
        {
            single = std::make_unique<SingleParameterContextMenu> (*context, type, id);
            single->setSize (160, 150);
        });
    }

    void openDual()
    {
        runOnMessageThread ([this]
        {
            dual = std::make_unique<DualParameterContextMenu> (*context, flat::ParameterType_LowPass, flat::ParameterType_HiPass, id);
            // layoutHeight (2) is 187: a top margin of 5, then five rows of 30 (time, two values,
            // reset, delete) with four gaps of 8.
            dual->setSize (160, PointContextMenu::layoutHeight (2));
        });
    }

    const DelayLine& point() { return *context.list().getDelayLine (id); }

    EditorContext context;
    int id = -1;
    std::unique_ptr<SingleParameterContextMenu> single;
    std::unique_ptr<DualParameterContextMenu> dual;
};

TEST_F (PointMenu, WithoutATempoTheTimeSaysNoBpmAndOnlyTheValuesApply)
{
    // Host sync on and no host tempo: the tempo in force is 0.
    openSingle();
    runOnMessageThread ([this]
    {
        EXPECT_EQ (single->timeEditor.editor.getText(), "No bpm");
        EXPECT_FALSE (single->timeEditor.editor.isEnabled());
        EXPECT_EQ (single->valueRows.front()->editor.editor.getText(), "0.0");

        single->valueRows.front()->editor.editor.setText ("-6");
        single->apply();
        // Without a tempo the time field is disabled and apply does not touch it, so the point
        // stays at 0.25 while the volume changes.
        EXPECT_DOUBLE_EQ (point().getPosition(), 0.25);
        EXPECT_EQ (point().getValueText (flat::ParameterType_Volume), "-6.0");
        EXPECT_EQ (single->valueRows.front()->editor.editor.getText(), "-6.0"); // refilled by the notification
    });
}

TEST_F (PointMenu, TypedTimeMovesThePointAndTheFieldFollowsTheTempo)
{
    context.useOwnTempo (120.0);
    openSingle();
    runOnMessageThread ([this]
    {
        EXPECT_TRUE (single->timeEditor.editor.isEnabled());
        // 0.25 bar of a 2000 ms bar at 120 BPM is 500 ms.
        EXPECT_EQ (single->timeEditor.editor.getText(), "500.0");

        single->timeEditor.editor.setText ("1500");
        single->apply();
        EXPECT_DOUBLE_EQ (point().getPosition(), 0.75);
        EXPECT_EQ (single->timeEditor.editor.getText(), "1500.0");

        single->timeEditor.editor.setText ("");
        single->apply();
        // Empty text is read as 0 ms, which moves the point to the start.
        EXPECT_DOUBLE_EQ (point().getPosition(), 0.0);

        single->timeEditor.editor.setText ("9999999");
        single->apply();
        EXPECT_DOUBLE_EQ (point().getPosition(), 5.0); // 10 s at 120 BPM in 4/4
    });

    // A tempo change rewrites the field.
    context.useOwnTempo (60.0);
    // At 60 BPM a bar lasts 4000 ms, so the point's 5 bars are shown as 20000.0.
    runOnMessageThread ([this] { EXPECT_EQ (single->timeEditor.editor.getText(), "20000.0"); });
}

TEST_F (PointMenu, TheFieldsRefuseWhatTheyCannotHold)
{
    openSingle (flat::ParameterType_Pan);
    runOnMessageThread ([this]
    {
        auto& time = single->timeEditor.editor;
        time.setText ({});
        time.insertTextAtCaret ("12345678");
        // The time field keeps at most 7 characters, so the eighth typed digit is dropped.
        EXPECT_EQ (time.getText(), "1234567");
        time.setText ({});
        time.insertTextAtCaret ("-1a2.5b");
        // The time field drops the minus sign and letters and keeps digits and the point. The
        // value field below keeps the minus sign.
        EXPECT_EQ (time.getText(), "12.5");

        auto& value = single->valueRows.front()->editor.editor;
        value.setText ({});
        value.insertTextAtCaret ("-40x");
        EXPECT_EQ (value.getText(), "-40");
        EXPECT_EQ (single->valueRows.front()->label.getText(), "Pan");
        EXPECT_EQ (single->timeLabel.getText(), "Time (ms)");
    });
}

TEST_F (PointMenu, TheFilterMenuAppliesBothValuesWithOneNotificationAndResetsBoth)
{
    context.useOwnTempo (120.0);
    openDual();
    runOnMessageThread ([this]
    {
        EXPECT_EQ (dual->valueRows[0]->label.getText(), "Low-Pass");
        EXPECT_EQ (dual->valueRows[1]->label.getText(), "Hi-Pass");
        EXPECT_EQ (dual->valueRows[0]->editor.editor.getText(), "20000.0");
        EXPECT_EQ (dual->valueRows[1]->editor.editor.getText(), "20.0");

        Counter counter (id);
        counter.subscribe (context.list());
        // The counter is zeroed after subscribing, so only the notifications sent by apply are
        // counted.
        counter.count = 0;

        dual->timeEditor.editor.setText ("1000");
        dual->valueRows[0]->editor.editor.setText ("5000");
        dual->valueRows[1]->editor.editor.setText ("200");
        dual->apply();
        EXPECT_EQ (counter.count, 1);
        // 1000 ms at 120 BPM in 4/4 is half of a 2000 ms bar.
        EXPECT_DOUBLE_EQ (point().getPosition(), 0.5);
        EXPECT_EQ (point().getValueText (flat::ParameterType_LowPass), "5000.0");
        EXPECT_EQ (point().getValueText (flat::ParameterType_HiPass), "200.0");

        dual->resetValues();
        EXPECT_EQ (point().getValueText (flat::ParameterType_LowPass), "20000.0");
        EXPECT_EQ (point().getValueText (flat::ParameterType_HiPass), "20.0");
        EXPECT_DOUBLE_EQ (point().getPosition(), 0.5); // the time is no value
    });
}

TEST_F (PointMenu, DeleteRemovesThePoint)
{
    openSingle();
    runOnMessageThread ([this]
    {
        single->deleteButton.triggerClick();
    });
    // The queue is drained before checking, so the test does not rely on the removal happening
    // inside the click.
    quivet::test::drainMessageThread();
    runOnMessageThread ([this] { EXPECT_EQ (context.list().getNumDelayLines(), 0); });
}

TEST_F (PointMenu, RowsAreLaidOutFromTheTopWithTheirGaps)
{
    openSingle();
    openDual();
    runOnMessageThread ([this]
    {
        // Rows start 5 from the top and are 30 high with gaps of 8, so they sit at 5, 43, 81, 119
        // and 157. Labels take 85 pixels from x = 5 and editors take 65 pixels from x = 90.
        EXPECT_EQ (single->timeEditor.getBounds(), juce::Rectangle<int> (90, 5, 65, 30));
        EXPECT_EQ (single->timeLabel.getBounds(), juce::Rectangle<int> (5, 5, 85, 30));
        EXPECT_EQ (single->valueRows[0]->editor.getBounds(), juce::Rectangle<int> (90, 43, 65, 30));
        EXPECT_EQ (single->resetButton.getBounds(), juce::Rectangle<int> (0, 81, 160, 30));
        EXPECT_EQ (single->deleteButton.getBounds(), juce::Rectangle<int> (0, 119, 160, 30));

        EXPECT_EQ (dual->getHeight(), 187);
        EXPECT_EQ (dual->valueRows[1]->label.getBounds(), juce::Rectangle<int> (5, 81, 85, 30));
        EXPECT_EQ (dual->resetButton.getBounds(), juce::Rectangle<int> (0, 119, 160, 30));
        EXPECT_EQ (dual->deleteButton.getBounds(), juce::Rectangle<int> (0, 157, 160, 30));

        // Too small: what lies past the bottom gets no height.
        single->setSize (160, 100);
        EXPECT_EQ (single->deleteButton.getHeight(), 0);
        // At a height of 100 the reset row starting at 81 keeps only 100 - 81 = 19 pixels, and the
        // delete row at 119 gets none.
        EXPECT_EQ (single->resetButton.getHeight(), 19);
    });
}

TEST (PointMenuLifetime, ReturnDoesNothingOnceTheProcessorIsGone)
{
    // The test assumes a newly built processor's list already holds at least one point, whose id
    // the menu is given.
    auto processor = std::make_unique<MainPluginProcessor>();
    settle();
    std::unique_ptr<SingleParameterContextMenu> menu;
    runOnMessageThread ([&]
    {
        const auto pointId = processor->getDelayLineList().getIds().front();
        menu = std::make_unique<SingleParameterContextMenu> (*processor, flat::ParameterType_Volume, pointId);
    });
    processor.reset();
    runOnMessageThread ([&]
    {
        // The processor is already destroyed here. The test makes no expectations: it only
        // requires that apply and the menu's destruction finish.
        menu->timeEditor.editor.setText ("1500");
        menu->apply();
        menu.reset();
    });
}

} // namespace
