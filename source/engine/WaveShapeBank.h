#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/** A table handed out together with its length. */
struct WaveShapeInfo
{
    const float* table = nullptr;
    int32_t length = 0;
};

/**
    Precomputed single-precision tables of 65536 points that the voice reads per
    sample by truncating a phase or position kept in 0 ... 65536.

    Periodic shapes (one period each): cosine, sine, and the six LFO shapes
    (triangle, sine, ramp, half square, square, noise). Curves rising from 0
    towards 1, chosen by a curve type 0 ... 17: with p = i / 65536 and the quarter
    sine q = sin(p pi / 2), even types are powers of q and odd types the same
    powers of p (0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6).

    build() allocates and fills every table; call it once (message thread, before
    audio runs), since another build would move the tables the voice points into.
    Afterwards the bank is read-only and can be read from any thread.

    The instances of a process share one built bank (6.5 MB): shared() builds it
    on first use and frees it when the last holder lets it go.
*/
class WaveShapeBank
{
public:
    static constexpr int32_t tableSize = 65536;
    static constexpr int32_t curveCount = 18;
    static constexpr int32_t lfoShapeCount = 6;
    static constexpr int32_t linearCurve = 7;

    enum LfoShape : int32_t { triangle = 0, sine, ramp, halfSquare, square, noise };

    /** Computes every table; the noise shape draws 65536 values from Rand15::shared(). */
    void build();

    /** The process's built bank, built here when no holder has it (message thread; takes a lock). */
    static std::shared_ptr<const WaveShapeBank> shared();

    /** The curve of a type 0 ... 17; any other type gives the linear curve (type 7). */
    const float* getCurve (int32_t type) const noexcept
    {
        return curveTable (type >= 0 && type < curveCount ? type : linearCurve);
    }

    /** Entry 0 ... 5 of the LFO shape list; an index outside the list is refused with nullptr. */
    const float* getLfoShape (int32_t index) const noexcept
    {
        return index >= 0 && index < lfoShapeCount ? lfoShapes[static_cast<std::size_t> (index)] : nullptr;
    }

    /** The cosine table. */
    WaveShapeInfo getDefaultShape() const noexcept { return { table (cosineIndex), tableSize }; }

private:
    enum TableIndex : int32_t
    {
        cosineIndex = 0,
        sineIndex,
        triangleIndex,
        rampIndex,
        halfSquareIndex,
        squareIndex,
        noiseIndex,
        firstCurveIndex
    };

    static constexpr int32_t tableCount = firstCurveIndex + curveCount;

    float* table (int32_t index) noexcept { return tables.data() + static_cast<std::size_t> (index) * tableSize; }
    const float* table (int32_t index) const noexcept
    {
        return tables.empty() ? nullptr : tables.data() + static_cast<std::size_t> (index) * tableSize;
    }
    const float* curveTable (int32_t type) const noexcept { return table (firstCurveIndex + type); }

    void buildPeriodicShapes();
    void buildTriangle();
    void buildNoise();
    void buildCurves();

    std::vector<float> tables;
    std::array<const float*, lfoShapeCount> lfoShapes {};
};
