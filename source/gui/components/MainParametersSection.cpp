/*
 * Builds the column of global-parameter tiles from a fixed table and keeps which tiles are
 * visible, and the column's height, in step with the channel configuration. getTileDescriptions
 * supplies the rows; the constructor looks up each row's parameters, skips rows whose parameters
 * are missing, and makes a dual tile for a row with a second type and a single tile otherwise. A
 * configuration change sets each tile's visibility, then sets the height from the visible count,
 * and resized stacks the visible tiles.
 */
#include "MainParametersSection.h"

#include "DualParameterTile.h"
#include "Palette.h"
#include "SingleParameterTile.h"

#include "BinaryData.h"

namespace
{
// The knob and display tooltips; the volume ones serve Volume, Center and LFE, the pan ones
// Pan, FrontRear and TopBottom. The volume display's holds a tab.
const juce::String volumeKnobTip = "Global volume knob: this lets you attenuate all of the delay points. I recommend "
                                   "positioning your delay points individually first and then fine tuning them all "
                                   "together with the global volume knob.";
const juce::String volumeDisplayTip = "Global volume display:\tdisplays the global volume setting and lets you type in "
                                      "the exact amount.";
const juce::String panKnobTip = "Global pan knob: this lets you move every delay to the Left or Right. I recommend "
                                "positioning your delay points individually first and then fine tuning them all "
                                "together with the global pan knob.";
const juce::String panDisplayTip = "Global pan display: displays the global pan setting, and lets you type in the exact "
                                   "amount. Negative values go the Left and positive values go the Right.";
const juce::String lowPassKnobTip = "Global LowPass rotary: lets you adjust the LowPass frequency of every delay point "
                                    "simultaneously.";
const juce::String hiPassKnobTip = "Global HiPass rotary: lets you adjust the HiPass frequency of every delay point "
                                   "simultaneously.";
const juce::String hiPassDisplayTip = "Global HiPass display: displays the global HiPass setting and lets you enter the "
                                      "exact amount.";
const juce::String lowPassDisplayTip = "Global LowPass display: displays the global LowPass setting and lets you enter "
                                       "the exact amount.";
const juce::String pitchKnobTip = "Global Pitch rotary: lets you adjust the Pitch of every delay point simultaneously.";
const juce::String pitchDisplayTip = "Global pitch display: displays the global pitch setting, and lets you type in the "
                                     "exact amount.";

// A one-parameter row: no second picture and no second type; the fields used only by the dual tile
// keep their defaults.
MainParametersSection::TileDescription single (flat::ParameterType type, const char* knob, const char* title,
                                               juce::Colour colour, const juce::String& knobTip,
                                               const juce::String& displayTip)
{
    MainParametersSection::TileDescription row;
    row.type = type;
    row.knobStrip = knob;
    row.secondKnobStrip = nullptr;
    row.title = title;
    row.colour = colour;
    row.knobTooltip = knobTip;
    row.displayTooltip = displayTip;
    return row;
}

// LowPass is first (the inner knob, the right display and colour, inverted) and HiPass second (the
// outer ring, the left display and colour); each tooltip is paired to match.
MainParametersSection::TileDescription filters()
{
    MainParametersSection::TileDescription row;
    row.type = flat::ParameterType_LowPass;
    row.secondType = flat::ParameterType_HiPass;
    row.knobStrip = "hi_knob_png";
    row.secondKnobStrip = "low_knob_png";
    row.title = "hi_low_title_png";
    row.colour = Palette::hiPassViolet;
    row.rightColour = Palette::lowPassYellow;
    row.knobTooltip = lowPassKnobTip;
    row.secondKnobTooltip = hiPassKnobTip;
    row.displayTooltip = hiPassDisplayTip;
    row.rightDisplayTooltip = lowPassDisplayTip;
    row.firstInverted = true;
    row.secondInverted = false;
    return row;
}

// An unknown resource gives an empty image, so the tile is still built, just without that picture.
juce::Image loadPicture (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    if (data == nullptr)
        return {};
    // The image cache decodes a picture that several tiles share, such as the volume knob used
    // three times, once for as long as it stays cached.
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

const std::vector<MainParametersSection::TileDescription>& MainParametersSection::getTileDescriptions()
{
    // Built on the first call and kept; the order here is the column's order from top to bottom.
    static const std::vector<TileDescription> rows {
        single (flat::ParameterType_Volume, "volume_knob_png", "volume_title_png", Palette::volumeBlue, volumeKnobTip, volumeDisplayTip),
        single (flat::ParameterType_Center, "volume_knob_png", "center_title_png", Palette::volumeBlue, volumeKnobTip, volumeDisplayTip),
        single (flat::ParameterType_LFE, "volume_knob_png", "lfe_title_png", Palette::volumeBlue, volumeKnobTip, volumeDisplayTip),
        single (flat::ParameterType_Pan, "pan_knob_png", "pan_title_png", Palette::panGreen, panKnobTip, panDisplayTip),
        single (flat::ParameterType_FrontRear, "pan_knob_png", "front_rear_title_png", Palette::panGreen, panKnobTip, panDisplayTip),
        single (flat::ParameterType_TopBottom, "pan_knob_png", "top_bottom_title_png", Palette::panGreen, panKnobTip, panDisplayTip),
        filters(),
        single (flat::ParameterType_Pitch, "pitch_knob_png", "pitch_title_png", Palette::pitchPink, pitchKnobTip, pitchDisplayTip),
    };
    return rows;
}

MainParametersSection::MainParametersSection (PluginContext& context)
{
    for (const auto& row : getTileDescriptions())
    {
        // A parameter the context lacks gives a null pointer, and that row is skipped.
        auto* first = TypedParameter::find (context.getParameters(), row.type);
        if (row.secondType.has_value())
        {
            auto* second = TypedParameter::find (context.getParameters(), *row.secondType);
            // A dual tile needs both parameters; if either is missing, no tile is made for the
            // row.
            if (first == nullptr || second == nullptr)
                continue;
            // The column owns the tile through the owned array, whose add returns the pointer that
            // is then made a visible child.
            addAndMakeVisible (tiles.add (std::make_unique<DualParameterTile> (
                *first, *second, loadPicture (row.title), row.colour, row.rightColour, loadPicture (row.knobStrip),
                loadPicture (row.secondKnobStrip), row.firstInverted, row.secondInverted, row.knobTooltip,
                row.secondKnobTooltip, row.displayTooltip, row.rightDisplayTooltip)));
        }
        else if (first != nullptr)
        {
            addAndMakeVisible (tiles.add (std::make_unique<SingleParameterTile> (
                *first, loadPicture (row.knobStrip), loadPicture (row.title), row.colour, row.knobTooltip,
                row.displayTooltip)));
        }
    }

    // Replays the running layout at once: visibility and size are right before the first show.
    subscribe (context.getPluginChannelConfiguration());
}

MainParametersSection::~MainParametersSection()
{
    // The tiles go first; the subscription ends with the subscriber base.
    tiles.clear();
}

void MainParametersSection::channelConfigurationChanged (const zorv::ChannelConfiguration& running)
{
    // A tile is shown only when at least one of its parameters means something for the running
    // layout.
    for (auto* tile : tiles)
        tile->setVisible (tile->hasParameter (running));

    // getRequestedHeight always returns a value here; with five visible tiles it is 750.
    const auto height = *getRequestedHeight();
    // A setSize to the unchanged height would not call resized, so the layout is run directly to
    // place the newly visible set.
    if (height == getHeight())
        resized(); // the same height can still mean other tiles
    else
        setSize (getWidth(), height);
}

std::optional<int> MainParametersSection::getRequestedHeight()
{
    int visible = 0;
    for (auto* tile : tiles)
        if (tile->isVisible())
            ++visible;
    // Hidden tiles do not count: eight tiles with six visible request 900 pixels.
    return tileHeight * visible;
}

void MainParametersSection::resized()
{
    // The left margin is clamped to the width, so a component narrower than 6 pixels gets an empty
    // area rather than a negative one.
    auto area = getLocalBounds().withTrimmedLeft (std::min (leftMargin, getWidth()));
    for (auto* tile : tiles)
        if (tile->isVisible())
            tile->setBounds (area.removeFromTop (tileHeight));
}
