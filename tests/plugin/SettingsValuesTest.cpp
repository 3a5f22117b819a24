#include "source/plugin/SettingsValues.h"

#include "support/TestMessageThread.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using quivet::test::isMessageThread;
using quivet::test::runOnMessageThread;
using quivet::test::settle;

/** What a view bound to a setting hears, and on which thread. */
struct Heard : public juce::Value::Listener
{
    void valueChanged (juce::Value& value) override
    {
        onMessageThreadOnly = onMessageThreadOnly && isMessageThread();
        values.push_back ((bool) value.getValue());
    }

    std::vector<bool> values;
    bool onMessageThreadOnly = true;
};
} // namespace

TEST (SettingsValues, ASettingChangedOnAnotherThreadIsHeardOnTheMessageThreadWithTheValueInForce)
{
    SettingsValues settings;
    Heard heard;
    juce::Value view;
    runOnMessageThread ([&]
    {
        view.referTo (settings.snapToGrid);
        view.addListener (&heard);
    });

    // A host restoring, then resetting, on its own thread.
    settings.snapToGrid = true;
    settings.snapToGrid = false;
    EXPECT_FALSE (settings.isSnapToGrid());
    settle();

    runOnMessageThread ([&]
    {
        ASSERT_FALSE (heard.values.empty());
        EXPECT_FALSE (heard.values.back());
        EXPECT_TRUE (heard.onMessageThreadOnly);

        // On the message thread, as a view sets it.
        heard.values.clear();
        view = true;
    });
    settle();
    runOnMessageThread ([&]
    {
        EXPECT_EQ (heard.values, std::vector<bool> { true });
        EXPECT_TRUE (settings.isSnapToGrid());
        view.removeListener (&heard);
        view.referTo (juce::Value());
    });
}
