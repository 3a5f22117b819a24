/*
 * Checks zorv::ValueListener on the message thread. runOnMessageThread runs a step there, and
 * drainMessageThread lets the asynchronous change messages of juce::Value arrive between steps.
 * listenTo calls the callback at once with the current value, and later changes arrive only after
 * draining. A second listenTo replaces the first value, and a destroyed listener or one without a
 * callback reacts to nothing.
 */
#include "common/juce/ValueListener.h"

#include "support/TestMessageThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using quivet::test::drainMessageThread;
using quivet::test::runOnMessageThread;

/** A listener that notes every value its callback sees. Message thread. */
struct Recorder
{
    Recorder()
    {
        // Captures this, so the Recorder stays where it was built, behind a unique_ptr that is
        // made and reset on the message thread.
        listener.callback = [this] (const juce::Value& value) { seen.push_back (value.getValue()); };
    }

    zorv::ValueListener listener;
    std::vector<juce::var> seen;
};

TEST (ValueListener, SeesTheCurrentValueAtOnceAndEveryChangeLater)
{
    juce::Value source { juce::var (false) };
    std::unique_ptr<Recorder> recorder;
    runOnMessageThread ([&]
    {
        recorder = std::make_unique<Recorder>();
        recorder->listener.listenTo (source);
        ASSERT_EQ (recorder->seen.size(), 1u);
        EXPECT_EQ (recorder->seen[0], juce::var (false));

        source = true;
        EXPECT_EQ (recorder->seen.size(), 1u) << "a value tells its listeners later";
    });
    drainMessageThread();
    runOnMessageThread ([&]
    {
        ASSERT_EQ (recorder->seen.size(), 2u);
        EXPECT_EQ (recorder->seen[1], juce::var (true));

        // It holds a value of its own sharing the source: the caller's value may go.
        ASSERT_TRUE (recorder->listener.getValue().has_value());
        EXPECT_TRUE (recorder->listener.getValue()->refersToSameSourceAs (source));
    });
    runOnMessageThread ([&] { recorder.reset(); });
}

TEST (ValueListener, ListensToOneValueAtATimeAndStopsWhenDestroyed)
{
    juce::Value first { juce::var (1) }, second { juce::var (2) };
    std::unique_ptr<Recorder> recorder;
    runOnMessageThread ([&]
    {
        recorder = std::make_unique<Recorder>();
        recorder->listener.listenTo (first);
        // Switching source calls back with 2 at once, so seen holds 1 then 2, and the later change
        // to first is never heard.
        recorder->listener.listenTo (second);
        first = 10;
    });
    drainMessageThread();
    runOnMessageThread ([&]
    {
        EXPECT_EQ (recorder->seen, (std::vector<juce::var> { 1, 2 })) << "the first value is no longer heard";
        second = 20;
    });
    drainMessageThread();
    runOnMessageThread ([&]
    {
        EXPECT_EQ (recorder->seen.back(), juce::var (20));
        recorder.reset();
        second = 30; // told to no one
    });
    drainMessageThread();
}

TEST (ValueListener, WithoutACallbackNothingHappens)
{
    juce::Value source { juce::var (0) };
    runOnMessageThread ([&]
    {
        zorv::ValueListener listener;
        listener.listenTo (source);
        source = 5;
        // Calling valueChanged by hand with no callback set must simply return.
        listener.valueChanged (source);
        EXPECT_TRUE (listener.getValue().has_value());
    });
    drainMessageThread();
}

} // namespace
