#pragma once

/*
    A processor that does nothing but hold a value-tree state built from a given
    parameter layout: tests look host parameters up by ID on it.
*/

#include <juce_audio_processors/juce_audio_processors.h>

namespace vym::test
{

class ParameterHostProcessor : public juce::AudioProcessor
{
public:
    explicit ParameterHostProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "PARAMETERS", std::move (layout))
    {
    }

    /** With the given buses (and no parameters unless given). */
    explicit ParameterHostProcessor (const BusesProperties& buses,
                                     juce::AudioProcessorValueTreeState::ParameterLayout layout = {})
        : juce::AudioProcessor (buses), state (*this, nullptr, "PARAMETERS", std::move (layout))
    {
    }

    using juce::AudioProcessor::BusesProperties;

    using juce::AudioProcessor::processBlock;
    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};

} // namespace vym::test
