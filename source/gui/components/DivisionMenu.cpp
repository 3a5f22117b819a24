#include "DivisionMenu.h"

namespace
{
// The panel sits right under the settings menu's subdivision value.
const juce::Rectangle<int> panelArea { 678, 96, 162, 336 };
const juce::Rectangle<int> contentColumn { 700, 112, 118, 298 };
constexpr int rowHeightPx = 20;
constexpr int rowGapPx = 8;
constexpr int gapAboveRulePx = 8;
constexpr int gapBelowRulePx = 16;
} // namespace

juce::String DivisionMenu::divisionText (std::int32_t division)
{
    return division == 1 ? juce::String ("1 bar") : "1/" + juce::String (division);
}

juce::String DivisionMenu::typeText (flat::DivisionType type)
{
    switch (type)
    {
        case flat::DivisionType_Normal: return "Normal";
        case flat::DivisionType_Dotted: return "Dotted";
        case flat::DivisionType_Triplet: return "Triplet";
    }
    return {};
}

DivisionMenu::DivisionMenu (PluginContext& pluginContext)
{
    for (const auto division : PluginContext::divisions)
    {
        auto* button = divisionButtons.add (std::make_unique<CheckButton>());
        button->setRadioGroupId (divisionRadioGroup);
        button->setButtonText (divisionText (division));
        // Only the row a click turns on writes: the framework also "clicks" the row of the group
        // it turns off, which would first write the old choice again.
        button->onClick = [this, button, division]
        {
            if (button->getToggleState())
                updateGrid ([division] (flat::GridSettingsT& grid) { grid.division = division; });
        };
        addAndMakeVisible (button);
    }

    for (const auto type : divisionTypes)
    {
        auto* button = typeButtons.add (std::make_unique<CheckButton>());
        button->setRadioGroupId (typeRadioGroup);
        button->setButtonText (typeText (type));
        button->onClick = [this, button, type]
        {
            if (button->getToggleState())
                updateGrid ([type] (flat::GridSettingsT& grid) { grid.divisionType = type; });
        };
        addAndMakeVisible (button);
    }

    addAndMakeVisible (separator);

    // The replay ticks the current choice at once.
    subscribe (pluginContext);
}

DivisionMenu::~DivisionMenu() = default;

void DivisionMenu::updateGrid (const PluginContext::GridUpdate& update)
{
    // With the context gone the radio state on screen still moves; nothing else changes.
    if (auto* pluginContext = getPluginContext())
        pluginContext->updateGridSettings (update);
}

void DivisionMenu::gridSettingsChanged (const flat::GridSettingsT& settings)
{
    // A division off the table (such as a stored 3) leaves every division row unticked.
    for (std::size_t i = 0; i < PluginContext::divisions.size(); ++i)
        divisionButtons[(int) i]->setToggleState (settings.division == PluginContext::divisions[i], juce::dontSendNotification);

    for (std::size_t i = 0; i < divisionTypes.size(); ++i)
        typeButtons[(int) i]->setToggleState (settings.divisionType == divisionTypes[i], juce::dontSendNotification);
}

void DivisionMenu::resized()
{
    const auto origin = getLocalBounds().getPosition();
    panelBounds = panelArea + origin;

    auto column = contentColumn + origin;
    for (auto* button : divisionButtons)
    {
        button->setBounds (column.removeFromTop (rowHeightPx));
        column.removeFromTop (rowGapPx);
    }

    column.removeFromTop (gapAboveRulePx);
    separator.setBounds (column.removeFromTop (1));
    column.removeFromTop (gapBelowRulePx);

    for (auto* button : typeButtons)
    {
        button->setBounds (column.removeFromTop (rowHeightPx));
        column.removeFromTop (rowGapPx);
    }
}
