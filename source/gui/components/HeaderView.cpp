/*
 * Draws the header strip and wires the logo button's long press to the hidden menu. The button
 * bypasses the normal press handling: mouseDown records the press time and starts the timer,
 * mouseUp stops it, and timerCallback waits out any time still left before running onLongPress
 * once.
 */
#include "HeaderView.h"

#include "MakerContact.h"
#include "Palette.h"
#include "SecretMenu.h"

#include "BinaryData.h"

#include <algorithm>
#include <cmath>

// Built once during static initialisation by joining the text with the support address.
const juce::String HeaderView::welcomeTooltip =
    juce::String ("Welcome to Quivet Delay! I hope it inspires outstanding and creative sounds in your music. If you "
                  "have a problem with the plug-in, please write to me at ")
    + MakerContact::supportEmail
    + ". You are also welcome to join our growing online community of Quivet Delay users. Happy delaying! Hallek";

HeaderView::LongPressDrawableButton::LongPressDrawableButton (const juce::String& name, ButtonStyle buttonStyle)
    : juce::DrawableButton (name, buttonStyle)
{
}

HeaderView::LongPressDrawableButton::~LongPressDrawableButton()
{
    // The timer is stopped before the button goes, so no callback can reach a button that is being
    // destroyed.
    stopTimer();
}

void HeaderView::LongPressDrawableButton::mouseDown (const juce::MouseEvent&)
{
    // The button's own press handling stays out: no pressed look, no click.
    pressedAtMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (longPressMs);
}

void HeaderView::LongPressDrawableButton::mouseUp (const juce::MouseEvent&)
{
    stopTimer();
}

void HeaderView::LongPressDrawableButton::timerCallback()
{
    // The framework's timer thread may fire a timer up to its 100-ms polling interval early:
    // the hold is counted from the press itself, and a short one waits for the rest.
    const auto remainingMs = (double) longPressMs - (juce::Time::getMillisecondCounterHiRes() - pressedAtMs);
    // If the timer fires at 950 ms after the press, 50 ms are left and the timer restarts for 50
    // ms; the ceiling and the floor of 1 keep the restart delay at one millisecond or more.
    if (remainingMs > 0.0)
    {
        startTimer (std::max (1, (int) std::ceil (remainingMs)));
        return;
    }

    // Stopped before the callback runs, so the callback happens once even if it opens a menu that
    // stays up.
    stopTimer();
    if (onLongPress)
        onLongPress();
}

HeaderView::HeaderView()
    : logoButton (JucePlugin_Manufacturer, juce::DrawableButton::ImageFitted)
{
    const auto logo = juce::Drawable::createFromImageData (BinaryData::Orrinfold_dsp_logo_png,
                                                           static_cast<std::size_t> (BinaryData::Orrinfold_dsp_logo_pngSize));
    logoButton.setImages (logo.get());
    logoButton.setTooltip (welcomeTooltip);
    logoButton.onLongPress = [this] { SecretMenu::show (logoButton); };
    addAndMakeVisible (logoButton);
}

void HeaderView::paint (juce::Graphics& g)
{
    g.fillAll (Palette::popupFill);
    g.setColour (Palette::headerLine);
    auto bounds = getLocalBounds();
    // The rule is the bottom pixel row; the min keeps a zero-height header from asking for a row
    // it does not have.
    g.drawRect (bounds.removeFromBottom (std::min (1, bounds.getHeight())), 1);
}

void HeaderView::resized()
{
    auto area = getLocalBounds();
    // A 21-pixel margin, the 225-pixel logo, a 21-pixel gap, and whatever remains becomes the
    // content area.
    area.removeFromLeft (21);
    logoButton.setBounds (area.removeFromLeft (225));
    area.removeFromLeft (21);
    contentBounds = area;
}
