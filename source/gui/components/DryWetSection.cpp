/*
 * Builds the dry/wet header control: the constructor loads the background picture and styles the
 * knob and title, setParameter binds the knob to a host parameter, paint draws the background, and
 * resized lays the title and knob out left to right across whatever width is given. The knob does
 * nothing to a parameter until setParameter is called.
 */
#include "DryWetSection.h"

#include "Fonts.h"

#include "BinaryData.h"

#include <algorithm>

// The knob's tooltip holds a typographic apostrophe (U+2019).
const juce::String DryWetSection::knobTooltip = juce::String (juce::CharPointer_UTF8 (
    "Dry/Wet knob: let\xe2\x80\x99s you dial in your preferred dry/wet percentage. The dry/wet acts as a mixer between "
    "the dry and wet signal, by turning the knob clockwise, the dry signal gets attenuated while the wet signal gets "
    "increased."));

const juce::String DryWetSection::titleTooltip =
    "Dry/Wet display and text-box, here you can enter the exact percentage of dry/wet.";

DryWetSection::DryWetSection()
    : background (juce::ImageCache::getFromMemory (BinaryData::dry_wet_background_png,
                                                   BinaryData::dry_wet_background_pngSize))
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The knob's film strip comes from the embedded image data, through the image cache.
    knob.knobImage = juce::ImageCache::getFromMemory (BinaryData::dry_wet_knob_png, BinaryData::dry_wet_knob_pngSize);
    knob.setTextValueSuffix ("%");
    // A fully transparent outline, so the percentage box shows no frame.
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    knob.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd43c74));
    knob.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
    knob.setTooltip (knobTooltip);
    addAndMakeVisible (knob);

    title.setFont (Fonts::getRalewayBold (-2.5f));
    title.setColour (juce::Label::textColourId, juce::Colour (0xff92989c));
    title.setText ("DRY/WET", juce::dontSendNotification);
    title.setTooltip (titleTooltip);
    addAndMakeVisible (title);
}

void DryWetSection::setParameter (TypedParameter& parameter)
{
    // The old binding ends (and stops listening to the knob) before the new one starts.
    attachment.reset();
    // No undo manager is given, so knob moves are not recorded for undo.
    attachment = std::make_unique<juce::SliderParameterAttachment> (parameter, knob, nullptr);
}

void DryWetSection::paint (juce::Graphics& g)
{
    // The picture shrinks to fit a smaller section but is never enlarged beyond its own size.
    g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement (juce::RectanglePlacement::onlyReduceInSize),
                 false);
}

void DryWetSection::resized()
{
    const auto bounds = getLocalBounds();
    auto remaining = bounds.getWidth();

    // Each piece takes what it can from the width left: at 300 px the margin is 9, the title 76
    // and the knob 120 at the right edge (x 180..300); at 50 px the title gets only 41 and the
    // knob none.
    const auto margin = std::min (remaining, 9);
    remaining -= margin;
    const auto titleWidth = std::min (remaining, 76);
    title.setBounds (bounds.getX() + margin, bounds.getY(), titleWidth, bounds.getHeight());
    remaining -= titleWidth;

    const auto knobWidth = std::min (remaining, 120);
    // The knob keeps 5 px clear at top and bottom, its height clamped at zero for sections under
    // 10 px tall.
    knob.setBounds (bounds.getRight() - knobWidth, bounds.getY() + 5, knobWidth, std::max (0, bounds.getHeight() - 10));
}
