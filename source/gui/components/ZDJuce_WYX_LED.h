#pragma once

/*
    A lamp button: the lamp picture (off and lit frames) over a round shadow. It reports every
    press and release as a choice message "cg,<value>,<index>", so that the LED selector learns
    which of its lamps was pressed. A locked LED (its selector is in MIDI-learn mode) turns a
    press into "toggleFocus" and a double-click into "clearCC". It begins no host gesture and
    draws no learn overlay.
*/

#include "PanelImageSet.h"
#include "ZDJuce_WYX_ImageButton.h"

class ZDJuce_WYX_LED : public ZDJuce_WYX_ImageButton
{
public:
    ZDJuce_WYX_LED();
    ~ZDJuce_WYX_LED() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    /** The LED's own picture set; its lamp is the button's picture. */
    PanelImageSet panelImages;

private:
    void sendChoice();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_LED)
};
