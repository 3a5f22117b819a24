#include "GuiTestSupport.h"
#include "MessageBoxDriver.h"
#include "support/StandInContext.h"
#include "support/TestMessageThread.h"

#include "source/gui/components/ButtonBar.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using quivet::test::MessageBoxDriver;
using quivet::test::StandInContext;
using quivet::test::runOnMessageThread;
using quivet::test::settle;
using T = flat::ParameterType;

class FeatureButtons : public ::testing::Test
{
protected:
    void SetUp() override { context = quivet::test::makeOnMessageThread<StandInContext>(); }

    // The bar is destroyed before the context it was built on, with a settle between the two.
    void TearDown() override
    {
        runOnMessageThread ([this] { bar.reset(); });
        settle();
        quivet::test::destroyOnMessageThread (context);
    }

    void build()
    {
        runOnMessageThread ([this]
        {
            bar = std::make_unique<ButtonBar> (*context);
            bar->setSize (bar->getPreferredWidth(), 39);
        });
    }

    TypedParameter& parameter (T type) { return context->parameter (type); }

    // Sets the parameter from a new thread, as a host would, then drains the message thread so the
    // switch has caught up before the caller checks it.
    void hostSets (T type, bool on)
    {
        std::thread host ([&] { parameter (type).setValueNotifyingHost (on ? 1.0f : 0.0f); });
        host.join();
        quivet::test::drainMessageThread();
    }

    int numPoints()
    {
        int count = 0;
        runOnMessageThread ([&] { count = static_cast<int> (context->list.getIds().size()); });
        return count;
    }

    // Three delay points, at 0.25, 0.5 and 0.75 bars.
    void addPoints()
    {
        runOnMessageThread ([this]
        {
            for (auto bars : { 0.25, 0.5, 0.75 })
                context->list.createDelayLine (bars);
        });
    }

    // Clicks Clear All and returns the confirmation window it opened, or null if none is open.
    juce::Component* clickClearAll()
    {
        runOnMessageThread ([this] { bar->getClearButton().triggerClick(); });
        settle();
        juce::Component* window = nullptr;
        runOnMessageThread ([&] { window = bar->getMessageBox().getWindow(); });
        return window;
    }

    std::unique_ptr<StandInContext> context;
    std::unique_ptr<ButtonBar> bar;
};

TEST_F (FeatureButtons, SitInARowThatOverlapsTheSwitches)
{
    build();
    runOnMessageThread ([this]
    {
        EXPECT_EQ (bar->getPreferredWidth(), 287);
        struct Case
        {
            int width;
            std::vector<juce::Rectangle<int>> buttons;
        };
        // At full width the buttons are 56 px wide at x 5, 59, 113 and 167, each overlapping the
        // next by 2 px, and Clear All stands apart at 230. Narrower bars clip buttons at the right
        // edge: at 200 the fourth shrinks to 33 px and Clear All to 0. Every button is 37 high
        // from y 5, reaching 3 px past the bar's 39.
        const Case cases[] = {
            { 287, { { 5, 5, 56, 37 }, { 59, 5, 56, 37 }, { 113, 5, 56, 37 }, { 167, 5, 56, 37 }, { 230, 5, 56, 37 } } },
            { 200, { { 5, 5, 56, 37 }, { 59, 5, 56, 37 }, { 113, 5, 56, 37 }, { 167, 5, 33, 37 }, { 200, 5, 0, 37 } } },
            { 3, { { 3, 5, 0, 37 }, { 1, 5, 2, 37 }, { 1, 5, 2, 37 }, { 1, 5, 2, 37 }, { 3, 5, 0, 37 } } },
        };
        for (const auto& c : cases)
        {
            bar->setSize (c.width, 39);
            juce::Button* buttons[] = { &bar->getVolumeButton(), &bar->getPanButton(), &bar->getFilterButton(),
                                        &bar->getPitchButton(), &bar->getClearButton() };
            for (std::size_t i = 0; i < 5; ++i)
                EXPECT_EQ (buttons[i]->getBounds(), c.buttons[i]) << c.width << " wide, button " << i;
        }
    });
}

TEST_F (FeatureButtons, CarryTheirNamesAndTooltips)
{
    build();
    runOnMessageThread ([this]
    {
        const std::pair<juce::Button*, const char*> expected[] = {
            { &bar->getVolumeButton(), "Enables the volume feature. When disabled, each delay point will be at 100% of the incoming signal." },
            { &bar->getPanButton(), "Enables the panning feature. When disabled, all delay points will maintain the panning from the incoming signal." },
            { &bar->getFilterButton(), "Enables the HiPass/LowPass feature. When disabled, all delay points will be playing at the full frequency spectrum." },
            { &bar->getPitchButton(), "Enables the pitch feature. When disabled, no pitch shifting will be applied." },
            { &bar->getClearButton(), "Clear All: this button clears every delay point in Quivet Delay. When clicked, a popup will ask you to confirm." },
        };
        const char* names[] = { "Volume", "Pan", "HiLowPass", "Pitch", "ClearAll" };
        for (std::size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ (expected[i].first->getName(), names[i]);
            EXPECT_EQ (expected[i].first->getTooltip(), expected[i].second);
            // Only the four feature switches toggle when clicked; Clear All does not.
            EXPECT_EQ (expected[i].first->getClickingTogglesState(), i < 4) << names[i];
        }
    });
}

TEST_F (FeatureButtons, SwitchesFollowTheHostAndTheHostFollowsClicks)
{
    build();
    struct Case
    {
        T type;
        // A pointer to the ButtonBar getter, so one loop covers all four switches.
        juce::DrawableButton& (ButtonBar::*button)() noexcept;
    };
    const Case cases[] = { { T::ParameterType_VolumeEnabled, &ButtonBar::getVolumeButton },
                           { T::ParameterType_PanEnabled, &ButtonBar::getPanButton },
                           { T::ParameterType_HiPassLowPassEnabled, &ButtonBar::getFilterButton },
                           { T::ParameterType_PitchEnabled, &ButtonBar::getPitchButton } };
    for (const auto& c : cases)
    {
        auto& button = (bar.get()->*c.button)();
        hostSets (c.type, true);
        runOnMessageThread ([&] { EXPECT_TRUE (button.getToggleState()); });
        hostSets (c.type, false);
        runOnMessageThread ([&] { EXPECT_FALSE (button.getToggleState()); });

        // Two clicks turn the parameter on and then off again, so the binding works in both
        // directions.
        runOnMessageThread ([&] { button.triggerClick(); });
        quivet::test::drainMessageThread();
        EXPECT_TRUE (parameter (c.type).isOn()) << button.getName();
        runOnMessageThread ([&] { button.triggerClick(); });
        quivet::test::drainMessageThread();
        EXPECT_FALSE (parameter (c.type).isOn()) << button.getName();
    }
}

TEST_F (FeatureButtons, ASwitchWithoutItsParameterOnlyFlipsItsPicture)
{
    // With the Pan parameter hidden, a host change must leave the pan switch off, while a click
    // still flips the switch itself.
    runOnMessageThread ([this] { context->hide (T::ParameterType_PanEnabled); });
    build();
    hostSets (T::ParameterType_PanEnabled, true);
    runOnMessageThread ([this]
    {
        EXPECT_FALSE (bar->getPanButton().getToggleState());
        bar->getPanButton().triggerClick();
    });
    quivet::test::drainMessageThread();
    runOnMessageThread ([this] { EXPECT_TRUE (bar->getPanButton().getToggleState()); });

    // The others are bound as usual.
    hostSets (T::ParameterType_PitchEnabled, true);
    runOnMessageThread ([this] { EXPECT_TRUE (bar->getPitchButton().getToggleState()); });
}

TEST_F (FeatureButtons, ClearAllAsksFirstAndOkDeletesEveryPoint)
{
    QUIVET_REQUIRE_DISPLAY(); // the box is a window of its own
    build();
    addPoints();
    ASSERT_EQ (numPoints(), 3);

    struct Case
    {
        int pressed; // -1: Escape
        int pointsLeft;
    };
    // Button 1 (Cancel) and Escape each keep all three points, and button 0 (Ok) deletes them. Ok
    // comes last so the earlier cases still have points to keep.
    const Case cases[] = { { 1, 3 }, { -1, 3 }, { 0, 0 } };
    for (const auto& c : cases)
    {
        auto* window = clickClearAll();
        ASSERT_NE (window, nullptr);
        runOnMessageThread ([&]
        {
            auto* alert = dynamic_cast<juce::AlertWindow*> (window);
            ASSERT_NE (alert, nullptr);
            EXPECT_EQ (alert->getName(), "Please confirm");
            EXPECT_EQ (alert->getDescription(), "Please confirm. This will delete all your delay points, are you sure?");
            EXPECT_EQ (MessageBoxDriver::buttonTextsOf (*window), juce::StringArray ({ "Ok", "Cancel" }));
        });
        if (c.pressed < 0)
            MessageBoxDriver::pressEscape (*window);
        else
            MessageBoxDriver::press (*window, c.pressed);
        EXPECT_EQ (numPoints(), c.pointsLeft) << "pressed " << c.pressed;
    }
}

TEST_F (FeatureButtons, ASecondClickReplacesTheOpenBox)
{
    QUIVET_REQUIRE_DISPLAY(); // the box is a window of its own
    build();
    addPoints();
    auto* first = clickClearAll();
    // A second click opens a new box, and exactly one stays open; pressing its Ok still deletes
    // every point.
    auto* second = clickClearAll();
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first, second);
    runOnMessageThread ([] { EXPECT_EQ (MessageBoxDriver::openAlertWindows().size(), 1); });
    MessageBoxDriver::press (*second, 0);
    EXPECT_EQ (numPoints(), 0);
}

TEST_F (FeatureButtons, TheBarTakesItsOpenBoxWithIt)
{
    QUIVET_REQUIRE_DISPLAY(); // the box is a window of its own
    build();
    addPoints();
    ASSERT_NE (clickClearAll(), nullptr);
    // Destroying the bar closes its open box without deleting any points.
    runOnMessageThread ([this] { bar.reset(); });
    settle();
    runOnMessageThread ([] { EXPECT_TRUE (MessageBoxDriver::openAlertWindows().isEmpty()); });
    EXPECT_EQ (numPoints(), 3);
}

TEST_F (FeatureButtons, AnOkAfterTheProcessorIsGoneDoesNothing)
{
    QUIVET_REQUIRE_DISPLAY(); // the box is a window of its own
    // A bar whose context goes while its box is open (no switch is bound, so nothing else
    // refers to the context).
    auto doomed = quivet::test::makeOnMessageThread<StandInContext>();
    runOnMessageThread ([&]
    {
        for (int type = 0; type <= flat::ParameterType_MAX; ++type)
            doomed->hide (static_cast<T> (type));
        doomed->list.createDelayLine (0.5);
        bar = std::make_unique<ButtonBar> (*doomed);
        bar->setSize (287, 39);
    });
    auto* window = clickClearAll();
    ASSERT_NE (window, nullptr);

    // The context is destroyed while its box is open. Pressing Ok afterwards must leave the bar's
    // box closed.
    quivet::test::destroyOnMessageThread (doomed);
    MessageBoxDriver::press (*window, 0);
    runOnMessageThread ([this] { EXPECT_FALSE (bar->getMessageBox().isOpen()); });
}

} // namespace
