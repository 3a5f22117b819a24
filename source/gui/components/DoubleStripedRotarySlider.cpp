#include "DoubleStripedRotarySlider.h"

#include "CustomViewport.h"

#include <cmath>

namespace
{
void setUpKnob (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 100, 20);
}
} // namespace

DoubleStripedRotarySlider::DoubleStripedRotarySlider()
{
    setUpKnob (outerSlider);
    addAndMakeVisible (outerSlider);
    // Added last, so it lies on top.
    setUpKnob (innerSlider);
    addAndMakeVisible (innerSlider);

    outerSlider.setInterceptsMouseClicks (false, false);
    innerSlider.setInterceptsMouseClicks (false, false);
}

bool DoubleStripedRotarySlider::hitsInnerKnob (juce::Rectangle<int> bounds, juce::Point<float> point) noexcept
{
    const auto centreX = static_cast<float> (bounds.getX() + bounds.getWidth() / 2);
    const auto centreY = static_cast<float> (bounds.getY() + bounds.getHeight() / 2);
    return std::hypot (point.x - centreX, point.y - centreY) <= innerRadius;
}

StripedRotarySlider& DoubleStripedRotarySlider::targetFor (const juce::MouseEvent& e)
{
    // Where the button went down: for events without a held button, the event's own position.
    return hitsInnerKnob (getLocalBounds(), e.mouseDownPosition) ? innerSlider : outerSlider;
}

void DoubleStripedRotarySlider::mouseEnter (const juce::MouseEvent& e)
{
    targetFor (e).juce::Slider::mouseEnter (e);
}

void DoubleStripedRotarySlider::mouseExit (const juce::MouseEvent& e)
{
    targetFor (e).juce::Slider::mouseExit (e);
}

void DoubleStripedRotarySlider::mouseDown (const juce::MouseEvent& e)
{
    // This component is the pressed one, so its own flag is the one a viewport looks at.
    CustomViewport::ignoreDragsOf (*this, dragGuard);
    targetFor (e).mouseDown (e);
}

void DoubleStripedRotarySlider::mouseDrag (const juce::MouseEvent& e)
{
    targetFor (e).juce::Slider::mouseDrag (e);
}

void DoubleStripedRotarySlider::mouseUp (const juce::MouseEvent& e)
{
    dragGuard = {};
    targetFor (e).mouseUp (e);
}

void DoubleStripedRotarySlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    targetFor (e).juce::Slider::mouseDoubleClick (e);
}

void DoubleStripedRotarySlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A slider that does not take the wheel (disabled, or its wheel switched off) hands it to
    // its parent, which is this component: pass that one on upwards instead of back down, or
    // the two would hand it to each other until the stack runs out.
    if (forwardingWheel)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const juce::ScopedValueSetter<bool> forwarding (forwardingWheel, true);
    targetFor (e).juce::Slider::mouseWheelMove (e, wheel);
}

void DoubleStripedRotarySlider::resized()
{
    outerSlider.setBounds (getLocalBounds());
    innerSlider.setBounds (getLocalBounds());
}

juce::String DoubleStripedRotarySlider::getTooltip()
{
    return getTooltipAt (getMouseXYRelative().toFloat());
}

juce::String DoubleStripedRotarySlider::getTooltipAt (juce::Point<float> position)
{
    return hitsInnerKnob (getLocalBounds(), position) ? innerSlider.getTooltip() : outerSlider.getTooltip();
}
