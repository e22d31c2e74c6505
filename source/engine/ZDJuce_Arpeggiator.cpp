#include "ZDJuce_Arpeggiator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    // "2/4", "2/4t", "1/4d", "1/4", "1/4t", "1/8d", "1/8", "1/8t", "1/16d", "1/16", "1/16t", "1/32", "1/48", "1/64"
    constexpr std::array<float, 14> divisionFactors { 2.0f, 1.3333334f, 1.5f, 1.0f, 0.6666667f, 0.75f, 0.5f,
                                                      0.33333334f, 0.375f, 0.25f, 0.16666667f, 0.125f, 0.083333f, 0.0625f };
    constexpr float maxStepLength = 1.0e9f;
}

float ZDJuce_Arpeggiator::factorForDivision (int32_t division) noexcept
{
    if (division < 0 || division >= static_cast<int32_t> (divisionFactors.size()))
        return 0.0f;

    return divisionFactors[static_cast<size_t> (division)];
}

void ZDJuce_Arpeggiator::setStepLength (float division) noexcept
{
    syncRate = static_cast<int32_t> (division);

    // A tempo that makes no sense counts as the default; a step is at least one sample long.
    const double tempo = std::isfinite (bpm) && bpm > 0.0 ? bpm : defaultTempo;
    const auto samplesPerBeat = static_cast<float> (sampleRate / (tempo / 60.0));
    const float length = std::ceil (factorForDivision (syncRate) * samplesPerBeat);
    stepLength = static_cast<int32_t> (std::clamp (std::isfinite (length) ? length : 1.0f, 1.0f, maxStepLength));
}

void ZDJuce_Arpeggiator::setSwing (float amount) noexcept
{
    swingAmount = std::isfinite (amount) ? amount : 0.0f;
    swingOn = swingAmount > 0.0f;
    const float offset = static_cast<float> (stepLength) * swingAmount * 0.5f + static_cast<float> (stepLength);
    swingOffset = static_cast<int32_t> (std::clamp (offset, 1.0f, maxStepLength));
}

void ZDJuce_Arpeggiator::updateMode (float value) noexcept { mode = std::clamp (static_cast<int32_t> (value), 0, 7); }
void ZDJuce_Arpeggiator::setState (float value) noexcept { state = std::clamp (static_cast<int32_t> (value), 0, 3); }
void ZDJuce_Arpeggiator::setOctaves (float value) noexcept { octaves = std::clamp (static_cast<int32_t> (value), -3, 3); }

void ZDJuce_Arpeggiator::setThird (bool on) noexcept
{
    thirdOn = on;
    if (on)
        fifthOn = false;
}

void ZDJuce_Arpeggiator::setFifth (bool on) noexcept
{
    fifthOn = on;
    if (on)
        thirdOn = false;
}

void ZDJuce_Arpeggiator::setHostPlaying (bool playing) noexcept { hostPlaying = playing; }
void ZDJuce_Arpeggiator::setTempo (double newBpm) noexcept { bpm = newBpm; }
void ZDJuce_Arpeggiator::setSampleRate (double rate) noexcept { sampleRate = rate; }
