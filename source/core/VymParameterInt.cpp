/*
 * Holds the integer parameter as a float plain value in an atomic and rounds it to the nearest
 * whole number wherever a whole number is needed: get(), the text and the host comparison in
 * operator=. Values from text are limited to the range, and a non-finite value from the host is
 * ignored.
 */
#include "VymParameterInt.h"

#include "XmlInput.h"

#include <cmath>

VymParameterInt::VymParameterInt (const juce::ParameterID& parameterID,
                                  const juce::String& parameterName,
                                  int minValue,
                                  int maxValue,
                                  int defaultValue,
                                  const juce::AudioParameterIntAttributes& attributes)
    : juce::AudioParameterInt (parameterID, parameterName, minValue, maxValue, defaultValue, attributes),
      valueToText (attributes.getStringFromValueFunction()),
      current (static_cast<float> (juce::AudioParameterInt::get()))
{
    // With no text function in the attributes, the text is the plain decimal number and the
    // maximum length is ignored.
    if (valueToText == nullptr)
        valueToText = [] (int value, int) { return juce::String (value); };
}

juce::String VymParameterInt::getText (float normalisedValue, int maximumLength) const
{
    // A non-finite normalised value gives empty text instead of a converted number.
    if (! std::isfinite (normalisedValue))
        return {};

    // Rounding here, as get() does, keeps text and held value the same: on a range of 0 to 100,
    // 0.567 denormalises to 56.7 and shows "57".
    return valueToText (juce::roundToInt (convertFrom0to1 (normalisedValue)), maximumLength);
}

float VymParameterInt::getValueForText (const juce::String& text) const
{
    // The framework's integer reading overflows on long numbers; this one saturates.
    const auto& limits = getNormalisableRange();
    // The whole number is limited to the range, so a number far beyond the maximum reads as the
    // maximum.
    const auto value = juce::jlimit (limits.start, limits.end, static_cast<float> (XmlInput::leadingInt (text)));
    return convertTo0to1 (value);
}

float VymParameterInt::getValue() const
{
    return convertTo0to1 (current.load());
}

void VymParameterInt::setValue (float newValue)
{
    if (std::isfinite (newValue))
        current.store (convertFrom0to1 (newValue));
}

VymParameterInt& VymParameterInt::operator= (int newValue)
{
    // Compares the rounded current value, so an unchanged number sends nothing to the host.
    if (get() != newValue)
        setValueNotifyingHost (convertTo0to1 (static_cast<float> (newValue)));

    return *this;
}
