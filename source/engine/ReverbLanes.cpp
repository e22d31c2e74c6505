// Compiled once per instruction set by Highway's foreach_target; the dispatcher at the end picks one.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/ReverbLanes.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include "engine/ReverbLanes.h"
#include "engine/SlicedClear.h"

#include <algorithm>
#include <array>

HWY_BEFORE_NAMESPACE();
namespace ReverbLanes::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
/** The ring position of tap t (0 ... 3: position i - 1 ... i + 2) of a reading at position i. */
int32_t tapPosition (int32_t i, int32_t t, int32_t capacity)
{
    const int32_t p = i - 1 + t;
    return p < 0 ? p + capacity : (p >= capacity ? p - capacity : p);
}

// Processors without SSSE3: the same formula, one line at a time.
void Process (const Step& s)
{
    float mixed[lanes];

    for (int k = 0; k < lanes; ++k)
        mixed[k] = s.feedback[k];

    for (int half = 1; half < lanes; half *= 2)
        for (int start = 0; start < lanes; start += 2 * half)
            for (int k = start; k < start + half; ++k)
            {
                const float a = mixed[k];
                const float b = mixed[k + half];
                mixed[k] = a + b;
                mixed[k + half] = a - b;
            }

    for (int k = 0; k < lanes; ++k)
    {
        float* ring = s.rings + static_cast<ptrdiff_t> (k) * s.stride;
        const auto input = static_cast<float> (s.input + static_cast<double> (s.decayGain * mixed[k]));
        s.written[k] = input;
        writePosition (ring, s.writeIndex, s.capacity, input);

        const float seconds = s.scale * s.baseTimes[k] + ((k & 1) == 0 ? s.sweep : -s.sweep);
        float distance = seconds * s.sampleRate;
        distance = distance < 0.0f ? 0.0f : std::min (distance, static_cast<float> (s.maxDelay));
        float position = static_cast<float> (s.writeIndex) - distance;

        if (position < 0.0f)
            position += static_cast<float> (s.capacity);

        auto i = static_cast<int32_t> (position);
        const float f = position - static_cast<float> (i);

        if (i >= s.capacity)
            i -= s.capacity;

        std::array<float, taps> y { ring[i], ring[i + 1], ring[i + 2], ring[i + 3] };

        if (s.freshEnd < s.capacity)
        {
            std::array<size_t, taps> at {};

            for (int32_t t = 0; t < taps; ++t)
                at[static_cast<size_t> (t)] = static_cast<size_t> (tapPosition (i, t, s.capacity));

            SlicedClear::silenceOld (y, at, static_cast<size_t> (s.freshEnd));
        }

        const float yPrevious = y[0];
        const float y0 = y[1];
        const float y1 = y[2];
        const float y2 = y[3];
        const float c1 = 0.5f * (y1 - yPrevious);
        const float c2 = yPrevious - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const float c3 = 0.5f * (y2 - yPrevious) + 1.5f * (y0 - y1);
        s.feedback[k] = ((c3 * f + c2) * f + c1) * f + y0;
    }
}
#else

using Floats = hn::FixedTag<float, 4>;
using Ints = hn::FixedTag<int32_t, 4>;
using Doubles = hn::FixedTag<double, 2>;
using FloatPairs = hn::FixedTag<float, 2>;
using V = hn::Vec<Floats>;

/** Positions ahead of a reading or the write index that are fetched into the cache (four cache lines). */
constexpr ptrdiff_t prefetchDistance = 64;

/** The first two stages of the transform, within four lanes: pairs, then pairs of pairs. */
HWY_INLINE V hadamardFour (V v)
{
    const Floats d;
    const V pairs = hn::Shuffle2301 (v);
    v = hn::OddEven (hn::Sub (pairs, v), hn::Add (v, pairs));
    const V halves = hn::Shuffle1032 (v);
    return hn::ConcatUpperLower (d, hn::Sub (halves, v), hn::Add (v, halves));
}

/** (float) (input + (double) mixed), lane by lane, as the one-line formula rounds it. */
HWY_INLINE V addInDouble (double input, V mixed)
{
    const Floats d;
    const Doubles dd;
    const FloatPairs dh;
    const auto in = hn::Set (dd, input);
    const auto low = hn::DemoteTo (dh, hn::Add (in, hn::PromoteTo (dd, hn::LowerHalf (dh, mixed))));
    const auto high = hn::DemoteTo (dh, hn::Add (in, hn::PromoteTo (dd, hn::UpperHalf (dh, mixed))));
    return hn::Combine (d, high, low);
}

/** The four ring positions from position - 1 on, for four lanes, as four vectors of one position each. */
HWY_INLINE void loadTaps (const float* const* taps, V& previous, V& y0, V& y1, V& y2)
{
    const Floats d;
    const V r0 = hn::LoadU (d, taps[0]);
    const V r1 = hn::LoadU (d, taps[1]);
    const V r2 = hn::LoadU (d, taps[2]);
    const V r3 = hn::LoadU (d, taps[3]);
    const V low01 = hn::InterleaveLower (d, r0, r1);
    const V low23 = hn::InterleaveLower (d, r2, r3);
    const V high01 = hn::InterleaveUpper (d, r0, r1);
    const V high23 = hn::InterleaveUpper (d, r2, r3);
    previous = hn::ConcatLowerLower (d, low23, low01);
    y0 = hn::ConcatUpperUpper (d, low23, low01);
    y1 = hn::ConcatLowerLower (d, high23, high01);
    y2 = hn::ConcatUpperUpper (d, high23, high01);
}

HWY_INLINE V catmullRom (V previous, V y0, V y1, V y2, V f)
{
    const Floats d;
    const V half = hn::Set (d, 0.5f);
    const V c1 = hn::Mul (half, hn::Sub (y1, previous));
    const V c2 = hn::Sub (hn::Add (hn::Sub (previous, hn::Mul (hn::Set (d, 2.5f), y0)), hn::Mul (hn::Set (d, 2.0f), y1)),
                          hn::Mul (half, y2));
    const V c3 = hn::Add (hn::Mul (half, hn::Sub (y2, previous)), hn::Mul (hn::Set (d, 1.5f), hn::Sub (y0, y1)));
    return hn::Add (hn::Mul (hn::Add (hn::Mul (hn::Add (hn::Mul (c3, f), c2), f), c1), f), y0);
}

/** Writes the four line inputs of lanes first ... first + 3, with the copies around the ring ends. */
HWY_INLINE void writeLines (const Step& s, int first, V values)
{
    alignas (16) float v[4];
    hn::Store (values, Floats(), v);
    for (int k = 0; k < 4; ++k)
    {
        float* ring = s.rings + static_cast<ptrdiff_t> (first + k) * s.stride;
        writePosition (ring, s.writeIndex, s.capacity, v[k]);
        hwy::Prefetch (ring + s.writeIndex + 1 + prefetchDistance);
    }
}

/** Silences the taps that lie at or above s.freshEnd (SlicedClear::silenceOld, four lanes at a
    time); index holds the lanes' positions of y0. */
HWY_INLINE void silenceOldTaps (const Step& s, hn::Vec<Ints> index, V& previous, V& y0, V& y1, V& y2)
{
    const Floats d;
    const Ints di;
    const auto capacity = hn::Set (di, s.capacity);
    const auto fresh = hn::Set (di, s.freshEnd);
    const auto zero = hn::Zero (di);

    // The positions of the other taps, around the ring's ends.
    auto before = hn::Sub (index, hn::Set (di, 1));
    before = hn::IfThenElse (hn::Lt (before, zero), hn::Add (before, capacity), before);
    auto next = hn::Add (index, hn::Set (di, 1));
    next = hn::IfThenElse (hn::Lt (next, capacity), next, hn::Sub (next, capacity));
    auto after = hn::Add (index, hn::Set (di, 2));
    after = hn::IfThenElse (hn::Lt (after, capacity), after, hn::Sub (after, capacity));

    previous = hn::IfThenElseZero (hn::RebindMask (d, hn::Lt (before, fresh)), previous);
    y0 = hn::IfThenElseZero (hn::RebindMask (d, hn::Lt (index, fresh)), y0);
    y1 = hn::IfThenElseZero (hn::RebindMask (d, hn::Lt (next, fresh)), y1);
    y2 = hn::IfThenElseZero (hn::RebindMask (d, hn::Lt (after, fresh)), y2);
}

/** Reads lanes first ... first + 3, each seconds back from the write index. */
HWY_INLINE V readLines (const Step& s, int first, V seconds)
{
    const Floats d;
    const Ints di;
    const V zero = hn::Zero (d);
    const V maximum = hn::Set (d, static_cast<float> (s.maxDelay));
    const V capacity = hn::Set (d, static_cast<float> (s.capacity));

    V distance = hn::Mul (seconds, hn::Set (d, s.sampleRate));
    distance = hn::IfThenElse (hn::Lt (distance, zero), zero, hn::IfThenElse (hn::Lt (maximum, distance), maximum, distance));
    V position = hn::Sub (hn::Set (d, static_cast<float> (s.writeIndex)), distance);
    position = hn::IfThenElse (hn::Lt (position, zero), hn::Add (position, capacity), position);

    auto index = hn::ConvertTo (di, position);
    const V f = hn::Sub (position, hn::ConvertTo (d, index));
    const auto capacityIndex = hn::Set (di, s.capacity);
    index = hn::IfThenElse (hn::Lt (index, capacityIndex), index, hn::Sub (index, capacityIndex));

    alignas (16) int32_t at[4];
    hn::Store (index, di, at);
    const float* taps[4];

    for (int k = 0; k < 4; ++k)
    {
        taps[k] = s.rings + static_cast<ptrdiff_t> (first + k) * s.stride + at[k];
        // The readings move forward by about one position a sample: fetch what they reach soon.
        hwy::Prefetch (taps[k] + prefetchDistance);
    }

    V previous, y0, y1, y2;
    loadTaps (taps, previous, y0, y1, y2);

    if (s.freshEnd < s.capacity)
        silenceOldTaps (s, index, previous, y0, y1, y2);

    return catmullRom (previous, y0, y1, y2, f);
}

void Process (const Step& s)
{
    const Floats d;
    const V low = hn::Load (d, s.feedback);
    const V high = hn::Load (d, s.feedback + 4);

    // The third stage of the transform pairs lane k with lane k + 4.
    const V a = hadamardFour (low);
    const V b = hadamardFour (high);
    const V gain = hn::Set (d, s.decayGain);
    const V inputLow = addInDouble (s.input, hn::Mul (gain, hn::Add (a, b)));
    const V inputHigh = addInDouble (s.input, hn::Mul (gain, hn::Sub (a, b)));

    hn::Store (inputLow, d, s.written);
    hn::Store (inputHigh, d, s.written + 4);
    writeLines (s, 0, inputLow);
    writeLines (s, 4, inputHigh);

    // Even lines are moved by +sweep, odd ones by -sweep.
    const V scale = hn::Set (d, s.scale);
    alignas (16) static constexpr float signs[4] { 1.0f, -1.0f, 1.0f, -1.0f };
    const V sweep = hn::Mul (hn::Load (d, signs), hn::Set (d, s.sweep));
    const V secondsLow = hn::Add (hn::Mul (scale, hn::LoadU (d, s.baseTimes)), sweep);
    const V secondsHigh = hn::Add (hn::Mul (scale, hn::LoadU (d, s.baseTimes + 4)), sweep);

    hn::Store (readLines (s, 0, secondsLow), d, s.feedback);
    hn::Store (readLines (s, 4, secondsHigh), d, s.feedback + 4);
}

#endif

} // namespace ReverbLanes::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ReverbLanes
{
HWY_EXPORT (Process);

void process (const Step& step) noexcept
{
    HWY_DYNAMIC_DISPATCH (Process) (step);
}
}
#endif
