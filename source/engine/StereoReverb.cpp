#include "StereoReverb.h"

#include "SampleGuard.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
    constexpr float tableTwoPi = 6.2831855f;
    constexpr float inverseTableSize = 0.00048828125f;
    constexpr float tableScale = 325.79016f; // entries per radian
    constexpr int32_t tableMask = StereoReverb::sineTableSize - 1;

    /** The channel value as the network takes it: single precision, guarded. */
    float networkInput (double sample) noexcept
    {
        return static_cast<float> (SampleGuard::clean (sample));
    }

    bool sameBits (float a, float b) noexcept
    {
        return std::bit_cast<uint32_t> (a) == std::bit_cast<uint32_t> (b);
    }

    /** Samples of steady input and lines after which no ring holds anything else. */
    constexpr int32_t settleMargin = 4;
}

StereoReverb::StereoReverb()
{
    for (int32_t i = 0; i < sineTableSize; ++i)
        sineTable[static_cast<size_t> (i)] = std::sin (static_cast<float> (i) * tableTwoPi * inverseTableSize);

    prepare (constructionSampleRate);
}

void StereoReverb::prepare (float sampleRate)
{
    prepared = false;
    bankLeft.prepare (sampleRate);
    bankRight.prepare (sampleRate);
    preDelayLeft.prepare (sampleRate);
    preDelayRight.prepare (sampleRate);
    lfoIncrement = 1.0f / sampleRate;
    settleLength = static_cast<int32_t> (sampleRate * ReverbBank::lineTime) + settleMargin;
    restedSamples = 0;
    wake();
    prepared = true;
}

void StereoReverb::clear() noexcept
{
    bankLeft.clear();
    bankRight.clear();
    preDelayLeft.clear();
    preDelayRight.clear();
    restedSamples = 0;
    wake();
}

void StereoReverb::release() noexcept
{
    prepared = false;
    bankLeft.release();
    bankRight.release();
    preDelayLeft.release();
    preDelayRight.release();
}

void StereoReverb::setSize (float size) noexcept
{
    if (std::isfinite (size) && std::clamp (size, 0.0f, maximumSize) != reverbSize)
    {
        reverbSize = std::clamp (size, 0.0f, maximumSize);
        wake();
    }
}

void StereoReverb::setDamping (float damping) noexcept
{
    if (std::isfinite (damping) && std::clamp (damping, -1.0f, 1.0f) != reverbDamping)
    {
        reverbDamping = std::clamp (damping, -1.0f, 1.0f);
        wake();
    }
}

void StereoReverb::setDecay (float decay) noexcept
{
    if (! std::isfinite (decay))
        return;

    if (std::clamp (decay, 0.0f, 1.0f) != reverbDecay)
        wake();

    reverbDecay = std::clamp (decay, 0.0f, 1.0f);
    const float remaining = 1.0f - reverbDecay;
    decayGain = (1.0f - remaining * remaining * remaining) * maximumDecayGain;
}

void StereoReverb::setLevel (float level) noexcept
{
    if (! std::isfinite (level))
        return;

    const float previous = reverbLevel;
    reverbLevel = std::clamp (level, 0.0f, 1.0f);
    updateRestTolerance (reverbLevel > previous);
}

void StereoReverb::setOutputGain (float gain) noexcept
{
    if (! std::isfinite (gain))
        return;

    const float previous = outputGain;
    outputGain = std::clamp (gain, 0.0f, 1.0f);
    updateRestTolerance (outputGain > previous);
}

void StereoReverb::updateRestTolerance (bool louder) noexcept
{
    // What a line still moves reaches the output times the gain the reverb is heard with; within
    // half the bound of silence of what is heard, the rested result stays within the bound.
    const float heard = ReverbBank::outputGain * reverbLevel * outputGain;
    restTolerance = heard > 0.0f ? std::max (settleTolerance, 0.5f * settleTolerance / heard) : std::numeric_limits<float>::infinity();

    // A tail that rested below the bound of a quieter setting may be heard now.
    if (louder && resting)
        wake();
}

float StereoReverb::nextModulation() noexcept
{
    const float x = static_cast<float> (static_cast<double> (lfoPhase) * 2.0 * std::numbers::pi) * tableScale;
    const auto i = static_cast<int32_t> (x);
    const float fraction = x - static_cast<float> (i);
    const float current = sineTable[static_cast<size_t> (i & tableMask)];
    const float next = sineTable[static_cast<size_t> ((i + 1) & tableMask)];

    advanceModulation();
    return (current + (next - current) * fraction) * lfoDepthSeconds;
}

void StereoReverb::advanceModulation() noexcept
{
    lfoPhase += lfoIncrement * lfoFrequency;

    if (lfoPhase >= 1.0f)
        lfoPhase -= 1.0f;
    else if (lfoPhase < 0.0f)
        lfoPhase += 1.0f;
}

void StereoReverb::processSample (double& left, double& right) noexcept
{
    if (! prepared)
        return;

    const float dryLeft = networkInput (left);
    const float dryRight = networkInput (right);

    if (resting)
    {
        if (sameBits (dryLeft, heldInputLeft) && sameBits (dryRight, heldInputRight))
        {
            advanceModulation();
            ++restedSamples;
            left += reverbLevel * heldWetLeft;
            right += reverbLevel * heldWetRight;
            return;
        }

        wake();
    }

    const float inLeft = preDelayLeft.process (dryLeft);
    const float inRight = preDelayRight.process (dryRight);
    const float modulation = nextModulation();

    const double wetLeft = bankLeft.processSample (inLeft, reverbSize, decayGain, modulation, reverbDamping,
                                                   -channelOffsetSeconds);
    const double wetRight = bankRight.processSample (inRight, reverbSize, decayGain, modulation, reverbDamping,
                                                     channelOffsetSeconds);
    watchSettling (dryLeft, dryRight, wetLeft, wetRight);
    left += reverbLevel * wetLeft;
    right += reverbLevel * wetRight;
}

//==============================================================================
void StereoReverb::watchSettling (float inLeft, float inRight, double wetLeft, double wetRight) noexcept
{
    if (sameBits (inLeft, heldInputLeft) && sameBits (inRight, heldInputRight) && linesNearHeld())
    {
        if (++quietSamples >= settleLength)
        {
            resting = true;
            heldWetLeft = wetLeft;
            heldWetRight = wetRight;
        }

        return;
    }

    // A new candidate for the steady state: measured from here on.
    quietSamples = 0;
    heldInputLeft = inLeft;
    heldInputRight = inRight;
    heldLinesLeft = bankLeft.lineInputs();
    heldLinesRight = bankRight.lineInputs();
}

bool StereoReverb::linesNearHeld() const noexcept
{
    const auto& left = bankLeft.lineInputs();
    const auto& right = bankRight.lineInputs();
    bool near = true;

    for (size_t k = 0; k < heldLinesLeft.size(); ++k)
        near = near && std::abs (left[k] - heldLinesLeft[k]) <= restTolerance
               && std::abs (right[k] - heldLinesRight[k]) <= restTolerance;

    return near;
}

void StereoReverb::wake() noexcept
{
    if (restedSamples > 0)
    {
        bankLeft.skip (restedSamples);
        bankRight.skip (restedSamples);
        preDelayLeft.skip (restedSamples);
        preDelayRight.skip (restedSamples);
        restedSamples = 0;
    }

    resting = false;
    quietSamples = 0;
}

//==============================================================================
void StereoReverb::PreDelay::prepare (float sampleRate)
{
    // Allocated first, so that a failed allocation leaves the ring as it was.
    const auto newMaximum = static_cast<int32_t> (sampleRate);
    ring = std::make_unique<float[]> (static_cast<size_t> (newMaximum + 1));
    rate = sampleRate;
    maximum = newMaximum;
    size = maximum + 1;
    writeIndex = 0;
    currentDelay = std::clamp (static_cast<int32_t> (rate * preDelaySeconds), 0, maximum);
}

void StereoReverb::PreDelay::release() noexcept
{
    ring.reset();
    size = 0;
    writeIndex = 0;
}

void StereoReverb::PreDelay::clear() noexcept
{
    if (ring != nullptr)
        std::fill_n (ring.get(), static_cast<size_t> (size), 0.0f);

    writeIndex = 0;
}

void StereoReverb::PreDelay::skip (int64_t samples) noexcept
{
    if (size > 0)
        writeIndex = static_cast<int32_t> ((writeIndex + samples % size) % size);
}

float StereoReverb::PreDelay::process (float input) noexcept
{
    ring[static_cast<size_t> (writeIndex)] = input;
    int32_t readIndex = writeIndex - currentDelay;

    if (readIndex < 0)
        readIndex += size;

    if (++writeIndex >= size)
        writeIndex = 0;

    return ring[static_cast<size_t> (readIndex)];
}
