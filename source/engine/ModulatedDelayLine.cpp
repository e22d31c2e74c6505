#include "ModulatedDelayLine.h"

#include "SampleGuard.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
    constexpr double secondsPerMinute = 60.0;
    /** Steady samples beyond the delay after which the four points of every reading repeat. */
    constexpr int32_t steadyMargin = 4;

    bool sameBits (double a, double b) noexcept
    {
        return std::bit_cast<uint64_t> (a) == std::bit_cast<uint64_t> (b);
    }
}

const std::array<float, ModulatedDelayLine::syncRateCount> ModulatedDelayLine::delaySyncFactors {
    0.125f, 1.0f / 6.0f, 0.25f, 0.375f, 1.0f / 3.0f, 0.5f, 0.75f,
    2.0f / 3.0f, 1.0f, 1.5f, 4.0f / 3.0f, 2.0f, 3.0f, 4.0f
};

ModulatedDelayLine::ModulatedDelayLine()
    : longestDelay (longestDelayAt (initialSampleRate))
{
    allocateRing (ringLengthFor (longestDelay));
}

void ModulatedDelayLine::setSampleRate (double fs)
{
    if (! (fs > 0.0) || ! std::isfinite (fs))
        return;

    if (isGliding())
        endGlide();

    sampleRate = fs;
    glideLength = static_cast<float> (std::round (defaultGlideLength * fs / initialSampleRate));
    minimumDelaySamples = minimumDelaySeconds * fs;
    longestDelay = longestDelayAt (fs);

    if (const auto length = ringLengthFor (longestDelay); length != ringLength)
        allocateRing (length);

    setDelayTime (toDelaySamples (delaySamples));
}

int32_t ModulatedDelayLine::longestDelayAt (double fs) noexcept
{
    const double longest = std::floor (longestDelaySeconds * fs);
    return static_cast<int32_t> (std::min (longest, static_cast<double> (maximumSpans * spanLength - 1)));
}

int32_t ModulatedDelayLine::ringLengthFor (int32_t longest) noexcept
{
    // The longest delay reads the position about to be written: one more than it.
    return (longest / spanLength + 1) * spanLength;
}

void ModulatedDelayLine::allocateRing (int32_t length)
{
    std::vector<double> (static_cast<size_t> (length), 0.0).swap (ringBuffer);
    ringLength = length;
    ringClear.finish();
    // The write head keeps its place within the span, so the read head's position within its
    // span, and every reading, stay what they would be in a ring of another length.
    writeIndex &= spanMask;
    lowPassState = 0.0;
    highPassInput = 0.0;
    highPassOutput = 0.0;
    lastDelayed = 0.0;
    lastWritten = 0.0;
    delaySamples = std::min (delaySamples, static_cast<double> (longestDelay));
    const int32_t target = writeIndex - static_cast<int32_t> (delaySamples);
    placeReadHead (target < 0 ? target + ringLength : target);
    wake();
}

void ModulatedDelayLine::setDelayTime (int32_t samples) noexcept
{
    const auto minimum = toDelaySamples (minimumDelaySamples);
    const int32_t n = std::min (samples <= minimum ? minimum : samples, longestDelay);

    if (static_cast<double> (n) == delaySamples)
        return;

    const double shift = currentDistance() - n; // > 0: the head moves towards the write head
    const double length = glideLength;

    if (interpolate && ! jumpOnChange && shift < length && shift > -length)
    {
        readIncrement = 1.0 + shift / length;
    }
    else
    {
        const int32_t target = writeIndex - n;
        placeReadHead (target < 0 ? target + ringLength : target);
        readIncrement = 1.0;
    }

    delaySamples = n;
    glideCounter = 0.0f;
    wake();
}

void ModulatedDelayLine::setFilter (double coefficient) noexcept
{
    if (! std::isfinite (coefficient))
        return;

    lowPassCoefficient = std::clamp (coefficient, double (filterLowerLimit), double (filterUpperLimit));
    lowPassInputGain = 1.0 - lowPassCoefficient;
    wake();
}

void ModulatedDelayLine::setHighPass (float amount) noexcept
{
    if (! std::isfinite (amount))
        return;

    const double x = std::clamp (amount, 0.0f, 1.0f);
    highPassB1 = 1.0 - x * x * x;
    highPassA0 = (1.0 + highPassB1) / 2.0;
    wake();
}

void ModulatedDelayLine::clear() noexcept
{
    SlicedClear::clearWhole (*this);
}

bool ModulatedDelayLine::clearSlice (size_t& budget) noexcept
{
    return ringClear.step (ringBuffer.data(), static_cast<size_t> (writeIndex), ringBuffer.size(), budget);
}

void ModulatedDelayLine::beginClear() noexcept
{
    // The heads start again from position 0, the read head as far behind as before: every
    // position below the write head then holds what was written since. The write head's place
    // within its span comes off the read head's position within its span, the whole spans off
    // the span it is in.
    readPosition -= writeIndex & spanMask;
    readSpanStart -= writeIndex & ~spanMask;

    while (readPosition < 0.0)
    {
        readPosition += spanLength;
        readSpanStart -= spanLength;
    }

    while (readSpanStart < 0)
        readSpanStart += ringLength;

    writeIndex = 0;
    ringClear.start();
    lowPassState = 0.0;
    highPassInput = 0.0;
    highPassOutput = 0.0;
    lastDelayed = 0.0;
    lastWritten = 0.0;
    wake();
}

void ModulatedDelayLine::processSample (double input, double& output) noexcept
{
    const double clean = SampleGuard::clean (input);
    wrapHeads();

    if (resting && sameBits (clean, steadyInput) && highPassOn == steadyHighPassOn)
    {
        // The steady state repeats itself: the same value is written and read.
        readPosition += readIncrement;
        ringBuffer[static_cast<size_t> (writeIndex)] = lastWritten;
        output += wetGain * lastDelayed;
        advanceWrite();
        return;
    }

    resting = false;
    const double delayed = readInterpolated();
    readPosition += readIncrement;

    // The delayed signal goes back into the ring with inverted sign.
    const double written = filterFeedback (clean - feedback * delayed);
    ringBuffer[static_cast<size_t> (writeIndex)] = written;

    output += wetGain * delayed;
    advanceWrite();
    advanceGlide();
    watchSteadiness (clean, delayed, written);
}

void ModulatedDelayLine::advanceWrite() noexcept
{
    // Once the write head has gone round, every position has been written since the ring was
    // last emptied: nothing old is left to zero.
    if (++writeIndex >= ringLength)
        ringClear.finish();
}

void ModulatedDelayLine::wrapHeads() noexcept
{
    if (readPosition >= spanLength)
    {
        readPosition -= spanLength;
        readSpanStart += spanLength;

        if (readSpanStart >= ringLength)
            readSpanStart = 0;
    }

    if (writeIndex >= ringLength)
        writeIndex -= ringLength;
}

void ModulatedDelayLine::placeReadHead (int32_t position) noexcept
{
    readSpanStart = position & ~spanMask;
    readPosition = position & spanMask;
}

std::array<size_t, 4> ModulatedDelayLine::readingPositions (int32_t index) const noexcept
{
    // Away from the ring's two ends the four points lie side by side.
    if (index > 0 && index < ringLength - 2)
    {
        const auto at = static_cast<size_t> (index);
        return { at - 1, at, at + 1, at + 2 };
    }

    const auto wrapped = [this] (int32_t at) { return static_cast<size_t> (at < 0 ? at + ringLength : (at >= ringLength ? at - ringLength : at)); };
    return { wrapped (index - 1), wrapped (index), wrapped (index + 1), wrapped (index + 2) };
}

void ModulatedDelayLine::watchSteadiness (double input, double delayed, double written) noexcept
{
    if (! sameBits (input, steadyInput))
    {
        steadyInput = input;
        steadySamples = -1;
        return;
    }

    const bool steady = steadySamples >= 0 && ! isGliding() && glideCounter >= glideLength
                        && std::abs (delayed - steadyDelayed) <= settleTolerance
                        && std::abs (written - steadyWritten) <= settleTolerance && highPassOn == steadyHighPassOn;

    if (! steady)
    {
        // A new candidate for the steady state: measured from here on.
        steadySamples = 0;
        steadyDelayed = delayed;
        steadyWritten = written;
        steadyHighPassOn = highPassOn;
        return;
    }

    // Every ring position a reading can reach now holds the steady value.
    if (++steadySamples > static_cast<int32_t> (delaySamples) + steadyMargin)
    {
        resting = true;
        lastDelayed = delayed;
        lastWritten = written;
    }
}

int32_t ModulatedDelayLine::toDelaySamples (double samples) noexcept
{
    if (! (samples > 0.0))
        return 0;

    constexpr auto largest = std::numeric_limits<int32_t>::max();

    if (samples >= largest)
        return largest;

    return static_cast<int32_t> (samples);
}

float ModulatedDelayLine::syncedDelayLength (float rateIndex, double bpm, double sampleRate) noexcept
{
    if (! (bpm > 0.0) || ! std::isfinite (bpm) || ! (rateIndex >= 0.0f) || ! (rateIndex < float (syncRateCount)))
        return 0.0f;

    const auto beat = static_cast<float> (sampleRate / (bpm / secondsPerMinute));
    return beat * delaySyncFactors[static_cast<size_t> (rateIndex)];
}

double ModulatedDelayLine::currentDistance() const noexcept
{
    // The write head counted from the read head's span.
    int32_t write = writeIndex - readSpanStart;

    if (write < 0)
        write += ringLength;

    const double ahead = readPosition > write ? static_cast<double> (write) + ringLength : static_cast<double> (write);
    return ahead - readPosition;
}

double ModulatedDelayLine::readInterpolated() const noexcept
{
    const auto i = static_cast<int32_t> (readPosition);
    const double f = readPosition - i;
    const auto at = readingPositions (readSpanStart + i);
    std::array<double, 4> y { ringBuffer[at[0]], ringBuffer[at[1]], ringBuffer[at[2]], ringBuffer[at[3]] };

    // While the ring is being emptied, a position not written since holds what the line played
    // before: silence, as in an empty line. This sample's value is written after the reading.
    if (ringClear.isRunning())
        SlicedClear::silenceOld (y, at, ringClear.freshEnd (static_cast<size_t> (writeIndex), ringBuffer.size()));

    const auto [yPrevious, y0, y1, y2] = y;
    const double a = y2 - y1 - yPrevious + y0;
    const double c = yPrevious - y0 - a;
    return ((a * f + c) * f + (y1 - yPrevious)) * f + y0;
}

double ModulatedDelayLine::filterFeedback (double signal) noexcept
{
    const double lowPassed = lowPassInputGain * signal + lowPassCoefficient * lowPassState;
    lowPassState = lowPassed;

    if (! highPassOn)
        return lowPassed;

    const double highPassed = highPassA0 * (lowPassed - highPassInput) + highPassB1 * highPassOutput;
    highPassInput = lowPassed;
    highPassOutput = highPassed;
    return highPassed;
}

void ModulatedDelayLine::advanceGlide() noexcept
{
    if (glideCounter >= glideLength)
        return;

    glideCounter += 1.0f;

    if (glideCounter < glideLength)
        return;

    endGlide();
}

void ModulatedDelayLine::endGlide() noexcept
{
    // The head continues at exactly the accepted delay, free of accumulated rounding.
    glideCounter = glideLength;
    readIncrement = 1.0;
    const int32_t target = writeIndex - static_cast<int32_t> (delaySamples);
    placeReadHead (target < 0 ? target + ringLength : target);
}
