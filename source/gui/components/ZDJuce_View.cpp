/*
 * Holds the behaviour all controls share. Values change from the control side (setValue,
 * resetToDefault) and from the parameter side (setNormalisedValue), with an optional cubic skew
 * and rounding for stepped controls. ccNumber and learnTarget hold the MIDI-learn state: a double
 * click clears it and the overlay helpers draw it. paint draws an optional drop shadow, a fill and
 * a solid or dashed rounded outline, and keeps the dashed path between paints.
 */
#include "ZDJuce_View.h"

#include "ActionMessages.h"
#include "core/ColourStrings.h"

#include <cmath>

namespace
{
    // Thresholds of a three-position switch on 0..2, compared in double precision.
    constexpr double threePositionLow = 0.66;
    // For example, 0.5 rounds to 0, 0.7 to 1 and 1.34 to 2.
    constexpr double threePositionHigh = 1.33;

    constexpr juce::uint32 shadowColour = 0x90000000;
    constexpr float overlayOpacity = 0.5f;
    constexpr float overlayFontFraction = 0.25f;
    constexpr double overlayTextHalfWidth = 0.2;
    constexpr double overlayTextHalfHeight = 0.1;
}

ZDJuce_View::ZDJuce_View()
    : backgroundColour (defaultBackgroundColour())
{
}

ZDJuce_View::~ZDJuce_View()
{
    removeAllActionListeners();
}

juce::Colour ZDJuce_View::defaultBackgroundColour()
{
    return colourFromHexString ("EAE2D6");
}

//==============================================================================
void ZDJuce_View::setValue (float v)
{
    // The check is against getParameterValue, so in skew mode the incoming value is compared with
    // skewedValue, not with value.
    if (v == getParameterValue())
        return;

    value = v;
    const auto span = maxValue - minValue;
    // An empty range has no position to speak of: it stays at the start instead of becoming NaN.
    const auto p = span != 0.0f ? juce::jlimit (0.0f, 1.0f, (v - minValue) / span) : 0.0f;
    // position is linear in v: over a 0..10 range, v = 5 gives 0.5.
    position = p;

    if (skew)
    {
        // Skew cubes the position: 0.5 becomes a skewed position of 0.125, which is a skewed value
        // of 1.25 over 0..10.
        skewedPosition = p * p * p;
        skewedValue = minValue + span * skewedPosition;
    }

    repaint();
}

void ZDJuce_View::setNormalisedValue (float x)
{
    const auto span = maxValue - minValue;
    float newValue = 0.0f;

    if (skew)
    {
        // The parameter holds the skewed position and the control's position is its cube root, the
        // inverse of setValue: x = 0.125 over 0..10 gives position 0.5, value 5 and skewed value
        // 1.25.
        skewedPosition = x;
        position = std::cbrt (x);
        skewedValue = minValue + span * x;
        newValue = minValue + span * position;
    }
    else
    {
        position = x;
        newValue = minValue + span * x;
    }

    // Stepped controls are rounded before the comparison, so a position that rounds to the current
    // value changes nothing.
    if (! continuous)
        newValue = roundedValue (newValue);

    // When the value is unchanged there is no valueChanged and no repaint, though the position and
    // skew fields above have already been updated.
    if (newValue == value)
        return;

    value = newValue;
    valueChanged();
    repaint();
}

float ZDJuce_View::roundedValue (float unroundedValue) const
{
    const auto v = static_cast<double> (unroundedValue);

    if (multiPosition && numPositions == 3)
    {
        if (v < threePositionLow)
            return 0.0f;
        return v > threePositionHigh ? 2.0f : 1.0f;
    }

    // The default rounding mode sends halves to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
    return static_cast<float> (std::nearbyint (v));
}

void ZDJuce_View::resetToDefault()
{
    setValue (defaultValue);
    // The message carries getParameterValue, so a skewed control sends its skewed value rather
    // than defaultValue itself.
    sendActionMessage (ActionMessages::valueMessage (getParameterValue(), parameterIndex));
}

void ZDJuce_View::toggleLearnTarget()
{
    learnTarget = ! learnTarget;
    repaint();
}

void ZDJuce_View::markLearnTarget()
{
    if (! learnTarget)
    {
        learnTarget = true;
        repaint();
    }
}

juce::String ZDJuce_View::getLearnParameterID() const
{
    // boundParameter comes first, so a control re-bound to another parameter learns for that
    // parameter.
    return boundParameter != nullptr ? boundParameter->getParameterID() : parameterID;
}

void ZDJuce_View::showLearntController (int newCcNumber)
{
    ccNumber = newCcNumber;
    repaint();

    // A linked view shows the same controller number and repaints with it.
    if (hasLinkedView && linkedView != nullptr)
    {
        linkedView->ccNumber = newCcNumber;
        linkedView->repaint();
    }
}

void ZDJuce_View::setLearnTargetMarked (bool marked)
{
    learnTarget = marked;
    repaint();
}

//==============================================================================
void ZDJuce_View::mouseDoubleClick (const juce::MouseEvent&)
{
    if (locked)
        return;

    if (midiLearnMode)
    {
        // -1 is the number for no controller; the overlay draws it as "--".
        ccNumber = -1;
        learnTarget = false;
        sendActionMessage (ActionMessages::clearCC);
    }
    else
    {
        resetToDefault();
    }

    repaint();
}

void ZDJuce_View::paint (juce::Graphics& g)
{
    auto box = getLocalBounds().toFloat();

    // A radius of 0 draws no shadow and keeps the full box.
    if (shadowRadius >= 1)
    {
        juce::DropShadow (juce::Colour (shadowColour), shadowRadius, { 1, 1 }).drawForRectangle (g, getLocalBounds());
        const auto inset = static_cast<float> (shadowRadius);
        // The box moves in by the radius at the top and left and shrinks by it: a 40 x 40 view
        // with radius 4 gives (4, 4, 36, 36), still reaching the right and bottom edges.
        box = { inset, inset, box.getWidth() - inset, box.getHeight() - inset };
    }

    // A radius as large as the view leaves nothing to draw.
    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return;

    // A clear background (a section frame over its panel) leaves every pixel as it is.
    if (! backgroundColour.isTransparent())
    {
        g.setColour (backgroundColour);
        g.fillRect (box);
    }

    juce::Path outline;
    outline.addRoundedRectangle (box, static_cast<float> (cornerSize));
    juce::PathStrokeType stroke (static_cast<float> (lineThickness), juce::PathStrokeType::mitered,
                                 juce::PathStrokeType::butt);

    if (dashedOutline)
    {
        // The dashes are built again only when the box or the dash pattern changes.
        const DashedShape shape { box, cornerSize, dashThickness, dashLength, dashGap };

        if (shape != dashedShape)
        {
            stroke.setStrokeThickness (dashThickness);
            const float pattern[] = { static_cast<float> (dashLength), static_cast<float> (dashGap) };
            dashes.clear();
            // The pattern is dashLength drawn, dashGap skipped, repeated along the rounded outline
            // at dashThickness instead of lineThickness.
            stroke.createDashedStroke (dashes, outline, pattern, 2);
            dashedShape = shape;
        }

        g.setColour (outlineColour);
        g.fillPath (dashes);
        // A dashed outline takes the place of the solid stroke.
        return;
    }

    g.setColour (outlineColour);
    g.strokePath (outline, stroke);
}

void ZDJuce_View::paintMidiLearnOverlay (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (juce::Colours::black.withAlpha (overlayOpacity));
    // The veil is inset by half the shadow radius on each side.
    g.fillRect (juce::Rectangle<int> (shadowRadius / 2, shadowRadius / 2, w - shadowRadius, h - shadowRadius));

    // The font height is a quarter of the view's width: a view 80 px wide gets 20 px.
    paintLearnText (g, centredLearnTextBox(), overlayFontFraction * static_cast<float> (w));
}

juce::Rectangle<int> ZDJuce_View::centredLearnTextBox() const
{
    const auto w = getWidth();
    const auto h = getHeight();
    // w / 2 and h / 2 are integer divisions and each field is truncated: a 100 x 50 view gives
    // (30, 20, 40, 10).
    return { static_cast<int> (w / 2 - overlayTextHalfWidth * w),
             static_cast<int> (h / 2 - overlayTextHalfHeight * h),
             static_cast<int> (2.0 * overlayTextHalfWidth * w),
             static_cast<int> (2.0 * overlayTextHalfHeight * h) };
}

void ZDJuce_View::paintLearnText (juce::Graphics& g, juce::Rectangle<int> box, float fontHeight) const
{
    const auto text = ccNumber == -1 ? juce::String ("--") : juce::String (ccNumber);
    // Index 0 is the target colour and index 1 the other colour.
    g.setColour (learnTextColours[learnTarget ? 0 : 1]);
    g.setFont (fontHeight);
    // The last argument lets drawText end the text with an ellipsis when it is too wide for the
    // box.
    g.drawText (text, box, juce::Justification::centred, true);
}
