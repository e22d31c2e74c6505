#pragma once

/*
    Another application's window on the test's X display, as a file manager or a sequencer shows
    one: a plain top-level window that takes drops by the XDND protocol, and a pointer driven by
    the XTEST extension. Both use a display connection of their own, apart from the framework's,
    so the events reach the window under test the way a user's input does.

    The target advertises XdndAware (version 5 unless told otherwise), accepts every XdndPosition with a copy, asks for the drop
    as "text/uri-list" when XdndDrop arrives, keeps what the source sends and answers
    XdndFinished. Nothing happens in the background: processEvents() handles what is waiting,
    and the tests call it while they run the message loop. X types stay inside the .cpp file.
*/

#include <memory>
#include <string>
#include <vector>

namespace vym::test
{

class X11DropTarget
{
public:
    /** Opens the display named by DISPLAY and maps the window at the given screen rectangle. */
    X11DropTarget (int x, int y, int width, int height);
    ~X11DropTarget();

    /** False when no display could be opened or it lacks the XTEST extension. */
    bool isOpen() const noexcept;

    /** Handles every event waiting on the connection. */
    void processEvents();

    /** When false, a drop is fetched but XdndFinished is held back until finishDrop(). */
    void setFinishesAtOnce (bool finish) noexcept { finishesAtOnce = finish; }
    /** When false, the target fetches a drop but answers that it did not take it (the accept
        flag of XdndFinished clear), as one that cannot use the data does. */
    void setTakesDrops (bool take) noexcept { takesDrops = take; }
    void finishDrop();
    /** The XDND version the window advertises (5 by default). Before version 5, XdndFinished
        defines no flags: a window of an older version cannot say whether it took the drop,
        though this one sends the accept flag as a target of version 5 would. */
    void setProtocolVersion (long version);

    // The synthetic pointer, in screen pixels (the first button only). Each call returns once
    // the X server has taken the input in.
    void movePointer (int x, int y);
    void pressButton();
    void releaseButton();

    int positions = 0;
    int drops = 0;
    bool offeredUriList = false;
    /** The bytes the source gave for "text/uri-list". */
    std::string droppedData;

private:
    struct Connection;
    std::unique_ptr<Connection> x;
    bool finishesAtOnce = true;
    bool takesDrops = true;
    long protocolVersion = 5;
};

/** The local paths of a "text/uri-list" (lines ended by CR LF, "#" lines are comments), percent
    escapes decoded; an empty list when any line is not a well-formed local "file://" URI, as
    one holding a raw space or a stray "%". */
std::vector<std::string> localPathsOfUriList (const std::string& uriList);

} // namespace vym::test
