/*
 * Tests zorv::ComponentStack, a component that takes ownership of pushed views, shows only the top
 * one and fills itself with every view. Each View writes its name into a shared log from its
 * destructor, so a test can check which views were deleted and in what order. Every test body runs
 * on the message thread, and each stack lives inside that body.
 */
#include "GuiTestSupport.h"

#include "common/juce/ComponentStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using quivet::test::runOnMessageThread;

/** A view that notes its deletion in a shared log. */
struct View : juce::Component
{
    // The log is held by reference, so the fixture's deletions vector must outlive every View. It
    // does, because each stack dies inside its test body.
    View (const juce::String& name, std::vector<juce::String>& deletions) : juce::Component (name), log (deletions) {}
    ~View() override { log.push_back (getName()); }
    std::vector<juce::String>& log;
};

class ComponentStackTest : public ::testing::Test
{
protected:
    juce::Component* push (zorv::ComponentStack& stack, const juce::String& name)
    {
        // The raw pointer is taken before ownership moves into the stack. It stays valid only
        // until that view is popped or the stack is destroyed.
        auto view = std::make_unique<View> (name, deletions);
        auto* raw = view.get();
        stack.push (std::move (view));
        return raw;
    }

    std::vector<juce::String> deletions;
};

TEST_F (ComponentStackTest, OnlyTheTopShowsAndPopShowsTheOneBelow)
{
    runOnMessageThread ([&]
    {
        zorv::ComponentStack stack;
        stack.setSize (300, 200);
        auto* first = push (stack, "first");
        auto* second = push (stack, "second");
        auto* third = push (stack, "third");

        EXPECT_EQ (stack.top(), third);
        EXPECT_FALSE (first->isVisible());
        EXPECT_FALSE (second->isVisible());
        EXPECT_TRUE (third->isVisible());
        // Index 2 is the last of three children, the front of the z-order.
        EXPECT_EQ (stack.getIndexOfChildComponent (third), 2); // on top of the z-order
        EXPECT_EQ (third->getBounds(), stack.getLocalBounds());

        stack.pop();
        EXPECT_EQ (deletions, std::vector<juce::String> { "third" });
        EXPECT_EQ (stack.top(), second);
        EXPECT_TRUE (second->isVisible());
        EXPECT_FALSE (first->isVisible());
    });
}

// With a single view, popIfNotLast does nothing and deletes nothing. With two, it pops the upper
// view and shows the remaining one again.
TEST_F (ComponentStackTest, PopIfNotLastKeepsTheLastView)
{
    runOnMessageThread ([&]
    {
        zorv::ComponentStack stack;
        auto* only = push (stack, "only");
        stack.popIfNotLast();
        EXPECT_EQ (stack.top(), only);
        EXPECT_TRUE (deletions.empty());

        push (stack, "second");
        stack.popIfNotLast();
        EXPECT_EQ (stack.top(), only);
        EXPECT_TRUE (only->isVisible());
    });
}

// popToRoot deletes from the view just above the first upwards, "second" before "third". This is
// the reverse of the order in which destruction deletes.
TEST_F (ComponentStackTest, PopToRootDeletesUpwardsFromAboveTheFirstAndShowsIt)
{
    runOnMessageThread ([&]
    {
        zorv::ComponentStack stack;
        auto* first = push (stack, "first");
        push (stack, "second");
        push (stack, "third");
        stack.popToRoot();
        EXPECT_EQ (deletions, (std::vector<juce::String> { "second", "third" }));
        EXPECT_EQ (stack.top(), first);
        EXPECT_TRUE (first->isVisible());
        EXPECT_EQ (stack.size(), 1);
    });
}

// pop, popToRoot and popIfNotLast on an empty stack change nothing. Pushing nullptr adds no child
// and leaves the current top shown.
TEST_F (ComponentStackTest, EmptyStacksAndNullViewsAreLeftAlone)
{
    runOnMessageThread ([&]
    {
        zorv::ComponentStack stack;
        stack.pop();
        stack.popToRoot();
        stack.popIfNotLast();
        stack.push (nullptr);
        EXPECT_EQ (stack.top(), nullptr);
        EXPECT_EQ (stack.getNumChildComponents(), 0);

        auto* first = push (stack, "first");
        stack.push (nullptr);
        EXPECT_EQ (stack.top(), first);
        EXPECT_TRUE (first->isVisible());
    });
}

// Hidden views are resized too, so a pop reveals a view that already fills the stack.
TEST_F (ComponentStackTest, ResizingGivesEveryViewTheWholeStackHiddenOnesToo)
{
    runOnMessageThread ([&]
    {
        zorv::ComponentStack stack;
        auto* first = push (stack, "first");
        auto* second = push (stack, "second");
        stack.setSize (640, 480);
        EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 0, 640, 480));
        EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (0, 0, 640, 480));
    });
}

TEST_F (ComponentStackTest, DestructionDeletesFromTheTopDown)
{
    runOnMessageThread ([&]
    {
        {
            zorv::ComponentStack stack;
            push (stack, "first");
            push (stack, "second");
            push (stack, "third");
        }
        EXPECT_EQ (deletions, (std::vector<juce::String> { "third", "second", "first" }));
    });
}

} // namespace
