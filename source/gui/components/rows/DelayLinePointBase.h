#pragma once

#include "common/juce/Subscription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DelayLineList;

/** The gestures of a delay point's handle on a timeline row, without painting. The handle
    stands for the point by its id; moving, resetting and opening the menu go to callbacks its
    row sets, removing and duplicating straight to the point list.

    | gesture                                  | effect                                          |
    |------------------------------------------|-------------------------------------------------|
    | left press, then drag                    | drag callback                                   |
    | Command held at the press, then drag     | the same drag with precision (a tenth as far)   |
    | Option + left press                      | the list duplicates the point where it is       |
    | Option + left drag after that press      | drag callback, as without Option (moves the     |
    |                                          | pressed one; the copy stays)                    |
    | right press                              | the point's menu                                |
    | Control + right press                    | the list removes the point                      |
    | double click                             | double-click callback                           |

    Command, Option and Control are `juce::ModifierKeys`' command, alt and ctrl flags (on Linux
    and Windows Command is Ctrl, so Ctrl + right press deletes there). A handle without a
    callback ignores its gesture. Message thread.
*/
class DelayLinePointBase : public juce::Component,
                           public juce::TooltipClient
{
public:
    using DragCallback = std::function<void (int id, juce::Rectangle<int> boundsAtMouseDown, const juce::MouseEvent& e,
                                             bool precision)>;
    using DoubleClickCallback = std::function<void (int id)>;
    using ContextMenuFactory = std::function<std::unique_ptr<juce::Component> (int id)>;

    /** list: the instance's point list, not owned (it outlives the editor). */
    DelayLinePointBase (int id, DelayLineList* list);
    ~DelayLinePointBase() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void enablementChanged() override;
    juce::String getTooltip() override;

    void setOnDrag (DragCallback callback);
    void setOnDoubleClick (DoubleClickCallback callback);
    void setContextMenuFactory (ContextMenuFactory factory);

    int getId() const noexcept { return id; }

    /** Hands a drag to this handle's own mouseDrag as if the given modifier flags had not been
        held: a copy of e equal in every field but its modifiers. */
    void forwardMouseDrag (const juce::MouseEvent& e, juce::ModifierKeys::Flags flagsToRemove);

    /** Opens the point's menu in a call-out box pointing at the handle, anchored at the enclosing
        root view. Each failure is logged and opens nothing. */
    void showContextMenu();

    /** The handle's bounds in its parent at the last mouse-down. */
    juce::Rectangle<int> getBoundsAtMouseDown() const noexcept { return boundsAtMouseDown; }
    bool isPrecisionMode() const noexcept { return precisionMode; }
    /** The copy made by the current Option-press, -1 when there is none. */
    int getDuplicateId() const noexcept { return duplicateId; }
    bool isGestureInProgress() const noexcept { return dragGuard.isActive(); }

    static const juce::String& getTooltipText();

protected:
    DelayLineList* const list;
    const int id;

private:
    DragCallback onDrag;
    DoubleClickCallback onDoubleClick;
    ContextMenuFactory contextMenuFactory;

    juce::Rectangle<int> boundsAtMouseDown;
    bool precisionMode = false;
    tovk::Subscription dragGuard; // from a mouse-down until its mouse-up
    int duplicateId = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayLinePointBase)
};
