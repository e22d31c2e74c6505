#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A continuous host parameter that is safe against any typed text.

    Hosts and controls turn typed text into a value through getValueForText. When the text reads
    as a value that is not a finite number ("nan", "inf", "1e999"), the parameter keeps its current
    value; a finite value outside the range is limited to the range before it is normalised.
    A host that sets a value that is not a finite number (NaN from automation) changes nothing
    either, so the state and patches never hold one. To hosts it is an ordinary
    juce::AudioParameterFloat.
*/
class VymParameterFloat : public juce::AudioParameterFloat
{
public:
    VymParameterFloat (const juce::ParameterID& parameterID,
                       const juce::String& parameterName,
                       juce::NormalisableRange<float> normalisableRange,
                       float defaultValue,
                       const juce::AudioParameterFloatAttributes& attributes = {});

    float getValueForText (const juce::String& text) const override;

    /** The current plain value (these hide the framework's, which this class does not keep). */
    float get() const noexcept { return current.load(); }
    operator float() const noexcept { return current.load(); }
    VymParameterFloat& operator= (float newValue);

private:
    float getValue() const override;
    void setValue (float newValue) override;

    std::function<float (const juce::String&)> textToValue;
    std::atomic<float> current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VymParameterFloat)
};
