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

    /** Samples beyond the pre-delay's reading after which its ring holds nothing else. */
    constexpr int32_t settleMargin = 4;

    /** The part of the bound of silence the held result may lie from what the lines would give. */
    constexpr float heldResultShare = 0.75f;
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
    restedSamples = 0;
    steadyWrites = 0;
    wake();
    updateSettleLength();
    prepared = true;
}

void StereoReverb::clear() noexcept
{
    SlicedClear::clearWhole (*this);
}

bool StereoReverb::clearSlice (size_t& budget) noexcept
{
    return bankLeft.clearSlice (budget) && bankRight.clearSlice (budget)
        && preDelayLeft.clearSlice (budget) && preDelayRight.clearSlice (budget);
}

void StereoReverb::beginClear() noexcept
{
    bankLeft.beginClear();
    bankRight.beginClear();
    preDelayLeft.beginClear();
    preDelayRight.beginClear();
    restedSamples = 0;
    steadyWrites = 0;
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
        updateSettleLength();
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

void StereoReverb::setOutputGain (float gain) noexcept
{
    if (! std::isfinite (gain))
        return;

    const float previous = outputGain;
    outputGain = std::clamp (gain, 0.0f, 1.0f);
    updateRestTolerance (outputGain > previous);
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
            restOneSample();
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
    if (sameBits (inLeft, heldInputLeft) && sameBits (inRight, heldInputRight) && spanStaysNarrow (wetLeft, wetRight))
    {
        // Every position a reading can reach now holds a value within the tolerance of the
        // middle of what its line was written since the candidate began.
        if (++quietSamples >= settleLength)
        {
            resting = true;

            for (size_t k = 0; k < heldLinesLeft.size(); ++k)
            {
                heldLinesLeft[k] = 0.5f * (lowLeft[k] + highLeft[k]);
                heldLinesRight[k] = 0.5f * (lowRight[k] + highRight[k]);
            }

            heldWetLeft = 0.5 * (lowWet[0] + highWet[0]);
            heldWetRight = 0.5 * (lowWet[1] + highWet[1]);
        }

        return;
    }

    // A new candidate for the steady state: measured from here on.
    quietSamples = 0;
    heldInputLeft = inLeft;
    heldInputRight = inRight;
    lowLeft = highLeft = bankLeft.lineInputs();
    lowRight = highRight = bankRight.lineInputs();
    lowWet = highWet = { wetLeft, wetRight };
}

bool StereoReverb::spanStaysNarrow (double wetLeft, double wetRight) noexcept
{
    const auto& left = bankLeft.lineInputs();
    const auto& right = bankRight.lineInputs();
    const float width = 2.0f * restTolerance;
    bool narrow = true;

    for (size_t k = 0; k < left.size(); ++k)
    {
        lowLeft[k] = std::min (lowLeft[k], left[k]);
        highLeft[k] = std::max (highLeft[k], left[k]);
        lowRight[k] = std::min (lowRight[k], right[k]);
        highRight[k] = std::max (highRight[k], right[k]);
        narrow &= (highLeft[k] - lowLeft[k] <= width) & (highRight[k] - lowRight[k] <= width);
    }

    // The result is held while resting: kept within three quarters of the bound as heard (what the
    // damping filters still settle adds a little), it stays within the bound.
    const double wetWidth = static_cast<double> (heldResultShare * ReverbBank::outputGain * width);
    const std::array<double, 2> wet { wetLeft, wetRight };

    for (size_t c = 0; c < wet.size(); ++c)
    {
        lowWet[c] = std::min (lowWet[c], wet[c]);
        highWet[c] = std::max (highWet[c], wet[c]);
        narrow &= highWet[c] - lowWet[c] <= wetWidth;
    }

    return narrow;
}

void StereoReverb::restOneSample() noexcept
{
    // Until every position of the rings has been written once with the held values, they go on
    // being written (a few stores a sample, for a second after the rest began): a reading then
    // finds what the lines would have held, also when they get longer. After that only the count
    // goes on.
    if (steadyWrites < ringLength())
    {
        bankLeft.writeSteady (heldLinesLeft);
        bankRight.writeSteady (heldLinesRight);
        preDelayLeft.writeSteady (heldInputLeft);
        preDelayRight.writeSteady (heldInputRight);
        ++steadyWrites;
        return;
    }

    ++restedSamples;
}

int32_t StereoReverb::ringLength() const noexcept
{
    return std::max (bankLeft.getCapacity(), preDelayLeft.size);
}

void StereoReverb::skipRestedSamples() noexcept
{
    // The write indexes move on as the rest went: where a reading falls between samples depends
    // on them. The rings hold nothing but the held values by then.
    bankLeft.skip (restedSamples);
    bankRight.skip (restedSamples);
    preDelayLeft.skip (restedSamples);
    preDelayRight.skip (restedSamples);
}

void StereoReverb::updateSettleLength() noexcept
{
    const int32_t lines = std::max (bankLeft.reach (reverbSize, lfoDepthSeconds + channelOffsetSeconds),
                                    bankRight.reach (reverbSize, lfoDepthSeconds + channelOffsetSeconds));
    settleLength = std::max (lines, preDelayLeft.currentDelay + settleMargin);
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
    ringClear.finish();
    currentDelay = std::clamp (static_cast<int32_t> (rate * preDelaySeconds), 0, maximum);
}

void StereoReverb::PreDelay::release() noexcept
{
    ring.reset();
    size = 0;
    writeIndex = 0;
}

void StereoReverb::PreDelay::beginClear() noexcept
{
    ringClear.start();
    writeIndex = 0;
}

bool StereoReverb::PreDelay::clearSlice (size_t& budget) noexcept
{
    return ringClear.step (ring.get(), static_cast<size_t> (writeIndex), static_cast<size_t> (size), budget);
}

void StereoReverb::PreDelay::skip (int64_t samples) noexcept
{
    if (size > 0)
        writeIndex = static_cast<int32_t> ((writeIndex + samples % size) % size);
}

void StereoReverb::PreDelay::writeSteady (float value) noexcept
{
    ring[static_cast<size_t> (writeIndex)] = value;
    advanceWrite();
}

void StereoReverb::PreDelay::advanceWrite() noexcept
{
    if (++writeIndex < size)
        return;

    // Every position has been written since the ring was last emptied: nothing old is left.
    writeIndex = 0;
    ringClear.finish();
}

float StereoReverb::PreDelay::process (float input) noexcept
{
    ring[static_cast<size_t> (writeIndex)] = input;
    int32_t readIndex = writeIndex - currentDelay;

    if (readIndex < 0)
        readIndex += size;

    // While the ring is being emptied, what was not written since reads as silence; this
    // sample's value is written before the reading.
    const std::array<size_t, 1> at { static_cast<size_t> (readIndex) };
    std::array<float, 1> delayed { ring[at[0]] };
    SlicedClear::silenceOld (delayed, at, ringClear.freshEnd (static_cast<size_t> (writeIndex) + 1, static_cast<size_t> (size)));
    advanceWrite();
    return delayed[0];
}
