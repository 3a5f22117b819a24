/*
 * Turns mouse gestures on a handle into calls on the point list or on the callbacks the row sets.
 * mouseDown records the handle's bounds and the precision flag and opens the drag guard. It may
 * also remove the point, duplicate it or open the menu at once. mouseDrag hands plain drags to the
 * drag callback only while that guard is active, and mouseUp closes the guard and forgets the
 * copy. An Option-drag after a duplicating press is reissued through forwardMouseDrag without the
 * alt flag, so it reaches the plain-drag branch.
 */
#include "DelayLinePointBase.h"

#include "source/gui/components/ContextMenu.h"
#include "source/gui/components/CustomViewport.h"
#include "source/gui/components/PopupAnchor.h"

#include "source/dsp/DelayLineList.h"

#include "common/juce/logging/Logging.h"

DelayLinePointBase::DelayLinePointBase (int pointId, DelayLineList* pointList)
    : list (pointList),
      id (pointId)
{
}

DelayLinePointBase::~DelayLinePointBase() = default;

void DelayLinePointBase::setOnDrag (DragCallback callback)
{
    onDrag = std::move (callback);
}

void DelayLinePointBase::setOnDoubleClick (DoubleClickCallback callback)
{
    onDoubleClick = std::move (callback);
}

void DelayLinePointBase::setContextMenuFactory (ContextMenuFactory factory)
{
    contextMenuFactory = std::move (factory);
}

//==============================================================================================
void DelayLinePointBase::mouseDown (const juce::MouseEvent& e)
{
    // Kept for the whole gesture: the drag callback measures from these bounds, not from wherever
    // the row has since moved the handle.
    boundsAtMouseDown = getBoundsInParent();

    // The enclosing viewport must not scroll while a point is dragged; a press whose release
    // was lost ends that gesture first.
    CustomViewport::ignoreDragsOf (*this, dragGuard);

    // Read only at the press, so letting go of Command mid-drag keeps the precision of the
    // gesture.
    precisionMode = e.mods.isCommandDown();

    if (e.mods.isRightButtonDown())
    {
        // The removal tells the rows at once, and the row destroys this handle: it is the last
        // thing done here, nothing of the handle is touched after it.
        if (e.mods.isCtrlDown())
        {
            // Without a list there is nothing to remove from, and the press does nothing.
            if (list != nullptr)
                list->removeDelayLine (id);
        }
        else
        {
            showContextMenu();
        }
    }
    else if (e.mods.isLeftButtonDown() && e.mods.isAltDown() && list != nullptr)
    {
        // Remembered so that the following Option-drag is forwarded as a plain drag of the pressed
        // point.
        duplicateId = list->duplicateDelayLine (id);
    }
}

void DelayLinePointBase::mouseDrag (const juce::MouseEvent& e)
{
    // A drag after a right press, or outside a guarded gesture, is dropped here; Option-drags fall
    // through to the branch below.
    if (! e.mods.isRightButtonDown() && ! e.mods.isAltDown() && dragGuard.isActive())
    {
        if (onDrag)
            onDrag (id, boundsAtMouseDown, e, precisionMode);
    }
    else if (e.mods.isLeftButtonDown() && e.mods.isAltDown() && duplicateId >= 0)
    {
        // The pressed point moves as by a plain drag; its copy stays where the press was.
        forwardMouseDrag (e, juce::ModifierKeys::altModifier);
    }
}

void DelayLinePointBase::mouseUp (const juce::MouseEvent&)
{
    // Resetting the guard ends the gesture and lets the viewport take drags again; clearing the id
    // stops later Option-drags from being forwarded.
    dragGuard = {};
    duplicateId = -1;
}

void DelayLinePointBase::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick (id);
}

void DelayLinePointBase::enablementChanged()
{
    // Repaints so the handle switches between its normal and disabled look at once.
    repaint();
}

void DelayLinePointBase::forwardMouseDrag (const juce::MouseEvent& e, juce::ModifierKeys::Flags flagsToRemove)
{
    // Every field is copied from e except the modifiers, so position, drag start and click count
    // stay those of the real drag.
    const juce::MouseEvent copy (e.source, e.position, e.mods.withoutFlags (flagsToRemove), e.pressure, e.orientation,
                                 e.rotation, e.tiltX, e.tiltY, e.eventComponent, e.originalComponent, e.eventTime,
                                 e.mouseDownPosition, e.mouseDownTime, e.getNumberOfClicks(),
                                 e.mouseWasDraggedSinceMouseDown());
    // With Option removed, the copy takes the plain-drag branch instead of coming back to this
    // one.
    mouseDrag (copy);
}

//==============================================================================================
void DelayLinePointBase::showContextMenu()
{
    // Each check logs and returns, so a missing factory, menu or anchor opens nothing.
    if (! contextMenuFactory)
    {
        SPDLOG_ERROR ("No context menu factory set.");
        return;
    }

    auto menu = contextMenuFactory (id);
    if (menu == nullptr)
    {
        SPDLOG_ERROR ("Failed to create context menu.");
        return;
    }

    auto* root = PopupAnchor::findFrom (this);
    if (root == nullptr)
    {
        SPDLOG_ERROR ("Failed to find the root component.");
        return;
    }

    // The handle's bounds are converted into the anchor's coordinates, so the menu points at the
    // handle wherever it sits in the hierarchy.
    ContextMenu::launchAsynchronously (std::move (menu), root->getLocalArea (this, getLocalBounds()), root);
}

const juce::String& DelayLinePointBase::getTooltipText()
{
    // Built once and shared by every handle, so each tooltip request returns the same string.
    static const juce::String text (
        "Left-Click-Drag: moves delay point | Left-Click: creates a new delay point | Option-Left-Click-Drag duplicates "
        "delay point | Command-Click-Drag enters precision mode | Right-Click: opens the delay point menu | "
        "Double-Click: resets delay point | Control-Right-Click: deletes delay point.");
    return text;
}

juce::String DelayLinePointBase::getTooltip()
{
    return getTooltipText();
}
