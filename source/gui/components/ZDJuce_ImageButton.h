#pragma once

/*
    A button drawn from a picture of two frames side by side: the left half shows the button off,
    the right half on (at its maximum). An empty picture draws nothing.
*/

#include "ZDJuce_Button.h"

class ZDJuce_ImageButton : public ZDJuce_Button
{
public:
    ZDJuce_ImageButton() = default;
    ~ZDJuce_ImageButton() override;

    void paint (juce::Graphics& g) override;

    /** Two frames side by side, off on the left and on on the right; shared by reference count. */
    juce::Image image;

protected:
    /** Draws the off or on frame of the picture stretched into the area. */
    void drawFrame (juce::Graphics& g, juce::Rectangle<int> area, bool on) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_ImageButton)
};
