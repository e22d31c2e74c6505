#include "PrivateXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vym::test
{

namespace
{
    /** The server writes its display number and a new line once it accepts connections. */
    std::string readDisplayNumber (int fd)
    {
        std::string number;
        pollfd wait { fd, POLLIN, 0 };

        while (::poll (&wait, 1, 10000) > 0)
        {
            char c = 0;

            if (::read (fd, &c, 1) != 1 || c == '\n')
                break;

            number += c;
        }

        return number;
    }
} // namespace

PrivateXServer::PrivateXServer (const char* screen)
{
    int pipeEnds[2] {};

    if (::pipe (pipeEnds) != 0)
        return;

    // The child only calls what is safe between fork and exec: nothing allocates there.
    const auto fd = std::to_string (pipeEnds[1]);
    pid = ::fork();

    if (pid == 0)
    {
        ::close (pipeEnds[0]);
        const auto silent = ::open ("/dev/null", O_WRONLY);
        ::dup2 (silent, STDOUT_FILENO);
        ::dup2 (silent, STDERR_FILENO);
        ::execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen,
                  "-nolisten", "tcp", static_cast<char*> (nullptr));
        ::_exit (127);
    }

    ::close (pipeEnds[1]);
    const auto number = readDisplayNumber (pipeEnds[0]);
    ::close (pipeEnds[0]);

    if (! number.empty())
        ::setenv ("DISPLAY", (":" + number).c_str(), 1);
}

PrivateXServer::~PrivateXServer()
{
    if (pid > 0)
    {
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
    }
}

} // namespace vym::test
