#pragma once

/*
    Stand-ins for the shared typefaces and pictures until they are built in: the same accessors,
    with system fonts and pictures drawn here by vector. Removed when the real ones land.
*/

#include <juce_gui_basics/juce_gui_basics.h>

juce::Font getDisplayTypeface();
juce::Font getPanelTypeface();

namespace EmbeddedPictures
{
    juce::Image getTempoBackground();
    juce::Image getPlatedButton();
}

/** The LED lamp: off (left half) and lit (right half) frames, 88 x 44. */
juce::Image getPendingLedLamp();
