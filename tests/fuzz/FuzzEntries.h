#pragma once

/*
    Entry points of the fuzz targets: each hands one input to a reader of outside data
    (a patch file, a legacy ".vym" file, a host state) on one shared processor, which is
    reset to the same starting state before every input. Afterwards every host parameter
    must be finite and in range, and the sequences and window settings within their
    limits; anything else stops the process with a message (a finding for the fuzzer).

    The same functions run the seed corpus in the normal test run (vym_fuzz_corpus).
*/

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vym::fuzz
{
    using Entry = void (*) (const uint8_t* data, size_t size);

    /** Redirects the home folders into a temporary folder and starts the framework; call once first. */
    void initialise();

    /** Ends what initialise() started (the corpus runner; a fuzzer never calls it). */
    void shutdown();

    void patchReader (const uint8_t* data, size_t size);
    void legacyReader (const uint8_t* data, size_t size);
    void hostStateRestore (const uint8_t* data, size_t size);

    /** The entry of a target name ("patch_reader", "legacy_reader", "host_state"); nullptr if none. */
    Entry entryFor (std::string_view targetName);
} // namespace vym::fuzz
