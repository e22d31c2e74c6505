#pragma once

#include <cstdint>

/** One step of a held-note list or a step sequence. A rest holds -1 and a tie -2 in
    pitch, velocity, channel and offset. */
struct ArpStep
{
    enum Type : int32_t { note = 0, rest = 1, tie = 2 };

    int32_t pitch = -1;
    int32_t velocity = -1;
    int32_t channel = -1;
    int32_t offset = -1;
    int32_t type = -1;

    bool operator== (const ArpStep&) const = default;
};
