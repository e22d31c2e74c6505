/*
 * Maps each embedded picture to its role: PNG pictures come through the framework's image cache,
 * which decodes a memory block once and hands later callers the same shared image, while each SVG
 * drawing is parsed again on every call.
 */
#include "EmbeddedPictures.h"

#include "VymPictureData.h"

namespace EmbeddedPictures
{

juce::Image getReadoutBackground()
{
    return juce::ImageCache::getFromMemory (VymPictureData::readout_background_png, VymPictureData::readout_background_pngSize);
}

juce::Image getTempoBackground()
{
    return juce::ImageCache::getFromMemory (VymPictureData::tempo_background_png, VymPictureData::tempo_background_pngSize);
}

juce::Image getPlatedButton()
{
    return juce::ImageCache::getFromMemory (VymPictureData::plated_button_png, VymPictureData::plated_button_pngSize);
}

// Parsed afresh on each call, so every caller owns and may restyle its own drawable; null when the
// data cannot be read.
std::unique_ptr<juce::Drawable> createFilterEmblem()
{
    return juce::Drawable::createFromImageData (VymPictureData::filter_emblem_svg, VymPictureData::filter_emblem_svgSize);
}

std::unique_ptr<juce::Drawable> createFrontPanelLogo()
{
    return juce::Drawable::createFromImageData (VymPictureData::front_panel_logo_svg, VymPictureData::front_panel_logo_svgSize);
}

std::unique_ptr<juce::Drawable> createInfoLogo()
{
    return juce::Drawable::createFromImageData (VymPictureData::info_logo_svg, VymPictureData::info_logo_svgSize);
}

} // namespace EmbeddedPictures
