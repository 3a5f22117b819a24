#pragma once

#include "DisplayButton.h"
#include "PopupBackgroundComponent.h"
#include "TextButton.h"

#include "source/plugin/PluginChannelConfiguration.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Chooses the instance's preferred input and output layouts. Each field shows the preferred
    layout's name and, when pressed, opens a list of the layouts available at that moment; the
    chosen one is set as preferred, and the field learns of it through the configuration's
    notification like every other subscriber. Shown in a modal dialog window, which owns it;
    "Close" ends that window. Message thread. */
class ChannelConfigurationPopup : public PopupBackgroundComponent,
                                  public PluginChannelConfiguration::Subscriber
{
public:
    static constexpr int width = 260;
    static constexpr int height = 230;

    explicit ChannelConfigurationPopup (PluginChannelConfiguration& configuration);
    ~ChannelConfigurationPopup() override;

    void preferredChannelConfigurationChanged (const zorv::ChannelConfiguration& preferred) override;
    void resized() override;

    juce::Label titleLabel;
    juce::Label inputLabel;
    juce::Label outputLabel;
    DisplayButton inputButton { "Input configuration" };
    DisplayButton outputButton { "Output configuration" };
    TextButton closeButton;

private:
    void openChooser (bool isInput);

    JUCE_DECLARE_NON_COPYABLE (ChannelConfigurationPopup)
};
