#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vym::test
{
/** A host's play head that gives only a tempo, 120 BPM unless told otherwise. */
struct FixedTempoPlayHead : juce::AudioPlayHead
{
    explicit FixedTempoPlayHead (double beatsPerMinute = 120.0) : bpm (beatsPerMinute) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

    double bpm;
};
} // namespace vym::test
