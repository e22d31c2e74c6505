#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Note-value texts of the tempo-synchronised integer parameters; a parameter's value is the
    position of its note value in its list. The engine computes the note lengths they stand for. */
extern const juce::StringArray delaySyncRates; // 14 entries, "1/32" to "4/4"
extern const juce::StringArray arpSyncRates;   // 14 entries, "2/4" to "1/64"
extern const juce::StringArray lfoSyncRates;   // 16 entries, "16/4" to "1/32"
extern const juce::StringArray introSyncRates; // lfoSyncRates in reverse order

/** Builds the host parameters: one group "VYM" holding the groups "Front Panel", "Rear Panel",
    "Left Side Panel", "Right Side Panel" and "Control Group" (shown as "Control"). The host's
    parameter indices follow this order and must never change: 91 parameters, and in standalone
    mode a 92nd, "bpm", at the end of the "Control" group. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (bool standaloneMode);
