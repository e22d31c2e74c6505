#include "Rand15.h"

namespace
{
    // Constant-initialised: no start-up order issue and no guard on first use.
    constinit Rand15 sharedGenerator;
}

Rand15& Rand15::shared() noexcept
{
    return sharedGenerator;
}
