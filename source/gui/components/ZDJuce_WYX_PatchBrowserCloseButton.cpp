/*
 * Paints the patch browser's close button as a red disc with a thin black rim and a black cross,
 * all sized from the component's current width and height.
 */
#include "ZDJuce_WYX_PatchBrowserCloseButton.h"

namespace
{
    constexpr float rimThickness = 1.0f;
    constexpr float crossThickness = 1.0f;
    // The cross runs between a quarter and three quarters of each side: on a 20 by 20 button, from
    // (5, 5) to (15, 15) and from (15, 5) to (5, 15).
    constexpr float crossNear = 0.25f;
    constexpr float crossFar = 0.75f;
}

ZDJuce_WYX_PatchBrowserCloseButton::ZDJuce_WYX_PatchBrowserCloseButton()
{
    foregroundColour = juce::Colour (0xffff0000);
    maxValue = 0.0f;
    momentary = false;
}

void ZDJuce_WYX_PatchBrowserCloseButton::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    crossPath.clear();

    g.setColour (juce::Colours::black);
    g.drawEllipse (0.0f, 0.0f, w, h, rimThickness);
    g.setColour (foregroundColour);
    g.fillEllipse (0.0f, 0.0f, w, h);

    const juce::PathStrokeType stroke (crossThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (juce::Colours::black);
    crossPath.startNewSubPath (crossNear * w, crossNear * h);
    crossPath.lineTo (crossFar * w, crossFar * h);
    g.strokePath (crossPath, stroke);
    crossPath.startNewSubPath (crossFar * w, crossNear * h);
    crossPath.lineTo (crossNear * w, crossFar * h);
    g.strokePath (crossPath, stroke);
}
