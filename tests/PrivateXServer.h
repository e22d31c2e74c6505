#pragma once

/*
    A virtual X server of the test process's own (Xvfb), with a screen of a chosen size. While
    it runs, DISPLAY names it, so that the windows the process opens from then on appear there,
    and the clicks, key presses and pictures of the process meet no window of another test
    process. Start it before the framework first connects to a display.
*/

#include <sys/types.h>

namespace vym::test
{

class PrivateXServer
{
public:
    /** screen: width x height x depth, as Xvfb takes it ("1920x1080x24"). DISPLAY stays as it
        was when the server cannot be started. */
    explicit PrivateXServer (const char* screen);
    ~PrivateXServer();

    PrivateXServer (const PrivateXServer&) = delete;
    PrivateXServer& operator= (const PrivateXServer&) = delete;

private:
    pid_t pid = -1;
};

} // namespace vym::test
