#pragma once

#include "CheckButton.h"
#include "PopupMenuBase.h"

#include "source/plugin/PluginContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

/** The drop-down under the settings menu's "Subdivision" row: seven divisions of the bar and
    three division types, each a radio group of check rows. A click writes the choice into the
    context's grid settings; the ticks follow the grid settings, wherever the change came from.
    Laid over the whole settings menu, transparent outside its panel. Message thread. */
class DivisionMenu : public PopupMenuBase,
                     public PluginContext::Subscriber
{
public:
    static constexpr std::array<flat::DivisionType, 3> divisionTypes {
        flat::DivisionType_Normal, flat::DivisionType_Dotted, flat::DivisionType_Triplet
    };

    static constexpr int divisionRadioGroup = 555;
    static constexpr int typeRadioGroup = 999;

    /** "1 bar" for a whole bar, else "1/" and the division. */
    static juce::String divisionText (std::int32_t division);

    /** "Normal", "Dotted", "Triplet". */
    static juce::String typeText (flat::DivisionType type);

    explicit DivisionMenu (PluginContext& context);
    ~DivisionMenu() override;

    void gridSettingsChanged (const flat::GridSettingsT& settings) override;
    void resized() override;

    juce::OwnedArray<CheckButton> divisionButtons;
    juce::OwnedArray<CheckButton> typeButtons;
    PopupMenuBase::Rectangle separator;

private:
    void updateGrid (const PluginContext::GridUpdate& update);

    JUCE_DECLARE_NON_COPYABLE (DivisionMenu)
};
