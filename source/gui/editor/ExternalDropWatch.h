#pragma once

/*
    Tells whether a target took the drop of an external drag the editor started.

    The framework's external drag (juce::DragAndDropContainer::performExternalDragDropOfFiles)
    calls back once the drag is over, but not how it ended. On X11 the answer travels in the XDND
    messages that reach the framework's display connection: a drag let go where no window
    accepted it ends without an XdndFinished; a drop is answered by XdndFinished from the window
    that got it, and from a target of XDND version 5 its accept flag says whether the target took
    the data. A watch installed once on that connection (Xlib's event conversion for client
    messages, which passes every event on unchanged) notes each XdndFinished as it arrives; a
    drag reads the notes when it is over.

    Not taken: no XdndFinished reached the drag's window, it came from a window of this program
    (the framework's windows accept every drag that passes over them, the instrument's own panel
    too), or a target of version 5 or later answered that it did not take the drop. Taken where
    the platform does not say: on other systems, from a target of an older XDND version (whose
    XdndFinished carries no flag), or when the watch could not be installed.

    Message thread only; the notes are also made on whichever thread reads X events.
*/

#include <juce_gui_basics/juce_gui_basics.h>

class ExternalDropWatch
{
public:
    /** Starts watching for the answer to a drag from the given window (call it just before the
        drag starts). */
    explicit ExternalDropWatch (juce::ComponentPeer& source);

    /** Once the drag has ended (from its completion callback): whether a target took the drop. */
    bool dropWasTaken() const;

private:
    juce::uint64 sourceWindow = 0;
    juce::uint64 answersBefore = 0;
    bool watching = false;
};
