#pragma once

/*
    Tells whether a target took the drop of an external drag the editor started.

    The framework's external drag (juce::DragAndDropContainer::performExternalDragDropOfFiles)
    calls back once the drag is over, but not how it ended. On X11 the answer travels in the XDND
    messages of the framework's display connection: a drag let go where no window accepted it
    ends without a drop; a drop is answered by XdndFinished from the window that got it, and from
    a target of XDND version 5 its accept flag says whether the target took the data. A watch
    installed on that connection (Xlib's event conversion for client messages in both directions,
    which passes the messages on unchanged) follows each drag of a window:

    - its XdndDrop as it leaves, and the window it went to;
    - after its drop, the drag sends nothing more (the framework would otherwise go on moving the
      dropped drag with the next press of the mouse in that window and drop it again elsewhere);
    - only the XdndFinished that answers its drop, from the window the drop went to, reaches the
      framework; another (late, from elsewhere, a second one) would end a drag it does not
      belong to or call back for it.

    Taken: the window the drop went to answered it with the accept flag, speaks XDND version 5
    or later and is no window of this program (the framework's windows accept every drag that
    passes over them, the instrument's own panel too, and answer without the flag). Awaiting an
    answer: the drag was dropped and the target has not answered yet (the framework may call back
    before the answer; it calls back again when it arrives). Everything else is not taken: no
    drop, a drop refused, or answered without the flag (a target of an older version), a later
    drag of the same window, no watch (other systems, or one that could not be installed).

    Message thread only; the messages are followed on whichever thread reads and sends X events.
*/

#include <juce_gui_basics/juce_gui_basics.h>

class ExternalDropWatch
{
public:
    /** Starts watching a drag from the given window (call it just before the drag starts). */
    explicit ExternalDropWatch (juce::ComponentPeer& source);

    enum class Outcome
    {
        notTaken,
        taken,
        awaitingAnswer
    };

    /** Once the framework has called back for the drag: how its drop ended, so far. */
    Outcome outcome() const;

    /** A drop awaiting its answer from a window that is gone (or takes drops no more) will
        never be answered: it is counted as not taken. True when so. The framework's drag still
        holds on until the mouse next lets go in the drag's window (it sends nothing meanwhile). */
    bool abandonIfTargetIsGone() const;

private:
    /** Which drag of this program it is; 0 when it is not watched. */
    juce::uint64 dragNumber = 0;
};
