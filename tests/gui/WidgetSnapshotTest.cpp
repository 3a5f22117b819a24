// Paints a sample of the menu widgets and popups on the editor's background into
// artefacts/widgets.png of the build folder, for people to look at.

#include "GuiTestSupport.h"

#include "common/juce/IconButton.h"
#include "source/gui/components/CheckBoxWithLabel.h"
#include "source/gui/components/CheckButton.h"
#include "source/gui/components/DelayLookAndFeel.h"
#include "source/gui/components/DisplayButton.h"
#include "source/gui/components/MenuLabel.h"
#include "source/gui/components/MenuTextEditor.h"
#include "source/gui/components/Palette.h"
#include "source/gui/components/PopupBackgroundComponent.h"
#include "source/gui/components/PopupMenuBase.h"
#include "source/gui/components/SeparatorComponent.h"
#include "source/gui/components/TextButton.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
/** Shows a button as it looks with the mouse over it. */
template <typename ButtonType>
struct Hovered : juce::Component
{
    // Re-declares the button's protected paintButton with public access through a
    // using-declaration, so that Hovered can call it directly with the hover flag forced on.
    struct Open : ButtonType
    {
        using ButtonType::paintButton;
    };

    void paint (juce::Graphics& g) override
    {
        // The button is never added as a child, so nothing else lays it out; its bounds are set to
        // this component's area on each paint, just before it is drawn.
        button.setBounds (getLocalBounds());
        // Highlighted is true and down is false: the button is drawn as it looks with the mouse
        // over it, but not pressed.
        button.paintButton (g, true, false);
    }

    Open button;
};

struct DropDown : PopupMenuBase
{
    // Makes the panel cover the whole component, so the drop-down's background fills whatever
    // bounds Sample gives it.
    void resized() override { panelBounds = getLocalBounds(); }
};

struct Sample : juce::Component
{
    Sample()
    {
        // At the snapshot's scale of 2 this becomes the 1120-pixel-wide image that the test
        // checks.
        setSize (560, 380);

        addAndMakeVisible (popup);
        popup.setBounds (10, 10, 260, 230);

        separator.setText ("Grid");
        idle.setButtonText ("Channel config");
        hovered.button.setButtonText ("Channel config");
        display.setButtonText ("Stereo");
        display.icon = juce::Drawable::createFromImageData (BinaryData::down_arrow_svg, BinaryData::down_arrow_svgSize);
        checked.setButtonText ("1/16");
        checked.setToggleState (true, juce::dontSendNotification);
        unchecked.setButtonText ("1/8");
        subdivision.label.setText ("1/16", juce::dontSendNotification);
        bpm.editor.setText ("120.00");
        snap.label.setText ("Snap to grid", juce::dontSendNotification);
        snap.button.setToggleState (true, juce::dontSendNotification);

        // Rows start at 30 and step by 30, so the sixth row ends at 180 + 26 = 206, inside the
        // popup's height of 230. The display button is 28 high and leaves 2 pixels to the next
        // row; the other rows are 26 high and leave 4.
        int y = 30;
        for (juce::Component* c : std::initializer_list<juce::Component*> { &separator, &idle, &hovered, &display,
                                                                              &checked, &unchecked })
        {
            popup.addAndMakeVisible (c);
            c->setBounds (22, y, 216, c == &display ? 28 : 26);
            y += 30;
        }

        addAndMakeVisible (dropDown);
        dropDown.setBounds (290, 10, 174, 150);
        dropDown.addAndMakeVisible (subdivision);
        subdivision.setBounds (20, 25, 47, 22);
        dropDown.addAndMakeVisible (bpm);
        bpm.setBounds (80, 22, 70, 28);
        dropDown.addAndMakeVisible (snap);
        snap.setBounds (20, 70, 134, 22);
        dropDown.addAndMakeVisible (rule);
        rule.setBounds (12, 105, 150, 1);

        // Last, so that every child hears of it (the separator takes its style then).
        setLookAndFeel (&look);
    }

    ~Sample() override { setLookAndFeel (nullptr); }

    // Fills the whole sample with the popup rim colour, so any area no widget covers shows it; the
    // test samples such a pixel.
    void paint (juce::Graphics& g) override { g.fillAll (Palette::popupRim); }

    void paintOverChildren (juce::Graphics& g) override
    {
        const juce::String tip = "Enables the pitch feature. When disabled, no pitch shifting will be applied.";
        // The look and feel works out the tooltip's bounds for this text, placed at (20, 268) and
        // kept within the sample's bounds.
        const auto tipBounds = look.getTooltipBounds (tip, { 20, 268 }, getLocalBounds());
        {
            // The saved state restores the origin afterwards, so the scrollbar's origin below is
            // measured from the sample's corner and not from the tooltip's.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (tipBounds.getPosition());
            look.drawTooltip (g, tip, tipBounds.getWidth(), tipBounds.getHeight());
        }

        // A horizontal scroll bar that is never shown; it only serves as the argument the look and
        // feel's drawing call needs.
        juce::ScrollBar bar (false);
        g.setOrigin (10, 350);
        // Drawn 300 by 12 at (10, 350), horizontal, with the thumb starting at 60 and 120 long,
        // neither hovered nor pressed.
        look.drawScrollbar (g, bar, 0, 0, 300, 12, false, 60, 120, false, false);
    }

    // Declared first, so it is destroyed after every child; the destructor also detaches it before
    // any member is destroyed.
    DelayLookAndFeel look;
    PopupBackgroundComponent popup;
    SeparatorComponent separator;
    TextButton idle;
    Hovered<TextButton> hovered;
    DisplayButton display { "Output configuration" };
    CheckButton checked, unchecked;
    DropDown dropDown;
    MenuLabel subdivision;
    MenuTextEditor bpm;
    CheckBoxWithLabel snap;
    PopupMenuBase::Rectangle rule;
};

TEST (WidgetSnapshot, WritesASampleOfTheWidgetsForPeopleToLookAt)
{
    juce::Image snapshot;
    // Sample is built, snapshotted and destroyed inside the call; only the image leaves it.
    quivet::test::runOnMessageThread ([&]
    {
        Sample sample;
        // Scale 2.0 doubles every dimension: 560 by 380 becomes 1120 by 760.
        snapshot = sample.createComponentSnapshot (sample.getLocalBounds(), true, 2.0f);
    });

    ASSERT_EQ (snapshot.getWidth(), 1120);
    // (1110, 700) is (555, 350) at scale 1, to the right of the scrollbar, which ends at x 310,
    // and of the drop-down, which ends at x 464; the test expects only the background there.
    EXPECT_TRUE (quivet::test::colourIs (snapshot.getPixelAt (1110, 700), Palette::popupRim));

    ASSERT_TRUE (quivet::test::writeArtefact (snapshot, "widgets.png"));
}

} // namespace
