#pragma once

#include "BeatsHeader.h"
#include "CustomViewport.h"
#include "GridView.h"
#include "HorizontalDropShadow.h"
#include "MainHeaderView.h"
#include "MainParametersSection.h"
#include "MenuView.h"
#include "RequestedSizeProvider.h"
#include "ScrollbarButton.h"

#include "common/juce/LevelMeterComponent.h"
#include "common/juce/ValueListener.h"
#include "source/plugin/PluginContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's one view: the header, the settings menu over everything, the beats header with
    the two zoom buttons, the grid of rows in its viewport, the column of parameter tiles in a
    second viewport, the optional output level meter and the shadow under the header. It keeps
    the three viewports scrolling in step, shows the settings menu while the instance's shared
    flag is on, answers the editor window's size questions, and is the target of the editor's
    key commands (zoom in, zoom out, reset zoom, undo). Message thread.
*/
class MainView : public juce::Component,
                 public RequestedSizeProvider,
                 public juce::ApplicationCommandTarget
{
public:
    enum CommandIds : juce::CommandID
    {
        zoomInCommand = 1,
        zoomOutCommand = 2,
        resetZoomCommand = 3,
        undoCommand = 4
    };

    explicit MainView (PluginContext& context);
    ~MainView() override;

    void resized() override;

    std::optional<int> getRequestedHeight() override;
    std::optional<int> getMinimumHeight() override;
    std::optional<int> getMaximumHeight() override;
    std::optional<int> getMaximumWidth() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    /** The start-up options' "show_level_meter": on for true or a non-zero integer. */
    bool isLevelMeterShown() const noexcept { return showLevelMeter; }

    MainHeaderView& getHeader() noexcept { return header; }
    MenuView& getSettingsMenu() noexcept { return settingsMenu; }
    CustomViewport& getGridViewport() noexcept { return gridViewport; }
    GridView& getGrid() noexcept { return grid; }
    BeatsHeader& getBeatsHeader() noexcept { return beatsHeader; }
    ScrollbarButton& getZoomInButton() noexcept { return zoomInButton; }
    ScrollbarButton& getZoomOutButton() noexcept { return zoomOutButton; }
    CustomViewport& getParameterViewport() noexcept { return parameterViewport; }
    MainParametersSection& getParameterColumn() noexcept { return parameterColumn; }
    LevelMeterComponent& getLevelMeter() noexcept { return levelMeter; }
    HorizontalDropShadow& getShadow() noexcept { return shadow; }

    static constexpr int headerHeight = 70;
    static constexpr int shadowHeight = 8;
    static constexpr int beatsHeaderHeight = 29;
    static constexpr int parameterColumnWidth = 167;
    static constexpr int levelMeterWidth = 144;
    /** The header and the beats header's band above the grid. */
    static constexpr int heightAboveGrid = headerHeight + beatsHeaderHeight;
    static constexpr int zoomButtonSize = 19;
    static constexpr double zoomStep = 0.2;

private:
    /** Zoom + proportion x zoom, delivered later on the message thread (the context keeps the
        zoom within its limits). */
    void zoomBy (double proportion);

    PluginContext& context;
    MainHeaderView header;
    MenuView settingsMenu;
    CustomViewport gridViewport;
    GridView grid;
    BeatsHeader beatsHeader;
    ScrollbarButton zoomInButton { "Zoom In" };
    ScrollbarButton zoomOutButton { "Zoom Out" };
    CustomViewport parameterViewport;
    MainParametersSection parameterColumn;
    LevelMeterComponent levelMeter;
    HorizontalDropShadow shadow;
    zorv::ValueListener settingsMenuListener;
    bool showLevelMeter = false;
    bool alignedAfterFirstLayout = false;
    // Last, so that it goes first: its subscriptions end before the viewports they watch.
    CustomViewport::Synchronizer synchronizer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainView)
};
