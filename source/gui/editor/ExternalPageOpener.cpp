#include "ExternalPageOpener.h"

#include <utility>

#if JUCE_LINUX || JUCE_BSD
 #include <unistd.h>
#endif

ExternalPageOpener::~ExternalPageOpener()
{
    stopTimer();
}

juce::File ExternalPageOpener::findOpener ([[maybe_unused]] const juce::String& searchPath)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto folders = juce::StringArray::fromTokens (searchPath, ":", {});

    for (const auto* name : { "xdg-open", "x-www-browser", "sensible-browser" })
        for (const auto& folder : folders)
            if (juce::File::isAbsolutePath (folder))
                if (const auto candidate = juce::File (folder).getChildFile (name);
                    candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
                    return candidate;
   #endif

    return {};
}

void ExternalPageOpener::open (const juce::URL& page, Answer answer)
{
    stopTimer();
    process.reset();
    pending = std::move (answer);

   #if JUCE_LINUX || JUCE_BSD
    const auto opener = findOpener (juce::SystemStats::getEnvironmentVariable ("PATH", {}));
    auto child = std::make_unique<juce::ChildProcess>();

    if (opener == juce::File() || ! child->start (juce::StringArray { opener.getFullPathName(), page.toString (false) }, 0))
    {
        finish (false);
        return;
    }

    process = std::move (child);
    startedAt = juce::Time::getMillisecondCounterHiRes();
    startTimer (pollMilliseconds);
   #else
    finish (page.launchInDefaultBrowser());
   #endif
}

void ExternalPageOpener::timerCallback()
{
    if (process == nullptr)
    {
        stopTimer();
        return;
    }

    if (process->isRunning())
    {
        // Still running: it shows the page itself (a browser started in the foreground).
        if (juce::Time::getMillisecondCounterHiRes() - startedAt >= openerGraceMilliseconds)
            finish (true);
        return;
    }

    finish (process->getExitCode() == 0);
}

void ExternalPageOpener::finish (bool handed)
{
    stopTimer();
    process.reset();

    // The answer may hand over another page; it is taken off first.
    if (auto answer = std::exchange (pending, nullptr))
        answer (handed);
}
