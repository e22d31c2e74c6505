/*
 * Paints a plate button: a shadow over the whole bounds, the plate in innerBounds (the bounds
 * reduced by the shadow radius on every side), the frame, then an optional caption and the learn
 * overlay.
 */
#include "ZDJuce_WYX_ImageButton.h"

#include "EmbeddedPictures.h"
#include "core/ColourStrings.h"

ZDJuce_WYX_ImageButton::ZDJuce_WYX_ImageButton()
{
    foregroundColour = colourFromHexString ("C6C7C4");
    onColour = colourFromHexString ("FEFCD7");
    image = EmbeddedPictures::getPlatedButton();
}

juce::Rectangle<int> ZDJuce_WYX_ImageButton::innerBounds() const
{
    return getLocalBounds().reduced (shadowRadius);
}

void ZDJuce_WYX_ImageButton::paint (juce::Graphics& g)
{
    const auto s = shadowRadius;

    if (s > 0)
        juce::DropShadow (juce::Colour (shadowColour), s, { 0, 1 }).drawForRectangle (g, getLocalBounds());

    const auto inner = innerBounds();
    const auto on = value == maxValue;
    // At the maximum the plate takes onColour; otherwise it takes foregroundColour made fully
    // opaque.
    g.setColour (on ? onColour : foregroundColour.withAlpha (1.0f));
    g.fillRect (inner);
    drawFrame (g, inner, on);

    if (showText)
    {
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawText (captionText, inner, juce::Justification::centred, true);
    }

    if (midiLearnMode)
        paintMidiLearnOverlay (g);
}
