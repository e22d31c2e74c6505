#pragma once

/*
    The editor window. Until the hardware-style panels exist it shows the host
    parameters in a generic list. It marks the processor's editor-open flag for
    its lifetime and, every 16 ms, takes what the audio side has queued for it.
*/

#include "core/WyxAudioProcessor.h"
#include "gui/components/ZDJuce_WYX_DefaultLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class WyxAudioProcessorEditor : public juce::AudioProcessorEditor,
                                private juce::Timer
{
public:
    explicit WyxAudioProcessorEditor (WyxAudioProcessor& processor);
    ~WyxAudioProcessorEditor() override;

    void resized() override;

    static constexpr int defaultWidth = 824;
    static constexpr int defaultHeight = 676;
    static constexpr int timerIntervalMs = 16;

private:
    void timerCallback() override;

    WyxAudioProcessor& wyxProcessor;
    // Set on this editor only: every child inherits it, other instances in the process keep theirs.
    ZDJuce_WYX_DefaultLookAndFeel lookAndFeel;
    juce::GenericAudioProcessorEditor parameterList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WyxAudioProcessorEditor)
};
