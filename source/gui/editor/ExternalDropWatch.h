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
    - once dropped, the drag is over for the framework, which is told so at once (it would
      otherwise hold on to the drag until the answer, take the next press of the mouse in that
      window for the dropped drag, and let go of the pointer under a press the musician holds);
      the watch alone awaits the answer, and the drag sends nothing more;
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
        never be answered: it is counted as not taken. True when so. The framework let go of the
        drag at its drop, so the next drag can start at once. */
    bool abandonIfTargetIsGone() const;

private:
    /** Which drag of this program it is; 0 when it is not watched. */
    juce::uint64 dragNumber = 0;
};
