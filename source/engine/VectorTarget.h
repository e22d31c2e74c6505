#pragma once

#include <hwy/targets.h>

namespace VectorTarget
{
    /** The vector units choose the widest instruction set of the processor on their first call
        unless it is chosen before; called where a unit is built or prepared, that choice (CPUID
        and a few atomic stores) stays off the audio thread. */
    inline void choose() noexcept
    {
        auto& chosen = hwy::GetChosenTarget();

        if (! chosen.IsInitialized())
            chosen.Update (hwy::SupportedTargets());
    }
}
