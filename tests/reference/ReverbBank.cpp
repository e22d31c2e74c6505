#include "ReverbBank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The unit as it was before its speed-up, kept unchanged as the reference of the A/B tests.
namespace reference
{

namespace
{
    constexpr float minimumDampingFrequency = 20.0f;
    constexpr float highPassRange = 1980.0f;
    constexpr float lowPassRange = 19980.0f;
}

//==============================================================================
void ReverbLine::prepare (float rate)
{
    // Allocated first, so that a failed allocation leaves the line as it was.
    const auto newMaxDelay = static_cast<int32_t> (rate * lineTime);
    // make_unique<float[]> value-initialises, so the new ring starts zeroed.
    buffer = std::make_unique<float[]> (static_cast<size_t> (newMaxDelay + 2));
    sampleRate = rate;
    maxDelay = newMaxDelay;
    capacity = maxDelay + 2;
    writeIndex = 0;
}

void ReverbLine::clear() noexcept
{
    if (buffer != nullptr)
        std::fill_n (buffer.get(), capacity, 0.0f);

    writeIndex = 0;
}

void ReverbLine::release() noexcept
{
    buffer.reset();
    capacity = 0;
    maxDelay = 0;
    writeIndex = 0;
}

//==============================================================================
void ReverbBank::OnePole::setFrequency (float hz) noexcept
{
    // Skipping an unchanged frequency saves an exp() per sample while damping holds still. Every
    // frequency damp() asks for is at least 20 Hz, so the -1 that prepare() stores always forces a
    // recompute.
    if (hz == cachedFrequency)
        return;

    cachedFrequency = hz;
    coefficient = 1.0f - std::exp (-hz * radiansPerSample);
}

void ReverbBank::prepare (float sampleRate)
{
    for (auto& line : lines)
        line.prepare (sampleRate);

    const auto radians = static_cast<float> (2.0 * std::numbers::pi / static_cast<double> (sampleRate));
    lowPass.radiansPerSample = radians;
    highPass.radiansPerSample = radians;
    // The coefficients follow the new rate at the next sample.
    lowPass.cachedFrequency = -1.0f;
    highPass.cachedFrequency = -1.0f;
    clear();
}

void ReverbBank::clear() noexcept
{
    for (auto& line : lines)
        line.clear();

    feedback.fill (0.0f);
    lowPass.state = 0.0f;
    highPass.state = 0.0f;
}

void ReverbBank::release() noexcept
{
    for (auto& line : lines)
        line.release();
}

void ReverbBank::hadamardTransform (std::array<float, lineCount>& v) noexcept
{
    // Three butterfly stages (half 1, 2, 4) of four pairs each give the 24 additions; for example,
    // {1, 0, ..., 0} becomes all ones. Unnormalised, the output's length is √8 times the input's,
    // so at decayGain 0.35 the loop gain is about 0.99.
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
    const float d = std::clamp (damping, -1.0f, 1.0f);

    const float a = std::max (0.0f, d);
    // Squaring the control makes the sweep finer near 0: damping 0.5 puts the high-pass at 0.25 x
    // 1980 + 20 = 515 Hz, and any negative damping leaves it at 20 Hz.
    highPass.setFrequency (a * highPassRange * a + minimumDampingFrequency);
    const float thinned = input - highPass.process (input);

    // For damping -0.5, b is 0.5 and the low-pass sits at 0.25 x 19980 + 20 = 5015 Hz; for damping
    // 0 or above, b is 1 and it sits at 20000 Hz.
    const float b = std::min (1.0f, d + 1.0f);
    lowPass.setFrequency (b * lowPassRange * b + minimumDampingFrequency);
    return lowPass.process (thinned);
}

double ReverbBank::processSample (double input, float size, float decayGain, float modulation, float damping,
                                  float offset) noexcept
{
    const float scale = 1.0f + sizeScale * size;
    const float sweep = offset + modulation;

    std::array<float, lineCount> mixed = feedback;
    hadamardTransform (mixed);

    for (size_t k = 0; k < lines.size(); ++k)
    {
        const auto lineInput = static_cast<float> (input + static_cast<double> (decayGain * mixed[k]));
        const float seconds = scale * baseTimes[k] + ((k & 1) == 0 ? sweep : -sweep);
        feedback[k] = lines[k].read (lineInput, seconds);
    }

    // Only line 0 is damped, in the loop and at the output.
    feedback[0] = damp (feedback[0], damping);
    return static_cast<double> (outputGain * feedback[0]);
}
} // namespace reference
