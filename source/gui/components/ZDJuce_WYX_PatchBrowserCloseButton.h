#pragma once

/*
    The close button of the patch browser: a red disc with a black rim and a black cross. A click
    leaves its value at 0 and calls the click callback with 0; the editor decides what it does.
*/

#include "ZDJuce_WYX_Button.h"

class ZDJuce_WYX_PatchBrowserCloseButton : public ZDJuce_WYX_Button
{
public:
    ZDJuce_WYX_PatchBrowserCloseButton();

    void paint (juce::Graphics& g) override;

    juce::Path crossPath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_PatchBrowserCloseButton)
};
