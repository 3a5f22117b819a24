// Mouse and keyboard input of the menu widgets, delivered through a real window.

#include "GuiTestSupport.h"

#include "source/gui/components/MenuLabel.h"
#include "source/gui/components/MenuTextEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{
using quivet::test::clickThroughPeer;
using quivet::test::runOnMessageThread;

class MenuInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUIVET_REQUIRE_DISPLAY();
        runOnMessageThread ([this]
        {
            window = std::make_unique<juce::Component>();
            window->setBounds (50, 50, 300, 200);
            window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            window->setVisible (true);
        });
    }

    void TearDown() override
    {
        runOnMessageThread ([this] { window.reset(); });
    }

    std::unique_ptr<juce::Component> window;
};

TEST_F (MenuInput, APressOnTheLabelFiresOnClickExactlyOnce)
{
    runOnMessageThread ([this]
    {
        MenuLabel label;
        label.setBounds (20, 20, 47, 22);
        window->addAndMakeVisible (label);

        int clicks = 0;
        label.onClick = [&clicks] { ++clicks; };
        clickThroughPeer (label, { 10, 10 });
        EXPECT_EQ (clicks, 1);

        label.onClick = nullptr;
        clickThroughPeer (label, { 10, 10 }); // nothing to call, nothing happens
        EXPECT_EQ (clicks, 1);
        window->removeChildComponent (&label);
    });
}

TEST_F (MenuInput, EscapeInTheTextEditorGivesAwayTheFocusAndKeepsTheText)
{
    std::unique_ptr<MenuTextEditor> field;
    juce::String typed, textAfterEscape;
    bool focusAfterEscape = true;
    std::atomic<bool> escaped { false };
    runOnMessageThread ([&]
    {
        field = std::make_unique<MenuTextEditor>();
        field->setBounds (20, 20, 80, 30);
        window->addAndMakeVisible (*field);

        field->editor.setText ("120.00");
    });

    // The editor settles its text value asynchronously; type after that, as a user would. The
    // window may have to ask for the focus more than once while other tests' windows come and go.
    bool focused = false;
    for (int attempt = 0; attempt < 50 && ! focused; ++attempt)
        runOnMessageThread ([&]
        {
            field->editor.grabKeyboardFocus();
            focused = field->editor.hasKeyboardFocus (false);
        });
    EXPECT_TRUE (focused);

    runOnMessageThread ([&]
    {
        field->editor.insertTextAtCaret ("5");
        typed = field->editor.getText();

        // Note the focus as soon as Escape has been handled: focus events of the test's
        // window (other tests open windows on the same display) may move it later.
        auto handleEscape = field->editor.onEscapeKey;
        field->editor.onEscapeKey = [&, handleEscape]
        {
            handleEscape();
            focusAfterEscape = field->editor.hasKeyboardFocus (false);
            textAfterEscape = field->editor.getText();
            escaped = true;
        };
        window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    });

    // The editor reports Escape through a posted message.
    EXPECT_TRUE (quivet::test::waitUntil ([&] { return escaped.load(); }));
    EXPECT_FALSE (focusAfterEscape);
    EXPECT_EQ (textAfterEscape, typed);
    runOnMessageThread ([&] { field.reset(); });
}

} // namespace
