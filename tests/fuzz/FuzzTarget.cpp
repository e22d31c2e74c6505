// One libFuzzer target; VYM_FUZZ_TARGET names its entry ("patch_reader", "legacy_reader", "host_state").

#include "FuzzEntries.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vym::fuzz::initialise();

    if (vym::fuzz::entryFor (VYM_FUZZ_TARGET) == nullptr)
        std::abort();

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto entry = vym::fuzz::entryFor (VYM_FUZZ_TARGET);
    entry (data, size);
    return 0;
}
