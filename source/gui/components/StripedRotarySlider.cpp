/*
 * Draws a film-strip knob by choosing one square frame of the strip for the current value. It also
 * suspends viewport drags between mouse down and mouse up. The static helpers compute the frame
 * count, frame index and destination that paint combines.
 */
#include "StripedRotarySlider.h"

#include "CustomViewport.h"

#include <algorithm>
#include <cmath>

void StripedRotarySlider::mouseDown (const juce::MouseEvent& e)
{
    // The guard holds until mouseUp resets it, so the enclosing viewport ignores this drag while
    // the button is down.
    CustomViewport::ignoreDragsOf (*this, dragGuard);
    juce::Slider::mouseDown (e);
}

void StripedRotarySlider::mouseUp (const juce::MouseEvent& e)
{
    dragGuard = {};
    juce::Slider::mouseUp (e);
}

void StripedRotarySlider::paint (juce::Graphics& g)
{
    const auto numFrames = getNumFrames (knobImage.getWidth(), knobImage.getHeight());
    if (numFrames == 0)
        return;

    const auto layout = getLookAndFeel().getSliderLayout (*this);
    const auto frame = getFrameIndex (numFrames, valueToProportionOfLength (getValue()), inverted);
    const auto destination = getFrameDestination (layout.sliderBounds);
    const auto side = knobImage.getWidth();

    // The source starts at frame * width because the frames are squares of the picture's width
    // stacked downward.
    g.drawImage (knobImage, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 0, frame * side, side, side, false);
}

int StripedRotarySlider::getNumFrames (int imageWidth, int imageHeight) noexcept
{
    const auto shorter = std::min (imageWidth, imageHeight);
    if (shorter < 1)
        return 0;
    return std::max (imageWidth, imageHeight) / shorter;
}

int StripedRotarySlider::getFrameIndex (int numFrames, double proportion, bool inverted) noexcept
{
    if (numFrames < 1)
        return 0;
    if (inverted)
        proportion = 1.0 - proportion;
    // Out of 0..1 or not a number (a slider without a range): the nearest end.
    proportion = std::isnan (proportion) ? 0.0 : std::clamp (proportion, 0.0, 1.0);
    // For example, 61 frames at proportion 0.5 give round(60 * 0.5) = 30; inverted, 0.25 becomes
    // 0.75 and gives 45.
    return juce::roundToInt (static_cast<double> (numFrames - 1) * proportion);
}

juce::Rectangle<int> StripedRotarySlider::getFrameDestination (juce::Rectangle<int> bounds) noexcept
{
    const auto side = std::min (bounds.getWidth(), bounds.getHeight());
    return { bounds.getRight() - side, bounds.getY(), side, bounds.getHeight() };
}
