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

    /** Direct form I, the output rounded to single precision before it is stored. The terms of
        older values are summed first, in pairs, so that the previous output enters late. */
    HWY_INLINE V run (V input)
    {
        const D d;
        const auto term = [&] (double c, V v) { return hn::Mul (hn::Set (d, c), v); };
        const V past = hn::Add (hn::Add (hn::Add (term (numerator[2], inputs[1]), term (numerator[3], inputs[2])),
                                         hn::Add (term (numerator[4], inputs[3]), term (numerator[5], inputs[4]))),
                                hn::Add (term (numerator[6], inputs[5]), term (feedbackTerms[5], outputs[5])));
        const V older = hn::Add (hn::Add (term (feedbackTerms[1], outputs[1]), term (feedbackTerms[2], outputs[2])),
                                 hn::Add (term (feedbackTerms[3], outputs[3]), term (feedbackTerms[4], outputs[4])));
        const V newest = hn::Add (hn::Add (term (numerator[0], input), term (numerator[1], inputs[0])), term (feedbackTerms[0], outputs[0]));
        const V sum = hn::Add (newest, hn::Add (past, older));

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
