/*
 * Checks DivisionMenu, a panel of radio check buttons for the grid's division and its type. It
 * runs against a StandInContext whose grid updates the GridProbe records. Each test opens the menu
 * after SetUp has built the context and probe. click triggers a button on the message thread and
 * then calls settle, so the context's notification has reached the menu before anything is
 * checked. ticked lists the toggled buttons of both groups as text, which is how tests compare the
 * menu with the grid.
 */
#include "MenuTestSupport.h"

#include "source/gui/components/DivisionMenu.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using quivet::test::GridProbe;
using quivet::test::StandInContext;
using quivet::test::runOnMessageThread;
using quivet::test::settle;

/** Which rows are ticked, as their texts. */
juce::StringArray ticked (const DivisionMenu& menu)
{
    juce::StringArray texts;
    // Division buttons are read before type buttons, so each expected list names the division
    // first.
    for (auto* button : menu.divisionButtons)
        if (button->getToggleState())
            texts.add (button->getButtonText());
    for (auto* button : menu.typeButtons)
        if (button->getToggleState())
            texts.add (button->getButtonText());
    return texts;
}

class DivisionMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runOnMessageThread ([this]
        {
            context = std::make_unique<StandInContext>();
            probe = std::make_unique<GridProbe> (*context);
        });
    }

    void TearDown() override
    {
        runOnMessageThread ([this]
        {
            menu.reset();
            probe.reset();
            context.reset();
        });
    }

    void open()
    {
        runOnMessageThread ([this]
        {
            // The menu reads the current grid when built, so any change that should be ticked on
            // opening has to be settled before open is called.
            menu = std::make_unique<DivisionMenu> (*context);
            menu->setBounds (0, 0, 900, 549);
        });
    }

    /** A click as the framework delivers it, then the context's notification. */
    void click (CheckButton& button)
    {
        runOnMessageThread ([&] { button.triggerClick(); });
        settle();
    }

    std::unique_ptr<StandInContext> context;
    std::unique_ptr<GridProbe> probe;
    std::unique_ptr<DivisionMenu> menu;
};

TEST_F (DivisionMenuTest, RowsTheirTextsAndRadioGroups)
{
    open();
    runOnMessageThread ([this]
    {
        const juce::StringArray divisions { "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };
        ASSERT_EQ (menu->divisionButtons.size(), divisions.size());
        for (int i = 0; i < divisions.size(); ++i)
        {
            EXPECT_EQ (menu->divisionButtons[i]->getButtonText(), divisions[i]);
            EXPECT_EQ (menu->divisionButtons[i]->getRadioGroupId(), 555);
            EXPECT_TRUE (menu->divisionButtons[i]->getClickingTogglesState());
        }

        const juce::StringArray types { "Normal", "Dotted", "Triplet" };
        ASSERT_EQ (menu->typeButtons.size(), types.size());
        for (int i = 0; i < types.size(); ++i)
        {
            EXPECT_EQ (menu->typeButtons[i]->getButtonText(), types[i]);
            EXPECT_EQ (menu->typeButtons[i]->getRadioGroupId(), 999);
        }

        // Front to back: the seven divisions, the three types, then the rule.
        ASSERT_EQ (menu->getNumChildComponents(), 11);
        EXPECT_EQ (menu->getChildComponent (0), menu->divisionButtons[0]);
        EXPECT_EQ (menu->getChildComponent (7), menu->typeButtons[0]);
        EXPECT_EQ (menu->getChildComponent (10), &menu->separator);
    });
}

TEST_F (DivisionMenuTest, PanelAndRowsSitUnderTheSubdivisionValue)
{
    open();
    runOnMessageThread ([this]
    {
        // The rows sit 22 px in from each side of the panel, 118 wide, and step by 28 from y 112.
        // The rule is at 316, 16 px below the last division row's bottom at 300. The type rows
        // step by 28 again from 333.
        EXPECT_EQ (menu->panelBounds, juce::Rectangle<int> (678, 96, 162, 336));
        const int divisionRows[] = { 112, 140, 168, 196, 224, 252, 280 };
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (menu->divisionButtons[i]->getBounds(), juce::Rectangle<int> (700, divisionRows[i], 118, 20))
                << "division row " << i;
        EXPECT_EQ (menu->separator.getBounds(), juce::Rectangle<int> (700, 316, 118, 1));
        const int typeRows[] = { 333, 361, 389 };
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (menu->typeButtons[i]->getBounds(), juce::Rectangle<int> (700, typeRows[i], 118, 20))
                << "type row " << i;
    });
}

TEST_F (DivisionMenuTest, OpensWithTheCurrentChoiceTicked)
{
    open(); // the default grid: 1/4, Normal
    runOnMessageThread ([this] { EXPECT_EQ (ticked (*menu), juce::StringArray ({ "1/4", "Normal" })); });
}

TEST_F (DivisionMenuTest, ADivisionOffTheTableTicksNoDivisionButStillTheType)
{
    runOnMessageThread ([this]
    {
        // Division 3 has no row, so no division is ticked, while the Triplet type still is.
        context->updateGridSettings ([] (flat::GridSettingsT& grid)
        {
            grid.division = 3;
            grid.divisionType = flat::DivisionType_Triplet;
        });
    });
    // The update has to reach the context before the menu is built from it.
    settle();
    open();
    runOnMessageThread ([this] { EXPECT_EQ (ticked (*menu), juce::StringArray ({ "Triplet" })); });
}

TEST_F (DivisionMenuTest, AClickSendsOneUpdateOfItsOwnFieldAndTheTickFollows)
{
    open();
    // The division click sends 16 and keeps the type; the type click then keeps 16 and changes
    // only the type. One update is sent per click.
    click (*menu->divisionButtons[4]); // 1/16
    ASSERT_EQ (probe->grids.size(), 1u);
    EXPECT_EQ (probe->grids[0].division, 16);
    EXPECT_EQ (probe->grids[0].divisionType, flat::DivisionType_Normal);

    click (*menu->typeButtons[2]); // Triplet
    ASSERT_EQ (probe->grids.size(), 2u);
    EXPECT_EQ (probe->grids[1].division, 16);
    EXPECT_EQ (probe->grids[1].divisionType, flat::DivisionType_Triplet);

    runOnMessageThread ([this] { EXPECT_EQ (ticked (*menu), juce::StringArray ({ "1/16", "Triplet" })); });
}

TEST_F (DivisionMenuTest, ClickingTheTickedDivisionSendsTheUpdateAgainAndKeepsTheTick)
{
    open();
    // A click on the already ticked 1/4 still sends one update, with the same division, and the
    // tick stays.
    click (*menu->divisionButtons[2]); // 1/4, already ticked
    ASSERT_EQ (probe->grids.size(), 1u);
    EXPECT_EQ (probe->grids[0].division, 4);
    runOnMessageThread ([this] { EXPECT_EQ (ticked (*menu), juce::StringArray ({ "1/4", "Normal" })); });
}

TEST_F (DivisionMenuTest, AChangeMadeElsewhereMovesTheTickWhileOpen)
{
    open();
    // increaseDivision goes from 1/4 to 1/8, and the open menu follows through the notification
    // without being rebuilt.
    runOnMessageThread ([this] { context->increaseDivision(); });
    settle();
    runOnMessageThread ([this] { EXPECT_EQ (ticked (*menu), juce::StringArray ({ "1/8", "Normal" })); });
}

TEST_F (DivisionMenuTest, WithTheContextGoneAClickOnlyMovesTheRadioState)
{
    open();
    runOnMessageThread ([this]
    {
        // The probe is removed before the context it records from.
        probe.reset();
        context.reset();
    });
    // With no context the click has nowhere to send an update, but the radio tick still moves to
    // 1/64.
    click (*menu->divisionButtons[6]);
    runOnMessageThread ([this]
    {
        EXPECT_EQ (menu->getPluginContext(), nullptr);
        // Normal stays ticked because the type group was never touched.
        EXPECT_EQ (ticked (*menu), juce::StringArray ({ "1/64", "Normal" }));
    });
}

} // namespace
