#pragma once

/*
    The embedded pictures and vector drawings, by role. Pictures come through the image cache
    (decoded once, then shared); every drawing call makes a new drawable.
*/

#include <juce_gui_basics/juce_gui_basics.h>

namespace EmbeddedPictures
{
    /** The read-out display's glass, 1082 x 136. */
    juce::Image getReadoutBackground();
    /** The tempo display's glass, 212 x 136. */
    juce::Image getTempoBackground();
    /** The plated button, off (left half) and lit (right half) frames, 256 x 128. */
    juce::Image getPlatedButton();

    /** Emblem of the filter section (canvas 1001 x 929, one dark path). */
    std::unique_ptr<juce::Drawable> createFilterEmblem();
    /** Maker's wordmark on the front panel (canvas 2988 x 328). */
    std::unique_ptr<juce::Drawable> createFrontPanelLogo();
    /** Maker's logo of the info view, in black (canvas 900 x 300). */
    std::unique_ptr<juce::Drawable> createInfoLogo();
}
