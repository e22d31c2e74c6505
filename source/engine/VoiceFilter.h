#pragma once

#include <array>
#include <limits>

/**
    One channel of the voice's resonant multimode filter: a state-variable filter
    (two integrators, trapezoidal) that runs at twice the sample rate, taking two
    half-steps per output sample; the first half-step is fed the mean of the
    previous and the current input.

    The cutoff control c (0 ... 1) maps to 40 + 21960 c^2 Hz, held below 0.45 of
    the doubled rate so that the pre-warp stays finite at low sample rates. The
    resonance (0 ... 1) lowers the damping from 1 / 0.45 down to about 1 / 22.

    The voice runs a left and a right instance with cutoff controls of their own;
    StereoCoefficients computes the coefficients of both, and only when one of
    their inputs changed.
*/
class VoiceFilter
{
public:
    static constexpr double minimumCutoff = 40.0;
    static constexpr double cutoffRange = 21960.0;
    static constexpr float minimumDamping = 0.45f;
    static constexpr float resonanceScale = 21.55f;
    /** Highest cutoff as a share of the doubled sample rate (its Nyquist frequency is 0.5). */
    static constexpr double maximumCutoffRatio = 0.45;

    struct Coefficients
    {
        double g = 0.0; // pre-warped integrator gain
        double k = 0.0; // damping
        double h = 0.0; // 1 / (1 + (k + g) g)
    };

    struct Outputs
    {
        double highPass = 0.0;
        double bandPass = 0.0;
        double lowPass = 0.0;
    };

    /** Cutoff in Hz for the control c, before the limit of the doubled rate. */
    static double cutoffFrequency (double c) noexcept { return c * c * cutoffRange + minimumCutoff; }

    /**
        The coefficients of the left and right instance, kept until a cutoff control,
        the resonance or the rate changes. Both pre-warp tangents come from one
        two-lane vector call (SLEEF, error within 1.0 ULP).
    */
    struct StereoCoefficients
    {
        /** cLeft, cRight: cutoff controls 0 ... 1; resonance 0 ... 1; doubleSampleRate: the rate the filter runs at. */
        void update (double cLeft, double cRight, double resonance, double doubleSampleRate) noexcept
        {
            if (cLeft == inputs[0] && cRight == inputs[1] && resonance == inputs[2] && doubleSampleRate == inputs[3])
                return;

            inputs = { cLeft, cRight, resonance, doubleSampleRate };
            compute();
        }

        Coefficients left;
        Coefficients right;

    private:
        void compute() noexcept;

        /** cLeft, cRight, resonance, rate of the coefficients held; NaN until the first update. */
        std::array<double, 4> inputs { notComputed, notComputed, notComputed, notComputed };
        static constexpr double notComputed = std::numeric_limits<double>::quiet_NaN();
    };

    /** Two half-steps for one input sample; returns the outputs of the second. In the header, so that
        the voice's left and right instances are compiled into one stretch and overlap. */
    Outputs process (double input, const Coefficients& co) noexcept
    {
        const double g = co.g;
        const double kg = co.k + g;

        // First half-step, between the previous and the current input.
        const double halfway = (input + previousInput) * 0.5;
        double hp = (halfway - kg * state1 - state2) * co.h;
        double bp = g * hp + state1;
        state1 = state1 + 2.0 * g * hp;
        state2 = state2 + 2.0 * g * bp;

        // Second half-step, on the current input.
        hp = (input - kg * state1 - state2) * co.h;
        bp = hp * g + state1;
        const double lp = bp * g + state2;
        previousInput = input;
        state1 = state1 + 2.0 * g * hp;
        state2 = state2 + 2.0 * g * bp;

        return { hp, bp, lp };
    }

    /** Clears the integrators; the previous input stays. */
    void clearState() noexcept
    {
        state1 = 0.0;
        state2 = 0.0;
    }

    double state1 = 0.0;
    double state2 = 0.0;
    double previousInput = 0.0;
};
