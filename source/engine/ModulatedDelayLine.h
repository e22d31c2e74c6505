#pragma once

#include "RestLevel.h"
#include "SlicedClear.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

/**
    One channel of the global delay. A ring that holds the longest delay (6 s) at the line's rate
    is read at a fractional position with cubic interpolation; the delayed signal is added to the
    output with the wet gain and fed back, with inverted sign, through a one-pole low-pass and
    (when highPassOn is set) a one-pole, one-zero high-pass into the ring together with the input.

    Delay changes: the delay is held within [10 ms, 6 s], the same times at every rate (6 s holds a
    whole note at 40 BPM). While interpolate is set and jumpOnChange is clear, a change of less
    than the glide length (125 ms: 6000 samples at 48 kHz) makes the read head glide: for the
    glide length g it runs at 1 + h / g samples per sample, h being the distance it has to cover,
    so it arrives exactly at the new delay. Larger changes, and every change otherwise, move the
    read head at once. A new rate ends a running glide.

    Settings: feedback 0 ... 0.97, low-pass coefficient 0.1 ... 1, high-pass 0 ... 1 (0 passes
    everything; pole 1 - x^3), wet gain as given. Between sample positions the cubic reading lifts
    some frequencies by up to 0.74 dB; the low-pass's lower limit keeps the loop gain below 1 for
    every setting while the head glides (the processor uses 0.2).

    Resting: once the input has stayed the same to the bit, and the delayed and the written signal
    within settleTolerance of one value each, for longer than the delay, the line has reached its
    steady state: every ring position a reading can reach holds that value, give or take what is
    left of the tail, which lies below the engine's bound of silence (RestLevel). The line then
    only writes the last written value and adds the last delayed one, with no reading and no
    filtering. Another input, or any setting that changes the state's course, wakes it at once.

    Memory: the ring is whole spans of 2^18 samples, as many as the longest delay needs at the
    rate (two at 44.1 and 48 kHz: 4 MiB, five at 192 kHz: 10 MiB). The constructor allocates it for
    the initial rate, and setSampleRate() anew when the rate needs another number of spans (the
    line then starts empty); no other operation allocates. The read head's fractional position is
    counted within its span, so that it takes the same values, to the bit, whatever the ring's length.

    Input samples pass SampleGuard, so a non-finite input is recorded as silence.
*/
class ModulatedDelayLine
{
public:
    /** The ring is made of spans of this many samples. */
    static constexpr int32_t spanLength = 1 << 18;
    static constexpr double minimumDelaySeconds = 0.01;
    /** The longest delay at every rate. */
    static constexpr double longestDelaySeconds = 6.0;
    /** The most spans a ring is given, whatever the rate: 128 MiB, 6 s at 2.7 MHz. */
    static constexpr int32_t maximumSpans = 64;
    static constexpr double maximumFeedback = 0.97;
    /** The glide length at the initial rate; it is the same time at every rate. */
    static constexpr float defaultGlideLength = 6000.0f;
    /** Lowest feedback low-pass coefficient: with less, the loop can grow while the head glides. */
    static constexpr float minimumFilterCoefficient = 0.1f;
    /** Rate in force until setSampleRate is called. */
    static constexpr double initialSampleRate = 48000.0;
    static constexpr int32_t initialDelaySamples = 10;
    /** How far from its steady value the signal may still move while the line counts as steady:
        the bound of silence, 120 dB below full scale. */
    static constexpr double settleTolerance = RestLevel::amplitude;

    /** Note lengths of the tempo-synced delay rates 0 ... 13, in quarter notes. */
    static constexpr int32_t syncRateCount = 14;
    static const std::array<float, syncRateCount> delaySyncFactors;

    ModulatedDelayLine();

    /** fs in Hz (> 0). Sets the 10 ms minimum and the longest delay and applies them to the
        current delay. Allocates the ring anew, empty, when the rate needs another length: not to
        be called on the audio thread. */
    void setSampleRate (double fs);
    /** Delay in samples; see the class comment for the limits and the glide. */
    void setDelayTime (int32_t samples) noexcept;
    /** Feedback amount, clamped to 0 ... 0.97. */
    void setFeedback (double amount) noexcept;
    /** Feedback low-pass coefficient, clamped to 0.1 ... 1. */
    void setFilter (double coefficient) noexcept;
    /** Feedback high-pass setting 0 ... 1: pole 1 - x^3, input gain (1 + pole) / 2. */
    void setHighPass (float amount) noexcept;
    /** Gain of the delayed signal added to the output. */
    void setWetGain (float gain) noexcept;

    /** Empties the ring and the feedback filters: every echo ends at once. */
    void clear() noexcept;
    /** Empties the feedback filters and starts emptying the ring, which clearSlice() goes on with.
        From the next sample on the line plays as an empty one: what the ring held before is read
        as silence until it has been zeroed or written again. */
    void beginClear() noexcept;
    /** Zeroes more of the ring within the budget in bytes (takes what it used); true once empty. */
    bool clearSlice (size_t& budget) noexcept;

    /** One sample: records input and adds wet gain x the delayed signal to output. */
    void processSample (double input, double& output) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    /** Samples the ring holds. */
    int32_t getRingLength() const noexcept { return ringLength; }
    /** The longest delay at the current rate, in samples. */
    int32_t getLongestDelay() const noexcept { return longestDelay; }
    /** The delay last accepted by setDelayTime, in samples. */
    double getDelaySamples() const noexcept { return delaySamples; }
    bool isGliding() const noexcept { return readIncrement != 1.0; }
    /** True while the line rests in its steady state (see the class comment). */
    bool isResting() const noexcept { return resting; }

    /** A delay length in samples as setDelayTime takes it: truncated toward zero, negative or
        non-finite lengths give 0 and lengths beyond the integer's range its largest value. */
    static int32_t toDelaySamples (double samples) noexcept;

    /** Length of the synced rate rateIndex (truncated; 0 ... 13) at bpm beats per minute, in samples
        (single precision). 0 for another index, or when bpm is not above 0 or not finite. */
    static float syncedDelayLength (float rateIndex, double bpm, double sampleRate) noexcept;

    /** Cubic interpolated reading and gliding; set for both lines of the processor. */
    bool interpolate = true;
    /** Runs the feedback through the high-pass. */
    bool highPassOn = false;
    /** Every delay change moves the read head at once. */
    bool jumpOnChange = true;

private:
    static constexpr int32_t spanMask = spanLength - 1;

    /** The ring's length and the longest delay in samples at the rate fs. */
    static int32_t longestDelayAt (double fs) noexcept;
    static int32_t ringLengthFor (int32_t longest) noexcept;
    /** A ring of the given length, empty, the read head at the current delay. */
    void allocateRing (int32_t length);
    /** Puts the read head at the ring position (0 ... ring length - 1). */
    void placeReadHead (int32_t position) noexcept;
    /** The ring positions of a reading's four points around index (0 ... ring length - 1):
        index - 1 ... index + 2, wrapped into the ring. */
    std::array<size_t, 4> readingPositions (int32_t index) const noexcept;

    /** Distance from the read head to the write head, in samples. */
    double currentDistance() const noexcept;
    double readInterpolated() const noexcept;
    /** The next sample goes into the ring: the write head moves on. */
    void advanceWrite() noexcept;
    double filterFeedback (double signal) noexcept;
    void advanceGlide() noexcept;
    /** Puts the head at exactly the accepted delay and ends the glide. */
    void endGlide() noexcept;
    void wrapHeads() noexcept;
    /** Counts the samples that stayed near the steady state; rests after more than the delay. */
    void watchSteadiness (double input, double delayed, double written) noexcept;
    void wake() noexcept;

    double sampleRate = initialSampleRate;
    float filterLowerLimit = minimumFilterCoefficient;
    float filterUpperLimit = 1.0f;
    std::vector<double> ringBuffer;
    int32_t ringLength = 0;
    int32_t longestDelay = 0;
    SlicedClear ringClear;
    /** The read head: the span it is in (its first ring position) and its position within it. */
    int32_t readSpanStart = 0;
    double readPosition = 0.0;
    int32_t writeIndex = initialDelaySamples;
    double delaySamples = initialDelaySamples;
    double minimumDelaySamples = minimumDelaySeconds * initialSampleRate;
    double lowPassState = 0.0;
    double feedback = 0.0;
    double lowPassCoefficient = minimumFilterCoefficient;
    double lowPassInputGain = 1.0 - minimumFilterCoefficient;
    float glideLength = defaultGlideLength;
    float glideCounter = 0.0f;
    double readIncrement = 1.0;
    double wetGain = 1.0;
    double highPassInput = 0.0;
    double highPassOutput = 0.0;
    double highPassA0 = 1.0;
    double highPassB1 = 1.0;

    bool resting = false;
    int32_t steadySamples = -1; // -1: the input has just changed
    double steadyInput = 0.0;
    double steadyDelayed = 0.0;
    double steadyWritten = 0.0;
    bool steadyHighPassOn = false;
    double lastDelayed = 0.0;
    double lastWritten = 0.0;
};

// Inline: the processor glides the feedback and the wet gain a sample at a time.
inline void ModulatedDelayLine::setFeedback (double amount) noexcept
{
    if (std::isfinite (amount))
        feedback = std::clamp (amount, 0.0, maximumFeedback);

    wake();
}

inline void ModulatedDelayLine::setWetGain (float gain) noexcept
{
    if (std::isfinite (gain))
        wetGain = gain;
}

inline void ModulatedDelayLine::wake() noexcept
{
    resting = false;
    steadySamples = -1;
}
