#include "WyxAudioProcessorEditor.h"

WyxAudioProcessorEditor::WyxAudioProcessorEditor (WyxAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      wyxProcessor (p),
      parameterList (p)
{
    wyxProcessor.editorOpen.exchange (true);
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (parameterList);
    setResizable (true, true);
    setSize (defaultWidth, defaultHeight);
    // The parameter list has no learnable controls; registering none still makes the
    // controller bindings of "cc.xml" act.
    wyxProcessor.setLearnableControls ({});
    startTimer (timerIntervalMs);
}

WyxAudioProcessorEditor::~WyxAudioProcessorEditor()
{
    wyxProcessor.releaseLearnableControls();
    wyxProcessor.editorOpen.exchange (false);
    stopTimer();
    setLookAndFeel (nullptr);
}

void WyxAudioProcessorEditor::resized()
{
    parameterList.setBounds (getLocalBounds());
}

void WyxAudioProcessorEditor::timerCallback()
{
    for (auto* fifo : { &wyxProcessor.noteLampFifo, &wyxProcessor.thirdButtonFifo, &wyxProcessor.fifthButtonFifo })
    {
        uint8_t value = 0;

        for (auto n = fifo->getNumItems(); n > 0 && fifo->pop (value); --n)
            ;
    }

    wyxProcessor.presetChanged.store (false);
}
