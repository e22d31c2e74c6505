#pragma once

#include <array>

// The unit as it was before its speed-up, kept unchanged as the reference of the A/B tests.
namespace reference
{

/**
    The output saturator of one channel: a tanh curve (drive 1.2) run at twice the sample rate
    between two sixth-order IIR low-pass filters (unity gain at 0 Hz, -3 dB at the host rate's
    Nyquist frequency, more than 70 dB down from 0.4 of the doubled rate). The input is
    zero-stuffed without gain compensation, so a steady input c settles near tanh(0.6 c).

    No setting, no allocation; the state runs on for the life of the object. Input samples pass
    SampleGuard.
*/
class OversampledSaturator
{
public:
    static constexpr double drive = 1.2;

    /** In place: one sample at the host rate. */
    void processSample (double& sample) noexcept;

private:
    static constexpr int order = 6;

    /** Direct form I, the output rounded to single precision before it is stored. */
    struct LowPass
    {
        double process (double input) noexcept;

        std::array<double, order> pastOutputs {};
        std::array<double, order> pastInputs {};
    };

    LowPass upsamplingFilter;
    LowPass downsamplingFilter;
    double firstWork = 0.0;
    double secondWork = 0.0;
};
} // namespace reference
