#pragma once

/*
    Takes the entries of dismissed or deleted modal components off the framework's modal stack
    at once, on the message thread, rather than when the framework's own pending update reaches
    them through the message loop.

    The editor holds one as its first member, so that the sweep runs when everything else of
    the editor (its dialogs and notices among it) is gone. In the VST2 wrapper on Linux an
    editor kept alive by an open dialog is deleted on the host's thread as the host closes the
    plug-in; as the wrapper's window goes it starts its own message thread again, which then
    takes the dialog's entry off the stack while the host's thread is still reading the stack
    in the wrapper's close. Swept here first, the stack holds nothing of the editor's by then
    and that thread only reads it.
*/

class ModalStackSweep
{
public:
    ModalStackSweep() = default;
    ~ModalStackSweep() { sweep(); }

    ModalStackSweep (const ModalStackSweep&) = delete;
    ModalStackSweep& operator= (const ModalStackSweep&) = delete;

    /** Removes the ended entries now and calls their callbacks; message thread only. */
    static void sweep();
};
