/*
 * Keeps the parameter's plain value in an atomic of its own and converts it to and from the host's
 * normalised 0..1 on each read and write, so a non-finite number from typed text or from the host
 * is never stored.
 */
#include "VymParameterFloat.h"

#include "ParameterFormats.h"

#include <cmath>

VymParameterFloat::VymParameterFloat (const juce::ParameterID& parameterID,
                                      const juce::String& parameterName,
                                      juce::NormalisableRange<float> normalisableRange,
                                      float defaultValue,
                                      const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (parameterID, parameterName, normalisableRange, defaultValue, attributes),
      textToValue (attributes.getValueFromStringFunction()),
      current (juce::AudioParameterFloat::get())
{
    // Attributes that bring no text reader fall back to ParameterFormats::readLeadingNumber.
    if (textToValue == nullptr)
        textToValue = ParameterFormats::readLeadingNumber;
}

float VymParameterFloat::getValueForText (const juce::String& text) const
{
    const auto plainValue = textToValue (text);

    // A non-finite reading gives back the current value, normalised, so typed "nan" leaves the
    // parameter where it was.
    if (! std::isfinite (plainValue))
        return convertTo0to1 (get());

    return convertTo0to1 (juce::jlimit (range.start, range.end, plainValue));
}

float VymParameterFloat::getValue() const
{
    return convertTo0to1 (current.load());
}

void VymParameterFloat::setValue (float newValue)
{
    if (std::isfinite (newValue))
        current.store (convertFrom0to1 (newValue));
}

VymParameterFloat& VymParameterFloat::operator= (float newValue)
{
    // Only a finite value that differs from the current one reaches the host, so assigning the
    // same number twice sends one change.
    if (std::isfinite (newValue) && current.load() != newValue)
        setValueNotifyingHost (convertTo0to1 (newValue));

    return *this;
}
