#pragma once

/*
    An image button on a coloured plate: a pale grey plate behind the off frame, a cream plate
    behind the lit frame, a soft shadow below, and an optional black caption.
*/

#include "ZDJuce_ImageButton.h"

class ZDJuce_WYX_ImageButton : public ZDJuce_ImageButton
{
public:
    ZDJuce_WYX_ImageButton();

    void paint (juce::Graphics& g) override;

protected:
    /** The rectangle a shadow radius inside the bounds, where the plate and the frame go. */
    juce::Rectangle<int> innerBounds() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_ImageButton)
};
