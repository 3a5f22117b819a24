/*
 * Adapts JUCE's V4 look to the plugin. It draws slim rounded scrollbar thumbs, uses the plugin's
 * fonts, places wrapped tooltips away from the pointer, and strips call-out boxes of their own
 * frame so that each popup draws its own. One instance is shared through a JUCE singleton that is
 * deleted at shutdown.
 */
#include "DelayLookAndFeel.h"

#include "Fonts.h"
#include "Palette.h"

namespace
{
constexpr float tooltipMaxWidthPx = 400.0f;
} // namespace

DelayLookAndFeel::DelayLookAndFeel()
{
    setColour (juce::ScrollBar::trackColourId, Palette::scrollTrack);
    setColour (juce::ScrollBar::thumbColourId, Palette::scrollThumbId);
    setColour (juce::ScrollBar::backgroundColourId, Palette::scrollTrack);
    // A fully transparent on-background, so a toggled DrawableButton shows only its picture.
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
    setColour (juce::TooltipWindow::backgroundColourId, Palette::popupFill);
    setColour (juce::TooltipWindow::outlineColourId, Palette::popupRim);
    setColour (juce::TooltipWindow::textColourId, Palette::tooltipText);
}

void DelayLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                      bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                      bool isMouseOver, bool isMouseDown)
{
    const auto colour = isMouseOver || isMouseDown ? Palette::thumb.brighter (0.05f) : Palette::thumb;
    // The thumb is inset 2 px on every side. A 50-px thumb is drawn 46 px long, and a thumb under
    // 4 px is drawn 0 px long.
    const float length = static_cast<float> (std::max (thumbSize, 4) - 4);

    const auto thumb = isScrollbarVertical
                           ? juce::Rectangle<float> (static_cast<float> (x + 2),
                                                     static_cast<float> (y + thumbStartPosition + 2),
                                                     static_cast<float> (std::max (width - 4, 0)), length)
                           : juce::Rectangle<float> (static_cast<float> (x + 2 + thumbStartPosition),
                                                     static_cast<float> (y + 2), length,
                                                     static_cast<float> (std::max (height - 4, 0)));
    g.setColour (colour);
    g.fillRoundedRectangle (thumb, 3.0f);
}

int DelayLookAndFeel::getDefaultScrollbarWidth()
{
    // With the 2-px inset on each side, this leaves an 8-px-wide thumb.
    return 12;
}

juce::Font DelayLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return Fonts::getRobotoBold (0.0f);
}

juce::Font DelayLookAndFeel::getLabelFont (juce::Label& label)
{
    // A label inside a slider is a knob's value box.
    if (dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr)
        return Fonts::getRalewayBold (0.0f);
    return juce::LookAndFeel_V4::getLabelFont (label);
}

juce::TextLayout DelayLookAndFeel::makeTooltipLayout (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::left);
    string.append (text, Fonts::getRalewayMedium (-1.0f), colour);

    juce::TextLayout layout;
    // Text wraps at 400 px.
    layout.createLayout (string, tooltipMaxWidthPx);
    return layout;
}

juce::Rectangle<int> DelayLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                         juce::Rectangle<int> parentArea)
{
    // Only the layout's size is used here, so the colour does not matter.
    const auto layout = makeTooltipLayout (tipText, juce::Colours::black);
    const int w = static_cast<int> (layout.getWidth() + 14.0f);
    const int h = static_cast<int> (layout.getHeight() + 6.0f);

    const int centreX = parentArea.getX() + parentArea.getWidth() / 2;
    const int centreY = parentArea.getY() + parentArea.getHeight() / 2;
    // The tip goes to the side of the pointer away from the parent's centre. In a 1000-px-wide
    // parent with the pointer at x 700, the tip starts at 700 - (w + 12). With the pointer at x
    // 300, it starts at 324.
    const int x = screenPos.x > centreX ? screenPos.x - (w + 12) : screenPos.x + 24;
    const int y = screenPos.y > centreY ? screenPos.y - (h + 6) : screenPos.y + 6;

    // expanded (4) adds 8 px each way. The drawing insets of 16 × 12 in drawTooltip then leave the
    // text at least its measured size: width + 6 and height + 2.
    return juce::Rectangle<int> (x, y, w, h).expanded (4).constrainedWithin (parentArea);
}

void DelayLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    // Fills the whole window with 4-px corners; the outline colour is not drawn here.
    g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)),
                            4.0f);

    makeTooltipLayout (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> (8.0f, 6.0f, static_cast<float> (std::max (width - 16, 0)),
                                          static_cast<float> (std::max (height - 12, 0))));
}

void DelayLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&)
{
    // Each popup paints its own frame and shadow.
}

int DelayLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    // A zero border lets the box add no space around the content for a frame or arrow.
    return 0;
}

float DelayLookAndFeel::getCallOutBoxCornerSize (const juce::CallOutBox&)
{
    return 0.0f;
}

const SeparatorComponent::Properties& DelayLookAndFeel::getSeparatorProperties()
{
    // Built once on first call and shared by every separator.
    static const SeparatorComponent::Properties properties { Fonts::getRalewaySemiBold (0.0f),
                                                             Palette::separatorText, Palette::separatorLine };
    return properties;
}

namespace
{
// Deleted with JUCE's other shutdown objects, after every editor that used it has gone.
class SharedDelayLookAndFeel : public DelayLookAndFeel,
                               public juce::DeletedAtShutdown
{
public:
    ~SharedDelayLookAndFeel() override
    {
        // Resets the default look if it is still this one, so the default never refers to a
        // deleted object.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        // Clears the singleton so a later getInstance call does not return the deleted pointer.
        clearSingletonInstance();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedDelayLookAndFeel)
};

JUCE_IMPLEMENT_SINGLETON (SharedDelayLookAndFeel)
} // namespace

DelayLookAndFeel& DelayLookAndFeel::getShared()
{
    // The desktop first: JUCE's shut-down objects go in the reverse order of their making, and
    // the look's destructor asks the desktop for the default look. Made after the look, the
    // desktop would be gone by then and made again, never to be deleted.
    juce::Desktop::getInstance();
    // The first call creates the singleton; later calls return the same one.
    return *SharedDelayLookAndFeel::getInstance();
}
