// The host's component handler as the plug-in keeps it: a reference of its own for as long as it
// holds it, a restart for a changed latency when asked, and no lock held while the host answers.

#include "FakeComponentHandler.h"

#include "source/plugin/HostComponentHandler.h"

#include <gtest/gtest.h>

#include <optional>

using quivet::test::FakeComponentHandler;
using quivet::test::FakeUnknown;

TEST (HostComponentHandler, HoldsOneReferenceFromBeingSetUntilReplacedOrGone)
{
    FakeComponentHandler first, second;
    {
        HostComponentHandler handler;
        EXPECT_FALSE (handler.isSet());

        handler.set (&first);
        EXPECT_TRUE (handler.isSet());
        EXPECT_EQ (first.referencesTaken(), 1);

        handler.set (&second);
        EXPECT_EQ (first.referencesTaken(), 0);
        EXPECT_EQ (second.referencesTaken(), 1);

        // Telling takes and gives back a reference of its own.
        EXPECT_TRUE (handler.tellLatencyChanged());
        EXPECT_EQ (second.referencesTaken(), 1);
        EXPECT_TRUE (first.getRestarts().empty());
    }
    EXPECT_EQ (second.referencesTaken(), 0);
}

TEST (HostComponentHandler, AnObjectThatIsNoComponentHandlerLeavesNone)
{
    FakeComponentHandler earlier;
    FakeUnknown other;
    HostComponentHandler handler;
    handler.set (&earlier);

    handler.set (&other);
    EXPECT_FALSE (handler.isSet());
    EXPECT_FALSE (handler.tellLatencyChanged());
    EXPECT_EQ (other.references.load(), 1);
    EXPECT_EQ (earlier.referencesTaken(), 0);

    handler.set (nullptr);
    EXPECT_FALSE (handler.tellLatencyChanged());
}

TEST (HostComponentHandler, AsksForALatencyRestartAndSaysWhetherTheHostTookIt)
{
    struct Case
    {
        Steinberg::tresult answer;
        bool told;
    };
    for (const auto& c : { Case { Steinberg::kResultOk, true }, Case { Steinberg::kResultFalse, false },
                           Case { Steinberg::kNotImplemented, false } })
    {
        FakeComponentHandler host;
        host.answer = c.answer;
        HostComponentHandler handler;
        handler.set (&host);

        EXPECT_EQ (handler.tellLatencyChanged(), c.told) << c.answer;
        const auto restarts = host.getRestarts();
        ASSERT_EQ (restarts.size(), 1u);
        EXPECT_EQ (restarts[0].flags, Steinberg::Vst::kLatencyChanged);
        EXPECT_EQ (restarts[0].thread, std::this_thread::get_id());
    }
}

TEST (HostComponentHandler, AHostThatDropsItsHandlerWhileAnsweringKeepsItUntilTheAnswerReturns)
{
    FakeComponentHandler host;
    std::optional<HostComponentHandler> handler;
    handler.emplace();
    handler->set (&host);

    // The host gives the plug-in another handler (none) in its answer: no lock may be held meanwhile,
    // and the reference taken for the call outlives the one the handler held.
    int referencesDuringAnswer = -1;
    host.onRestart = [&]
    {
        handler->set (nullptr);
        referencesDuringAnswer = host.referencesTaken();
    };

    EXPECT_TRUE (handler->tellLatencyChanged());
    EXPECT_EQ (referencesDuringAnswer, 1);
    EXPECT_FALSE (handler->isSet());
    EXPECT_EQ (host.referencesTaken(), 0);
}
