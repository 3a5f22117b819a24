/*
 * Builds and lays out the editor's single view and turns its key commands into timeline changes.
 * The constructor adds the children and ties the settings menu's visibility to the shared
 * settings-menu flag through a value listener. It subscribes the level meter only when the
 * start-up option is on, and links three viewports through one synchronizer. resized cuts the
 * header, the meter, the parameter column, the beats-header strip and the grid area from the
 * bounds in that order, then aligns the viewports once. The size answers add the fixed band above
 * the grid to the grid's own answers.
 */
#include "MainView.h"

#include "common/juce/StartupOptions.h"
#include "common/juce/logging/Logging.h"
#include "source/plugin/SettingsValues.h"

#include "BinaryData.h"

#include <array>

namespace
{
constexpr int defaultParameterSectionHeight = 300;
constexpr int defaultGridHeight = 300;
constexpr int requestedHeightWithoutGrid = 399;
constexpr int minimumHeightWithoutGrid = 249;
constexpr int maximumHeightWithoutGrid = 549;
constexpr int zoomButtonInsetY = 5;
constexpr int zoomButtonMarginRight = 6;
constexpr int zoomButtonGap = 2;

// A grid answer of 300 gives 300 + 70 + 29 = 399. With no answer the fallback is returned as it
// is, not increased.
std::optional<int> plusHeightAboveGrid (std::optional<int> gridAnswer, int fallBack)
{
    return gridAnswer.has_value() ? *gridAnswer + MainView::heightAboveGrid : fallBack;
}

std::unique_ptr<juce::Drawable> makeIcon (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, static_cast<std::size_t> (size));
}

/** What a command shows in a key-mapping editor, and its default key. */
struct CommandDescription
{
    juce::CommandID id;
    const char* name;
    const char* category;
    int keyCode;
    juce::ModifierKeys modifiers;
};

// Built on the first call. getAllCommands reports these IDs and getCommandInfo searches them, so a
// new command needs an entry here and a case in perform.
const std::array<CommandDescription, 4>& commandTable()
{
    static const std::array<CommandDescription, 4> table { {
        { MainView::zoomInCommand, "Zoom In", "Zoom", '+',
          juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier) },
        { MainView::zoomOutCommand, "Zoom Out", "Zoom", '_',
          juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier) },
        { MainView::resetZoomCommand, "Reset Zoom", "Zoom", ')',
          juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier) },
        { MainView::undoCommand, "Undo", "Undo/Redo", 'z', juce::ModifierKeys (juce::ModifierKeys::commandModifier) },
    } };
    return table;
}
} // namespace

// gridViewport is declared before grid, so it already exists when grid is given a reference to it.
MainView::MainView (PluginContext& c)
    : context (c),
      header (c),
      settingsMenu (c),
      grid (c, gridViewport),
      beatsHeader (c),
      parameterColumn (c),
      levelMeter (&LevelMeter::Scale::getDefault(), LevelMeterComponent::Options {})
{
    showLevelMeter = context.getStartupOptions().isOn (StartupOptions::showLevelMeter);

    context.getCommandManager().registerAllCommandsForTarget (this);

    // Keys reach the editor's key mappings only while something inside the editor has the
    // keyboard: a click anywhere in this view gives it the keyboard.
    setWantsKeyboardFocus (true);

    addAndMakeVisible (header);
    addAndMakeVisible (gridViewport);
    addAndMakeVisible (beatsHeader);
    addAndMakeVisible (shadow);
    addAndMakeVisible (settingsMenu);
    addAndMakeVisible (parameterColumn);

    parameterViewport.setViewedComponent (&parameterColumn, false);
    parameterViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    parameterViewport.setScrollBarsShown (false, false, true, false);
    addAndMakeVisible (parameterViewport);

    // Closing clears the shared flag rather than hiding the menu; the listener's callback below
    // does the hiding.
    settingsMenu.setOnClose ([this]
    {
        if (auto& value = settingsMenuListener.getValue(); value.has_value())
            *value = 0; // an integer, read as false
    });
    settingsMenu.setVisible (true);

    settingsMenuListener.callback = [this] (const juce::Value& value)
    {
        settingsMenu.setVisible (static_cast<bool> (value.getValue()));
    };
    settingsMenuListener.listenTo (context.getSettingsValues().settingsMenuOpen);

    // When the option is off, the meter is never added or subscribed, and resized gives it no
    // bounds.
    if (showLevelMeter)
    {
        addAndMakeVisible (levelMeter);
        levelMeter.subscribeTo (context.getLevelMeter());
    }

    // Scrolling the grid moves the beats header only sideways and the parameter column only up and
    // down, so both stay in line with the grid.
    synchronizer.addViewport (gridViewport, CustomViewport::Synchronizer::both);
    synchronizer.addViewport (beatsHeader.getViewport(), CustomViewport::Synchronizer::horizontal);
    synchronizer.addViewport (parameterViewport, CustomViewport::Synchronizer::vertical);

    // Runs through perform at once, so a click acts like the key command, including the
    // size-limits update.
    zoomInButton.onClick = [this] { invokeDirectly (zoomInCommand, false); };
    zoomInButton.setIcon (makeIcon (BinaryData::zoom_in_plus_svg, BinaryData::zoom_in_plus_svgSize));
    addAndMakeVisible (zoomInButton);

    zoomOutButton.onClick = [this] { invokeDirectly (zoomOutCommand, false); };
    zoomOutButton.setIcon (makeIcon (BinaryData::zoom_out_minus_svg, BinaryData::zoom_out_minus_svgSize));
    addAndMakeVisible (zoomOutButton);
}

MainView::~MainView() = default;

void MainView::resized()
{
    auto area = getLocalBounds();

    // The menu takes the full bounds before anything is cut off, so it lies over the header and
    // everything else.
    settingsMenu.setBounds (area);
    header.setBounds (area.removeFromTop (headerHeight));
    shadow.setBounds (0, area.getY(), getWidth(), shadowHeight); // over what lies below, taking nothing

    // Taken before the column, so the meter runs the full height under the header. Without it, an
    // 800 x 500 view gives the column x 0 to 167, the beats header x 167 to 800 at y 70 to 99, and
    // the grid the rest from y 99 down.
    if (showLevelMeter)
        levelMeter.setBounds (area.removeFromRight (levelMeterWidth));

    auto column = area.removeFromLeft (parameterColumnWidth);
    // Drops the band beside the beats header, so the column's first row starts level with the
    // grid.
    column.removeFromTop (beatsHeaderHeight);
    parameterViewport.setBounds (column);
    parameterColumn.setSize (parameterColumnWidth, parameterColumn.getRequestedHeight().value_or (defaultParameterSectionHeight));

    // 29 minus 5 at the top and 5 at the bottom leaves 19, the button size. From the right come a
    // 6-pixel margin, zoom in, a 2-pixel gap, then zoom out.
    auto strip = area.removeFromTop (beatsHeaderHeight);
    beatsHeader.setBounds (strip);
    strip.removeFromTop (zoomButtonInsetY);
    strip.removeFromBottom (zoomButtonInsetY);
    strip.removeFromRight (zoomButtonMarginRight);
    zoomInButton.setBounds (strip.removeFromRight (zoomButtonSize));
    strip.removeFromRight (zoomButtonGap);
    zoomOutButton.setBounds (strip.removeFromRight (zoomButtonSize));

    gridViewport.setBounds (area);
    grid.setSize (grid.getWidth(), grid.getMaximumHeight().value_or (defaultGridHeight));

    // Laying out is no scroll, so the first layout leaves the column and the beats header where
    // they were built; once everything has its size they take the grid's saved position.
    if (! alignedAfterFirstLayout && ! getLocalBounds().isEmpty())
    {
        alignedAfterFirstLayout = true;
        synchronizer.alignTo (gridViewport);
    }
}

std::optional<int> MainView::getRequestedHeight()
{
    return plusHeightAboveGrid (grid.getRequestedHeight(), requestedHeightWithoutGrid);
}

std::optional<int> MainView::getMinimumHeight()
{
    return plusHeightAboveGrid (grid.getMinimumHeight(), minimumHeightWithoutGrid);
}

std::optional<int> MainView::getMaximumHeight()
{
    return plusHeightAboveGrid (grid.getMaximumHeight(), maximumHeightWithoutGrid);
}

std::optional<int> MainView::getMaximumWidth()
{
    // The level meter's column is not counted: with the meter shown the grid's right end stays
    // a little out of reach.
    return parameterColumnWidth + grid.getWidth();
}

//==============================================================================================
juce::ApplicationCommandTarget* MainView::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void MainView::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& command : commandTable())
        commands.add (command.id);
}

void MainView::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    for (const auto& command : commandTable())
    {
        // An unknown ID leaves result untouched.
        if (command.id == commandID)
        {
            result.setInfo (command.name, command.name, command.category, 0);
            result.addDefaultKeypress (command.keyCode, command.modifiers);
            return;
        }
    }
}

bool MainView::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case zoomInCommand:
            zoomBy (zoomStep);
            // After posting the zoom change, asks the context to update the window's size limits.
            context.scheduleSizeLimitsUpdate();
            return true;
        case zoomOutCommand:
            zoomBy (-zoomStep);
            context.scheduleSizeLimitsUpdate();
            return true;
        case resetZoomCommand:
            // Sets the zoom to exactly 1.0 rather than stepping back.
            context.updateTimelineSettings ([] (flat::TimelineSettingsT& t) { t.zoom = 1.0; }, zorv::CallbackStrategy::async);
            return true;
        case undoCommand:
            // Reported as performed, so nothing is undone.
            SPDLOG_INFO ("Silently ignoring undo command.");
            return true;
        default:
            return false;
    }
}

void MainView::zoomBy (double proportion)
{
    // Each step scales the current zoom, so an opposite step does not return to the start. 1.0
    // zoomed in gives 1.2; zoomed out again it gives 1.2 - 0.24 = 0.96.
    context.updateTimelineSettings ([proportion] (flat::TimelineSettingsT& t) { t.zoom = t.zoom + proportion * t.zoom; },
                                    zorv::CallbackStrategy::async);
}
