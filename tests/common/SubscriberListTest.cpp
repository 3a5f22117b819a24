/*
 * Drives SubscriberList with scripted add and release steps, then checks the order in which
 * forEach visits listeners and the count kept per listener. A handle is a Subscription whose
 * stored action runs when it is replaced or destroyed, so releasing a slot means assigning an
 * empty Subscription over it. Adding the same listener twice keeps one entry with a count of two,
 * and the entry goes when the count reaches zero. A listener that comes back is visited last. The
 * Subscription tests check that moves carry the action and run it once, and that a handle
 * outliving its list still updates the entries a copy of that list shares.
 */
#include "common/juce/SubscriberList.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
struct Listener
{
    int id = 0;
};

using List = tovk::SubscriberList<Listener>;

// Collects the ids in the order forEach visits the listeners.
std::vector<int> idsOf (const List& list)
{
    std::vector<int> ids;
    list.forEach ([&] (Listener& l) { ids.push_back (l.id); });
    return ids;
}

// One step of a scripted sequence: subscribe a listener into a slot, or release a slot.
struct Step
{
    enum Kind { add, release } kind;
    int listener;  // index into the listeners (add)
    int slot;      // which handle to fill or release
};

struct SequenceCase
{
    std::string name;
    std::vector<Step> steps;
    std::vector<int> expectedOrder;
    std::vector<std::pair<int, std::uint64_t>> expectedCounts; // listener index -> count
};

void PrintTo (const SequenceCase& c, std::ostream* os) { *os << c.name; }

class SubscriptionSequences : public ::testing::TestWithParam<SequenceCase> {};
} // namespace

TEST_P (SubscriptionSequences, LeaveTheListInTheExpectedState)
{
    const auto& c = GetParam();
    Listener listeners[] = { { 1 }, { 2 }, { 3 } };
    List list;
    // Eight empty handles to start with; an add into a filled slot first runs the old handle's
    // action, which releases that earlier subscription.
    std::vector<tovk::Subscription> slots (8);

    for (const auto& step : c.steps)
    {
        if (step.kind == Step::add)
            slots[(size_t) step.slot] = list.add (&listeners[step.listener]);
        else
            slots[(size_t) step.slot] = tovk::Subscription {};
    }

    EXPECT_EQ (idsOf (list), c.expectedOrder);
    for (auto [index, count] : c.expectedCounts)
        EXPECT_EQ (list.countOf (&listeners[index]), count) << "listener " << index + 1;
}

// A release step ignores its listener field: RemovingTheMiddleKeepsTheOrder releases slot 1, which
// holds listener index 1 (id 2), leaving ids 1 and 3. In ResubscribeBeforeReleaseNeverDrops
// listener index 0 sits in slots 1 and 2, so releasing slot 1 drops its count from 2 to 1 and the
// entry stays behind id 2.
INSTANTIATE_TEST_SUITE_P (
    Table, SubscriptionSequences,
    ::testing::Values (
        SequenceCase { "OneAdd", { { Step::add, 0, 0 } }, { 1 }, { { 0, 1 } } },
        SequenceCase { "SameTwiceGivesOneEntryCountTwo",
                       { { Step::add, 0, 0 }, { Step::add, 0, 1 } }, { 1 }, { { 0, 2 } } },
        SequenceCase { "ReleasingOneOfTwoKeepsTheEntry",
                       { { Step::add, 0, 0 }, { Step::add, 0, 1 }, { Step::release, 0, 0 } }, { 1 }, { { 0, 1 } } },
        SequenceCase { "ReleasingBothRemovesTheEntry",
                       { { Step::add, 0, 0 }, { Step::add, 0, 1 }, { Step::release, 0, 0 }, { Step::release, 0, 1 } },
                       {}, { { 0, 0 } } },
        SequenceCase { "RemovingTheMiddleKeepsTheOrder",
                       { { Step::add, 0, 0 }, { Step::add, 1, 1 }, { Step::add, 2, 2 }, { Step::release, 0, 1 } },
                       { 1, 3 }, { { 1, 0 } } },
        SequenceCase { "ResubscribeBeforeReleaseNeverDrops",
                       { { Step::add, 1, 0 }, { Step::add, 0, 1 }, { Step::add, 0, 2 }, { Step::release, 0, 1 } },
                       { 2, 1 }, { { 0, 1 } } },
        SequenceCase { "RejoiningGoesToTheEnd",
                       { { Step::add, 0, 0 }, { Step::add, 1, 1 }, { Step::release, 0, 0 }, { Step::add, 0, 0 } },
                       { 2, 1 }, { { 0, 1 } } }),
    [] (const auto& caseInfo) { return caseInfo.param.name; });

TEST (Subscription, NullSubscriberGivesAnEmptyHandleAndChangesNothing)
{
    List list;
    {
        // A null listener gets an inactive handle, and destroying that handle at the end of this
        // scope still leaves the list empty.
        auto handle = list.add (nullptr);
        EXPECT_FALSE (handle.isActive());
    }
    EXPECT_TRUE (list.isEmpty());
}

TEST (Subscription, MoveAssignmentRunsTheOldActionOnceBeforeTakingTheNewOne)
{
    std::vector<std::string> calls;
    tovk::Subscription target { [&] { calls.push_back ("old"); } };
    tovk::Subscription source { [&] { calls.push_back ("new"); } };

    // Assignment runs the target's old action straight away, before the source's action is taken
    // over.
    target = std::move (source);
    EXPECT_EQ (calls, (std::vector<std::string> { "old" }));

    source = tovk::Subscription {}; // moved-from: nothing to run
    EXPECT_EQ (calls.size(), 1u);

    target = tovk::Subscription {};
    EXPECT_EQ (calls, (std::vector<std::string> { "old", "new" }));
}

TEST (Subscription, MoveConstructionTransfersTheAction)
{
    int runs = 0;
    std::optional<tovk::Subscription> first (std::in_place, [&] { ++runs; });
    // Destroying the moved-from first runs nothing; the action runs once, only when second is
    // cleared.
    tovk::Subscription second (std::move (*first));
    first.reset();
    EXPECT_EQ (runs, 0);
    second = {};
    EXPECT_EQ (runs, 1);
}

TEST (Subscription, OutlivingItsListStillUnsubscribesFromTheEntriesItShares)
{
    Listener listener { 7 };
    tovk::Subscription handle;
    std::optional<List> copy;
    {
        List list;
        handle = list.add (&listener);
        // Copying the list shares its entries, so copy still sees the subscription after list has
        // been destroyed.
        copy.emplace (list); // shares the entries, as the handle does
    }

    // The list is gone; the handle runs its unsubscribe on the entries it kept alive (the
    // sanitizer builds check the memory).
    EXPECT_EQ (copy->countOf (&listener), 1u);
    handle = {};
    EXPECT_EQ (copy->countOf (&listener), 0u);
    EXPECT_TRUE (copy->isEmpty());
}
