#include "VymParameterFloat.h"

#include <cmath>

VymParameterFloat::VymParameterFloat (const juce::ParameterID& parameterID,
                                      const juce::String& parameterName,
                                      juce::NormalisableRange<float> normalisableRange,
                                      float defaultValue,
                                      const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (parameterID, parameterName, normalisableRange, defaultValue, attributes),
      textToValue (attributes.getValueFromStringFunction())
{
    if (textToValue == nullptr)
        textToValue = [] (const juce::String& text) { return text.getFloatValue(); };
}

float VymParameterFloat::getValueForText (const juce::String& text) const
{
    const auto plainValue = textToValue (text);

    if (! std::isfinite (plainValue))
        return convertTo0to1 (get());

    return convertTo0to1 (juce::jlimit (range.start, range.end, plainValue));
}
