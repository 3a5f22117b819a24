#pragma once

#include "OwnedMessageBox.h"

#include "source/plugin/PluginContext.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** The header's row of picture buttons: four toggles that switch whole features on and off
    (volume, pan, the filters, pitch), each bound to its host parameter, and Clear All, which
    deletes every delay point once the user confirms. Message thread. */
class ButtonBar : public juce::Component
{
public:
    explicit ButtonBar (PluginContext& context);
    ~ButtonBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** A quarter of the background picture's width: 287 pixels. */
    int getPreferredWidth() const;

    /** Asks "Ok"/"Cancel" in a message box; "Ok" deletes every delay point, if the context is
        still there. A box still open from an earlier click closes. */
    void confirmAndClearAllDelayPoints();

    juce::DrawableButton& getVolumeButton() noexcept { return volumeButton; }
    juce::DrawableButton& getPanButton() noexcept { return panButton; }
    juce::DrawableButton& getFilterButton() noexcept { return filterButton; }
    juce::DrawableButton& getPitchButton() noexcept { return pitchButton; }
    juce::DrawableButton& getClearButton() noexcept { return clearButton; }
    const OwnedMessageBox& getMessageBox() const noexcept { return messageBox; }

    /** A button of the bar: its name, pictures, the switch it is bound to and its tooltip. */
    struct ButtonDescription
    {
        const char* name;
        const char* offPicture;
        const char* onPicture;
        std::optional<flat::ParameterType> parameter; // none: Clear All
        const char* tooltip;
    };

    static const std::vector<ButtonDescription>& getButtonDescriptions();

private:
    juce::WeakReference<PluginContext> context;
    juce::Image background;
    juce::DrawableButton volumeButton, panButton, filterButton, pitchButton, clearButton;
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> attachments;
    OwnedMessageBox messageBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonBar)
};
