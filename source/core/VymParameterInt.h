#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** An integer host parameter whose text always names the value it holds.

    The framework's integer parameter truncates the denormalised value when it makes
    the text but rounds it when it reads the value, so a few values of a wide range
    would show one less than they are. This one rounds in both places. To hosts it is
    an ordinary juce::AudioParameterInt.
*/
class VymParameterInt : public juce::AudioParameterInt
{
public:
    VymParameterInt (const juce::ParameterID& parameterID,
                     const juce::String& parameterName,
                     int minValue,
                     int maxValue,
                     int defaultValue,
                     const juce::AudioParameterIntAttributes& attributes = {});

    juce::String getText (float normalisedValue, int maximumLength) const override;

private:
    std::function<juce::String (int, int)> valueToText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VymParameterInt)
};
