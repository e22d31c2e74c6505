#include "OversampledSaturator.h"

#include "engine/SampleGuard.h"

#include <cmath>

// The unit as it was before its speed-up, kept unchanged as the reference of the A/B tests.
namespace reference
{

namespace
{
    // Numerator 0.01434449 (1 + z^-1)^6; the denominator's terms are added (y = ... + c1 y1 + ...).
    constexpr std::array<double, 7> numerator { 0.01434449, 0.08606697, 0.2151674, 0.2868899,
                                                0.2151674,  0.08606697, 0.01434449 };
    constexpr std::array<double, 6> feedbackTerms { 1.076052,   -1.662847, 1.191063,
                                                    -0.7403087, 0.2752158, -0.05722251 };
}

double OversampledSaturator::LowPass::process (double input) noexcept
{
    double sum = numerator[0] * input;

    for (size_t k = 0; k < order; ++k)
        sum += numerator[k + 1] * pastInputs[k];

    for (size_t k = 0; k < order; ++k)
        sum += feedbackTerms[k] * pastOutputs[k];

    const auto output = static_cast<double> (static_cast<float> (sum));

    for (size_t k = order - 1; k > 0; --k)
    {
        pastInputs[k] = pastInputs[k - 1];
        pastOutputs[k] = pastOutputs[k - 1];
    }

    pastInputs[0] = input;
    pastOutputs[0] = output;
    return output;
}

void OversampledSaturator::processSample (double& sample) noexcept
{
    // The second sample of the doubled rate is a stuffed zero.
    firstWork = std::tanh (drive * upsamplingFilter.process (SampleGuard::clean (sample)));
    secondWork = std::tanh (drive * upsamplingFilter.process (0.0));

    downsamplingFilter.process (firstWork);
    sample = downsamplingFilter.process (secondWork);
}
} // namespace reference
