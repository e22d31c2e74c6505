#pragma once

#include "ReverbBank.h"
#include "RestLevel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

/**
    The global stereo reverb: per channel a 10 ms pre-delay into a ReverbBank; the wet signal,
    times the level, is added to the channel. The banks' line lengths are swept together by a
    0.5 Hz sine of +-0.5 ms and set apart by a fixed offset of -0.5 ms (left) and +0.5 ms (right).

    Settings (plain values of the engine parameters): size 0 ... 2 (line lengths x 1 ... 19),
    damping -1 ... 1 (darker ... thinner), decay 0 ... 1 (feedback gain (1 - (1 - decay)^3) x 0.35),
    level 0 ... 1. The networks run also at level 0, so that a tail is there when the level is raised.

    Resting: once the input has stayed the same to the bit, every line has kept within a span of
    twice a tolerance and each channel's result within 0.35 x three quarters of that, for as long
    as the longest line (and the pre-delay) reads back, every position a reading can reach holds
    the middle of its line's span give or take the tolerance: the networks rest and
    processSample() adds the middle of the result's span (times the current level), moving only
    the sweep on. The tolerance is the engine's bound of silence (RestLevel) divided by the gain
    the lines are heard with (0.35 x level x the output gain that follows the reverb; a level or
    gain of 0 counts as 1, the tail being there to be heard when it comes up), at least the bound
    itself. For the first second of a rest the rings go on being written with the held values (a
    few stores a sample), so that they hold what the lines would have held wherever a reading
    reaches, also after the lines get longer; after that only the samples are counted, and on
    waking the write indexes move on as the rest went (where a reading falls between samples
    depends on them).
    Any other input, a change of size, damping or decay, a louder level or output gain (a tail
    that rested below the bound may be heard then), or prepare() wakes them at once.

    The constructor and prepare() allocate (about 18 x 4 bytes per Hz of the sample rate: 3.3 MiB
    at 48 kHz); processSample() allocates nothing. Input samples pass SampleGuard.
*/
class StereoReverb
{
public:
    static constexpr int32_t sineTableSize = 2048;
    static constexpr float constructionSampleRate = 48000.0f;
    static constexpr double preDelaySeconds = 0.01;
    static constexpr float lfoFrequency = 0.5f;
    static constexpr float lfoDepthSeconds = 0.0005f;
    static constexpr float channelOffsetSeconds = 0.0005f;
    static constexpr float maximumDecayGain = 0.35f;
    static constexpr float maximumSize = 2.0f;
    /** How far from its steady value a line heard at full gain may still move while the reverb
        counts as settled: the bound of silence, 120 dB below full scale. */
    static constexpr float settleTolerance = static_cast<float> (RestLevel::amplitude);

    /** Fills the sine table and prepares for 48000 Hz. */
    StereoReverb();

    /** Allocates every ring for sampleRate (Hz, > 0), replacing the earlier ones, and empties the
        tails. Should an allocation throw, processSample() leaves its arguments unchanged until a
        later prepare() succeeds. */
    void prepare (float sampleRate);
    /** Empties every ring and filter state: the tail ends at once. */
    void clear() noexcept;
    /** Empties the filter states and starts emptying the rings, which clearSlice() goes on with.
        From the next sample on the reverb plays as an empty one: what the rings held before is
        read as silence until it has been zeroed or written again. */
    void beginClear() noexcept;
    /** Zeroes more of the rings within the budget in bytes (takes what it used); true once empty. */
    bool clearSlice (size_t& budget) noexcept;
    /** Frees every ring; processSample() then leaves its arguments unchanged until the next prepare(). */
    void release() noexcept;

    /** Adds level x the reverb of each channel to that channel. */
    void processSample (double& left, double& right) noexcept;

    /** Each setting is clamped to its range; a non-finite value is ignored. */
    void setSize (float size) noexcept;
    void setDamping (float damping) noexcept;
    void setDecay (float decay) noexcept;
    void setLevel (float level) noexcept;
    /** The gain the reverb's channels are heard with after it (0 ... 1: the saturator's gain for
        small signals times the master volume); 1 until set. */
    void setOutputGain (float gain) noexcept;

    float getSize() const noexcept { return reverbSize; }
    float getDamping() const noexcept { return reverbDamping; }
    float getDecay() const noexcept { return reverbDecay; }
    float getLevel() const noexcept { return reverbLevel; }
    /** True while the networks rest (see the class comment). */
    bool isResting() const noexcept { return resting; }

private:
    struct PreDelay
    {
        void prepare (float sampleRate);
        void release() noexcept;
        void beginClear() noexcept;
        bool clearSlice (size_t& budget) noexcept;
        float process (float input) noexcept;
        /** Moves the write index on as that many samples would, writing nothing. */
        void skip (int64_t samples) noexcept;
        /** Writes the value where the next sample goes and moves on, reading nothing. */
        void writeSteady (float value) noexcept;
        void advanceWrite() noexcept;

        std::unique_ptr<float[]> ring;
        SlicedClear ringClear;
        int32_t size = 0;
        int32_t writeIndex = 0;
        float rate = 0.0f;
        int32_t currentDelay = 0;
        int32_t maximum = 0;
    };

    /** The sweep of this sample in seconds; advances the sine's phase. */
    float nextModulation() noexcept;
    void advanceModulation() noexcept;

    /** Counts the samples in which input, lines and result stayed put; settles after the longest reading. */
    void watchSettling (float inLeft, float inRight, double wetLeft, double wetRight) noexcept;
    /** Widens the span of what each line and each channel's result took since the candidate began;
        true while every span stays within twice the tolerance. */
    bool spanStaysNarrow (double wetLeft, double wetRight) noexcept;
    /** The lines' tolerance for the gain they are heard with; wakes resting networks that get louder. */
    void updateRestTolerance (bool louder) noexcept;
    void wake() noexcept;
    /** Moves the write indexes on as the samples counted in the rest would have. */
    void skipRestedSamples() noexcept;
    /** One sample of a rest: the rings are written with the held values until each has been
        written whole, then only the sample is counted. */
    void restOneSample() noexcept;
    /** Samples after which every position of every ring has been written. */
    int32_t ringLength() const noexcept;
    /** The samples after which every position the lines and the pre-delay read has been written. */
    void updateSettleLength() noexcept;

    ReverbBank bankLeft;
    ReverbBank bankRight;
    float lfoPhase = 0.0f;
    float lfoIncrement = 0.0f;
    std::array<float, sineTableSize> sineTable {};
    PreDelay preDelayLeft;
    PreDelay preDelayRight;
    bool prepared = false;

    float reverbSize = 0.0f;
    float reverbDamping = 0.0f;
    float reverbDecay = 0.0f;
    float reverbLevel = 0.0f;
    float decayGain = 0.0f;

    bool resting = false;
    float outputGain = 1.0f;
    float restTolerance = 0.5f * settleTolerance / ReverbBank::outputGain; // level 0 at construction
    int32_t quietSamples = 0;
    int32_t settleLength = 0;
    int64_t restedSamples = 0; // samples of the current rest after its rings were written whole
    float heldInputLeft = 0.0f;
    float heldInputRight = 0.0f;
    double heldWetLeft = 0.0;
    double heldWetRight = 0.0;
    alignas (16) std::array<float, ReverbBank::lineCount> lowLeft {};
    alignas (16) std::array<float, ReverbBank::lineCount> highLeft {};
    alignas (16) std::array<float, ReverbBank::lineCount> lowRight {};
    alignas (16) std::array<float, ReverbBank::lineCount> highRight {};
    std::array<double, 2> lowWet {};
    std::array<double, 2> highWet {};
    /** Samples of the current rest in which the rings were written, and samples counted after. */
    int32_t steadyWrites = 0;
    std::array<float, ReverbBank::lineCount> heldLinesLeft {};
    std::array<float, ReverbBank::lineCount> heldLinesRight {};
};

// Inline: the processor glides the decay and the level a sample at a time.
inline void StereoReverb::setDecay (float decay) noexcept
{
    if (! std::isfinite (decay))
        return;

    if (std::clamp (decay, 0.0f, 1.0f) != reverbDecay)
        wake();

    reverbDecay = std::clamp (decay, 0.0f, 1.0f);
    const float remaining = 1.0f - reverbDecay;
    decayGain = (1.0f - remaining * remaining * remaining) * maximumDecayGain;
}

inline void StereoReverb::setLevel (float level) noexcept
{
    if (! std::isfinite (level))
        return;

    const float previous = reverbLevel;
    reverbLevel = std::clamp (level, 0.0f, 1.0f);
    updateRestTolerance (reverbLevel > previous);
}

inline void StereoReverb::updateRestTolerance (bool louder) noexcept
{
    // What a line still moves reaches the output times the gain the reverb is heard with: within
    // the bound of silence of what is heard, a rest leaves nothing audible in the rings. A tail
    // kept silent by a level or an output gain of 0 is there to be heard when it comes up: it
    // counts as heard at full gain.
    const float level = reverbLevel > 0.0f ? reverbLevel : 1.0f;
    const float gain = outputGain > 0.0f ? outputGain : 1.0f;
    restTolerance = std::max (settleTolerance, settleTolerance / (ReverbBank::outputGain * level * gain));

    // A tail that rested below the bound of a quieter setting may be heard now.
    if (louder && resting)
        wake();
}

inline void StereoReverb::wake() noexcept
{
    if (restedSamples > 0)
        skipRestedSamples();

    restedSamples = 0;
    steadyWrites = 0;
    resting = false;
    quietSamples = 0;
}
