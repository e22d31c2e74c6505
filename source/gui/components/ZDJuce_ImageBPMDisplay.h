#pragma once

/*
    The tempo display: a whole number of beats per minute in a glowing label over a small
    background picture. A vertical drag changes it (147 pixels move it by a thousandth of the
    maximum times the span), a double-click returns it to the default; drags are framed by
    "bg,<index>" and "eg,<index>" and each step sends the value message. setValue (-1) shows the
    stored value again without changing it.
*/

#include "ZDJuce_View.h"

class ZDJuce_ImageBPMDisplay : public ZDJuce_View
{
public:
    ZDJuce_ImageBPMDisplay();
    ~ZDJuce_ImageBPMDisplay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void setValue (float v) override;

    /** The value that shows the stored value again instead of setting one. */
    static constexpr float showAgain = -1.0f;
    /** Pixels of drag for the basic step. */
    static constexpr double dragPixels = 147.0;

    //==============================================================================
    float fontHeightFactor = 0.6f;
    float glowRadius = 1.0f;
    juce::Font font;
    juce::Point<float> mouseDownPosition;
    juce::Point<float> dragPosition;
    juce::Image backgroundImage;
    juce::Label valueLabel;
    juce::GlowEffect glow;

private:
    void showValue();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_ImageBPMDisplay)
};
