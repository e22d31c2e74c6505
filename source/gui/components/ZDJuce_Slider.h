#pragma once

/*
    A linear control with an orientation: bottom to top (vertical) or left to right. It supplies
    the learn overlay its switches draw; the panels place only ZDJuce_WYX_Switch.
*/

#include "ZDJuce_View.h"

class ZDJuce_Slider : public ZDJuce_View
{
public:
    ZDJuce_Slider() = default;
    ~ZDJuce_Slider() override = default;

    /** The whole control veiled half black, the controller number ("--" for none) centred on it. */
    void paintMidiLearnOverlay (juce::Graphics& g) override;

    juce::Point<float> lastMousePosition;
    bool vertical = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_Slider)
};
