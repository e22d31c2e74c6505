/*
 * A lamp button that toggles or, when momentary, holds 1 only while pressed, and reports each
 * press and release through sendChoice. mouseDown and mouseUp share pressed, value and the click
 * callback, and the locked and MIDI-learn states cut them short.
 */
#include "ZDJuce_WYX_LED.h"

#include "DropShadowCache.h"
#include "ActionMessages.h"
#include "core/ColourStrings.h"

namespace
{
    constexpr double lampRadiusFraction = 0.25;
}

ZDJuce_WYX_LED::ZDJuce_WYX_LED()
{
    image = panelImages.getImage (PanelImageSet::ledLamp);
    shadowRadius = 1;
    foregroundColour = colourFromHexString ("EAE2D6");
}

ZDJuce_WYX_LED::~ZDJuce_WYX_LED()
{
    image = {};
}

void ZDJuce_WYX_LED::sendChoice()
{
    sendActionMessage (ActionMessages::choiceMessage (getParameterValue(), parameterIndex));
}

void ZDJuce_WYX_LED::mouseDown (const juce::MouseEvent&)
{
    if (locked)
    {
        sendActionMessage (ActionMessages::toggleFocus);
        return;
    }

    if (midiLearnMode)
        return;

    pressed = true;

    if (clickCallback)
        clickCallback (1.0f);

    // A latching LED flips, so 0 becomes 1 and any other value becomes 0. A momentary one always
    // goes to 1, and mouseUp returns it to 0.
    setValue (momentary || value == 0.0f ? 1.0f : 0.0f);
    sendChoice();
    repaint();
}

void ZDJuce_WYX_LED::mouseUp (const juce::MouseEvent&)
{
    if (locked)
        return;

    if (! midiLearnMode)
    {
        pressed = false;

        if (momentary)
            setValue (0.0f);

        if (clickCallback)
            clickCallback (0.0f);
    }

    // This is reached in MIDI-learn mode too, so a release still sends the unchanged value.
    sendChoice();
    repaint();
}

void ZDJuce_WYX_LED::mouseDoubleClick (const juce::MouseEvent&)
{
    if (locked)
        sendActionMessage (ActionMessages::clearCC);
}

void ZDJuce_WYX_LED::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    const auto s = shadowRadius;

    if (s > 0)
    {
        // The shadow circle's radius is a quarter of the width, around the integer centre: a 40 by
        // 30 LED gets radius 10 around (20, 15).
        const auto radius = static_cast<float> (lampRadiusFraction * w);
        juce::Path lamp;
        lamp.addEllipse (static_cast<float> (w / 2) - radius, static_cast<float> (h / 2) - radius, 2.0f * radius, 2.0f * radius);
        DropShadowCache::drawForPath (g, lamp, juce::DropShadow (juce::Colours::black, s, { 0, 1 }));
    }

    drawFrame (g, innerBounds(), value == maxValue);
}
