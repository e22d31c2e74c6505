// Compiled once per instruction set by Highway's foreach_target; the dispatcher at the end picks one.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/SaturatorLanes.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "engine/SaturatorLanes.h"

HWY_BEFORE_NAMESPACE();
namespace SaturatorLanes::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// Numerator 0.01434449 (1 + z^-1)^6; the denominator's terms are added (y = ... + c1 y1 + ...).
constexpr double numerator[order + 1] { 0.01434449, 0.08606697, 0.2151674, 0.2868899,
                                        0.2151674,  0.08606697, 0.01434449 };
constexpr double feedbackTerms[order] { 1.076052, -1.662847, 1.191063, -0.7403087, 0.2752158, -0.05722251 };

/** Lanes of one vector: both channels, or one where the target has a single lane. */
using D = hn::CappedTag<double, lanes>;
using V = hn::Vec<D>;

/** The past values of one filter, held in registers while a sample runs. */
struct Filter
{
    V inputs[order];
    V outputs[order];

    void load (const double (&in)[order][lanes], const double (&out)[order][lanes], size_t lane)
    {
        for (int k = 0; k < order; ++k)
        {
            inputs[k] = hn::LoadU (D(), in[k] + lane);
            outputs[k] = hn::LoadU (D(), out[k] + lane);
        }
    }

    void store (double (&in)[order][lanes], double (&out)[order][lanes], size_t lane) const
    {
        for (int k = 0; k < order; ++k)
        {
            hn::StoreU (inputs[k], D(), in[k] + lane);
            hn::StoreU (outputs[k], D(), out[k] + lane);
        }
    }

    /** Direct form I, the output rounded to single precision before it is stored. */
    HWY_INLINE V run (V input)
    {
        const D d;
        V sum = hn::Mul (hn::Set (d, numerator[0]), input);

        for (int k = 0; k < order; ++k)
            sum = hn::Add (sum, hn::Mul (hn::Set (d, numerator[k + 1]), inputs[k]));

        for (int k = 0; k < order; ++k)
            sum = hn::Add (sum, hn::Mul (hn::Set (d, feedbackTerms[k]), outputs[k]));

        const V output = hn::PromoteTo (d, hn::DemoteTo (hn::Rebind<float, D>(), sum));

        for (int k = order - 1; k > 0; --k)
        {
            inputs[k] = inputs[k - 1];
            outputs[k] = outputs[k - 1];
        }

        inputs[0] = input;
        outputs[0] = output;
        return output;
    }
};

void Process (State& state, double* samples, double drive)
{
    const D d;
    const V gain = hn::Set (d, drive);

    for (size_t lane = 0; lane < lanes; lane += hn::Lanes (d))
    {
        Filter up, down;
        up.load (state.upInputs, state.upOutputs, lane);
        down.load (state.downInputs, state.downOutputs, lane);

        // The second sample of the doubled rate is a stuffed zero.
        const V first = hn::Tanh (d, hn::Mul (gain, up.run (hn::LoadU (d, samples + lane))));
        const V second = hn::Tanh (d, hn::Mul (gain, up.run (hn::Zero (d))));
        down.run (first);
        hn::StoreU (down.run (second), d, samples + lane);

        up.store (state.upInputs, state.upOutputs, lane);
        down.store (state.downInputs, state.downOutputs, lane);
    }
}

} // namespace SaturatorLanes::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace SaturatorLanes
{
HWY_EXPORT (Process);

void process (State& state, double* samples, double drive) noexcept
{
    HWY_DYNAMIC_DISPATCH (Process) (state, samples, drive);
}
}
#endif
