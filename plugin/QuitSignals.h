#pragma once

/*
    The standalone's polite end on Linux: SIGTERM (a desktop logout, kill) and SIGHUP (the
    session or terminal gone) call back on the message thread, where the application ends the
    way its close button does. The signal handler only writes a byte into a pipe, which is safe
    in a signal handler; the message loop watches the pipe's other end.
*/

#include <juce_events/juce_events.h>

#include <csignal>
#include <functional>

class QuitSignals
{
public:
    /** onSignal: called on the message thread once per signal that arrives. */
    explicit QuitSignals (std::function<void()> onSignal);
    /** Gives both signals back their earlier handling. */
    ~QuitSignals();

private:
    void readPipe (int fd);

    std::function<void()> onSignal;
    int readEnd = -1, writeEnd = -1;
    struct sigaction previousTerminate {}, previousHangUp {};

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
