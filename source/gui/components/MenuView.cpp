#include "MenuView.h"

#include "ChannelConfigurationPopup.h"
#include "DesktopServices.h"
#include "Fonts.h"
#include "MakerContact.h"
#include "MenuColours.h"
#include "PopupAnchor.h"

#include "common/juce/CustomDialogWindow.h"
#include "common/juce/logging/Logging.h"
#include "source/plugin/PluginChannelConfiguration.h"
#include "source/plugin/SettingsValues.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
// Texts with typographic quotation marks are written as UTF-8.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

const char* const subdivisionTip =
    "Lets you choose different subdivisions for the Quivet Delay editor window. The subdivisions do not change the "
    "tempo of the delays, they just help you visualise the beats better and let you snap to grid to the subdivision "
    "of your liking.";
const char* const tempoTip =
    "If \xe2\x80\x9cSync to host\xe2\x80\x9d is enabled, this field will show the tempo of the DAW and the text field "
    "becomes read-only. When \xe2\x80\x9cSync to host\xe2\x80\x9d is disabled you can enter a custom tempo.";
const char* const hostSyncTip =
    "When sync to host is enabled, Quivet Delay will read the BPM and time signature from your DAW and the BPM text "
    "field becomes read-only.";
const char* const snapTip =
    "Snap to grid places the delay points exactly on the vertical lines in the Quivet Delay editor window. You can "
    "change the subdivision with the \xe2\x80\x9cSubdivisions\xe2\x80\x9d function in the settings menu.";
const char* const tooltipsTip = "Enables/disables the popup window tooltips.";
const char* const versionTip =
    "Version info for Quivet Delay. When writing support, please provide this info. Double click to select all info.";

constexpr int channelPopupCentredPosition = 1;

void setUpRowLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (Fonts::getRalewayMedium (-1.0f));
    label.setColour (juce::Label::textColourId, MenuColours::text);
    label.setJustificationType (juce::Justification::centredLeft);
}

void setUpCheckBox (CheckBoxWithLabel& row, const juce::String& text, const juce::String& tip)
{
    row.label.setText (text, juce::dontSendNotification);
    row.label.setTooltip (tip);
    row.button.setTooltip (tip);
}

/** A typed text as a log shows it: one line, no longer than a tempo needs to be. */
juce::String forLog (const juce::String& typed)
{
    constexpr int maxLength = 40;
    auto shown = typed.replaceCharacters ("\r\n\t", "   ");
    return shown.length() > maxLength ? shown.substring (0, maxLength) + "..." : shown;
}
} // namespace

//==============================================================================================
std::optional<double> MenuView::parseTempo (const juce::String& text)
{
    // The framework's number reader: white space skipped, the leading decimal number taken, 0
    // when there is none. It also reads the words inf and nan, which are no tempo.
    const auto bpm = static_cast<double> (text.getFloatValue());
    if (PluginContext::isUsableBpm (bpm))
        return bpm;
    return std::nullopt;
}

juce::String MenuView::formatTempo (double bpm)
{
    // Rounded here: the framework's formatting rounds an exact half to even (120.25 to 120.2).
    const double tenths = bpm * 10.0;
    return juce::String (std::isfinite (tenths) ? std::round (tenths) / 10.0 : bpm, 1);
}

juce::String MenuView::subdivisionText (const flat::GridSettingsT& settings)
{
    auto text = "1/" + juce::String (settings.division);
    if (settings.divisionType == flat::DivisionType_Dotted)
        text << ".";
    else if (settings.divisionType == flat::DivisionType_Triplet)
        text << "t";
    return text;
}

juce::String MenuView::versionText()
{
    // The same definitions the build information of the diagnostics is made of.
    return juce::String (PROJECT_VERSION_STRING) + " | build " + PROJECT_BUILD_NUMBER;
}

juce::String MenuView::aboutTooltip()
{
    return "Link to " + juce::URL (MakerContact::webAddress).getDomain();
}

//==============================================================================================
MenuView::MenuView (PluginContext& pluginContext)
    : versionEditor (juce::String())
{
    setUpRowLabel (subdivisionLabel, "Subdivision");
    subdivisionLabel.setTooltip (subdivisionTip);
    subdivisionValue.label.setTooltip (subdivisionTip);
    subdivisionValue.setWantsKeyboardFocus (true);
    subdivisionValue.onClick = [this] { toggleDivisionMenu(); };

    setUpRowLabel (bpmLabel, "BPM");
    bpmLabel.setTooltip (utf8 (tempoTip));
    bpmEditor.editor.setTooltip (utf8 (tempoTip));
    bpmEditor.editor.setSelectAllWhenFocused (true);
    bpmEditor.editor.onReturnKey = [this] { applyTypedTempo(); };

    setUpCheckBox (syncToHost, "Sync to host", hostSyncTip);
    setUpCheckBox (snapToGrid, "Snap to grid", utf8 (snapTip));
    setUpCheckBox (tooltips, "Tooltips", tooltipsTip);

    // The tick and the shared value follow each other both ways.
    snapToGrid.button.getToggleStateValue().referTo (pluginContext.getSettingsValues().snapToGrid);

    syncToHost.button.onClick = [this]
    {
        if (auto* c = getPluginContext())
            c->setHostSyncEnabled (syncToHost.button.getToggleState(), nullptr);
    };
    tooltips.button.onClick = [this]
    {
        if (auto* c = getPluginContext())
            c->setTooltipsEnabled (tooltips.button.getToggleState());
    };

    channelConfigButton.setButtonText ("Channel config");
    channelConfigButton.font = Fonts::getRalewayMedium (-1.0f);
    channelConfigButton.textMargin = 7;
    channelConfigButton.justification = juce::Justification::centredLeft;
    settingsMenuOpen.referTo (pluginContext.getSettingsValues().settingsMenuOpen);
    channelConfigButton.onClick = [this] { openChannelConfiguration(); };

    setUpRowLabel (aboutLabel, "About");
    aboutLabel.setTooltip (aboutTooltip());
    aboutLink.setTooltip (aboutTooltip());
    aboutLink.iconColour = MenuColours::icon;
    aboutLink.setIcon (BinaryData::external_link_svg, static_cast<std::size_t> (BinaryData::external_link_svgSize));
    const auto linkBackground = juce::ImageCache::getFromMemory (BinaryData::check_button_background_png,
                                                                 BinaryData::check_button_background_pngSize);
    if (linkBackground.isValid())
        aboutLink.background = linkBackground;
    aboutLink.setClickingTogglesState (false); // so its icon always shows
    aboutLink.onClick = []
    {
        if (! DesktopServices::openUrl (juce::URL (MakerContact::webAddress)))
            SPDLOG_ERROR ("Failed to open URL in default browser.");
    };

    versionEditor.setColour (juce::TextEditor::outlineColourId, MenuColours::transparent);
    versionEditor.setColour (juce::TextEditor::focusedOutlineColourId, MenuColours::transparent);
    versionEditor.setColour (juce::TextEditor::backgroundColourId, MenuColours::transparent);
    versionEditor.setColour (juce::TextEditor::textColourId, MenuColours::text);
    versionEditor.setColour (juce::TextEditor::highlightedTextColourId, MenuColours::text);
    versionEditor.setFont (Fonts::getRalewayMedium (-1.0f));
    versionEditor.setReadOnly (true);
    versionEditor.setIndents (4, 1);
    versionEditor.setText (versionText(), false);
    versionEditor.setCaretPosition (0);
    versionEditor.setTooltip (versionTip);

    for (auto* child : std::initializer_list<juce::Component*> {
             &subdivisionLabel, &subdivisionValue, &bpmLabel, &bpmEditor, &snapToGrid, &syncToHost, &tooltips,
             &separator, &aboutLabel, &aboutLink, &channelConfigButton, &versionEditor })
        addAndMakeVisible (child);

    // The replay fills the tempo, subdivision, sync and tooltip rows at once.
    subscribe (pluginContext);

    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

MenuView::~MenuView()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void MenuView::setOnClose (std::function<void()> close)
{
    onClose = nullptr;
    onClose = std::move (close);
}

//==============================================================================================
void MenuView::bpmChanged (bool fromHost, double bpm)
{
    // While host sync is on the field shows the host's tempo and cannot be edited.
    bpmEditor.editor.setText (formatTempo (bpm), false);
    bpmEditor.editor.setReadOnly (fromHost);
    bpmEditor.editor.setEnabled (! fromHost);
}

void MenuView::gridSettingsChanged (const flat::GridSettingsT& settings)
{
    subdivisionValue.label.setText (subdivisionText (settings), juce::dontSendNotification);
}

void MenuView::hostSyncChanged (bool enabled)
{
    syncToHost.button.setToggleState (enabled, juce::dontSendNotification);
}

void MenuView::tooltipsEnabledChanged (bool enabled)
{
    tooltips.button.setToggleState (enabled, juce::dontSendNotification);
}

//==============================================================================================
void MenuView::applyTypedTempo()
{
    if (auto* pluginContext = getPluginContext())
    {
        const auto typed = bpmEditor.editor.getText();
        if (const auto bpm = parseTempo (typed))
        {
            pluginContext->setBpm (*bpm, false, nullptr);
        }
        else
        {
            // The engine cannot use it and a restore would replace it: keep the tempo in force.
            SPDLOG_WARN ("Typed tempo \"{}\" is not a number above 0, keeping {} BPM", forLog (typed),
                         formatTempo (pluginContext->getBpmInForce()));
            showTempoInForce();
        }
    }

    juce::Component::unfocusAllComponents();
}

void MenuView::showTempoInForce()
{
    if (auto* pluginContext = getPluginContext())
        bpmEditor.editor.setText (formatTempo (pluginContext->getBpmInForce()), false);
}

void MenuView::toggleDivisionMenu()
{
    if (divisionMenu != nullptr)
    {
        divisionMenu.reset();
        return;
    }

    auto* pluginContext = getPluginContext();
    if (pluginContext == nullptr)
        return;

    divisionMenu = std::make_unique<DivisionMenu> (*pluginContext);
    divisionMenu->setBounds (getLocalBounds());
    addAndMakeVisible (*divisionMenu);
}

void MenuView::openChannelConfiguration()
{
    if (auto* pluginContext = getPluginContext())
        launchChannelConfiguration (pluginContext->getPluginChannelConfiguration());

    // In every case the menu closes (the integer 0 reads as false; the owner hides the menu).
    settingsMenuOpen = 0;
}

void MenuView::launchChannelConfiguration (PluginChannelConfiguration& configuration)
{
    auto popup = std::make_unique<ChannelConfigurationPopup> (configuration);
    popup->setSize (ChannelConfigurationPopup::width, ChannelConfigurationPopup::height);

    // Without the editor's root above us there is nowhere to show it: it is discarded.
    auto* root = PopupAnchor::findFrom (this);
    if (root == nullptr)
        return;

    // Otherwise the window's defaults: see-through, with a shadow, closed by Escape or a press
    // outside, not resizable.
    CustomDialogWindow::Options options;
    options.anchor = root;
    options.position = channelPopupCentredPosition;
    options.parent = root;
    CustomDialogWindow::launch (options, std::move (popup));
}

//==============================================================================================
void MenuView::mouseDown (const juce::MouseEvent& event)
{
    // Every press in the process's windows comes here, some twice (as our own event and through
    // the global listener); the second finds nothing left to do.
    if (! isVisible())
        return;

    const bool insideDivision = divisionMenu != nullptr
                                && divisionMenu->panelBounds.contains (event.getEventRelativeTo (divisionMenu.get()).getPosition());
    const bool insideMenu = panelBounds.contains (event.getEventRelativeTo (this).getPosition());

    if (insideDivision)
        return;

    divisionMenu.reset();
    if (! insideMenu && onClose)
        onClose();
}

void MenuView::mouseDoubleClick (const juce::MouseEvent& event)
{
    // The version line's tooltip promises that a double click selects all of it, where the
    // framework's editor selects one word. Heard through the global listener, after the editor's
    // own handling.
    if (event.originalComponent == &versionEditor || versionEditor.isParentOf (event.originalComponent))
        versionEditor.selectAll();
}

void MenuView::resized()
{
    const auto origin = getLocalBounds().getPosition();
    const auto place = [origin] (juce::Component& c, int x, int y, int w, int h)
    {
        c.setBounds (juce::Rectangle<int> (x, y, w, h) + origin);
    };

    panelBounds = juce::Rectangle<int> (600, 54, 162, 335) + origin;
    place (subdivisionLabel, 615, 74, 75, 22);
    place (subdivisionValue, 695, 74, 47, 22);
    place (bpmLabel, 615, 111, 75, 22);
    place (bpmEditor, 695, 111, 47, 22);
    place (syncToHost, 620, 148, 122, 22);
    place (snapToGrid, 620, 185, 122, 22);
    place (tooltips, 620, 222, 122, 22);
    place (channelConfigButton, 613, 257, 136, 25);
    place (separator, 620, 295, 122, 1);
    place (aboutLabel, 615, 311, 100, 22);
    place (aboutLink, 720, 311, 22, 22);
    place (versionEditor, 615, 348, 122, 21);

    if (divisionMenu != nullptr)
        divisionMenu->setBounds (getLocalBounds());
}
