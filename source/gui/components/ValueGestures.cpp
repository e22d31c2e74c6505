/*
 * Holds the steps a value gesture on a ZDJuce_View shares. Each step either opens an undo step, or
 * changes the view's value, repaints and announces the change as an action message.
 */
#include "ValueGestures.h"

#include "ActionMessages.h"
#include "ZDJuce_View.h"
#include "core/ParameterUndoManager.h"

#include <cmath>

void ValueGestures::beginUndoStep (ZDJuce_View& view)
{
    // The gesture's values join this step as they come (GUIAttachment).
    if (! view.locked)
    {
        // The Edit ends with this block. Creating it is what opens the new step that the gesture's
        // later values join.
        const ParameterUndoManager::Edit gestureStart { view.undoManager };
    }
}

void ValueGestures::applyDragStep (ZDJuce_View& view, float v)
{
    // trunc drops the fraction toward zero, so 2.7 becomes 2 and -2.7 becomes -2.
    view.setValue (view.continuous ? v : std::trunc (v));
    view.repaint();
    view.sendActionMessage (ActionMessages::valueMessage (view.getParameterValue(), view.parameterIndex));
}

void ValueGestures::endGesture (ZDJuce_View& view)
{
    // The stored value is written directly. For example, with a range of 0 to 10, a stored 12
    // becomes 10.
    if (view.value > view.maxValue)
        view.value = view.maxValue;
    else if (view.value < view.minValue)
        view.value = view.minValue;

    view.repaint();
    view.sendActionMessage (ActionMessages::endGestureMessage (view.parameterIndex));
}

void ValueGestures::resetWithChoice (ZDJuce_View& view)
{
    view.resetToDefault();
    view.repaint();
    view.sendActionMessage (ActionMessages::choiceMessage (view.getParameterValue(), view.parameterIndex));
}
