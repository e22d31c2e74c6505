#pragma once

// Small helpers shared by the tests of patches, host state and settings files.

#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace vym::test
{

inline juce::RangedAudioParameter& parameterOf (WyxAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter (id);
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}

inline float plainValue (WyxAudioProcessor& processor, const juce::String& id)
{
    auto& parameter = parameterOf (processor, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

inline void setPlainValue (WyxAudioProcessor& processor, const juce::String& id, float value)
{
    auto& parameter = parameterOf (processor, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

/** Every host parameter at a value away from its default, on the steps of stepped parameters. */
inline void spreadAllValues (WyxAudioProcessor& processor, double seed = 0.137)
{
    int index = 0;

    for (auto* parameter : processor.getParameters())
    {
        const auto value = static_cast<float> (std::fmod (seed + 0.618034 * static_cast<double> (index++), 1.0));
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        parameter->setValueNotifyingHost (ranged != nullptr ? ranged->convertTo0to1 (ranged->convertFrom0to1 (value)) : value);
    }
}

/** The plain values of all host parameters, by identifier. */
inline std::map<juce::String, float> allPlainValues (WyxAudioProcessor& processor)
{
    std::map<juce::String, float> values;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());

    return values;
}

/** A notes element with the given steps, as a patch or state holds them. */
inline juce::XmlElement notesElement (const juce::String& tag, std::initializer_list<ArpStep> steps)
{
    juce::XmlElement element (tag);
    int position = 0;

    for (const auto& step : steps)
    {
        auto* note = element.createNewChildElement ("note" + juce::String (position++));
        note->setAttribute ("pitch", step.pitch);
        note->setAttribute ("velocity", step.velocity);
        note->setAttribute ("channel", step.channel);
        note->setAttribute ("offset", step.offset);
        note->setAttribute ("type", step.type);
    }

    return element;
}

/** A temporary folder for the files of one test. */
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vym", "");
};

} // namespace vym::test
