/*
 * Lays out a fixed column: a title, two labelled drop-down fields, and a Close button. Each field
 * opens a list of channel layouts. The field texts are written only in
 * preferredChannelConfigurationChanged; openChooser only asks the configuration to change. The
 * configuration is looked up through the subscriber each time it is needed, so a popup that cannot
 * reach one logs an error and opens nothing.
 */
#include "ChannelConfigurationPopup.h"

#include "Fonts.h"
#include "PopupAnchor.h"
#include "PopupMenu.h"

#include "common/juce/logging/Logging.h"

#include "BinaryData.h"

namespace
{
// The full stack from the top is 20 + 20 + 10 + 20 + 10 + 24 + 10 + 20 + 10 + 24 + 12 + 24 = 204
// px, which fits the popup's 230 px height.
constexpr int marginPx = 20;
constexpr int labelHeightPx = 20;
constexpr int fieldHeightPx = 24;
constexpr int fieldInsetPx = 3;
constexpr int gapPx = 10;
constexpr int gapAboveClosePx = 12;

std::unique_ptr<juce::Drawable> makeDownArrow()
{
    return juce::Drawable::createFromImageData (BinaryData::down_arrow_svg, BinaryData::down_arrow_svgSize);
}

void setUpField (DisplayButton& field)
{
    field.font = Fonts::getRalewayMedium (-1.0f);
    field.icon = makeDownArrow();
    field.setButtonText ("Mono");
}
} // namespace

ChannelConfigurationPopup::ChannelConfigurationPopup (PluginChannelConfiguration& channelConfiguration)
{
    titleLabel.setText ("Channel configuration", juce::dontSendNotification);
    titleLabel.setFont (Fonts::getRobotoBold (0.0f));
    titleLabel.setJustificationType (juce::Justification::topLeft);

    inputLabel.setText ("Input channel format", juce::dontSendNotification);
    inputLabel.setFont (Fonts::getRalewayMedium (-1.0f));
    outputLabel.setText ("Output channel format", juce::dontSendNotification);
    outputLabel.setFont (Fonts::getRalewayMedium (-1.0f));

    setUpField (inputButton);
    setUpField (outputButton);
    // true selects the input side of the configuration, false the output side.
    inputButton.onClick = [this] { openChooser (true); };
    outputButton.onClick = [this] { openChooser (false); };

    closeButton.setButtonText ("Close");
    closeButton.font = Fonts::getRalewayMedium (-1.0f);
    closeButton.justification = juce::Justification::centred;
    closeButton.textMargin = 10;
    closeButton.onClick = [this]
    {
        // Close works only while the popup sits inside a DialogWindow; otherwise the click does
        // nothing.
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
    };

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &inputLabel, &inputButton, &outputLabel,
                                                                  &outputButton, &closeButton })
        addAndMakeVisible (child);

    // The replay fills both fields at once.
    subscribe (channelConfiguration);
}

ChannelConfigurationPopup::~ChannelConfigurationPopup() = default;

void ChannelConfigurationPopup::preferredChannelConfigurationChanged (const zorv::ChannelConfiguration& preferred)
{
    // If no configuration can be reached, the fields keep the text they have.
    if (auto* channelConfiguration = getPluginChannelConfiguration())
    {
        inputButton.setButtonText (channelConfiguration->getChannelSetName (preferred.input, true));
        outputButton.setButtonText (channelConfiguration->getChannelSetName (preferred.output, false));
    }
}

void ChannelConfigurationPopup::openChooser (bool isInput)
{
    auto* channelConfiguration = getPluginChannelConfiguration();
    if (channelConfiguration == nullptr)
    {
        SPDLOG_ERROR ("Failed to get PluginChannelConfiguration");
        return;
    }

    // The rows keep the channel configuration, which outlives the editor, never this popup: the list
    // may still be open while the popup goes.
    PopupMenu menu;
    // The disabled layout is always the first row, followed by the sets available now, in order.
    // Each row's lambda captures its set by value, so it keeps its own copy.
    menu.addItem (channelConfiguration->getChannelSetName (juce::AudioChannelSet::disabled(), isInput),
                  [channelConfiguration, isInput] { channelConfiguration->setPreferredChannelSet (juce::AudioChannelSet::disabled(), isInput); });

    // The sets are read when the list opens, so the list reflects what is available at that
    // moment.
    const auto sets = isInput ? channelConfiguration->getAvailableInputChannelSets()
                              : channelConfiguration->getAvailableOutputChannelSets();
    for (const auto& set : sets)
        menu.addItem (set.getDescription(),
                      [channelConfiguration, set, isInput] { channelConfiguration->setPreferredChannelSet (set, isInput); });

    // The list is anchored to the field that was pressed.
    menu.show (isInput ? &inputButton : &outputButton, PopupAnchor::findFrom (this));
}

void ChannelConfigurationPopup::resized()
{
    // The base class lays out its background before the children are placed.
    PopupBackgroundComponent::resized();

    const int w = getWidth(), h = getHeight();
    // The column is clamped at zero so a popup smaller than its margins gets empty bounds instead
    // of negative ones. At 260 × 230 the fields are 214 px wide at x 23; the input field spans y
    // 80 to 104 and Close spans y 180 to 204.
    juce::Rectangle<int> column { marginPx, marginPx, std::max (w - 2 * marginPx, 0), std::max (h - marginPx, 0) };

    titleLabel.setBounds (column.removeFromTop (labelHeightPx));
    column.removeFromTop (gapPx);
    inputLabel.setBounds (column.removeFromTop (labelHeightPx));
    column.removeFromTop (gapPx);
    inputButton.setBounds (column.removeFromTop (fieldHeightPx).reduced (fieldInsetPx, 0));
    column.removeFromTop (gapPx);
    outputLabel.setBounds (column.removeFromTop (labelHeightPx));
    column.removeFromTop (gapPx);
    outputButton.setBounds (column.removeFromTop (fieldHeightPx).reduced (fieldInsetPx, 0));
    column.removeFromTop (gapAboveClosePx);
    closeButton.setBounds (column.removeFromTop (fieldHeightPx).reduced (fieldInsetPx, 0));
}
