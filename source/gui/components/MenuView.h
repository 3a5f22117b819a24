#pragma once

#include "CheckBoxWithLabel.h"
#include "DivisionMenu.h"
#include "MenuLabel.h"
#include "MenuTextEditor.h"
#include "PopupMenuBase.h"
#include "TextButton.h"

#include "common/juce/IconButton.h"
#include "source/plugin/PluginContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/** The settings menu: a drop-down panel with the grid subdivision, the own tempo, host sync,
    snap to grid, tooltips, the channel-configuration popup, the link to the maker's web site and
    the version line. It is as large as the main view and transparent outside its panel; the
    owner shows and hides it and gives it the close function. The rows show the context's values
    and every edit goes back through the context's setters.

    It hears every mouse press in the process's windows (a global mouse listener): a press
    outside the panel closes the menu, a press outside an open subdivision menu closes that one.
    Message thread. */
class MenuView : public PopupMenuBase,
                 public PluginContext::Subscriber
{
public:
    explicit MenuView (PluginContext& context);
    ~MenuView() override;

    /** Replaces the function that closes the menu (the owner hides it). */
    void setOnClose (std::function<void()> close);

    void bpmChanged (bool fromHost, double bpm) override;
    void gridSettingsChanged (const flat::GridSettingsT& settings) override;
    void hostSyncChanged (bool enabled) override;
    void tooltipsEnabledChanged (bool enabled) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void resized() override;

    /** Opens the subdivision menu over the whole settings menu, or closes it when open. */
    void toggleDivisionMenu();

    /** Opens the channel-configuration popup centred on the editor and closes this menu. */
    void openChannelConfiguration();

    /** Applies the tempo typed into the field (its Return key). */
    void applyTypedTempo();

    DivisionMenu* getDivisionMenu() const noexcept { return divisionMenu.get(); }

    /** The tempo a typed text stands for: its leading decimal number, read as the framework reads
        numbers, when that is finite and above 0; nothing otherwise. */
    static std::optional<double> parseTempo (const juce::String& text);

    /** A tempo as the field shows it: one decimal, halves rounded away from zero (120.25 shows
        as 120.3). */
    static juce::String formatTempo (double bpm);

    /** "1/" and the division, then "." for dotted or "t" for triplet. */
    static juce::String subdivisionText (const flat::GridSettingsT& settings);

    /** The build's version and build number, as the diagnostics show them: "v2.5.3 | build 386". */
    static juce::String versionText();

    /** "Link to " and the domain of the maker's web address. */
    static juce::String aboutTooltip();

    juce::Label subdivisionLabel;
    MenuLabel subdivisionValue;
    juce::Label bpmLabel;
    MenuTextEditor bpmEditor;
    CheckBoxWithLabel snapToGrid;
    CheckBoxWithLabel syncToHost;
    CheckBoxWithLabel tooltips;
    TextButton channelConfigButton;
    PopupMenuBase::Rectangle separator;
    juce::Label aboutLabel;
    zorv::IconButton aboutLink;
    juce::TextEditor versionEditor;

private:
    void showTempoInForce();
    void launchChannelConfiguration (PluginChannelConfiguration& configuration);

    juce::Value settingsMenuOpen; // shares the context's value, and outlives the context
    std::unique_ptr<DivisionMenu> divisionMenu;
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE (MenuView)
};
