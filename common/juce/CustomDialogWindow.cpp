#include "CustomDialogWindow.h"

namespace
{
constexpr int anchorGapPx = 10;
} // namespace

void CustomDialogWindow::launch (const Options& options, std::unique_ptr<juce::Component> content)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (content == nullptr)
        return;

    auto* window = new CustomDialogWindow (options, std::move (content));
    if (options.parent != nullptr)
    {
        const auto bounds = window->getBounds();
        options.parent->addAndMakeVisible (window);
        window->setBounds (bounds);

        // Inside a parent the window is painted by the parent, so its background may be
        // see-through whatever the desktop allows: the framework made it opaque where the window
        // system cannot blend windows, which showed black round every popup's rounded frame.
        window->setColour (juce::ResizableWindow::backgroundColourId, options.background);
        window->setOpaque (options.background.isOpaque());
    }

    window->enterModalState (true, nullptr, true);
    window->toFront (false);
}

CustomDialogWindow::CustomDialogWindow (const Options& options, std::unique_ptr<juce::Component> content)
    : juce::DialogWindow (options.title, options.background, options.escapeKeyTriggersCloseButton, true,
                          options.anchor != nullptr ? juce::Component::getApproximateScaleFactorForComponent (options.anchor)
                                                    : 1.0f),
      closeOnClickOutside (options.closeOnClickOutside)
{
    setResizable (options.resizable, options.useBottomRightCornerResizer);
    setResizeLimits (10, 10, 1000, 1000);
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setDropShadowEnabled (options.dropShadow);

    setContentOwned (content.release(), true);
    const int w = getContentComponent()->getWidth();
    const int h = getContentComponent()->getHeight();

    if (options.anchor == nullptr)
    {
        centreAroundComponent (nullptr, w, h);
    }
    else
    {
        const auto area = options.parent != nullptr
                              ? options.parent->getLocalArea (options.anchor, options.anchor->getLocalBounds())
                              : options.anchor->getScreenBounds();
        setBounds (juce::Rectangle<int> (w, h).withPosition (computePosition (options.position, area, w, h)));
    }

    if (options.anchor != nullptr)
    {
        anchor = options.anchor;
        options.anchor->addComponentListener (this);
    }
    if (options.parent != nullptr)
    {
        parent = options.parent;
        options.parent->addComponentListener (this);
    }
}

CustomDialogWindow::~CustomDialogWindow()
{
    if (auto* container = getParentComponent())
        container->repaint();

    if (auto* p = parent.get())
        p->removeComponentListener (this);
    if (auto* a = anchor.get())
        a->removeComponentListener (this);

    parent = nullptr;
    anchor = nullptr;
}

juce::Point<int> CustomDialogWindow::computePosition (int position, juce::Rectangle<int> anchorArea, int w, int h)
{
    const int aw = anchorArea.getWidth();
    const int ah = anchorArea.getHeight();
    const int cx = anchorArea.getX() + (aw - w) / 2;
    const int cy = anchorArea.getY() + (ah - h) / 2;

    switch (position)
    {
        case 0: return { cx - w / 2 - anchorGapPx, cy };
        case 1: return { cx, cy };
        case 2: return { cx + w / 2 + anchorGapPx, cy };
        case 3: return { cx - w / 2 + aw, cy - ah - anchorGapPx };
        case 4: return { cx, cy - ah - anchorGapPx };
        case 5: return { cx + w / 2 - aw, cy - ah - anchorGapPx };
        case 6: return { cx + w / 2 - aw, cy + ah + anchorGapPx };
        case 7: return { cx, cy + ah + anchorGapPx };
        case 8: return { cx - w / 2 + aw, cy + ah + anchorGapPx };
        default: return { cx, cy };
    }
}

juce::BorderSize<int> CustomDialogWindow::getBorderThickness()
{
    // The framework keeps a 1-pixel frame round a window without a native title bar, which
    // would squeeze the content 2 pixels below the size it was laid out for.
    return {};
}

void CustomDialogWindow::inputAttemptWhenModal()
{
    if (closeOnClickOutside)
        exitModalState (0);
}

void CustomDialogWindow::closeButtonPressed()
{
    exitModalState (0);
}

void CustomDialogWindow::componentBeingDeleted (juce::Component& component)
{
    if (&component != parent.get() && &component != anchor.get())
        return;

    if (isCurrentlyModal (false))
    {
        exitModalState (0);
        return;
    }

    // When the component we sit in goes, the framework has already ended our modal state and
    // chosen not to delete us (it hears of the deletion first). Delete ourselves once the
    // parent's destruction is over, as every other way of closing does.
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<CustomDialogWindow> (this)]
    {
        delete window.getComponent();
    });
}
