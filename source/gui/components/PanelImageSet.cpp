/*
 * Fills three slots of a fixed array from embedded PNG data through the image cache, and hands the
 * slots out by number.
 */
#include "PanelImageSet.h"

#include "VymPictureData.h"

PanelImageSet::PanelImageSet()
{
    loadImages();
}

void PanelImageSet::loadImages()
{
    images[ledLamp] = juce::ImageCache::getFromMemory (VymPictureData::led_lamp_png, VymPictureData::led_lamp_pngSize);
    images[screwHead] = juce::ImageCache::getFromMemory (VymPictureData::screw_head_png, VymPictureData::screw_head_pngSize);
    images[logo] = juce::ImageCache::getFromMemory (VymPictureData::panel_logo_png, VymPictureData::panel_logo_pngSize);
}

juce::Image PanelImageSet::getImage (int slot) const
{
    // A slot outside the array, such as -1 or 8, yields an empty image.
    if (slot < 0 || slot >= numSlots)
        return {};

    return images[static_cast<size_t> (slot)];
}
