#pragma once

/*
    The framework's own connection to the X display, closed and opened again the way a host
    does it when the last plug-in instance goes and another comes. The framework's X11 types stay
    inside the .cpp file.
*/

namespace vym::test
{

/** Closes the framework's display connection and opens a new one; the new connection's address,
    to compare with that of another. Every window of the framework must be closed first. */
const void* reopenFrameworkDisplay();

} // namespace vym::test
