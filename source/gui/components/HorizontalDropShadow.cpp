#include "HorizontalDropShadow.h"

HorizontalDropShadow::HorizontalDropShadow()
{
    // It lies over the grid's top edge: presses go to what lies below it.
    setInterceptsMouseClicks (false, false);
}

juce::ColourGradient HorizontalDropShadow::makeGradient (float height)
{
    const auto base = juce::Colour (baseColour);
    juce::ColourGradient gradient (base, 0.0f, 0.0f, base.withAlpha ((juce::uint8) 0), 0.0f, height, false);

    // Stops from 0.95 down to 0.05, each at the base alpha times (1 - proportion) squared: the
    // fade is quadratic rather than the plain gradient's linear one.
    for (int i = 0; i < 10; ++i)
    {
        const auto proportion = 0.95 - 0.1 * i;
        const auto remaining = 1.0 - proportion;
        gradient.addColour (proportion, base.withMultipliedAlpha ((float) (remaining * remaining)));
    }
    return gradient;
}

void HorizontalDropShadow::paint (juce::Graphics& g)
{
    g.setGradientFill (makeGradient ((float) getHeight()));
    g.fillAll();
}
