#pragma once

/*
    A selector of five lamps in a row with a number under each (-2 to 2), bound as one control
    to one parameter with the values 0 to 4: lighting lamp i selects value i. Exactly one lamp is
    lit, the one of the current value, whether the value came from a click or from the parameter.
    In MIDI-learn mode the lamps are locked: a click marks the selector as the learn target, a
    double-click forgets its controller (and asks the attachment to drop the processor's mapping).
    Message thread only.
*/

#include "gui/components/ZDJuce_View.h"
#include "gui/components/ZDJuce_WYX_LED.h"

#include <array>

class ZDJuce_VYM_LEDArray : public ZDJuce_View,
                            public juce::ActionListener
{
public:
    ZDJuce_VYM_LEDArray();
    ~ZDJuce_VYM_LEDArray() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void paintMidiLearnOverlay (juce::Graphics& g) override;
    void valueChanged() override;
    void actionListenerCallback (const juce::String& message) override;

    /** Lights lamp n and puts the others out; an index outside 0..4 puts all out. No message. */
    void selectLed (int n);

    static constexpr int numLeds = 5;
    static constexpr int defaultIndex = 2;

    std::array<ZDJuce_WYX_LED, numLeds> leds;
    std::array<juce::Label, numLeds> ledLabels;

private:
    /** In learn mode: forgets the learnt controller and sends "clearCC" so the binding drops it too. */
    void clearLearntController();
    void selectCurrentValue() { selectLed (static_cast<int> (value)); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_VYM_LEDArray)
};
