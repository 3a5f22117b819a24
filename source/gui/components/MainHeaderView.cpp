/*
 * Lays out the header's content area with the feature button bar on the left, the dry/wet section
 * against the right edge and the Settings button centred in the space between them. The Settings
 * button's toggle state refers to the shared settings-menu value, so a click writes the value and
 * any change to it from elsewhere shows on the button.
 */
#include "MainHeaderView.h"

#include "source/plugin/SettingsValues.h"
#include "source/plugin/TypedParameter.h"

#include "BinaryData.h"

#include <algorithm>

const juce::String MainHeaderView::settingsTooltip = "Opens the Settings menu.";

MainHeaderView::MainHeaderView (PluginContext& context)
    : buttonBar (context),
      settingsButton ("Settings", juce::DrawableButton::ImageFitted)
{
    // Without a DryWet parameter the section is still shown, but no parameter is set on it.
    if (auto* dryWet = TypedParameter::find (context.getParameters(), flat::ParameterType_DryWet))
        dryWetSection.setParameter (*dryWet);
    addAndMakeVisible (dryWetSection);

    const auto off = juce::Drawable::createFromImageData (BinaryData::setting_button_off_png,
                                                          static_cast<std::size_t> (BinaryData::setting_button_off_pngSize));
    const auto on = juce::Drawable::createFromImageData (BinaryData::setting_button_on_png,
                                                         static_cast<std::size_t> (BinaryData::setting_button_on_pngSize));
    // The off picture is the normal look; the on picture is shown while the button is held down
    // and whenever it is toggled on.
    settingsButton.setImages (off.get(), nullptr, on.get(), nullptr, on.get(), nullptr, nullptr, nullptr);

    // The button writes the shared value and shows whatever the value holds: the settings menu
    // closing itself releases the button too.
    settingsButton.setClickingTogglesState (true);
    settingsButton.getToggleStateValue().referTo (context.getSettingsValues().settingsMenuOpen);
    settingsButton.setTooltip (settingsTooltip);

    addAndMakeVisible (settingsButton);
    addAndMakeVisible (buttonBar);
}

void MainHeaderView::resized()
{
    HeaderView::resized();
    const auto content = getContentBounds();
    const auto x = content.getX(), y = content.getY(), w = content.getWidth(), h = content.getHeight();

    // Each step is clamped to the width still left, so no width goes negative. With a 600-pixel
    // area and a 200-pixel bar: 22 margin leaves 578, the bar leaves 378, the 7 margin leaves 371
    // and the 190 dry/wet leaves 181, so the button sits (181 − 56) / 2 = 62 pixels right of the
    // bar.
    auto left = x + std::min (22, w);
    auto remaining = w - std::min (22, w);

    const auto barWidth = std::min (remaining, buttonBar.getPreferredWidth());
    buttonBar.setBounds (left, y + 16, barWidth, 39);
    left += barWidth;
    remaining -= barWidth;

    const auto rightMargin = std::min (7, remaining);
    remaining -= rightMargin;
    const auto dryWetWidth = std::min (190, remaining);
    // Anchored to the right edge less the margin, so it stays there however wide the bar is.
    dryWetSection.setBounds (x + w - rightMargin - dryWetWidth, y, dryWetWidth, h);
    remaining -= dryWetWidth;

    // Centred in the space between the bar and the dry/wet margin, then 5 lower.
    settingsButton.setBounds (left + (remaining - 56) / 2, y + (h - 39) / 2 + 5, 56, 39);
}
