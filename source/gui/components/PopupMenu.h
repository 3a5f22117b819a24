#pragma once

#include "PopupBackgroundComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The editor's own small list popup (not the framework's popup menu): a column of text rows in
    the popups' frame, shown in a modal dialog window below the control that opened it. Pressing
    a row runs its action, then closes the list; Escape or a press outside closes it without
    action. A short-lived builder: fill it, show it once, and it is empty again. Message thread. */
class PopupMenu
{
public:
    /** The list itself: rows stacked from the top inside the frame. */
    class ContentComponent : public PopupBackgroundComponent
    {
    public:
        /** Appends any component as the next row, with its own height at this moment. */
        void addItem (std::unique_ptr<juce::Component> item);

        /** 40 + the sum of the rows' heights: 20 free above the rows and 20 below. */
        int getRequiredHeight() const;

        int getNumItems() const noexcept { return items.size(); }
        juce::Component* getItem (int index) const noexcept { return items[index]; }

        void resized() override;

    private:
        juce::OwnedArray<juce::Component> items;
        std::vector<int> itemHeights; // each row's own height, kept apart from any clipped layout
    };

    /** One text row: filled while the mouse is over it; a press runs the action (which must hold
        what it needs by value or by a reference that outlives the list) and closes the list. */
    class TextItem : public juce::Component
    {
    public:
        TextItem (const juce::String& text, std::function<void()> action);

        void mouseDown (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

        const juce::String text;
        const std::function<void()> action;
    };

    static constexpr int width = 150;
    static constexpr int textRowHeight = 26;

    PopupMenu();
    ~PopupMenu();

    void addItem (const juce::String& text, std::function<void()> action);

    /** Shows the list in a modal window placed below the anchor (centred on it, then moved down by
        the anchor's height and 10 px), as a child of parent when one is given, else on the
        desktop. The window takes the rows. Without rows nothing is shown. */
    void show (juce::Component* anchor, juce::Component* parent);

    bool isEmpty() const noexcept { return content == nullptr; }
    ContentComponent* getContent() const noexcept { return content.get(); }

private:
    std::unique_ptr<ContentComponent> content;

    JUCE_DECLARE_NON_COPYABLE (PopupMenu)
};
