#pragma once

/*
    The big knob of the front and rear panels: a dark body lit from above, a scalloped grip ring
    that turns with the value, a dark cap and a white dart pointer. Its linked and secondary arcs
    (both shown, each only while its offset is not 0) lie on the body. The geometry is worked out
    once per resize. Message thread only.
*/

#include "ZDJuce_Knob.h"

class ZDJuce_WYX_LargeKnob : public ZDJuce_Knob
{
public:
    ZDJuce_WYX_LargeKnob();
    ~ZDJuce_WYX_LargeKnob() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Path notchPath;
    juce::Path linkedArcPath;
    juce::Path secondaryArcPath;
    juce::Point<float> centre;
    juce::Rectangle<float> bounds;
    float bodyRadius = 0.0f;
    juce::Colour capColour { 0x00000000 };

private:
    void paintBody (juce::Graphics& g) const;
    void paintPointer (juce::Graphics& g) const;

    float pointerAngleDegrees = 0.0f;
    float pointerRadius = 0.0f;
    float innerDiscRadius = 0.0f;
    juce::Point<float> bodyLight, bodyDark, capLight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_LargeKnob)
};
