/*
 * Paints the drop-down menus' panel inside panelBounds from three pictures loaded from embedded
 * data. The top and bottom slices keep fixed heights, and the middle picture stretches over
 * whatever lies between them.
 */
#include "PopupMenuBase.h"

#include "MenuColours.h"

#include "BinaryData.h"

namespace
{
constexpr int topSliceHeightPx = 18;
constexpr int bottomSliceHeightPx = 24;

void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    if (image.isValid() && ! area.isEmpty())
        g.drawImage (image, area.toFloat());
}
} // namespace

void PopupMenuBase::Rectangle::paint (juce::Graphics& g)
{
    g.fillAll (MenuColours::rule);
}

PopupMenuBase::PopupMenuBase()
    : topImage (juce::ImageCache::getFromMemory (BinaryData::menu_background_top_png,
                                                 BinaryData::menu_background_top_pngSize)),
      middleImage (juce::ImageCache::getFromMemory (BinaryData::menu_background_middle_png,
                                                    BinaryData::menu_background_middle_pngSize)),
      bottomImage (juce::ImageCache::getFromMemory (BinaryData::menu_background_bottom_png,
                                                    BinaryData::menu_background_bottom_pngSize))
{
}

void PopupMenuBase::paint (juce::Graphics& g)
{
    const int px = panelBounds.getX(), py = panelBounds.getY();
    const int pw = panelBounds.getWidth(), ph = panelBounds.getHeight();

    // The top slice takes up to 18 px and the bottom up to 24 px of what remains; the middle gets
    // the rest. A 50 px panel gives 18, 24 and 8 px; a 30 px panel gives 18, 12 and 0 px, and
    // drawStretched skips the empty middle.
    const int top = std::min (ph, topSliceHeightPx);
    drawStretched (g, topImage, { px, py, pw, top });

    const int rest = ph - top;
    const int bottom = std::min (rest, bottomSliceHeightPx);
    drawStretched (g, bottomImage, { px, py + ph - bottom, pw, bottom });

    drawStretched (g, middleImage, { px, py + top, pw, rest - bottom });
}
