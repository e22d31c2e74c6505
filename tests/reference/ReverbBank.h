#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

// The unit as it was before its speed-up, kept unchanged as the reference of the A/B tests.
namespace reference
{

/**
    One delay line of a reverb bank: a ring of one second plus two samples, written once and read
    once per sample at a fractional distance with Catmull-Rom interpolation.
*/
struct ReverbLine
{
    static constexpr float lineTime = 1.0f;

    /** Allocates a zeroed ring for the rate (Hz, > 0), replacing the previous one. */
    void prepare (float rate);
    void clear() noexcept;
    void release() noexcept;

    /** Writes input, then returns the ring delaySeconds back (clamped to 0 ... one second). */
    float read (float input, float delaySeconds) noexcept;

    std::unique_ptr<float[]> buffer;
    int32_t capacity = 0;
    int32_t writeIndex = 0;
    float sampleRate = 0.0f;
    int32_t maxDelay = 0;
};

// Inline: the bank runs eight of these per sample.
inline float ReverbLine::read (float input, float delaySeconds) noexcept
{
    float* const ring = buffer.get();
    ring[writeIndex] = input;

    float distance = delaySeconds * sampleRate;
    distance = distance < 0.0f ? 0.0f : std::min (distance, static_cast<float> (maxDelay));

    float position = static_cast<float> (writeIndex) - distance;

    if (position < 0.0f)
        position += static_cast<float> (capacity);

    auto i = static_cast<int32_t> (position);
    const float f = position - static_cast<float> (i);

    if (i >= capacity)
        i -= capacity;

    const int32_t iPrevious = i == 0 ? capacity - 1 : i - 1;
    const int32_t iNext = i + 1 >= capacity ? i + 1 - capacity : i + 1;
    const int32_t iAfterNext = i + 2 >= capacity ? i + 2 - capacity : i + 2;

    const float yPrevious = ring[iPrevious];
    const float y0 = ring[i];
    const float y1 = ring[iNext];
    const float y2 = ring[iAfterNext];

    const float c1 = 0.5f * (y1 - yPrevious);
    const float c2 = yPrevious - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 0.5f * (y2 - yPrevious) + 1.5f * (y0 - y1);

    if (++writeIndex >= capacity)
        writeIndex = 0;

    return ((c3 * f + c2) * f + c1) * f + y0;
}

/**
    One channel of the reverb: eight delay lines whose previous outputs are mixed back into their
    inputs through the 8 x 8 Hadamard matrix (Sylvester order) times the decay gain. The line
    lengths are prime numbers of milliseconds (7 ... 31 ms) times 1 + 9 x size, each moved by
    +-(offset + modulation) seconds, the sign alternating from line to line. Line 0 passes a
    damping stage (a one-pole high-pass from 20 Hz up to 2000 Hz for damping 0 ... 1, then a
    one-pole low-pass from 20000 Hz down to 20 Hz for damping 0 ... -1), and 0.35 times its output
    is the bank's result.

    The matrix product is a fast Walsh-Hadamard transform (24 additions instead of 64 terms).
    prepare() allocates (8 x 4 bytes x (rate + 2)); processSample() allocates nothing.
*/
class ReverbBank
{
public:
    static constexpr int lineCount = 8;
    static constexpr std::array<float, lineCount> baseTimes { 0.007f, 0.011f, 0.013f, 0.017f,
                                                              0.019f, 0.023f, 0.029f, 0.031f };
    static constexpr float sizeScale = 9.0f;
    static constexpr float outputGain = 0.35f;

    /** Sets up the lines for the rate in Hz (> 0), then clears them. */
    void prepare (float sampleRate);
    /** Zeroes the lines, the feedback and the damping states. */
    void clear() noexcept;
    void release() noexcept;

    /** size 0 ... 2, decayGain 0 ... 0.35, modulation and offset in seconds, damping -1 ... 1. */
    double processSample (double input, float size, float decayGain, float modulation, float damping,
                          float offset) noexcept;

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

    std::array<ReverbLine, lineCount> lines;
    OnePole lowPass;  // second damping stage
    OnePole highPass; // first damping stage (its low-pass output is subtracted)
    /** The line outputs of the previous sample, line 0 after damping. */
    std::array<float, lineCount> feedback {};
};
} // namespace reference
