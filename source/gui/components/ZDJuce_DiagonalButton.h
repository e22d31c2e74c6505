#pragma once

/*
    A button drawn as a right triangle filling one half of its bounds (upper left, or lower right
    with setLowerRight), with an inner triangle lit in the on colour when the button is at its
    maximum.
*/

#include "ZDJuce_Button.h"

class ZDJuce_DiagonalButton : public ZDJuce_Button
{
public:
    ZDJuce_DiagonalButton();

    void paint (juce::Graphics& g) override;

    void setLowerRight (bool on) noexcept { lowerRight = on; }

    bool lowerRight = false;

private:
    /** The triangle of the button's half, inset by the given distance from the bounds. */
    juce::Path triangle (int inset) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_DiagonalButton)
};
