/*
 * Runs both channels through SaturatorLanes after SampleGuard has cleaned them, and keeps two
 * watches that can skip that work. watchSettling counts the samples of bit-identical input whose
 * eight filter outputs stay within settleTolerance of a first set; at restAfter it sets resting,
 * and processSample then repeats the stored output without filtering. watchSilence counts the
 * samples in which the input and every filter output lie below the levels setOutputGain derives;
 * at restAfter it clears the state and sets silent, after which quiet inputs give exactly 0. An
 * input that is not quiet ends silence.
 */
#include "OversampledSaturator.h"

#include "SampleGuard.h"
#include "VectorTarget.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
    // Compares bit patterns, so +0.0 and -0.0 count as different inputs.
    bool sameBits (double a, double b) noexcept
    {
        return std::bit_cast<uint64_t> (a) == std::bit_cast<uint64_t> (b);
    }
}

OversampledSaturator::OversampledSaturator() noexcept
{
    VectorTarget::choose();
}

void OversampledSaturator::processSample (double& sample) noexcept
{
    // The right channel is fed zero and its output is dropped.
    double silent = 0.0;
    processSample (sample, silent);
}

void OversampledSaturator::processSample (double& left, double& right) noexcept
{
    alignas (16) double samples[SaturatorLanes::lanes] { SampleGuard::clean (left), SampleGuard::clean (right) };
    const bool quietInput = isQuietInput (samples);

    if (silent)
    {
        // While silent, a quiet input costs nothing; the first louder input wakes the filters from
        // their cleared state.
        if (quietInput)
        {
            left = 0.0;
            right = 0.0;
            return;
        }

        silent = false;
        resting = false;
    }

    const bool sameInput = sameBits (samples[0], lastInput[0]) && sameBits (samples[1], lastInput[1]);

    // The filters are skipped only while resting with an unchanged input; downOutputs then still
    // hold the last output.
    if (! (resting && sameInput))
    {
        lastInput[0] = samples[0];
        lastInput[1] = samples[1];
        SaturatorLanes::process (state, samples, drive);
        watchSettling (sameInput);
    }

    // Runs while resting too, so a held output that is quiet still counts towards silence.
    watchSilence (quietInput);
    left = state.downOutputs[0][0];
    right = state.downOutputs[0][1];
}

void OversampledSaturator::clear() noexcept
{
    // silent and quietSamples are left alone; watchSilence sets them itself.
    state = {};
    lastInput[0] = 0.0;
    lastInput[1] = 0.0;
    steadyOutputs = {};
    steadySamples = 0;
    resting = false;
}

OversampledSaturator::Outputs OversampledSaturator::newestOutputs() const noexcept
{
    return { state.upOutputs[0][0],   state.upOutputs[0][1],   state.upOutputs[1][0],   state.upOutputs[1][1],
             state.downOutputs[0][0], state.downOutputs[0][1], state.downOutputs[1][0], state.downOutputs[1][1] };
}

void OversampledSaturator::watchSettling (bool sameInput) noexcept
{
    resting = false;

    if (! sameInput)
    {
        steadySamples = 0;
        return;
    }

    const auto outputs = newestOutputs();
    // A count of 0 can never be near, so the first sample of a steady input becomes the candidate.
    bool near = steadySamples > 0;

    for (size_t k = 0; k < outputs.size(); ++k)
        near = near && std::abs (outputs[k] - steadyOutputs[k]) <= settleTolerance;

    if (! near)
    {
        // A new candidate for the steady state: measured from here on.
        steadyOutputs = outputs;
        steadySamples = 1;
        return;
    }

    // The candidate sets the count to 1, so resting begins after 63 more samples within tolerance.
    resting = ++steadySamples >= restAfter;
}

void OversampledSaturator::setOutputGain (double gain) noexcept
{
    // The filters' values reach the output through the tanh's slope (at most the drive) and the
    // down-sampling filter's unity gain.
    const double heard = std::isfinite (gain) ? std::clamp (gain, 0.0, 1.0) : 1.0;
    // Example, gain 1: the input level is 1e-6 / 0.6 ≈ 1.67e-6 and the filter level 1e-6 / 1.2 ≈
    // 8.3e-7; gain 0.5 doubles both, and gain 0 makes every sample quiet.
    quietInputLevel = heard > 0.0 ? RestLevel::amplitude / (smallSignalGain * heard) : std::numeric_limits<double>::infinity();
    quietFilterLevel = heard > 0.0 ? RestLevel::amplitude / (drive * heard) : std::numeric_limits<double>::infinity();
}

bool OversampledSaturator::isQuietInput (const double* samples) const noexcept
{
    return std::abs (samples[0]) < quietInputLevel && std::abs (samples[1]) < quietInputLevel;
}

void OversampledSaturator::watchSilence (bool quietInput) noexcept
{
    // A loud input resets the count, whatever the filters hold.
    bool below = quietInput;

    for (const double x : newestOutputs())
        below = below && std::abs (x) < quietFilterLevel;

    quietSamples = below ? quietSamples + 1 : 0;

    // The filters' states are their last inputs and outputs: after restAfter quiet samples all of
    // them lie below the bound.
    if (quietSamples >= restAfter)
    {
        clear();
        quietSamples = 0;
        // clear() has just set resting to false, so it is set again here.
        resting = true;
        silent = true;
    }
}
