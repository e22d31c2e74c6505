/*
 * Runs a stereo reverb. Each channel's sample is guarded and narrowed to float, delayed by its
 * PreDelay, then passed to its own ReverbBank. The wet result, times the level, is added to the
 * dry sample in place. Both banks share one sine LFO, read from a table filled in the constructor,
 * and differ only in the sign of channelOffsetSeconds. The setters clamp their values and ignore
 * non-finite ones.
 */
#include "StereoReverb.h"

#include "engine/SampleGuard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The unit as it was before its speed-up, kept unchanged as the reference of the A/B tests.
namespace reference
{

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
}

StereoReverb::StereoReverb()
{
    for (int32_t i = 0; i < sineTableSize; ++i)
        sineTable[static_cast<size_t> (i)] = std::sin (static_cast<float> (i) * tableTwoPi * inverseTableSize);

    // Preparing at construction lets processSample() run before any later prepare() call.
    prepare (constructionSampleRate);
}

void StereoReverb::prepare (float sampleRate)
{
    // If any allocation below throws, prepared stays false, so processSample() leaves the audio
    // untouched rather than reading rings set up for different rates.
    prepared = false;
    bankLeft.prepare (sampleRate);
    bankRight.prepare (sampleRate);
    preDelayLeft.prepare (sampleRate);
    preDelayRight.prepare (sampleRate);
    lfoIncrement = 1.0f / sampleRate;
    prepared = true;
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
    if (std::isfinite (size))
        reverbSize = std::clamp (size, 0.0f, maximumSize);
}

void StereoReverb::setDamping (float damping) noexcept
{
    if (std::isfinite (damping))
        reverbDamping = std::clamp (damping, -1.0f, 1.0f);
}

void StereoReverb::setDecay (float decay) noexcept
{
    if (! std::isfinite (decay))
        return;

    reverbDecay = std::clamp (decay, 0.0f, 1.0f);
    const float remaining = 1.0f - reverbDecay;
    // Decay 0.5 leaves 0.5^3 = 0.125, giving 0.875 of maximumDecayGain; decay 0 gives no feedback
    // and decay 1 gives the maximum.
    decayGain = (1.0f - remaining * remaining * remaining) * maximumDecayGain;
}

void StereoReverb::setLevel (float level) noexcept
{
    if (std::isfinite (level))
        reverbLevel = std::clamp (level, 0.0f, 1.0f);
}

float StereoReverb::nextModulation() noexcept
{
    // The phase (0 ... 1) becomes a table position. tableMask wraps the index and its neighbour,
    // and the fraction interpolates linearly between them.
    const float x = static_cast<float> (static_cast<double> (lfoPhase) * 2.0 * std::numbers::pi) * tableScale;
    const auto i = static_cast<int32_t> (x);
    const float fraction = x - static_cast<float> (i);
    const float current = sineTable[static_cast<size_t> (i & tableMask)];
    const float next = sineTable[static_cast<size_t> ((i + 1) & tableMask)];

    // The phase advances after the read. With lfoIncrement = 1 / rate it completes lfoFrequency
    // cycles per second, and the wrap in both directions also covers a negative frequency.
    lfoPhase += lfoIncrement * lfoFrequency;

    if (lfoPhase >= 1.0f)
        lfoPhase -= 1.0f;
    else if (lfoPhase < 0.0f)
        lfoPhase += 1.0f;

    return (current + (next - current) * fraction) * lfoDepthSeconds;
}

void StereoReverb::processSample (double& left, double& right) noexcept
{
    if (! prepared)
        return;

    const float inLeft = preDelayLeft.process (networkInput (left));
    const float inRight = preDelayRight.process (networkInput (right));
    const float modulation = nextModulation();

    // The opposite offsets make the same modulation move each channel's lines by a different
    // amount.
    const double wetLeft = bankLeft.processSample (inLeft, reverbSize, decayGain, modulation, reverbDamping,
                                                   -channelOffsetSeconds);
    const double wetRight = bankRight.processSample (inRight, reverbSize, decayGain, modulation, reverbDamping,
                                                     channelOffsetSeconds);
    left += reverbLevel * wetLeft;
    right += reverbLevel * wetRight;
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
    // The delay is fixed here from preDelaySeconds and clamped to the ring's one second (rate
    // samples).
    currentDelay = std::clamp (static_cast<int32_t> (rate * preDelaySeconds), 0, maximum);
}

void StereoReverb::PreDelay::release() noexcept
{
    ring.reset();
    size = 0;
    writeIndex = 0;
}

float StereoReverb::PreDelay::process (float input) noexcept
{
    ring[static_cast<size_t> (writeIndex)] = input;
    // Writing before reading lets a delay of 0 return the input itself. For example, at 48000 Hz
    // the ring holds 48001 samples, and writeIndex 10 with delay 100 reads at -90 + 48001 = 47911.
    int32_t readIndex = writeIndex - currentDelay;

    if (readIndex < 0)
        readIndex += size;

    if (++writeIndex >= size)
        writeIndex = 0;

    return ring[static_cast<size_t> (readIndex)];
}
} // namespace reference
