#pragma once

/**
    One channel of the voice's resonant multimode filter: a state-variable filter
    (two integrators, trapezoidal) that runs at twice the sample rate, taking two
    half-steps per output sample; the first half-step is fed the mean of the
    previous and the current input.

    The cutoff control c (0 ... 1) maps to 40 + 21960 c^2 Hz, held below 0.45 of
    the doubled rate so that the pre-warp stays finite at low sample rates. The
    resonance (0 ... 1) lowers the damping from 1 / 0.45 down to about 1 / 22.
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

    /** c: cutoff control 0 ... 1; resonance 0 ... 1; doubleSampleRate: the rate the filter runs at. */
    static Coefficients makeCoefficients (double c, double resonance, double doubleSampleRate) noexcept;

    /** Two half-steps for one input sample; returns the outputs of the second. */
    Outputs process (double input, const Coefficients& coefficients) noexcept;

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
