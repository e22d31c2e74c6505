/*
 * Checks the tables a built WaveShapeBank holds: the default cosine, the LFO shapes and a family
 * of rising curves, each spanning tableSize entries. One bank is built for the whole suite and
 * shared by the fixture tests. The noise test builds its own bank after seeding the shared
 * generator, because the noise table is drawn during build(). The tests check key points, ranges,
 * formulas, monotony and the fallbacks for indices out of range. The last test checks that
 * shared() hands out one bank for as long as any holder keeps it.
 */
#include "engine/Rand15.h"
#include "engine/WaveShapeBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
    constexpr int32_t size = WaveShapeBank::tableSize;

    class WaveShapeBankTest : public testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            // Built once for all fixture tests, so every test reads the same tables; build() must
            // run before any table is read.
            bank = std::make_unique<WaveShapeBank>();
            bank->build();
        }

        static void TearDownTestSuite() { bank.reset(); }

        static inline std::unique_ptr<WaveShapeBank> bank;
    };

    struct PointCase
    {
        const char* shape;
        int32_t index;
        float expected;
    };

    // Cosine is the default shape and the other names are looked up by LFO index, so lfoNames must
    // stay in the order of those indices. An unknown name gives nullptr, which the caller's
    // ASSERT_NE reports along with the name.
    const float* shapeByName (const WaveShapeBank& bank, const std::string& name)
    {
        if (name == "cosine")
            return bank.getDefaultShape().table;

        const char* lfoNames[] = { "triangle", "sine", "ramp", "halfSquare", "square", "noise" };

        for (int32_t i = 0; i < WaveShapeBank::lfoShapeCount; ++i)
            if (name == lfoNames[i])
                return bank.getLfoShape (i);

        return nullptr;
    }
}

TEST_F (WaveShapeBankTest, PeriodicShapesHitTheirKeyPoints)
{
    // Indices are fractions of the period: 16384 is a quarter, 32768 a half and 49152 three
    // quarters. The ramp's last entry is 2 * 65535 / 65536 - 1 = 1 - 1/32768, one step short of 1.
    // The half square is 1 over the first half and 0 over the second.
    const PointCase cases[] = {
        { "cosine", 0, 1.0f },           { "cosine", 16384, 0.0f },      { "cosine", 32768, -1.0f },
        { "cosine", 49152, 0.0f },       { "sine", 0, 0.0f },            { "sine", 16384, 1.0f },
        { "sine", 32768, 0.0f },         { "sine", 49152, -1.0f },       { "triangle", 0, 0.0f },
        { "triangle", 8192, 0.5f },      { "triangle", 16384, 1.0f },    { "triangle", 32768, 0.0f },
        { "triangle", 49152, -1.0f },    { "triangle", 57344, -0.5f },   { "ramp", 0, -1.0f },
        { "ramp", 32768, 0.0f },         { "ramp", 65535, 1.0f - 1.0f / 32768.0f },
        { "halfSquare", 0, 1.0f },       { "halfSquare", 32767, 1.0f },  { "halfSquare", 32768, 0.0f },
        { "halfSquare", 65535, 0.0f },   { "square", 32767, 1.0f },      { "square", 32768, -1.0f },
        { "square", 65535, -1.0f },
    };

    // The key indices in the cases above hold only for this table length.
    ASSERT_EQ (bank->getDefaultShape().length, size);

    for (const auto& c : cases)
    {
        const float* table = shapeByName (*bank, c.shape);
        ASSERT_NE (table, nullptr) << c.shape;
        EXPECT_NEAR (table[c.index], c.expected, 1.0e-6f) << c.shape << " at " << c.index;
    }
}

TEST_F (WaveShapeBankTest, LfoShapesStayInTheirRangeAndFollowTheirFormulas)
{
    struct RangeCase
    {
        int32_t shape;
        float lowest;
        float highest;
    };

    const RangeCase cases[] = { { WaveShapeBank::triangle, -1.0f, 1.0f }, { WaveShapeBank::sine, -1.0f, 1.0f },
                                { WaveShapeBank::ramp, -1.0f, 1.0f },     { WaveShapeBank::halfSquare, 0.0f, 1.0f },
                                { WaveShapeBank::square, -1.0f, 1.0f },   { WaveShapeBank::noise, -1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        const float* table = bank->getLfoShape (c.shape);
        ASSERT_NE (table, nullptr);
        float lowest = table[0];
        float highest = table[0];

        for (int32_t i = 0; i < size; ++i)
        {
            lowest = std::min (lowest, table[i]);
            highest = std::max (highest, table[i]);
        }

        EXPECT_GE (lowest, c.lowest) << "shape " << c.shape;
        EXPECT_LE (highest, c.highest) << "shape " << c.shape;
        // Each shape must also come within 0.01 of both of its bounds, so a table scaled too small
        // fails as well as one that overshoots.
        EXPECT_LT (lowest, c.lowest + 0.01f) << "shape " << c.shape << " does not use its range";
        EXPECT_GT (highest, c.highest - 0.01f) << "shape " << c.shape << " does not use its range";
    }

    const float* sine = bank->getLfoShape (WaveShapeBank::sine);
    const float* cosine = bank->getDefaultShape().table;
    const float* ramp = bank->getLfoShape (WaveShapeBank::ramp);

    // Stepping by 97 samples indices across the whole table. Sine and cosine must match the double
    // results to 1e-7, and the ramp must equal 2i/size - 1 exactly in float, so an index of a
    // quarter size would give -0.5.
    for (int32_t i = 0; i < size; i += 97)
    {
        const double phase = 2.0 * std::numbers::pi * i / size;
        EXPECT_NEAR (sine[i], std::sin (phase), 1.0e-7);
        EXPECT_NEAR (cosine[i], std::cos (phase), 1.0e-7);
        EXPECT_FLOAT_EQ (ramp[i], 2.0f * static_cast<float> (i) / size - 1.0f);
    }

    // Indices outside 0 to lfoShapeCount - 1 give nullptr instead of a table.
    EXPECT_EQ (bank->getLfoShape (-1), nullptr);
    EXPECT_EQ (bank->getLfoShape (WaveShapeBank::lfoShapeCount), nullptr);
}

TEST_F (WaveShapeBankTest, NoiseShapeComesFromTheSharedGeneratorInIndexOrder)
{
    constexpr uint32_t seed = 4711;
    // Replaying the same seed on a private generator shows that build() takes one value from the
    // shared generator per noise entry, in index order.
    Rand15::shared().seed (seed);
    WaveShapeBank seeded;
    seeded.build();

    Rand15 reference (seed);
    const float* noise = seeded.getLfoShape (WaveShapeBank::noise);
    double sum = 0.0;

    for (int32_t i = 0; i < size; ++i)
    {
        // A draw d maps to (d / 32768 - 0.5) * 2, so d = 0 gives -1 and d = 16384 gives 0. Exact
        // equality holds because both sides do the same float arithmetic.
        const float expected = (static_cast<float> (reference.next()) / 32768.0f - 0.5f) * 2.0f;
        ASSERT_EQ (noise[i], expected) << "at " << i;
        sum += noise[i];
    }

    // The mean of all entries must lie within 0.02 of zero.
    EXPECT_NEAR (sum / size, 0.0, 0.02);
}

TEST_F (WaveShapeBankTest, CurvesRiseFromZeroTowardsOneByTheirPower)
{
    // Types come in pairs that share one exponent, chosen by type / 2. Even types raise a quarter
    // sine and odd types the plain ramp. At the midpoint, type 4 gives sin(pi/4)^0.75 and type 5
    // gives 0.5^0.75.
    const double exponents[] = { 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0 };
    const double quarterSineAtHalf = std::sin (std::numbers::pi / 4.0);

    for (int32_t type = 0; type < WaveShapeBank::curveCount; ++type)
    {
        const float* curve = bank->getCurve (type);
        const double exponent = exponents[type / 2];
        const double base = (type % 2 == 0) ? quarterSineAtHalf : 0.5;

        EXPECT_EQ (curve[0], 0.0f) << "type " << type;
        EXPECT_NEAR (curve[size / 2], std::pow (base, exponent), 1.0e-6) << "type " << type;
        // The last entry is one step before the end of the span, so it only has to exceed 0.99 and
        // not pass 1.
        EXPECT_GT (curve[size - 1], 0.99f) << "type " << type;
        EXPECT_LE (curve[size - 1], 1.0f) << "type " << type;

        // No curve may fall from one index to the next.
        for (int32_t i = 1; i < size; ++i)
            ASSERT_GE (curve[i], curve[i - 1]) << "type " << type << " falls at " << i;
    }
}

TEST_F (WaveShapeBankTest, CurveTypesOutsideTheRangeGiveTheLinearCurve)
{
    const float* linear = bank->getCurve (WaveShapeBank::linearCurve);

    // Types below zero or beyond the curve range return the very pointer of the linear curve.
    for (const int32_t type : { -1, 18, 1000 })
        EXPECT_EQ (bank->getCurve (type), linear) << "type " << type;

    // The linear curve holds i / size, so index 32768 holds 0.5 and the last index stays below 1.
    for (const int32_t i : { 0, 1, 12345, 32768, 65535 })
        EXPECT_EQ (linear[i], static_cast<float> (i) / size);

    // The quarter sine ends within float rounding of 1.
    EXPECT_NEAR (bank->getCurve (6)[size - 1], std::sin (65535.0 / 65536.0 * std::numbers::pi / 2.0), 1.0e-7);
}

TEST (WaveShapeBankSharing, InstancesShareOneBankWhileAnyHoldsIt)
{
    // shared() hands out shared_ptrs to a single bank. The weak_ptr shows that the bank lives
    // while either holder remains and is freed when the last one lets go. A later call then builds
    // a new bank with a filled default table.
    auto first = WaveShapeBank::shared();
    auto second = WaveShapeBank::shared();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_NE (first->getDefaultShape().table, nullptr);
    EXPECT_EQ (first->getDefaultShape().table[0], 1.0f);

    const std::weak_ptr<const WaveShapeBank> watch = first;
    first.reset();
    EXPECT_FALSE (watch.expired());
    second.reset();
    EXPECT_TRUE (watch.expired());

    const auto rebuilt = WaveShapeBank::shared();
    EXPECT_EQ (rebuilt->getDefaultShape().table[0], 1.0f);
}
