#pragma once

/*
    The slide switch of the panels: a dark slot with a ridged cap, two positions (range 0 to 1)
    or three (0 to 2), vertical or, when it is wider than high, horizontal.

    A click on a two-position switch toggles it; a three-position switch follows a drag and jumps
    to the position under the pointer at release (below 0.66 of the range 0, above 1.33 of it 2,
    else 1). Outside MIDI-learn mode the press begins the host gesture, the release ends it and
    then sends "cg,<value>,<index>", so the new value reaches the host after the gesture. In learn
    mode a press marks the switch as the learn target and the release sends the empty message.

    The number of positions and the orientation are settled from the range and the size whenever
    either can have changed (resize, each mouse event, paint), so the first click behaves right
    even before the switch has been painted. Message thread only.
*/

#include "ZDJuce_Switch.h"

class ZDJuce_WYX_Switch : public ZDJuce_Switch
{
public:
    ZDJuce_WYX_Switch();
    ~ZDJuce_WYX_Switch() override = default;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override { settlePositionsAndOrientation(); }

    /** Positions from the range (trunc (max + 1) - trunc (min), at least 0); a switch less high
        than wide becomes horizontal for good. */
    void settlePositionsAndOrientation();

    juce::Colour slotColour { 0xff000000 };

private:
    /** A point of the control as a normalised position along its travel, clamped to 0..1. */
    float travelPosition (juce::Point<float> point) const;
    juce::Rectangle<float> capArea (juce::Rectangle<float> slot) const;
    void paintGrip (juce::Graphics& g, juce::Rectangle<float> cap) const;

    /** The current press began a host gesture, which its release ends. */
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_Switch)
};
