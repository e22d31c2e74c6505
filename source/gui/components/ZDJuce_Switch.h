#pragma once

/*
    A slider with whole-number values that can be learnt; ZDJuce_WYX_Switch gives it its face
    and mouse handling.
*/

#include "ZDJuce_Slider.h"

class ZDJuce_Switch : public ZDJuce_Slider
{
public:
    ZDJuce_Switch();
    ~ZDJuce_Switch() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_Switch)
};
