#pragma once

/*
    The rounded text button of the patch, panel and browser commands: a black rim, a grey-beige
    face with a soft highlight, lit warm yellow with a glow when the button is at its maximum, and
    an optional caption in the button's font.
*/

#include "ZDJuce_Button.h"

class ZDJuce_WYX_Button : public ZDJuce_Button
{
public:
    ZDJuce_WYX_Button();

    void paint (juce::Graphics& g) override;

    juce::Colour faceColour;

protected:
    /** The face inside the rim, for the subclasses that draw a symbol on it. */
    juce::Rectangle<float> faceBounds() const;

private:
    void paintFace (juce::Graphics& g, juce::Rectangle<float> face) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_Button)
};
