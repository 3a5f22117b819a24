#include "PopupMenu.h"

#include "Fonts.h"
#include "Palette.h"

#include "common/juce/CustomDialogWindow.h"

namespace
{
constexpr int rowInsetXPx = 11;
constexpr int rowAreaTopPx = 20;
constexpr int rowAreaMarginsPx = 40; // 20 above the rows, 20 below
constexpr int textInsetPx = 20;
constexpr int belowAnchorPosition = 7;
} // namespace

//==============================================================================================
void PopupMenu::ContentComponent::addItem (std::unique_ptr<juce::Component> item)
{
    if (item == nullptr)
        return;
    itemHeights.push_back (item->getHeight());
    addAndMakeVisible (items.add (std::move (item)));
}

int PopupMenu::ContentComponent::getRequiredHeight() const
{
    int height = rowAreaMarginsPx;
    for (const auto itemHeight : itemHeights)
        height += itemHeight;
    return height;
}

void PopupMenu::ContentComponent::resized()
{
    PopupBackgroundComponent::resized();

    const int w = getWidth(), h = getHeight();
    juce::Rectangle<int> rows { rowInsetXPx, rowAreaTopPx, std::max (w - 2 * rowInsetXPx, 0),
                                std::max (h - rowAreaMarginsPx, 0) };
    for (int i = 0; i < items.size(); ++i)
        items[i]->setBounds (rows.removeFromTop (itemHeights[(std::size_t) i]));
}

//==============================================================================================
PopupMenu::TextItem::TextItem (const juce::String& t, std::function<void()> a)
    : text (t), action (std::move (a))
{
    setRepaintsOnMouseActivity (true);
}

void PopupMenu::TextItem::mouseDown (const juce::MouseEvent&)
{
    if (action)
        action();

    // The window closes later, once this press has been handled: the row outlives its action.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void PopupMenu::TextItem::paint (juce::Graphics& g)
{
    // The row the mouse's last event found, not the pointer's live place: the same to the user,
    // and it follows the events the window system delivers rather than a query of the display.
    if (isMouseOverOrDragging (false))
        g.fillAll (Palette::popupRim);

    g.setColour (Palette::white);
    g.setFont (Fonts::getRalewayMedium (-1.0f));
    g.drawText (text, juce::Rectangle<int> (textInsetPx, 0, std::max (getWidth() - 2 * textInsetPx, 0), getHeight()),
                juce::Justification::centredLeft, true);
}

//==============================================================================================
PopupMenu::PopupMenu() = default;
PopupMenu::~PopupMenu() = default;

void PopupMenu::addItem (const juce::String& text, std::function<void()> action)
{
    if (content == nullptr)
        content = std::make_unique<ContentComponent>();

    auto item = std::make_unique<TextItem> (text, std::move (action));
    item->setSize (0, textRowHeight);
    content->addItem (std::move (item));
}

void PopupMenu::show (juce::Component* anchor, juce::Component* parent)
{
    if (content == nullptr)
        return;

    content->setSize (width, content->getRequiredHeight());

    // Otherwise the window's defaults: see-through, closed by Escape or a press outside, not
    // resizable.
    CustomDialogWindow::Options options;
    options.anchor = anchor;
    options.position = belowAnchorPosition;
    options.parent = parent;
    options.dropShadow = false; // the frame draws its own
    CustomDialogWindow::launch (options, std::move (content));
}
