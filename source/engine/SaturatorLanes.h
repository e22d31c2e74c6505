#pragma once

/**
    The per-sample work of the OversampledSaturator for both channels at once, the channels being
    the two lanes of a vector: the up-sampling filter run on the sample and on a stuffed zero, the
    tanh curve on both, and the down-sampling filter on both. The filters are the same direct-form
    sums as one channel at a time, without fused multiply-adds, but grouped so that the newest
    output is added last (a short chain from one filter run to the next); a sum may differ in its
    last bit, which the rounding of each output to single precision almost always absorbs. tanh
    comes from the vector library (at most 4 units in the last place from the exact value). The
    widest instruction set the processor offers is chosen at run time.
*/
namespace SaturatorLanes
{
    inline constexpr int lanes = 2;
    inline constexpr int order = 6;

    /** The filters' past values, newest first, each as a pair of lanes. */
    struct State
    {
        alignas (16) double upInputs[order][lanes] {};
        alignas (16) double upOutputs[order][lanes] {};
        alignas (16) double downInputs[order][lanes] {};
        alignas (16) double downOutputs[order][lanes] {};
    };

    /** In place: one host-rate sample per lane (already guarded), at the given drive. */
    void process (State& state, double* samples, double drive) noexcept;
}
