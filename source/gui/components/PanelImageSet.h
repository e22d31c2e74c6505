#pragma once

/*
    Eight picture slots filled from the embedded PNG pictures: slot 0 the LED lamp (off and lit
    frames side by side), slot 6 the screw head with its shadow, slot 7 the logo of the top
    panel; the others stay empty. The pictures are decoded once through the image cache and
    shared by every set.
*/

#include <juce_graphics/juce_graphics.h>

#include <array>

class PanelImageSet
{
public:
    enum Slot { ledLamp = 0, screwHead = 6, logo = 7, numSlots = 8 };

    /** Builds the slots and loads the pictures. */
    PanelImageSet();

    /** Fills the LED, screw and logo slots from the embedded data. */
    void loadImages();

    /** The picture of a slot (a shared reference); an empty image for an empty slot or a slot
        outside 0..7. */
    juce::Image getImage (int slot) const;

private:
    std::array<juce::Image, numSlots> images;
};
