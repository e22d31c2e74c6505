#include "ReverbBank.h"

#include "ReverbLanes.h"
#include "VectorTarget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
    constexpr float minimumDampingFrequency = 20.0f;
    constexpr float highPassRange = 1980.0f;
    constexpr float lowPassRange = 19980.0f;
    /** Rings start on 64-byte boundaries. */
    constexpr int32_t strideAlignment = 16;

    // The lane code handles exactly eight lines, four per vector.
    static_assert (ReverbLanes::lanes == ReverbBank::lineCount);
}

//==============================================================================
void ReverbBank::OnePole::setFrequency (float hz) noexcept
{
    if (hz == cachedFrequency)
        return;

    cachedFrequency = hz;
    // A one-pole coefficient: at 48000 Hz, 1000 Hz gives 1 - exp(-0.1309) ≈ 0.123.
    coefficient = 1.0f - std::exp (-hz * radiansPerSample);
}

void ReverbBank::prepare (float rate)
{
    VectorTarget::choose();

    // Allocated first, so that a failed allocation leaves the bank as it was.
    const auto newMaxDelay = static_cast<int32_t> (rate * lineTime);
    // Two more than the longest delay, for the interpolation's points beyond it. Example, 48000
    // Hz: maxDelay 48000, capacity 48002, stride that plus ringGuard rounded up to a multiple of
    // 16 floats.
    const int32_t newCapacity = newMaxDelay + 2;
    const int32_t newStride = (newCapacity + ReverbLanes::ringGuard + strideAlignment - 1) / strideAlignment * strideAlignment;
    rings = std::make_unique_for_overwrite<float[]> (static_cast<size_t> (newStride) * lineCount); // clear() zeroes it

    sampleRate = rate;
    maxDelay = newMaxDelay;
    capacity = newCapacity;
    stride = newStride;

    const auto radians = static_cast<float> (2.0 * std::numbers::pi / static_cast<double> (rate));
    lowPass.radiansPerSample = radians;
    highPass.radiansPerSample = radians;
    // The coefficients follow the new rate at the next sample.
    lowPass.cachedFrequency = -1.0f;
    highPass.cachedFrequency = -1.0f;
    clear();
}

void ReverbBank::clear() noexcept
{
    SlicedClear::clearWhole (*this);
}

bool ReverbBank::clearSlice (size_t& budget) noexcept
{
    // One position costs 32 bytes, because it is zeroed in all eight rings at once.
    const auto range = ringClear.next (static_cast<size_t> (writeIndex), static_cast<size_t> (capacity),
                                       lineCount * sizeof (float), budget);
    const auto from = static_cast<int32_t> (range.from);
    const auto to = static_cast<int32_t> (range.to);

    for (int k = 0; k < lineCount; ++k)
        ReverbLanes::zeroPositions (rings.get() + static_cast<ptrdiff_t> (k) * stride, from, to, capacity);

    // Also true once advanceWrite() has finished the clear by wrapping.
    return ! ringClear.isRunning();
}

void ReverbBank::beginClear() noexcept
{
    ringClear.start();
    // ringClear.freshEnd is passed writeIndex + 1, so writing starts again at position 0.
    writeIndex = 0;
    feedback.fill (0.0f);
    written.fill (0.0f);
    lowPass.state = 0.0f;
    highPass.state = 0.0f;
}

void ReverbBank::release() noexcept
{
    rings.reset();
    stride = 0;
    capacity = 0;
    maxDelay = 0;
    writeIndex = 0;
}

void ReverbBank::skip (int64_t samples) noexcept
{
    // Taking samples modulo capacity first keeps the sum small. Example: capacity 48002, index
    // 48000, 5 samples gives 3.
    if (capacity > 0)
        writeIndex = static_cast<int32_t> ((writeIndex + samples % capacity) % capacity);
}

void ReverbBank::writeSteady (const std::array<float, lineCount>& values) noexcept
{
    for (int k = 0; k < lineCount; ++k)
    {
        float* ring = rings.get() + static_cast<ptrdiff_t> (k) * stride;
        ReverbLanes::writePosition (ring, writeIndex, capacity, values[static_cast<size_t> (k)]);
    }

    advanceWrite();
}

void ReverbBank::advanceWrite() noexcept
{
    if (++writeIndex < capacity)
        return;

    // Every position has been written since the rings were last emptied: nothing old is left.
    writeIndex = 0;
    ringClear.finish();
}

int32_t ReverbBank::reach (float size, float spread) const noexcept
{
    // Example, size 2 at 48000 Hz with no spread: 0.031 × 19 = 0.589 s, about 28272 positions plus
    // the taps, capped at capacity.
    const float seconds = baseTimes.back() * (1.0f + sizeScale * size) + spread;
    return std::min (static_cast<int32_t> (std::ceil (seconds * sampleRate)) + ReverbLanes::taps, capacity);
}

void ReverbBank::hadamardTransform (std::array<float, lineCount>& v) noexcept
{
    // Three stages of eight additions or subtractions, unscaled: a pass multiplies a vector's
    // length by √8 ≈ 2.83, so a decayGain of 0.35 gives about 0.99.
    for (int half = 1; half < lineCount; half *= 2)
        for (int start = 0; start < lineCount; start += 2 * half)
            for (int k = start; k < start + half; ++k)
            {
                const float a = v[static_cast<size_t> (k)];
                const float b = v[static_cast<size_t> (k + half)];
                v[static_cast<size_t> (k)] = a + b;
                v[static_cast<size_t> (k + half)] = a - b;
            }
}

float ReverbBank::damp (float input, float damping) noexcept
{
    // Positive damping raises the high-pass: 0.5 gives 20 + 1980 × 0.25 = 515 Hz, with the
    // low-pass at 20000 Hz. Negative damping lowers the low-pass: -0.5 gives 20 + 19980 × 0.25 =
    // 5015 Hz, with the high-pass at 20 Hz.
    const float d = std::clamp (damping, -1.0f, 1.0f);

    const float a = std::max (0.0f, d);
    highPass.setFrequency (a * highPassRange * a + minimumDampingFrequency);
    // The input minus its low-pass is a one-pole high-pass.
    const float thinned = input - highPass.process (input);

    const float b = std::min (1.0f, d + 1.0f);
    lowPass.setFrequency (b * lowPassRange * b + minimumDampingFrequency);
    return lowPass.process (thinned);
}

double ReverbBank::processSample (double input, float size, float decayGain, float modulation, float damping,
                                  float offset) noexcept
{
    ReverbLanes::Step step;
    step.rings = rings.get();
    step.stride = stride;
    step.capacity = capacity;
    step.maxDelay = maxDelay;
    step.writeIndex = writeIndex;
    // While the rings are being emptied, only what was written since is read; this sample's
    // values are written before the readings.
    step.freshEnd = static_cast<int32_t> (ringClear.freshEnd (static_cast<size_t> (writeIndex) + 1, static_cast<size_t> (capacity)));
    step.sampleRate = sampleRate;
    step.input = input;
    step.decayGain = decayGain;
    step.scale = 1.0f + sizeScale * size;
    step.sweep = offset + modulation;
    step.baseTimes = baseTimes.data();
    step.feedback = feedback.data();
    step.written = written.data();
    ReverbLanes::process (step);
    // Only after process(), which writes at the current writeIndex.
    advanceWrite();

    // Only line 0 is damped, in the loop and at the output.
    feedback[0] = damp (feedback[0], damping);
    return static_cast<double> (outputGain * feedback[0]);
}
