#pragma once

/*
    Hands a page to the program that shows web pages, and tells whether one took it.

    On Linux the desktop's opener is started: the first of "xdg-open", "x-www-browser" and
    "sensible-browser" found on the search path. It took the page when it ends with exit code 0,
    or when it is still running after openerGraceMilliseconds (it shows the page itself), or
    when it was collected by the system before its exit code could be read (a host that ignores
    SIGCHLD). No opener on the path, one that cannot be started, or one that ends with another
    code did not.
    Elsewhere the framework's launch in the default browser answers at once.

    The answer comes on the message thread, once per page, unless another page is handed over
    first or the opener is destroyed first. A program still running is left running, and handed
    to the ChildProcessReaper, which collects it once it ends.
    Message thread only.
*/

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ExternalPageOpener : private juce::Timer
{
public:
    using Answer = std::function<void (bool handed)>;

    explicit ExternalPageOpener (int graceMilliseconds = openerGraceMilliseconds) : grace (graceMilliseconds) {}
    ~ExternalPageOpener() override;

    void open (const juce::URL& page, Answer answer);

    /** The opener program found on a search path (directories joined by ':'), or none. */
    static juce::File findOpener (const juce::String& searchPath);

    static constexpr int openerGraceMilliseconds = 4000;
    static constexpr int pollMilliseconds = 50;

private:
    void timerCallback() override;
    void finish (bool handed);
    void letGo();

    const int grace;
    /** The opener program started and not yet collected, or 0. */
    int process = 0;
    Answer pending;
    double startedAt = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalPageOpener)
};
