// The voice's periodic modulators apart from the per-sample steps: LFO rates
// (free or in time with the host tempo), intro fades, the LFO wave tables, the
// VCO3 intro and the channel pressure on the LFO rate.

#include "wyxvoice.h"

#include "core/SimpleParam.h"
#include "engine/WaveShapeBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
    constexpr float phaseRange = static_cast<float> (wyxvoice::tableSize);
    /** Shortest period of any rate: a phase step never exceeds one whole cycle. */
    constexpr float minimumPeriodSamples = 1.0f;
    // The per-instance LFO rate tolerance moves the period by this many samples per unit.
    constexpr float freeToleranceSamples = 2000.0f;
    constexpr float syncedToleranceSamples = 1000.0f;
    /** Top of the LFO Rate range, which full pressure on a free LFO reaches with trim 1. */
    constexpr float maximumLfoRate = 12.0f;
    /** Added to the top sync index so that full pressure reaches the fastest division. */
    constexpr float syncIndexReach = 0.99f;
    constexpr double defaultTempo = 120.0;
    constexpr double secondsPerMinute = 60.0;

    /** Beats per cycle of the sync divisions "16/4" ... "1/32". */
    constexpr std::array<float, 16> syncedBeats { 16.0f, 12.0f, 8.0f, 7.0f, 6.0f, 5.0f, 4.0f, 3.0f,
                                                  2.0f, 1.5f, 1.0f, 0.75f, 0.5f, 0.3333f, 0.25f, 0.125f };

    constexpr int32_t tableWaveCount = WaveShapeBank::noise; // every wave before the noise reads a table

    /** Phase step per sample for a period in samples, the period held at 1 sample or more. */
    float incrementForPeriod (float periodSamples) noexcept
    {
        return phaseRange / std::max (minimumPeriodSamples, periodSamples);
    }

    /** A length in samples truncated to whole samples, kept inside the int32 range. */
    int32_t wholeSamples (double samples) noexcept
    {
        constexpr auto largest = static_cast<double> (std::numeric_limits<int32_t>::max());
        return static_cast<int32_t> (std::clamp (samples, 0.0, largest));
    }
}

//==============================================================================
void wyxvoice::setTempo (double bpm, double position)
{
    tempoBpm = bpm;
    songPosition = position;

    if (lfoSynced)
        updateSyncedLfoRate();

    updateVco3Pitch();
}

float wyxvoice::getSyncedCycleSamples (float index) noexcept
{
    if (! (tempoBpm > 0.0))
        tempoBpm = defaultTempo;

    const double beat = sampleRate / (tempoBpm / secondsPerMinute);
    const auto top = static_cast<int32_t> (syncedBeats.size()) - 1;
    const int32_t i = index >= 0.0f ? static_cast<int32_t> (std::min (index, static_cast<float> (top))) : 0;
    const auto cycle = static_cast<float> (static_cast<double> (syncedBeats[static_cast<size_t> (i)]) * beat);

    return std::max (minimumPeriodSamples, cycle);
}

float wyxvoice::introIncrementFor (double lengthSamples) noexcept
{
    return phaseRange / static_cast<float> (std::max (1, wholeSamples (lengthSamples)));
}

//==============================================================================
void wyxvoice::buildScaledLfoShapes()
{
    // The depth has no host control, so every scaled wave is computed once here and
    // a wave change only moves the pointer (nothing is allocated on the audio thread).
    const float depth = lfoDepthParam->getValue();
    scaledLfoShapes = std::make_unique<float[]> (static_cast<size_t> (tableWaveCount) * tableSize);

    for (int32_t wave = 0; wave < tableWaveCount; ++wave)
    {
        const float* shape = waveShapeBank->getLfoShape (wave);
        float* scaled = scaledLfoShapes.get() + static_cast<size_t> (wave) * tableSize;

        for (size_t i = 0; i < static_cast<size_t> (tableSize); ++i)
            scaled[i] = shape[i] * depth;
    }

    lfoWaveTable = scaledLfoShapes.get();
}

void wyxvoice::setLfoWave (float x) noexcept
{
    const auto wave = static_cast<int32_t> (x);

    if (wave < 0 || wave > WaveShapeBank::noise)
        return;

    lfoWave = wave;

    // The noise wave keeps the previous table, which it does not read.
    if (wave < tableWaveCount)
        lfoWaveTable = scaledLfoShapes.get() + static_cast<size_t> (wave) * tableSize;

    updateLfo (lfoSyncParam->getValue());
}

//==============================================================================
void wyxvoice::updateFreeLfoRate (float rate) noexcept
{
    lfoRate = rate;
    lfoIncrement = incrementForPeriod (static_cast<float> (sampleRate / rate));
    updateLfoIntroIncrement();
}

void wyxvoice::updateSyncedLfoRate() noexcept
{
    lfoIncrement = incrementForPeriod (getSyncedCycleSamples (lfoSyncRateParam->getValue()));

    if (lfoSynced)
        updateLfoSyncIntroIncrement (lfoSyncIntroParam->getValue());
}

void wyxvoice::updateLfo (float syncValue) noexcept
{
    lfoSynced = syncValue != 0.0f;

    if (lfoSynced)
    {
        const float cycle = getSyncedCycleSamples (lfoSyncRateParam->getValue());
        lfoIncrement = incrementForPeriod (cycle + lfoRateTolerance * syncedToleranceSamples);
        updateLfoSyncIntroIncrement (lfoSyncIntroParam->getValue());
    }
    else
    {
        lfoRate = lfoRateParam->getValue();
        const auto period = static_cast<float> (sampleRate / lfoRate);
        lfoIncrement = incrementForPeriod (period + lfoRateTolerance * freeToleranceSamples);
        updateLfoIntroIncrement();
    }
}

void wyxvoice::updateLfoIntroIncrement() noexcept
{
    lfoIntroIncrement = introIncrementFor (lfoIntroParam->getValue() * sampleRate);
}

void wyxvoice::updateLfoSyncIntroIncrement (float introSetting) noexcept
{
    // The intro settings count down from the longest division.
    lfoSyncIntroIncrement = introIncrementFor (getSyncedCycleSamples (syncIndexTop - introSetting));
}

void wyxvoice::updateVco3IntroIncrement() noexcept
{
    vco3IntroIncrement = introIncrementFor (vco3IntroParam->getValue() * sampleRate);
}

void wyxvoice::updateVco3SyncIntroIncrement() noexcept
{
    vco3SyncIntroIncrement = introIncrementFor (getSyncedCycleSamples (syncIndexTop - vco3SyncIntroParam->getValue()));
}

//==============================================================================
float wyxvoice::lfoPressureIncrementFor (float pressure, float trim) noexcept
{
    if (pressure == 0.0f || trim == 0.0f)
        return 0.0f;

    if (! lfoSynced)
    {
        // Full pressure with trim 1 raises the rate to the top of its range; written
        // as a product so that a rate already at the top adds 0.
        const float rateChange = trim * pressure * (maximumLfoRate - lfoRate);
        return static_cast<float> (static_cast<double> (phaseRange) * rateChange / sampleRate);
    }

    if (trim > 0.0f)
        return phaseRange / getSyncedCycleSamples (trim * pressure * (syncIndexTop + syncIndexReach));

    // A negative trim moves towards slower divisions: the sum is the rate of the slower one.
    const float syncRate = lfoSyncRateParam->getValue();
    const auto slower = static_cast<int32_t> (std::abs (pressure * trim * (syncRate + syncIndexReach)));
    return phaseRange / getSyncedCycleSamples (syncRate - static_cast<float> (slower)) - lfoIncrement;
}
