/*
 * Tests RootView: how it forwards size questions to the RequestedSizeProvider on top of its
 * component stack, how its tooltip window follows the context's tooltip setting, that editors
 * share the DelayLookAndFeel singleton, and that it paints its background. SizedView is a first
 * view with fixed size answers and a few widgets. sizedView wraps it in the ViewFactory that
 * RootView calls with the context.
 */
#include "source/gui/components/CheckBoxWithLabel.h"
#include "source/gui/components/DelayLookAndFeel.h"
#include "source/gui/components/MenuLabel.h"
#include "source/gui/components/Palette.h"
#include "source/gui/components/PopupAnchor.h"
#include "source/gui/components/RootView.h"
#include "source/gui/components/TextButton.h"

#include "GuiTestSupport.h"
#include "support/StandInContext.h"
#include "support/TestMessageThread.h"

#include <gtest/gtest.h>

using quivet::test::StandInContext;
using quivet::test::drainMessageThread;
using quivet::test::runOnMessageThread;

namespace
{
// A first view that asks for sizes, with a few widgets for the snapshot.
class SizedView : public juce::Component,
                  public RequestedSizeProvider
{
public:
    SizedView()
    {
        button.setButtonText ("Clear All");
        snap.label.setText ("Snap to grid", juce::dontSendNotification);
        snap.button.setToggleState (true, juce::dontSendNotification);
        label.label.setText ("1/16", juce::dontSendNotification);
        for (auto* c : std::initializer_list<juce::Component*> { &button, &snap, &label })
            addAndMakeVisible (c);
    }

    void resized() override
    {
        button.setBounds (20, 20, 120, 26);
        snap.setBounds (20, 60, 134, 22);
        label.setBounds (20, 95, 47, 22);
    }

    // SizedView gives no minimum width or height and no maximum height. The root view still
    // reports those as 900 and 420, equal to the requested sizes, in the first test.
    std::optional<int> getRequestedHeight() override { return 420; }
    std::optional<int> getRequestedWidth() override { return 900; }
    std::optional<int> getMaximumWidth() override { return 2000; }

    TextButton button;
    CheckBoxWithLabel snap;
    MenuLabel label;
};

RootView::ViewFactory sizedView()
{
    return [] (PluginContext&) { return std::make_unique<SizedView>(); };
}

} // namespace

TEST (RootView, SizeQuestionsGoToTheTopViewOrGetNoAnswer)
{
    runOnMessageThread ([]
    {
        StandInContext context;
        RootView sized (context, sizedView());
        EXPECT_EQ (sized.getRequestedHeight(), 420);
        EXPECT_EQ (sized.getRequestedWidth(), 900);
        EXPECT_EQ (sized.getMinimumHeight(), 420);
        EXPECT_EQ (sized.getMaximumHeight(), 420);
        EXPECT_EQ (sized.getMinimumWidth(), 900);
        EXPECT_EQ (sized.getMaximumWidth(), 2000);

        // A plain component on top answers nothing; so does an empty stack.
        sized.getComponentStack().push (std::make_unique<juce::Component>());
        // The pushed plain component is now on top, and the SizedView beneath it is no longer
        // consulted.
        EXPECT_FALSE (sized.getRequestedHeight());
        EXPECT_FALSE (sized.getMaximumWidth());

        // Built without a factory, this root view has an empty stack.
        RootView empty (context);
        for (auto answer : { empty.getRequestedHeight(), empty.getRequestedWidth(), empty.getMinimumHeight(),
                             empty.getMinimumWidth(), empty.getMaximumHeight(), empty.getMaximumWidth() })
            EXPECT_FALSE (answer);
    });
}

TEST (RootView, TooltipWindowExistsExactlyWhileTooltipsAreOn)
{
    StandInContext* context = nullptr;
    std::unique_ptr<RootView> root;
    runOnMessageThread ([&]
    {
        // The context is made with new so that it outlives the first lambda and can be deleted
        // after the root view in the last one.
        context = new StandInContext();
        context->setTooltipsEnabled (true);
        root = std::make_unique<RootView> (*context);
        // On at construction: the replay made the window already.
        EXPECT_NE (root->getTooltipWindow(), nullptr);

        auto* window = root->getTooltipWindow();
        // Repeated notices of the same state keep the existing window instead of making a new one.
        root->tooltipsEnabledChanged (true);
        root->tooltipsEnabledChanged (true);
        EXPECT_EQ (root->getTooltipWindow(), window);
        // The root view sees this change only after pending messages have run, hence the drain
        // that follows.
        context->setTooltipsEnabled (false);
    });
    drainMessageThread();
    runOnMessageThread ([&]
    {
        EXPECT_EQ (root->getTooltipWindow(), nullptr);
        root->tooltipsEnabledChanged (false);
        EXPECT_EQ (root->getTooltipWindow(), nullptr);
        // The root view is destroyed before the context it follows.
        root.reset();
        delete context;
    });
}

TEST (RootView, EditorsShareOneLookThatOutlivesEachOfThem)
{
    runOnMessageThread ([]
    {
        StandInContext first, second;
        auto a = std::make_unique<RootView> (first);
        RootView b (second);
        // Constructing a RootView makes the shared look the default one.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &DelayLookAndFeel::getShared());
        EXPECT_EQ (&a->getLookAndFeel(), &b.getLookAndFeel());
        // Destroying one editor leaves the shared look alive for the other.
        a.reset();
        EXPECT_EQ (&b.getLookAndFeel(), &DelayLookAndFeel::getShared());
        EXPECT_TRUE (PopupAnchor::isAnchor (b));
    });
}

TEST (RootView, PaintsItsBackgroundAndWritesASnapshot)
{
    juce::Image snapshot;
    runOnMessageThread ([&]
    {
        StandInContext context;
        RootView root (context, sizedView());
        root.setBounds (0, 0, 400, 160);
        snapshot = root.createComponentSnapshot (root.getLocalBounds(), true, 1.0f);
    });

    // A pixel near the bottom-right corner lies outside all three widgets, so it shows the
    // background colour.
    EXPECT_TRUE (quivet::test::colourIs (snapshot.getPixelAt (390, 150), juce::Colour (RootView::backgroundColour)));

    // The snapshot is written out as an artefact, and the write must succeed.
    EXPECT_TRUE (quivet::test::writeArtefact (snapshot, "root-view.png"));
}
