// The arpeggiator's step clock: counting samples against the host's transport
// (host-locked) or on its own (free), and firing a step at each boundary.

#include "ZDJuce_Arpeggiator.h"

#include "engine/SimpleVoice.h"

void ZDJuce_Arpeggiator::setSamplePosition (int64_t position) noexcept
{
    hostCounter = position;
    lockedToHostGrid = stepLength > 0 && position % stepLength == 0;
}

bool ZDJuce_Arpeggiator::countHostLocked() noexcept
{
    auto& c = hostCounter;

    if (! swingOn)
    {
        const bool fire = c == 0;

        // Wrap also when a shorter step (a faster tempo) left the counter beyond it.
        if (++c >= stepLength)
            c = 0;

        return fire;
    }

    if (c == 0 || c == swingOffset)
    {
        ++c;
        return true;
    }

    if (c < 2 * static_cast<int64_t> (stepLength) - 1)
        ++c;
    else
        c = 0;

    return false;
}

bool ZDJuce_Arpeggiator::countFree() noexcept
{
    if (hostCounter > 0)
    {
        freeCounter = static_cast<int32_t> (hostCounter % stepLength);
        hostCounter = 0;
    }

    auto& c = freeCounter;
    const int32_t period = swingOn ? 2 * stepLength : stepLength;

    if (c == 0 || (swingOn && c == swingOffset))
    {
        ++c;
        return true;
    }

    if (c < period - 1)
        ++c;
    else
        c = 0;

    return false;
}

void ZDJuce_Arpeggiator::clockTick() noexcept
{
    if (recording)
        return;

    if (! hostPlaying)
        lockedToHostGrid = false;

    if (state == dawStart && hostPlaying && ! playSteps.empty() && mayRestartByItself())
        running = true;

    if (state == off || ! running || stepLength < 1)
        return;

    if (hostPlaying ? countHostLocked() : countFree())
    {
        stepNoteOn();
        advanceStep();
    }
}

//==============================================================================
