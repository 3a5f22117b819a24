#pragma once

#include "ButtonBar.h"
#include "DryWetSection.h"
#include "HeaderView.h"

#include "source/plugin/PluginContext.h"

/** The header the main view shows: right of the logo, the feature buttons, the Settings button
    and the dry/wet section. The Settings button's toggle state is the instance's shared
    "settings menu open" value, which the main view watches. Message thread. */
class MainHeaderView : public HeaderView
{
public:
    explicit MainHeaderView (PluginContext& context);

    void resized() override;

    ButtonBar& getButtonBar() noexcept { return buttonBar; }
    DryWetSection& getDryWetSection() noexcept { return dryWetSection; }
    juce::DrawableButton& getSettingsButton() noexcept { return settingsButton; }

    static const juce::String settingsTooltip;

private:
    ButtonBar buttonBar;
    DryWetSection dryWetSection;
    juce::DrawableButton settingsButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainHeaderView)
};
