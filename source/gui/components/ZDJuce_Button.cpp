#include "ZDJuce_Button.h"

#include "ActionMessages.h"
#include "core/ParameterUndoManager.h"

namespace
{
    constexpr float overlayOpacity = 0.5f;
    constexpr double overlayFontFraction = 0.7;
    constexpr double overlayTextHalfHeight = 0.2;
    constexpr double captionHalfWidth = 0.4;
    constexpr double captionHalfHeight = 0.2;
}

ZDJuce_Button::~ZDJuce_Button()
{
    clickCallback = nullptr;
}

//==============================================================================
void ZDJuce_Button::mouseDown (const juce::MouseEvent&)
{
    // Every press starts a new drag gesture, whatever else the press does.
    midiDragSent = false;

    if (locked)
        return;

    if (midiLearnMode)
    {
        markLearnTarget();
        return;
    }

    if (momentary)
        setValue (1.0f);

    pressed = true;

    if (attachment != nullptr && ! gestureOpen)
    {
        {
            // What changed a moment ago stays in its own step; the click's value joins the new one.
            const ParameterUndoManager::Edit gestureStart { undoManager };
        }

        attachment->beginGesture();
        gestureOpen = true;
    }

    repaint();
}

void ZDJuce_Button::mouseDrag (const juce::MouseEvent&)
{
    // The export of a sequence is one operating-system drag: asking for it again while that drag
    // runs would rewrite the file under it, so a gesture asks once.
    if (! midiDragEnabled || midiDragSent)
        return;

    if (! juce::isPositiveAndBelow (midiDragSequenceIndex, numDragSequences))
        return;

    midiDragSent = true;
    sendActionMessage (ActionMessages::midiDragMessage (midiDragSequenceIndex));
}

void ZDJuce_Button::mouseUp (const juce::MouseEvent&)
{
    midiDragSent = false;

    if (locked)
        return;

    if (midiLearnMode)
    {
        sendActionMessage ({});
        return;
    }

    pressed = false;
    const auto newValue = nextValue();
    setValue (newValue);

    if (clickCallback)
        clickCallback (momentary ? 1.0f : newValue);

    sendActionMessage ({});

    // Only a gesture this button began is ended: a press that began none (locked, or in learn
    // mode until just before the release) leaves the host's gesture state alone.
    if (attachment != nullptr && gestureOpen)
        attachment->endGesture();

    gestureOpen = false;

    repaint();
}

float ZDJuce_Button::nextValue() const
{
    if (momentary)
        return 0.0f;

    return isOn() ? minValue : value + 1.0f;
}

//==============================================================================
juce::Rectangle<int> ZDJuce_Button::plateBounds() const
{
    const auto s = shadowRadius;
    return { s / 2, s / 2, getWidth() - s, getHeight() - s };
}

void ZDJuce_Button::paint (juce::Graphics& g)
{
    const auto r = plateBounds();

    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;

    if (! pressed && shadowRadius > 0)
        juce::DropShadow (juce::Colour (shadowColour), shadowRadius, {}).drawForRectangle (g, r);

    g.setColour (backgroundColour);
    g.fillRect (r);

    const auto t = lineThickness;
    g.setColour (isOn() ? onColour : foregroundColour);
    g.fillRoundedRectangle (r.reduced (t).toFloat(), static_cast<float> (cornerSize));

    if (showText && captionText.isNotEmpty())
    {
        const auto w = getWidth();
        const auto h = getHeight();
        g.setColour (textColour);
        g.setFont (font);
        g.drawText (captionText,
                    juce::Rectangle<double> (w / 2 - captionHalfWidth * w, 0.5 * h - captionHalfHeight * h,
                                             2.0 * captionHalfWidth * w, 2.0 * captionHalfHeight * h).toFloat(),
                    juce::Justification::centred, true);
    }

    if (midiLearnMode)
        paintMidiLearnOverlay (g);
}

void ZDJuce_Button::paintMidiLearnOverlay (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (juce::Colours::black.withAlpha (overlayOpacity));
    g.fillRect (plateBounds());

    g.setColour (learnTextColours[learnTarget ? 0 : 1]);
    g.setFont (static_cast<float> (overlayFontFraction * w));
    const juce::Rectangle<int> textBox (0, static_cast<int> (h / 2 - overlayTextHalfHeight * h), w,
                                        static_cast<int> (2.0 * overlayTextHalfHeight * h));
    g.drawText (ccNumber == -1 ? juce::String ("--") : juce::String (ccNumber), textBox, juce::Justification::centred, true);
}
