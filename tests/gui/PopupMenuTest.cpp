/*
 * Tests the PopupMenu list: how ContentComponent stacks its text rows, how a TextItem ends a long
 * label in an ellipsis, and, in a real desktop window, how a shown menu opens, closes and runs
 * actions. The OpenPopupMenu fixture builds a window with a TextButton field. showList fills and
 * shows a three-row menu and keeps a SafePointer to its content, so that listClosed can wait for
 * the content to be deleted. The press and mouse tests act through the window's peer. TearDown
 * cancels any modal popup and requires none to be left before it destroys the field and the
 * window.
 */
#include "GuiTestSupport.h"
#include "PeerMouse.h"

#include "source/gui/components/Palette.h"
#include "source/gui/components/PopupMenu.h"
#include "source/gui/components/TextButton.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
using quivet::test::clickThroughPeer;
using quivet::test::runOnMessageThread;
using quivet::test::waitUntil;

TEST (PopupMenuLayout, FiveRowsMakeA150By170ListWithRowsFrom20Down)
{
    runOnMessageThread ([]
    {
        PopupMenu::ContentComponent content;
        // An empty list still needs 40. With five 26-pixel rows the total is 40 + 130 = 170, so
        // the first row starts 20 down and another 20 stay free below the last one.
        EXPECT_EQ (content.getRequiredHeight(), 40);

        for (int i = 0; i < 5; ++i)
        {
            auto row = std::make_unique<PopupMenu::TextItem> ("Row " + juce::String (i), nullptr);
            // Each row gets its height before it is added. The layout keeps that height, and the
            // list sets the width.
            row->setSize (0, PopupMenu::textRowHeight);
            content.addItem (std::move (row));
        }
        EXPECT_EQ (content.getRequiredHeight(), 170);

        content.setSize (PopupMenu::width, content.getRequiredHeight());
        // Row tops advance by textRowHeight, 26: 20, then 20 + 26 = 46, and so on. Each row is
        // inset to x = 11 and is 128 wide, so 11 + 128 + 11 = 150.
        const int rowTops[] = { 20, 46, 72, 98, 124 };
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (content.getItem (i)->getBounds(), juce::Rectangle<int> (11, rowTops[i], 128, 26)) << "row " << i;

        // Too low a list clips its last rows instead of overlapping them.
        content.setSize (PopupMenu::width, 100);
        // At height 100 only 80 pixels are left for rows. The third row starts at 72 and keeps
        // just 8 pixels (72 + 8 = 80), and the fifth row collapses to zero height.
        EXPECT_EQ (content.getItem (2)->getBounds(), juce::Rectangle<int> (11, 72, 128, 8));
        EXPECT_EQ (content.getItem (4)->getHeight(), 0);

        // The rows keep their own heights: the list grows back.
        EXPECT_EQ (content.getRequiredHeight(), 170);
    });
}

TEST (PopupMenuLayout, ATextLongerThanItsRowEndsInAnEllipsisInsideTheRow)
{
    juce::Image image;
    runOnMessageThread ([&]
    {
        // The label is long enough to overflow a 128-pixel row. The snapshot is taken on the
        // message thread and checked after that call returns.
        PopupMenu::TextItem row ("7.1.4 Surround with a name far too long for any list row", nullptr);
        row.setSize (128, 26);
        image = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
    });

    // Text only between x = 20 and 108; the last dots sit just before 108.
    EXPECT_TRUE (quivet::test::isBlank (image, { 0, 0, 20, 26 }));
    EXPECT_TRUE (quivet::test::isBlank (image, { 108, 0, 20, 26 }));
    EXPECT_FALSE (quivet::test::isBlank (image, { 96, 0, 12, 26 }));
}

TEST (PopupMenuLayout, AnEmptyMenuShowsNothing)
{
    runOnMessageThread ([]
    {
        PopupMenu menu;
        EXPECT_TRUE (menu.isEmpty());
        // A menu with no rows opens no modal component, even with a null field and a null parent.
        menu.show (nullptr, nullptr);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    });
}

/** A window with a field to open the list from. */
class OpenPopupMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If this macro ends SetUp early, window stays null, and TearDown checks for that before
        // doing anything.
        QUIVET_REQUIRE_DISPLAY();
        runOnMessageThread ([this]
        {
            window = std::make_unique<juce::Component>();
            window->setBounds (100, 100, 600, 400);
            window->setOpaque (true);
            // The desktop window gives the components a peer, and the tests deliver their mouse
            // events through it.
            window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            window->setVisible (true);

            field = std::make_unique<TextButton>();
            // The opening-position test derives its expected numbers from these field bounds.
            field->setBounds (200, 100, 40, 20);
            window->addAndMakeVisible (*field);
        });
    }

    void TearDown() override
    {
        if (window == nullptr)
            return;
        runOnMessageThread ([] { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); });
        // The cancelled popups must be gone before the field and the window they hang on are
        // destroyed.
        quivet::test::noModalWindowLeft();
        runOnMessageThread ([this]
        {
            field.reset();
            window.reset();
        });
    }

    /** Shows three rows; the second has no action. Returns the list's window. */
    juce::DialogWindow* showList()
    {
        juce::DialogWindow* list = nullptr;
        runOnMessageThread ([&]
        {
            PopupMenu menu;
            menu.addItem ("Auto (2 ch)", [this] { ++presses[0]; });
            menu.addItem ("Mono", nullptr);
            menu.addItem ("Stereo", [this] { ++presses[2]; });
            // The content is taken before show, because showing hands the rows to the popup and
            // leaves the menu empty, as the check after show confirms.
            content = menu.getContent();
            menu.show (field.get(), window.get());
            EXPECT_TRUE (menu.isEmpty());
            // The list is found as the front modal component. The cast gives null if that
            // component is not a DialogWindow, and the tests assert against null.
            list = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
        });
        return list;
    }

    bool listClosed()
    {
        // Polls on the message thread until the SafePointer to the content reads null, which
        // happens once the popup's content has been deleted.
        return waitUntil ([this]
        {
            bool gone = false;
            runOnMessageThread ([&] { gone = content == nullptr; });
            return gone;
        });
    }

    juce::Point<int> rowCentre (int row) const
    {
        // The centre of a row is x = 11 + 128 / 2 = 75, and y = 20 + 26 * row + 13. For row 1 that
        // gives y = 20 + 26 + 13 = 59.
        return { 11 + 64, 20 + 26 * row + 13 }; // in the list's coordinates
    }

    std::unique_ptr<juce::Component> window;
    std::unique_ptr<TextButton> field;
    juce::Component::SafePointer<juce::Component> content;
    std::array<int, 3> presses {};
};

TEST_F (OpenPopupMenu, OpensBelowTheFieldAsAModalChildOfTheParent)
{
    auto* list = showList();
    ASSERT_NE (list, nullptr);
    runOnMessageThread ([&]
    {
        // 150 x 118 centred on the 40 x 20 field at (200, 100), then down by 20 + 10.
        EXPECT_EQ (list->getParentComponent(), window.get());
        // The list is 150 wide, so centring it on the field's centre x of 220 gives 220 - 75 =
        // 145. Vertically, 110 - 118 / 2 = 51, and adding 30 gives 81. The height is 118 = 40 + 3
        // × 26.
        EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (145, 81, 150, 118));
        EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 150, 118));
        EXPECT_TRUE (list->isCurrentlyModal());
    });
}

TEST_F (OpenPopupMenu, APressOnARowRunsItsActionOnceAndCloses)
{
    ASSERT_NE (showList(), nullptr);
    // Row 2 is Stereo, and its action counts into presses[2].
    runOnMessageThread ([this] { clickThroughPeer (*content, rowCentre (2)); });
    EXPECT_TRUE (listClosed());
    EXPECT_EQ (presses, (std::array<int, 3> { 0, 0, 1 }));
}

TEST_F (OpenPopupMenu, APressOnARowWithoutActionOnlyCloses)
{
    ASSERT_NE (showList(), nullptr);
    runOnMessageThread ([this] { clickThroughPeer (*content, rowCentre (1)); });
    EXPECT_TRUE (listClosed());
    EXPECT_EQ (presses, (std::array<int, 3> {}));
}

TEST_F (OpenPopupMenu, APressOutsideClosesWithoutAction)
{
    ASSERT_NE (showList(), nullptr);
    // The point (500, 350) in window coordinates lies outside the list at (145, 81, 150, 118).
    runOnMessageThread ([this] { clickThroughPeer (*window, { 500, 350 }); });
    EXPECT_TRUE (listClosed());
    EXPECT_EQ (presses, (std::array<int, 3> {}));
}

TEST_F (OpenPopupMenu, EscapeClosesWithoutAction)
{
    auto* list = showList();
    ASSERT_NE (list, nullptr);
    // keyPressed is called through Component so that it reaches the dialog's own handler directly,
    // and it must report the key as handled.
    runOnMessageThread ([&] { EXPECT_TRUE (static_cast<juce::Component&> (*list).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); });
    EXPECT_TRUE (listClosed());
    EXPECT_EQ (presses, (std::array<int, 3> {}));
}

TEST_F (OpenPopupMenu, OnlyTheRowUnderTheMouseIsFilled)
{
    ASSERT_NE (showList(), nullptr);

    // The mouse moves through the window's peer, as the window system delivers a move, and the
    // rows are painted before the message thread handles anything else: the display's pointer,
    // which other processes on the display share, plays no part.
    const auto moveTo = [] (juce::Component& target, juce::Point<int> position)
    {
        ASSERT_NE (target.getPeer(), nullptr);
        quivet::test::PeerMouse (target).move (position);
    };
    const auto rowColours = [this]
    {
        const auto image = content->createComponentSnapshot (content->getLocalBounds(), true, 1.0f);
        std::array<juce::Colour, 3> colours;
        for (int row = 0; row < 3; ++row)
            colours[(std::size_t) row] = image.getPixelAt (15, 20 + 26 * row + 3); // left of the text
        return colours;
    };

    runOnMessageThread ([&]
    {
        moveTo (*content, rowCentre (1));
        const auto over = rowColours();
        EXPECT_TRUE (quivet::test::colourIs (over[0], Palette::popupFill));
        EXPECT_TRUE (quivet::test::colourIs (over[1], Palette::popupRim));
        EXPECT_TRUE (quivet::test::colourIs (over[2], Palette::popupFill));

        moveTo (*content, rowCentre (2));
        const auto next = rowColours();
        EXPECT_TRUE (quivet::test::colourIs (next[1], Palette::popupFill));
        EXPECT_TRUE (quivet::test::colourIs (next[2], Palette::popupRim));

        // Moving to a point in the window outside the list leaves no row hovered.
        moveTo (*window, { 5, 5 });
        for (const auto colour : rowColours())
            EXPECT_TRUE (quivet::test::colourIs (colour, Palette::popupFill));
    });
}

} // namespace
