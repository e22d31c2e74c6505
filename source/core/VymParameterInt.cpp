#include "VymParameterInt.h"

VymParameterInt::VymParameterInt (const juce::ParameterID& parameterID,
                                  const juce::String& parameterName,
                                  int minValue,
                                  int maxValue,
                                  int defaultValue,
                                  const juce::AudioParameterIntAttributes& attributes)
    : juce::AudioParameterInt (parameterID, parameterName, minValue, maxValue, defaultValue, attributes),
      valueToText (attributes.getStringFromValueFunction())
{
    if (valueToText == nullptr)
        valueToText = [] (int value, int) { return juce::String (value); };
}

juce::String VymParameterInt::getText (float normalisedValue, int maximumLength) const
{
    return valueToText (juce::roundToInt (convertFrom0to1 (normalisedValue)), maximumLength);
}
