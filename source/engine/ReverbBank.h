#pragma once

#include "SlicedClear.h"

#include <array>
#include <cstdint>
#include <memory>

/**
    One channel of the reverb: eight delay lines whose previous outputs are mixed back into their
    inputs through the 8 x 8 Hadamard matrix (Sylvester order) times the decay gain. The line
    lengths are prime numbers of milliseconds (7 ... 31 ms) times 1 + 9 x size, each moved by
    +-(offset + modulation) seconds, the sign alternating from line to line. Line 0 passes a
    damping stage (a one-pole high-pass from 20 Hz up to 2000 Hz for damping 0 ... 1, then a
    one-pole low-pass from 20000 Hz down to 20 Hz for damping 0 ... -1), and 0.35 times its output
    is the bank's result.

    Each line is a ring of one second plus two samples, written once and read once per sample at a
    fractional distance with Catmull-Rom interpolation. The eight rings share one block of memory
    and one write index; each ring carries copies of its first two and its last sample around its
    ends, so that the four points of a reading always lie side by side. The eight lines run as
    vector lanes (ReverbLanes), with the same arithmetic, in the same order, as one line at a time.

    The matrix product is a fast Walsh-Hadamard transform (24 additions instead of 64 terms).
    prepare() allocates (8 x 4 bytes x (rate + 5)); processSample() allocates nothing.
*/
class ReverbBank
{
public:
    static constexpr int lineCount = 8;
    static constexpr std::array<float, lineCount> baseTimes { 0.007f, 0.011f, 0.013f, 0.017f,
                                                              0.019f, 0.023f, 0.029f, 0.031f };
    static constexpr float sizeScale = 9.0f;
    static constexpr float outputGain = 0.35f;
    static constexpr float lineTime = 1.0f;

    /** Sets up the lines for the rate in Hz (> 0), then clears them. Should the allocation throw,
        the bank is left as it was. */
    void prepare (float sampleRate);
    /** Zeroes the lines, the feedback and the damping states. */
    void clear() noexcept;
    /** Zeroes the feedback and the damping states and starts zeroing the lines, which clearSlice()
        goes on with. From the next sample on the bank plays as an empty one: what the lines held
        before is read as silence until it has been zeroed or written again. */
    void beginClear() noexcept;
    /** Zeroes more of the lines within the budget in bytes (takes what it used); true once empty. */
    bool clearSlice (size_t& budget) noexcept;
    void release() noexcept;

    /** size 0 ... 2, decayGain 0 ... 0.35, modulation and offset in seconds, damping -1 ... 1. */
    double processSample (double input, float size, float decayGain, float modulation, float damping,
                          float offset) noexcept;

    /** Moves the write index on as that many samples would, writing nothing. Only for a bank whose
        rings have been written whole since they were last emptied. */
    void skip (int64_t samples) noexcept;
    /** Writes each line's value where the next sample goes and moves on, reading nothing. */
    void writeSteady (const std::array<float, lineCount>& values) noexcept;
    /** Positions of a ring: what lies further back than this has been overwritten. */
    int32_t getCapacity() const noexcept { return capacity; }
    /** The longest distance, in samples, a reading reaches back at this size (plus the sweep and
        offset of `spread` seconds either way and the points an interpolation takes). */
    int32_t reach (float size, float spread) const noexcept;

    /** The values the last processSample() wrote into the lines. */
    const std::array<float, lineCount>& lineInputs() const noexcept { return written; }

    /** In place: values becomes H x values, H the 8 x 8 Hadamard matrix in natural order. */
    static void hadamardTransform (std::array<float, lineCount>& values) noexcept;

private:
    struct OnePole
    {
        /** Recomputes the coefficient only when the frequency has changed. */
        void setFrequency (float hz) noexcept;
        float process (float input) noexcept { return state = state + (input - state) * coefficient; }

        float state = 0.0f;
        float coefficient = 0.0f;
        float cachedFrequency = -1.0f;
        float radiansPerSample = 0.0f;
    };

    float damp (float input, float damping) noexcept;
    /** The next sample goes into the rings: the write index moves on. */
    void advanceWrite() noexcept;

    std::unique_ptr<float[]> rings;
    SlicedClear ringClear;
    int32_t stride = 0;   // floats from one ring to the next
    int32_t capacity = 0; // positions of a ring
    int32_t maxDelay = 0;
    int32_t writeIndex = 0;
    float sampleRate = 0.0f;

    OnePole lowPass;  // second damping stage
    OnePole highPass; // first damping stage (its low-pass output is subtracted)
    /** The line outputs of the previous sample, line 0 after damping. */
    alignas (16) std::array<float, lineCount> feedback {};
    alignas (16) std::array<float, lineCount> written {};
};
