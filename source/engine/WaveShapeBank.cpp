/*
 * Builds one zero-filled vector cut into 65536-point tables: periodic waves, one period of noise
 * and rising power curves. shared() hands the same bank to every caller while any holder keeps it.
 * build() fills the tables, then stores the LFO entries as pointers into that vector.
 */
#include "WaveShapeBank.h"

#include "Rand15.h"

#include <cmath>
#include <mutex>
#include <numbers>

namespace
{
    constexpr int32_t halfTable = WaveShapeBank::tableSize / 2;
    constexpr double twoPi = 2.0 * std::numbers::pi;
    constexpr double halfPi = std::numbers::pi / 2.0;

    // Exponents of the curves of types 0, 2, 4 ... (of q) and 1, 3, 5 ... (of p).
    constexpr std::array<double, WaveShapeBank::curveCount / 2> curveExponents { 0.25, 0.5, 0.75, 1.0, 1.5,
                                                                                 2.0,  3.0, 4.0,  6.0 };
}

std::shared_ptr<const WaveShapeBank> WaveShapeBank::shared()
{
    // The weak pointer lets the bank be freed with its last holder. The lock makes two first
    // callers share one build instead of each building one.
    static std::mutex mutex;
    static std::weak_ptr<const WaveShapeBank> current;

    const std::scoped_lock lock (mutex);

    if (auto bank = current.lock())
        return bank;

    auto bank = std::make_shared<WaveShapeBank>();
    bank->build();
    current = bank;
    return bank;
}

void WaveShapeBank::build()
{
    tables.assign (static_cast<size_t> (tableCount) * tableSize, 0.0f);

    buildPeriodicShapes();
    buildTriangle();
    buildNoise();
    buildCurves();

    // These pointers point into the vector, so they stay valid only while it is not reallocated.
    lfoShapes = { table (triangleIndex), table (sineIndex),   table (rampIndex),
                  table (halfSquareIndex), table (squareIndex), table (noiseIndex) };
}

void WaveShapeBank::buildPeriodicShapes()
{
    float* cosine = table (cosineIndex);
    float* sine = table (sineIndex);
    float* ramp = table (rampIndex);
    float* halfSquare = table (halfSquareIndex);
    float* square = table (squareIndex);

    for (int32_t i = 0; i < tableSize; ++i)
    {
        const double phase = twoPi * i / tableSize;
        cosine[i] = static_cast<float> (std::cos (phase));
        sine[i] = static_cast<float> (std::sin (phase));
        // The ramp rises from -1 at index 0 to just below 1 at the last index.
        ramp[i] = static_cast<float> (i) / tableSize * 2.0f - 1.0f;
        halfSquare[i] = i < halfTable ? 1.0f : 0.0f;
        square[i] = i < halfTable ? 1.0f : -1.0f;
    }
}

void WaveShapeBank::buildTriangle()
{
    // A unipolar triangle 0 -> 1 -> 0 over the table, read at twice the speed:
    // positive in the first half of the period, negated in the second.
    const auto unipolar = [] (int32_t j)
    { return static_cast<float> (j < halfTable ? j : tableSize - j) / static_cast<float> (halfTable); };

    float* triangle = table (triangleIndex);

    // For example, i = 16384 reads unipolar(32768) = 1, the positive peak; i = 49152 gives -1; i =
    // 0 and 32768 give 0.
    for (int32_t i = 0; i < tableSize; ++i)
        triangle[i] = i < halfTable ? unipolar (2 * i) : -unipolar (2 * (i - halfTable));
}

void WaveShapeBank::buildNoise()
{
    // Each draw is scaled by 1 / (maximum + 1) and then shifted to centre on 0. The table depends
    // on the shared generator's state when it is built.
    constexpr float drawScale = 1.0f / (Rand15::maximum + 1);
    auto& random = Rand15::shared();
    float* noiseTable = table (noiseIndex);

    for (int32_t i = 0; i < tableSize; ++i)
    {
        const float r = static_cast<float> (random.next()) * drawScale;
        noiseTable[i] = (r - 0.5f) * 2.0f;
    }
}

void WaveShapeBank::buildCurves()
{
    for (int32_t i = 0; i < tableSize; ++i)
    {
        const float p = static_cast<float> (i) / tableSize;
        const float q = static_cast<float> (std::sin (static_cast<double> (p) * halfPi));

        for (int32_t type = 0; type < curveCount; ++type)
        {
            // For example, at i = 32768, p = 0.5 and q = 0.7071, so type 10 gives q^2 = 0.5 and
            // type 11 gives p^2 = 0.25. Type 7 is p to the power 1, the linear curve.
            const double base = (type % 2 == 0) ? q : p;
            const double exponent = curveExponents[static_cast<size_t> (type / 2)];
            table (firstCurveIndex + type)[i] = static_cast<float> (std::pow (base, exponent));
        }
    }
}
