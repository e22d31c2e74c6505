/*
 * Handles the tempo display's input and layout. The glowing label shows the value as a whole
 * number and ignores the mouse, so presses, drags and double-clicks reach this component and go
 * through ValueGestures. resized sizes the font and the label. Each paint draws the background and
 * picture, then refreshes the label text.
 */
#include "ZDJuce_ImageBPMDisplay.h"

#include "ActionMessages.h"
#include "ValueGestures.h"
#include "EmbeddedPictures.h"
#include "EmbeddedTypefaces.h"
#include "core/ColourStrings.h"

#include <cmath>

namespace
{
    // The range is 0 to 1000 with 120 as the default, which matches the label's initial text.
    constexpr float initialTempo = 120.0f;
    constexpr float highestTempo = 1000.0f;
    constexpr double stepPerMaximum = 0.001;
    constexpr juce::uint32 glowColour = 0xfff5f5f5;
    constexpr double labelLeft = 0.01, labelWidth = 0.99, labelCentre = 0.65;
}

ZDJuce_ImageBPMDisplay::ZDJuce_ImageBPMDisplay()
    : backgroundImage (EmbeddedPictures::getTempoBackground())
{
    continuous = false;
    minValue = 0.0f;
    maxValue = highestTempo;
    defaultValue = initialTempo;
    value = initialTempo;
    backgroundColour = colourFromHexString ("31322D");

    valueLabel.setText ("120", juce::dontSendNotification);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setEditable (false);
    valueLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    valueLabel.setInterceptsMouseClicks (false, false);
    glow.setGlowProperties (glowRadius, juce::Colour (glowColour));
    valueLabel.setComponentEffect (&glow);
    addAndMakeVisible (valueLabel);
}

ZDJuce_ImageBPMDisplay::~ZDJuce_ImageBPMDisplay()
{
    // The glow member is declared after the label, so it is destroyed first; detaching it here
    // keeps the label from holding it after that.
    valueLabel.setComponentEffect (nullptr);
}

//==============================================================================
void ZDJuce_ImageBPMDisplay::setValue (float v)
{
    if (v != showAgain)
        value = v;

    showValue();
}

void ZDJuce_ImageBPMDisplay::showValue()
{
    // A whole number without decimals; a value that is no finite number shows as 0.
    constexpr float shownLimit = 1.0e9f;
    // The value is clamped to ±1e9 before truncation, so the cast stays in int range: 119.9 shows
    // as 119.
    const auto shown = std::isfinite (value) ? static_cast<int> (juce::jlimit (-shownLimit, shownLimit, value)) : 0;
    valueLabel.setText (juce::String (shown), juce::dontSendNotification);
}

void ZDJuce_ImageBPMDisplay::mouseDown (const juce::MouseEvent& e)
{
    ValueGestures::beginUndoStep (*this);
    mouseDownPosition = e.position;
    valueAtMouseDown = value;
    sendActionMessage (ActionMessages::beginGestureMessage (parameterIndex));
}

void ZDJuce_ImageBPMDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (locked)
        return;

    dragPosition = e.position;
    // Both positions are truncated to whole pixels before subtracting, so moves within a pixel
    // change nothing.
    const auto dy = static_cast<int> (mouseDownPosition.y) - static_cast<int> (e.position.y);
    const auto delta = static_cast<float> (dy / dragPixels * (maxValue - minValue));
    // In the range 0 to 1000, one pixel gives delta 1 / 147 * 1000 ≈ 6.8, and 0.001 * 1000 * 6.8 ≈
    // 6.8 BPM. So a 10-pixel drag up from 120 gives about 188, and 147 pixels span the whole
    // range.
    const auto v = juce::jlimit (minValue, maxValue, static_cast<float> (valueAtMouseDown + stepPerMaximum * maxValue * delta));

    ValueGestures::applyDragStep (*this, v);
}

void ZDJuce_ImageBPMDisplay::mouseUp (const juce::MouseEvent&)
{
    ValueGestures::endGesture (*this);
}

void ZDJuce_ImageBPMDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    ValueGestures::resetWithChoice (*this);
}

//==============================================================================
void ZDJuce_ImageBPMDisplay::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    font = getDisplayTypeface();
    font.setHeight (static_cast<float> (h) * fontHeightFactor);
    valueLabel.setFont (font);
    // The label is a full height tall and centred at 65% of the height. For example, with w 100
    // and h 40 the label is (1, 26 - 20 = 6, 99, 40).
    valueLabel.setBounds (static_cast<int> (labelLeft * w), static_cast<int> (labelCentre * h) - h / 2,
                          static_cast<int> (labelWidth * w), h);
}

void ZDJuce_ImageBPMDisplay::paint (juce::Graphics& g)
{
    font.setHeight (static_cast<float> (getHeight()) * fontHeightFactor);
    g.fillAll (backgroundColour);
    g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    // Refreshing here shows a value set without setValue once the component repaints.
    showValue();
}
