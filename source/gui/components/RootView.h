#pragma once

#include "RequestedSizeProvider.h"

#include "common/juce/ComponentStack.h"
#include "source/plugin/PluginContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The root of the editor's views: sets the shared look as the process default, shows the
    views on a stack (the first view at the bottom), answers the editor window's size questions
    from the view on top, owns the tooltip window while tooltips are on, and anchors every
    popup opened beneath it. Message thread. */
class RootView : public juce::Component,
                 public RequestedSizeProvider,
                 public PluginContext::Subscriber
{
public:
    using ViewFactory = std::function<std::unique_ptr<juce::Component> (PluginContext&)>;

    /** Builds the root with the editor's first view made by the factory (none when empty). */
    explicit RootView (PluginContext& context, const ViewFactory& makeFirstView = {});
    ~RootView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::optional<int> getRequestedHeight() override;
    std::optional<int> getRequestedWidth() override;
    std::optional<int> getMinimumHeight() override;
    std::optional<int> getMaximumHeight() override;
    std::optional<int> getMaximumWidth() override;

    void tooltipsEnabledChanged (bool enabled) override;

    zorv::ComponentStack& getComponentStack() noexcept { return componentStack; }
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }

    static constexpr juce::uint32 backgroundColour = 0xff333e48;
    static constexpr int tooltipDelayMs = 700;

private:
    RequestedSizeProvider* topProvider() const;

    PluginContext& context;
    zorv::ComponentStack componentStack;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
};
