/*
 * Installs an X I/O error handler through XSetIOErrorHandler, looked up at run time in
 * libX11.so.6. On a lost connection it runs the stored callback, then the handler that was in
 * place before; the destructor restores that handler. All of this state lives in file-scope
 * variables, not in the object.
 */
#include "LostDisplay.h"

#include <X11/Xlib.h>

#include <utility>

namespace
{
using SetIOErrorHandler = XIOErrorHandler (*) (XIOErrorHandler);

SetIOErrorHandler setHandler = nullptr;
XIOErrorHandler previousHandler = nullptr;
std::function<void()> keepOnLoss;

// std::exchange empties keepOnLoss before the call, so a repeated call runs nothing.
int connectionLost (Display* display)
{
    // The X library calls this once and ends the process after it returns.
    if (auto keep = std::exchange (keepOnLoss, nullptr))
        keep();

    return previousHandler != nullptr ? previousHandler (display) : 0;
}
} // namespace

LostDisplay::LostDisplay (std::function<void()> onLost)
{
    if (! xlib.open ("libX11.so.6"))
        return;

    setHandler = reinterpret_cast<SetIOErrorHandler> (xlib.getFunction ("XSetIOErrorHandler"));

    if (setHandler == nullptr)
        return;

    keepOnLoss = std::move (onLost);
    previousHandler = setHandler (connectionLost);
}

LostDisplay::~LostDisplay()
{
    // This stays null when the library or the function was not found, so there is nothing to undo.
    if (setHandler == nullptr)
        return;

    setHandler (previousHandler);
    setHandler = nullptr;
    previousHandler = nullptr;
    keepOnLoss = nullptr;
}
