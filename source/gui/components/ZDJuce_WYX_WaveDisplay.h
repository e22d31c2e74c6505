#pragma once

/*
    The LFO wave selector: a click-stepped display that draws one of six wave shapes for the
    values 0 to 5 (triangle, sine, rising ramp, half step, square, stepped random). A click in the
    upper half steps down, in the lower half up; arrow marks show where a step is possible.
*/

#include "ZDJuce_Display.h"

class ZDJuce_WYX_WaveDisplay : public ZDJuce_Display
{
public:
    ZDJuce_WYX_WaveDisplay();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** Adds the wave of the given value to the path, within the given bounds; other values add nothing. */
    static void addWave (juce::Path& path, int waveValue, juce::Rectangle<float> bounds);

    static constexpr int numWaves = 6;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_WaveDisplay)
};
