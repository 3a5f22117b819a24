/*
 * Tests the channel configuration popup in two ways: its fixed layout, and how its two fields
 * mirror a PluginChannelConfiguration, first standalone and then launched as a dialog over a
 * RootWindow. Every component is read or clicked inside runOnMessageThread. The test thread uses
 * waitUntil to poll for results that arrive later, such as a list window appearing or the popup
 * being deleted. The fixture's context reports a stereo host input and a 7.1.4 output, which is
 * why the automatic texts read "Auto (2 ch)" and "Auto (12 ch)".
 */
#include "MenuTestSupport.h"
#include "RootWindow.h"

#include "source/gui/components/ChannelConfigurationPopup.h"
#include "source/gui/components/PopupMenu.h"

#include "common/juce/CustomDialogWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using quivet::test::clickThroughPeer;
using quivet::test::StandInContext;
using quivet::test::RootWindow;
using quivet::test::runOnMessageThread;
using quivet::test::waitUntil;

// Turns a brace list into a StringArray, so a whole expected list of row texts can be compared
// with rowTexts in one EXPECT_EQ.
juce::StringArray texts (std::initializer_list<juce::String> items)
{
    juce::StringArray result;
    for (const auto& item : items)
        result.add (item);
    return result;
}

// The expected row and field texts use these sets' getDescription(), so the tests do not depend on
// JUCE's exact wording.
const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();
const auto surround51 = juce::AudioChannelSet::create5point1();
const auto surround712 = juce::AudioChannelSet::create7point1point2();
const auto surround714 = juce::AudioChannelSet::create7point1point4();

// At 260 x 230 the fields and the close button sit 3 px further in on each side than the labels: x
// 23 instead of 20, and width 214 instead of 220.
TEST (ChannelConfigurationPopupLayout, LabelsFieldsAndCloseAt260By230)
{
    runOnMessageThread ([]
    {
        PluginChannelConfiguration configuration;
        ChannelConfigurationPopup popup (configuration);
        popup.setSize (260, 230);

        struct Case
        {
            juce::Component& child;
            juce::Rectangle<int> bounds;
        };
        // The table is in child order as well as layout order, because the loop also checks that
        // getChildComponent(i) is this child. Adding or reordering children therefore breaks both
        // checks.
        const Case cases[] = {
            { popup.titleLabel, { 20, 20, 220, 20 } },  { popup.inputLabel, { 20, 50, 220, 20 } },
            { popup.inputButton, { 23, 80, 214, 24 } }, { popup.outputLabel, { 20, 114, 220, 20 } },
            { popup.outputButton, { 23, 144, 214, 24 } }, { popup.closeButton, { 23, 180, 214, 24 } },
        };
        for (int i = 0; i < (int) std::size (cases); ++i)
        {
            EXPECT_EQ (cases[i].child.getBounds(), cases[i].bounds) << "child " << i;
            EXPECT_EQ (popup.getChildComponent (i), &cases[i].child) << "order " << i;
        }

        EXPECT_EQ (popup.titleLabel.getText(), "Channel configuration");
        EXPECT_EQ (popup.titleLabel.getFont().getHeight(), 16.0f);
        EXPECT_EQ (popup.titleLabel.getJustificationType(), juce::Justification::topLeft);
        EXPECT_EQ (popup.inputLabel.getText(), "Input channel format");
        EXPECT_EQ (popup.outputLabel.getText(), "Output channel format");
        EXPECT_EQ (popup.inputLabel.getFont().getHeight(), 15.0f);
        EXPECT_EQ (popup.inputButton.getName(), "Input configuration");
        EXPECT_EQ (popup.outputButton.getName(), "Output configuration");
        EXPECT_EQ (popup.outputButton.font.getHeight(), 15.0f);
        EXPECT_NE (popup.inputButton.icon, nullptr);
        EXPECT_NE (popup.outputButton.icon, nullptr);
        EXPECT_EQ (popup.closeButton.getButtonText(), "Close");
        EXPECT_EQ (popup.closeButton.justification, juce::Justification::centred);
        EXPECT_EQ (popup.closeButton.font.getHeight(), 15.0f);
    });
}

// The fields follow later changes to the configuration without the popup being rebuilt.
TEST (ChannelConfigurationPopupLayout, FieldsShowThePreferredLayoutsAndFollowThem)
{
    runOnMessageThread ([]
    {
        PluginChannelConfiguration configuration;
        configuration.setPluginChannelConfiguration ({ stereo, stereo });
        ChannelConfigurationPopup popup (configuration);
        EXPECT_EQ (popup.inputButton.getButtonText(), "Auto (2 ch)");
        EXPECT_EQ (popup.outputButton.getButtonText(), "Auto (2 ch)");

        // A 7.1.4 output has 12 channels, so only the output's automatic text changes.
        configuration.setPluginChannelConfiguration ({ stereo, surround714 });
        EXPECT_EQ (popup.outputButton.getButtonText(), "Auto (12 ch)");

        // With false as the second argument, the preference lands on the output. The input keeps
        // its automatic text, and the output field shows the 5.1 description instead of an Auto
        // text.
        configuration.setPreferredChannelSet (surround51, false);
        EXPECT_EQ (popup.inputButton.getButtonText(), "Auto (2 ch)");
        EXPECT_EQ (popup.outputButton.getButtonText(), surround51.getDescription());
    });
}

/** The popup in an editor's root view, opened as the settings menu opens it. */
class OpenChannelPopup : public ::testing::Test
{
protected:
    // Without a display the test is skipped. Otherwise, on the message thread, this builds the
    // context, the root window and the popup at its declared width and height. It then launches
    // the popup anchored to and parented by the root view, with position code 1.
    void SetUp() override
    {
        QUIVET_REQUIRE_DISPLAY();
        runOnMessageThread ([this]
        {
            context = std::make_unique<StandInContext>();
            context->channels.setPluginChannelConfiguration ({ stereo, surround714 });
            window = std::make_unique<RootWindow> (*context, RootView::ViewFactory {});

            auto content = std::make_unique<ChannelConfigurationPopup> (context->channels);
            content->setSize (ChannelConfigurationPopup::width, ChannelConfigurationPopup::height);
            // launch takes the unique_ptr, so the dialog owns the content from here on. The
            // SafePointer turns null once the dialog deletes it, and the close test waits for
            // exactly that.
            popup = content.get();

            CustomDialogWindow::Options options;
            options.anchor = &window->view();
            options.parent = &window->view();
            options.position = 1;
            CustomDialogWindow::launch (options, std::move (content));
        });
    }

    void TearDown() override
    {
        // The window is reset before the context it was built from. After that, noModalWindowLeft
        // runs on the test thread.
        runOnMessageThread ([this]
        {
            window.reset();
            context.reset();
        });
        quivet::test::noModalWindowLeft();
    }

    /** Presses a field and returns the list it opened. */
    PopupMenu::ContentComponent* openList (DisplayButton ChannelConfigurationPopup::*field)
    {
        // field is a pointer to member, so one helper opens either the input or the output list.
        // If waitUntil gives up, this returns null, which is why callers ASSERT_NE it.
        PopupMenu::ContentComponent* list = nullptr;
        runOnMessageThread ([&] { clickThroughPeer (popup.getComponent()->*field, { 20, 12 }); });
        waitUntil ([&]
        {
            runOnMessageThread ([&]
            {
                // The popup's own dialog is also the current dialog before the list opens, so the
                // dynamic_cast to the list's content type is what tells the two apart.
                if (auto* dialog = RootWindow::currentDialog())
                    list = dynamic_cast<PopupMenu::ContentComponent*> (dialog->getContentComponent());
            });
            return list != nullptr;
        });
        return list;
    }

    static juce::StringArray rowTexts (PopupMenu::ContentComponent& list)
    {
        // Only TextItem rows are collected. Items of any other kind would be skipped, so an index
        // here need not match an index into getItem.
        juce::StringArray texts;
        for (int i = 0; i < list.getNumItems(); ++i)
            if (auto* row = dynamic_cast<PopupMenu::TextItem*> (list.getItem (i)))
                texts.add (row->text);
        return texts;
    }

    void pressRow (PopupMenu::ContentComponent& list, int row)
    {
        // The click lands at (30, 13) inside the row. A failed wait is recorded by EXPECT_TRUE,
        // and the test carries on.
        runOnMessageThread ([&] { clickThroughPeer (*list.getItem (row), { 30, 13 }); });
        // The list closes; the popup is the front-most window again.
        EXPECT_TRUE (waitUntil ([this]
        {
            bool back = false;
            runOnMessageThread ([&] { back = RootWindow::currentDialog() == popup->getParentComponent(); });
            return back;
        }));
    }

    std::unique_ptr<StandInContext> context;
    std::unique_ptr<RootWindow> window;
    juce::Component::SafePointer<ChannelConfigurationPopup> popup;
};

TEST_F (OpenChannelPopup, TheOutputListOffersAutomaticThenTheAvailableLayouts)
{
    // The list's window is checked against the field in root-view coordinates. It must be centred
    // horizontally on the field. Its top is the field-centred y moved down by the field height
    // plus a 10 px gap: a 24 px field at y 0 with a 100 px list gives (24 − 100) / 2 + 24 + 10 =
    // −4.
    auto* list = openList (&ChannelConfigurationPopup::outputButton);
    ASSERT_NE (list, nullptr);
    runOnMessageThread ([&]
    {
        // The automatic input counts the host's stereo input: nothing narrower than stereo.
        EXPECT_EQ (rowTexts (*list), texts ({ "Auto (12 ch)", stereo.getDescription(), surround51.getDescription(),
                                                          surround712.getDescription(), surround714.getDescription() }));
        // Below the field, as a child of the root view.
        const auto field = window->view().getLocalArea (&popup->outputButton, popup->outputButton.getLocalBounds());
        const auto listBounds = list->getParentComponent()->getBounds();
        EXPECT_EQ (list->getParentComponent()->getParentComponent(), &window->view());
        EXPECT_EQ (listBounds.getCentreX(), field.getCentreX());
        EXPECT_EQ (listBounds.getY(), field.getY() + (field.getHeight() - listBounds.getHeight()) / 2 + field.getHeight() + 10);
    });
    // The snapshot is taken only after every check above has run in the same test.
    runOnMessageThread ([this] { window->snapshot ("channel-popup.png"); });
}

TEST_F (OpenChannelPopup, ChoosingARowSetsThePreferredLayoutAndTheFieldFollows)
{
    auto* list = openList (&ChannelConfigurationPopup::outputButton);
    ASSERT_NE (list, nullptr);
    // Row indices follow the output list in the previous test: 0 Auto, 1 stereo, 2 5.1, 3 7.1.2, 4
    // 7.1.4.
    pressRow (*list, 2); // 5.1
    runOnMessageThread ([this]
    {
        EXPECT_EQ (context->channels.getPreferredChannelConfiguration().output, surround51);
        EXPECT_EQ (popup->outputButton.getButtonText(), surround51.getDescription());
    });

    list = openList (&ChannelConfigurationPopup::outputButton);
    ASSERT_NE (list, nullptr);
    pressRow (*list, 0); // automatic
    runOnMessageThread ([this]
    {
        // Choosing Auto stores a disabled channel set as the preferred output, and the field goes
        // back to its channel-count text.
        EXPECT_TRUE (context->channels.getPreferredChannelConfiguration().output.isDisabled());
        EXPECT_EQ (popup->outputButton.getButtonText(), "Auto (12 ch)");
    });
}

// The input list offers only Auto, mono and stereo. After mono is chosen, the output list,
// reopened afterwards, gains a mono row. So each opening builds its rows from the input choice
// made at that point.
TEST_F (OpenChannelPopup, TheOutputListIsRebuiltForTheInputChosenSince)
{
    auto* list = openList (&ChannelConfigurationPopup::inputButton);
    ASSERT_NE (list, nullptr);
    runOnMessageThread ([&]
    {
        EXPECT_EQ (rowTexts (*list), texts ({ "Auto (2 ch)", mono.getDescription(), stereo.getDescription() }));
    });
    pressRow (*list, 1); // mono input: a mono output becomes possible

    list = openList (&ChannelConfigurationPopup::outputButton);
    ASSERT_NE (list, nullptr);
    runOnMessageThread ([&]
    {
        EXPECT_EQ (popup->inputButton.getButtonText(), mono.getDescription());
        EXPECT_EQ (rowTexts (*list), texts ({ "Auto (12 ch)", mono.getDescription(), stereo.getDescription(),
                                                          surround51.getDescription(), surround712.getDescription(),
                                                          surround714.getDescription() }));
    });
}

TEST_F (OpenChannelPopup, CloseEndsTheDialogAndTheChoiceStays)
{
    auto* list = openList (&ChannelConfigurationPopup::outputButton);
    ASSERT_NE (list, nullptr);
    pressRow (*list, 3); // 7.1.2

    // Close must end every modal window and delete the popup, seen as the SafePointer turning
    // null. The 7.1.2 preference chosen before must stay in the context.
    runOnMessageThread ([this] { clickThroughPeer (popup->closeButton, { 100, 12 }); });
    EXPECT_TRUE (quivet::test::noModalWindowLeft());
    EXPECT_TRUE (waitUntil ([this]
    {
        bool gone = false;
        runOnMessageThread ([&] { gone = popup == nullptr; });
        return gone;
    }));
    runOnMessageThread ([this]
    {
        EXPECT_EQ (context->channels.getPreferredChannelConfiguration().output, surround712);
    });
}

} // namespace
