#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** An integer host parameter whose text always names the value it holds.

    The framework's integer parameter truncates the denormalised value when it makes
    the text but rounds it when it reads the value, so a few values of a wide range
    would show one less than they are. This one rounds in both places. It also declares
    itself discrete, so that hosts step it through its whole numbers instead of gliding
    (the framework's integer parameter reports its steps but counts as continuous). A value
    that is not a finite number, which a host may send, changes nothing.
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
    bool isDiscrete() const override { return true; }

    /** The leading whole number of the text, limited to the range (any number of digits). */
    float getValueForText (const juce::String& text) const override;

    /** The current value (these hide the framework's, which this class does not keep). */
    int get() const noexcept { return juce::roundToInt (current.load()); }
    operator int() const noexcept { return get(); }
    VymParameterInt& operator= (int newValue);

private:
    float getValue() const override;
    void setValue (float newValue) override;

    std::function<juce::String (int, int)> valueToText;
    std::atomic<float> current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VymParameterInt)
};
