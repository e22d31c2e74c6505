#pragma once

/*
    The steps that the dragged value displays (the stepped displays and the tempo display) share
    at the end of a drag step, a release and a double-click. Message thread only.
*/

class ZDJuce_View;

namespace ValueGestures
{
    /** A press, or a menu choice, on an unlocked display: opens an undo step of its own. */
    void beginUndoStep (ZDJuce_View& view);
    /** Sets v (truncated toward zero on an integer control), repaints and sends the value message. */
    void applyDragStep (ZDJuce_View& view, float v);
    /** Puts a stored value back into the range, repaints and sends "eg,<index>". */
    void endGesture (ZDJuce_View& view);
    /** Resets to the default (which sends the value message), repaints and sends "cg,<value>,<index>". */
    void resetWithChoice (ZDJuce_View& view);
}
