/*
 * Paints the diagonal button from two triangles in the same half of the bounds. The outer triangle
 * sits at the shadow inset, gets a drop shadow only while not pressed and is filled in the
 * background colour. The inner triangle sits a line thickness further in and is filled in the on
 * colour when isOn holds, else in the foreground colour.
 */
#include "ZDJuce_DiagonalButton.h"

#include "DropShadowCache.h"
#include "core/ColourStrings.h"

ZDJuce_DiagonalButton::ZDJuce_DiagonalButton()
{
    backgroundColour = colourFromHexString ("9d9e93");
    onColour = colourFromHexString ("f8d576");
    outlineColour = juce::Colour (0xff000000);
    foregroundColour = colourFromHexString ("A2999E");
}

juce::Path ZDJuce_DiagonalButton::triangle (int inset) const
{
    const auto near = static_cast<float> (inset);
    const auto right = static_cast<float> (getWidth() - inset);
    const auto bottom = static_cast<float> (getHeight() - inset);

    juce::Path path;

    // For example, with 40 by 30 bounds and inset 3, near is 3, right is 37 and bottom is 27, so
    // the lower-right triangle is (3,27), (37,3), (37,27).
    if (lowerRight)
        path.addTriangle (near, bottom, right, near, right, bottom);
    else
        path.addTriangle (right, near, near, bottom, near, near);

    return path;
}

void ZDJuce_DiagonalButton::paint (juce::Graphics& g)
{
    const auto s = shadowRadius;
    const auto outer = triangle (s);

    if (! pressed && s > 0)
        DropShadowCache::drawForPath (g, outer, juce::DropShadow (juce::Colour (shadowColour), s, {}));

    g.setColour (backgroundColour);
    g.fillPath (outer);

    g.setColour (isOn() ? onColour : foregroundColour);
    g.fillPath (triangle (s + lineThickness));
}
