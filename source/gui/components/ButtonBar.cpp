/*
 * Builds the bar of picture buttons. It loads each button's off and on pictures from embedded
 * resources, binds four toggles to host parameters through attachments, and sends Clear All
 * through a confirmation message box. Buttons and descriptions are matched by index: entries 0 to
 * 3 are the toggles in the order volume, pan, filter, pitch, and entry 4 is Clear All. resized
 * lays the buttons out from left to right at fixed sizes, clamped to the width the bar has.
 */
#include "ButtonBar.h"

#include "source/dsp/DelayLineList.h"
#include "source/plugin/TypedParameter.h"

#include "BinaryData.h"

#include <algorithm>

namespace
{
// Returns nullptr when no embedded resource has that name; getNamedResource writes the byte count
// into size.
std::unique_ptr<juce::Drawable> loadDrawable (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    if (data == nullptr)
        return nullptr;
    return juce::Drawable::createFromImageData (data, static_cast<std::size_t> (size));
}

/** Off is the normal picture; on is the picture while held down and while toggled on. */
void setPictures (juce::DrawableButton& button, const ButtonBar::ButtonDescription& description)
{
    const auto off = loadDrawable (description.offPicture);
    const auto on = loadDrawable (description.onPicture);
    button.setImages (off.get(), nullptr, on.get(), nullptr, on.get(), nullptr, nullptr, nullptr);
}
} // namespace

// Built once on first use and shared by every caller. The constructor reads it by position, so
// reordering entries rebinds the buttons. Only the Clear All entry has no parameter.
const std::vector<ButtonBar::ButtonDescription>& ButtonBar::getButtonDescriptions()
{
    static const std::vector<ButtonDescription> buttons {
        { "Volume", "volume_button_off_png", "volume_button_on_png", flat::ParameterType_VolumeEnabled,
          "Enables the volume feature. When disabled, each delay point will be at 100% of the incoming signal." },
        { "Pan", "pan_button_off_png", "pan_button_on_png", flat::ParameterType_PanEnabled,
          "Enables the panning feature. When disabled, all delay points will maintain the panning from the incoming "
          "signal." },
        { "HiLowPass", "hi_low_button_off_png", "hi_low_button_on_png", flat::ParameterType_HiPassLowPassEnabled,
          "Enables the HiPass/LowPass feature. When disabled, all delay points will be playing at the full frequency "
          "spectrum." },
        { "Pitch", "pitch_button_off_png", "pitch_button_on_png", flat::ParameterType_PitchEnabled,
          "Enables the pitch feature. When disabled, no pitch shifting will be applied." },
        { "ClearAll", "clear_all_button_off_png", "clear_all_button_on_png", std::nullopt,
          "Clear All: this button clears every delay point in Quivet Delay. When clicked, a popup will ask you to "
          "confirm." },
    };
    return buttons;
}

// The context is held as a weak reference so that the confirmation callback can tell when it has
// gone.
ButtonBar::ButtonBar (PluginContext& c)
    : context (&c),
      volumeButton ("Volume", juce::DrawableButton::ImageFitted),
      panButton ("Pan", juce::DrawableButton::ImageFitted),
      filterButton ("HiLowPass", juce::DrawableButton::ImageFitted),
      pitchButton ("Pitch", juce::DrawableButton::ImageFitted),
      clearButton ("ClearAll", juce::DrawableButton::ImageFitted)
{
    background = juce::ImageCache::getFromMemory (BinaryData::button_bar_4_background_png,
                                                  BinaryData::button_bar_4_background_pngSize);

    const auto& descriptions = getButtonDescriptions();
    // The order must match the first four description entries, because the loops below index both
    // with the same i.
    juce::DrawableButton* toggles[] = { &volumeButton, &panButton, &filterButton, &pitchButton };
    for (std::size_t i = 0; i < std::size (toggles); ++i)
    {
        setPictures (*toggles[i], descriptions[i]);
        // Each click flips the toggle's state; the attachment made below carries that state to the
        // host parameter.
        toggles[i]->setClickingTogglesState (true);
        addAndMakeVisible (toggles[i]);
        toggles[i]->setTooltip (descriptions[i].tooltip);
    }

    // Clear All does not latch. Each click opens the confirmation again.
    clearButton.onClick = [this] { confirmAndClearAllDelayPoints(); };
    setPictures (clearButton, descriptions[4]);
    clearButton.setClickingTogglesState (false);
    addAndMakeVisible (clearButton);
    clearButton.setTooltip (descriptions[4].tooltip);

    // A toggle without its parameter still flips its own picture, driving nothing.
    for (std::size_t i = 0; i < std::size (toggles); ++i)
        if (auto* parameter = TypedParameter::find (c.getParameters(), *descriptions[i].parameter))
            attachments.push_back (std::make_unique<juce::ButtonParameterAttachment> (*parameter, *toggles[i], nullptr));
}

ButtonBar::~ButtonBar()
{
    // The open box first, then the bindings, then the buttons.
    messageBox.close();
    attachments.clear();
}

void ButtonBar::paint (juce::Graphics& g)
{
    // Stretched to the bar's bounds whatever its aspect ratio.
    g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit),
                 false);
}

void ButtonBar::resized()
{
    const auto bounds = getLocalBounds();
    // The buttons sit 5 px below the top edge, or at the bottom edge when the bar is less than 5
    // px tall.
    const auto top = bounds.getY() + std::min (bounds.getHeight(), 5);
    constexpr int buttonHeight = 37;
    constexpr int buttonWidth = 56;

    // A running left edge over the remaining width; every step is clamped to what is left. A
    // negative step moves the edge back: the switches overlap by 2 pixels.
    auto left = bounds.getX();
    auto remaining = bounds.getWidth();
    auto step = [&] (int amount)
    {
        amount = std::min (amount, remaining);
        left += amount;
        remaining -= amount;
    };
    auto place = [&] (juce::Component& button)
    {
        const auto width = std::min (remaining, buttonWidth);
        button.setBounds (left, top, width, buttonHeight);
        step (width);
    };

    // Traced for a 287-px bar: volume at 5 to 61, back 2 to 59, pan at 59 to 115, filter at 113 to
    // 169, pitch at 167 to 223, forward 7 to 230, and Clear All at 230 to 286, leaving 1 px.
    step (5);
    place (volumeButton);
    step (-2);
    place (panButton);
    step (-2);
    place (filterButton);
    step (-2);
    place (pitchButton);
    step (7);
    place (clearButton);
}

int ButtonBar::getPreferredWidth() const
{
    return background.getWidth() / 4;
}

void ButtonBar::confirmAndClearAllDelayPoints()
{
    OwnedMessageBox::Options options;
    options.title = "Please confirm";
    options.message = "This will delete all your delay points, are you sure?";
    options.buttons = { "Ok", "Cancel" };
    options.icon = juce::MessageBoxIconType::InfoIcon;
    // Index 1, Cancel, is the harmless choice.
    options.harmlessButton = 1;

    // Assigning closes a box still open from an earlier click.
    messageBox = OwnedMessageBox::show (options, [weakContext = context] (int button)
    {
        // Only index 0, "Ok", clears. Cancel and any other result leave the delay points alone.
        if (button != 0)
            return;
        if (auto* alive = weakContext.get())
            alive->getDelayLineList().removeAllDelayLines();
    });
}
