/*
 * Builds the editor's root and answers the window's size questions. It installs the shared look as
 * the process default, marks itself as the popup anchor, pushes the first view onto the stack, and
 * then subscribes to the context so tooltip switches reach it. Each size getter forwards to the
 * top view of the stack when that view is a RequestedSizeProvider.
 */
#include "RootView.h"

#include "DelayLookAndFeel.h"
#include "PopupAnchor.h"

RootView::RootView (PluginContext& c, const ViewFactory& makeFirstView)
    : context (c)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&DelayLookAndFeel::getShared());
    PopupAnchor::markAsAnchor (*this);

    addAndMakeVisible (componentStack);

    if (makeFirstView)
        if (auto first = makeFirstView (context))
            componentStack.push (std::move (first));

    // It subscribes only after the stack holds its first view, so the subscription starts with the
    // view already in place.
    subscribe (context);
}

RootView::~RootView()
{
    tooltipWindow.reset();
}

void RootView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void RootView::resized()
{
    componentStack.setBounds (getLocalBounds());
}

RequestedSizeProvider* RootView::topProvider() const
{
    // A top view that is not a RequestedSizeProvider yields null, and every getter then answers
    // with no request.
    return dynamic_cast<RequestedSizeProvider*> (componentStack.top());
}

std::optional<int> RootView::getRequestedHeight()
{
    auto* top = topProvider();
    return top != nullptr ? top->getRequestedHeight() : std::nullopt;
}

std::optional<int> RootView::getRequestedWidth()
{
    auto* top = topProvider();
    return top != nullptr ? top->getRequestedWidth() : std::nullopt;
}

std::optional<int> RootView::getMinimumHeight()
{
    auto* top = topProvider();
    return top != nullptr ? top->getMinimumHeight() : std::nullopt;
}

std::optional<int> RootView::getMaximumHeight()
{
    auto* top = topProvider();
    return top != nullptr ? top->getMaximumHeight() : std::nullopt;
}

std::optional<int> RootView::getMaximumWidth()
{
    auto* top = topProvider();
    return top != nullptr ? top->getMaximumWidth() : std::nullopt;
}

void RootView::tooltipsEnabledChanged (bool enabled)
{
    if (enabled)
    {
        // Turning tooltips on while a window exists keeps that window; turning them off destroys
        // it, and no tooltips show.
        if (tooltipWindow == nullptr)
            tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, tooltipDelayMs);
    }
    else
    {
        tooltipWindow.reset();
    }
}
