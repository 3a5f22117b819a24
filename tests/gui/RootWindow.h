#pragma once

#include "GuiTestSupport.h"

#include "source/gui/components/CallOutBoxCallback.h"
#include "source/gui/components/RootView.h"

#include <memory>

namespace quivet::test
{

/** An editor's root view at a fixed size in a window of its own (the window manager may resize
    the window, never the view). Popups are told the host is always in front. Build, use and
    destroy on the message thread. */
class RootWindow
{
public:
    RootWindow (PluginContext& context, const RootView::ViewFactory& makeFirstView, int width = 900, int height = 549)
        : root (std::make_unique<RootView> (context, makeFirstView))
    {
        CallOutBoxCallback::setForegroundCheck ([] { return true; });
        window.setBounds (100, 100, width, height);
        window.addAndMakeVisible (*root);
        root->setBounds (0, 0, width, height);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
    }

    ~RootWindow()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        root.reset();
        CallOutBoxCallback::setForegroundCheck ({});
    }

    RootView& view() const { return *root; }

    /** The front-most modal window, if any. */
    static juce::DialogWindow* currentDialog()
    {
        return dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    /** Writes a picture of the whole root view, open popups included, into the artefacts folder. */
    juce::Image snapshot (const juce::String& fileName) const
    {
        const auto image = root->createComponentSnapshot (root->getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (writeArtefact (image, fileName));
        return image;
    }

private:
    juce::Component window;
    std::unique_ptr<RootView> root;
};

} // namespace quivet::test
