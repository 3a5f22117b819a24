/*
 * Drives OwnedMessageBox through real alert windows on the message thread and checks what each box
 * shows and which index its answer reports. The MessageBoxes fixture opens a box into its own
 * `box` handle, records every callback index in `answers`, and closes the handle in TearDown so no
 * window outlives a test. MessageBoxDriver finds the buttons and clicks one or sends Escape, then
 * settles so the answer arrives before the checks. One plain test checks the mapping from the
 * framework's result to a button index without opening any window.
 */
#include "GuiTestSupport.h"
#include "MessageBoxDriver.h"

#include "source/gui/components/OwnedMessageBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using quivet::test::MessageBoxDriver;
using quivet::test::runOnMessageThread;
using quivet::test::settle;

class MessageBoxes : public ::testing::Test
{
protected:
    // Every test here opens desktop windows, so each first requires a display.
    void SetUp() override { QUIVET_REQUIRE_DISPLAY(); }

    void TearDown() override
    {
        // Closes whatever box a test left open, then settles so its pending messages run before
        // the next test begins.
        runOnMessageThread ([this] { box.close(); });
        settle();
    }

    void show (juce::StringArray buttons, int harmless)
    {
        runOnMessageThread ([&]
        {
            OwnedMessageBox::Options options;
            options.title = "Please confirm";
            options.message = "Are you sure?";
            options.buttons = buttons;
            options.harmlessButton = harmless;
            // Assigning into `box` replaces any box held there;
            // AnotherBoxInTheSameHandleClosesTheFirst relies on that assignment closing the
            // earlier window. The callback appends the index, so a test can check that exactly one
            // answer came.
            box = OwnedMessageBox::show (options, [this] (int index) { answers.push_back (index); });
        });
    }

    // Dereferences getWindow, so call it only while a box is open; once answered, getWindow is
    // null, as checked after each case.
    juce::Component& window() { return *box.getWindow(); }

    OwnedMessageBox box;
    std::vector<int> answers;
};

TEST_F (MessageBoxes, AnswerTheIndexOfEachButtonAndTheHarmlessOneForEscape)
{
    struct Case
    {
        juce::StringArray buttons;
        int harmless;
        int pressed; // -1: Escape
        int answer;
    };
    // Escape must answer the harmless index wherever it sits: { "Ok", "Reveal" } with harmless 0
    // answers 0, and { "Yes", "No", "Maybe" } with harmless 2 answers 2.
    const Case cases[] = {
        { { "Ok", "Cancel" }, 1, 0, 0 }, { { "Ok", "Cancel" }, 1, 1, 1 }, { { "Ok", "Cancel" }, 1, -1, 1 },
        { { "Ok", "Reveal" }, 0, 0, 0 }, { { "Ok", "Reveal" }, 0, 1, 1 }, { { "Ok", "Reveal" }, 0, -1, 0 },
        { { "Ok" }, 0, 0, 0 },           { { "Ok" }, 0, -1, 0 },
        { { "Yes", "No", "Maybe" }, 2, 1, 1 }, { { "Yes", "No", "Maybe" }, 2, -1, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.buttons.joinIntoString (",") + " pressing " + juce::String (c.pressed));
        // Cleared per case, so the check below demands exactly one answer from this case's box
        // alone.
        answers.clear();
        show (c.buttons, c.harmless);
        runOnMessageThread ([&]
        {
            ASSERT_NE (box.getWindow(), nullptr);
            EXPECT_EQ (MessageBoxDriver::buttonTextsOf (window()), c.buttons);
            EXPECT_TRUE (box.isOpen());
        });
        if (c.pressed < 0)
            MessageBoxDriver::pressEscape (window());
        else
            MessageBoxDriver::press (window(), c.pressed);

        EXPECT_EQ (answers, std::vector<int> { c.answer });
        runOnMessageThread ([&]
        {
            EXPECT_FALSE (box.isOpen());
            EXPECT_EQ (box.getWindow(), nullptr);
            EXPECT_TRUE (MessageBoxDriver::openAlertWindows().isEmpty());
        });
    }
}

TEST_F (MessageBoxes, ShowTheirTitleAndMessageModally)
{
    show ({ "Ok", "Cancel" }, 1);
    runOnMessageThread ([this]
    {
        auto* alert = dynamic_cast<juce::AlertWindow*> (box.getWindow());
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Please confirm");
        EXPECT_EQ (alert->getDescription(), "Please confirm. Are you sure?"); // the title, then the message
        EXPECT_TRUE (alert->isCurrentlyModal());
        EXPECT_TRUE (alert->isVisible());
    });
}

TEST_F (MessageBoxes, CloseWithoutAnsweringWhenTheirOwnerGoes)
{
    show ({ "Ok", "Cancel" }, 1);
    // Assigning an empty handle drops the open box; it must vanish and leave the modal stack empty
    // without ever calling back.
    runOnMessageThread ([this] { box = OwnedMessageBox(); });
    settle();
    EXPECT_TRUE (answers.empty());
    runOnMessageThread ([]
    {
        EXPECT_TRUE (MessageBoxDriver::openAlertWindows().isEmpty());
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    });
}

TEST_F (MessageBoxes, AnotherBoxInTheSameHandleClosesTheFirst)
{
    show ({ "Ok", "Cancel" }, 1);
    // The second show replaces the first box in the same handle; only one window may remain, and
    // pressing its first button must yield one answer, so the replaced box gave none.
    show ({ "Ok", "Cancel" }, 1);
    runOnMessageThread ([] { EXPECT_EQ (MessageBoxDriver::openAlertWindows().size(), 1); });
    MessageBoxDriver::press (window(), 0);
    EXPECT_EQ (answers, std::vector<int> { 0 });
}

TEST_F (MessageBoxes, ABoxOfNoOneStaysUntilItIsAnswered)
{
    runOnMessageThread ([this]
    {
        OwnedMessageBox::Options options;
        options.title = "Diagnostics saved";
        options.buttons = { "Ok", "Reveal" };
        // showUnowned returns no handle, so the window is found on the desktop instead.
        OwnedMessageBox::showUnowned (options, [this] (int index) { answers.push_back (index); });
    });
    settle();

    juce::AlertWindow* alert = nullptr;
    runOnMessageThread ([&]
    {
        const auto open = MessageBoxDriver::openAlertWindows();
        ASSERT_EQ (open.size(), 1);
        alert = open.getFirst();
    });
    // The ASSERT inside the lambda only returns from the lambda, so the pointer is checked again
    // here before it is dereferenced.
    ASSERT_NE (alert, nullptr);
    MessageBoxDriver::press (*alert, 1);
    EXPECT_EQ (answers, std::vector<int> { 1 });
    runOnMessageThread ([] { EXPECT_TRUE (MessageBoxDriver::openAlertWindows().isEmpty()); });
}

TEST (MessageBoxResults, TheFrameworksAnswersMapToButtonIndices)
{
    // The framework reports the pressed button's index plus one, modulo the number of buttons.
    struct Case
    {
        int result, numButtons, index;
    };
    // Result is (index + 1) mod numButtons, traced back: with three buttons result 0 is index 2
    // and result 2 is index 1; with one button both 0 and 1 map to index 0.
    const Case cases[] = { { 1, 2, 0 }, { 0, 2, 1 }, { 1, 1, 0 }, { 0, 1, 0 }, { 1, 3, 0 }, { 2, 3, 1 }, { 0, 3, 2 } };
    for (const auto& c : cases)
        EXPECT_EQ (OwnedMessageBox::indexForFrameworkResult (c.result, c.numButtons), c.index)
            << c.result << " of " << c.numButtons;
}

} // namespace
