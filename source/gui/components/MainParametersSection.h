#pragma once

#include "ParameterTileBase.h"
#include "RequestedSizeProvider.h"

#include "source/plugin/PluginChannelConfiguration.h"
#include "source/plugin/PluginContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The column of parameter tiles at the left of the editor: one tile per global parameter the
    panel shows, in a fixed order, stacked 150 pixels each, only those whose parameter means
    something for the running channel layout visible. It asks the editor for the height of its
    visible tiles. Message thread. */
class MainParametersSection : public juce::Component,
                              public RequestedSizeProvider,
                              public PluginChannelConfiguration::Subscriber
{
public:
    /** One row of the column: a tile with one parameter, or the filter tile with two (first on
        the inner knob, second on the outer ring). Pictures are embedded resource names. */
    struct TileDescription
    {
        flat::ParameterType type;
        std::optional<flat::ParameterType> secondType;
        const char* knobStrip;
        const char* secondKnobStrip; // dual tile only
        const char* title;
        juce::Colour colour;         // single tile; the dual tile's left (second parameter's) colour
        juce::Colour rightColour;    // dual tile only: the first parameter's
        juce::String knobTooltip;
        juce::String secondKnobTooltip;   // dual tile only
        juce::String displayTooltip;      // the dual tile's left display
        juce::String rightDisplayTooltip; // dual tile only
        bool firstInverted = false;
        bool secondInverted = false;
    };

    /** The column's rows, top to bottom. */
    static const std::vector<TileDescription>& getTileDescriptions();

    explicit MainParametersSection (PluginContext& context);
    ~MainParametersSection() override;

    void resized() override;
    std::optional<int> getRequestedHeight() override;
    void channelConfigurationChanged (const zorv::ChannelConfiguration& running) override;

    const juce::OwnedArray<ParameterTileBase>& getTiles() const noexcept { return tiles; }

    static constexpr int tileHeight = 150;
    static constexpr int leftMargin = 6;

private:
    juce::OwnedArray<ParameterTileBase> tiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainParametersSection)
};
