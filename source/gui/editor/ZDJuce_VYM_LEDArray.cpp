/*
 * Implements the five-lamp selector. Each lamp's action messages come to the array, which turns
 * them into a value from 0 to 4, relights exactly the lamp of that value and then sends an empty
 * message on to its own listeners. The lamps sit behind their number labels, and the labels let
 * clicks through to the array. The MIDI-learn state is kept on the array, and the lamps are locked
 * or unlocked to match it each time the array paints over its children.
 */
#include "ZDJuce_VYM_LEDArray.h"

#include "gui/components/ActionMessages.h"
#include "gui/components/EmbeddedTypefaces.h"

namespace
{
    // Sizes and positions as fractions of the selector's height or width. At 200 by 40 pixels,
    // each lamp is 18 pixels square and centred 12 pixels down, and each label is 140 by 16 pixels
    // and centred 34 pixels down.
    constexpr double ledSideFraction = 0.45;
    constexpr double ledCentreY = 0.3;
    constexpr double labelFontFraction = 0.45;
    constexpr double labelWidthFraction = 0.7;
    constexpr double labelHeightFraction = 0.4;
    constexpr double labelCentreY = 0.86;
    constexpr int lineThicknessOfSelector = 3;

    // Overlay box and its text box, as fractions of the selector's size. At 200 by 40 pixels, the
    // dark box is 180 by 18 at (10, 5), the text box is 80 by 8 at (60, 10), and the font is 30
    // pixels high.
    constexpr double overlayX = 0.05, overlayY = 0.125, overlayWidth = 0.9, overlayHeight = 0.45;
    constexpr float overlayAlpha = 0.5f;
    constexpr double overlayFontFraction = 0.15;
    constexpr double overlayTextHalfWidth = 0.2, overlayTextCentreY = 0.5, overlayTextHalfHeight = 0.25;
    constexpr double overlayTextWidth = 0.4, overlayTextHeight = 0.2;

    /** The horizontal centre of lamp i as a fraction of the width: 0.1, 0.3, 0.5, 0.7, 0.9. */
    float lampCentreFraction (int i) { return static_cast<float> ((i + 1) * 0.2 - 0.1); }

    /** The number made of the trailing decimal digits of a message ("cg,<value>,<index>" ends
        in the sending lamp's index); -1 when it ends in no digit. */
    int trailingNumber (const juce::String& message)
    {
        // Counts the trailing digits by trimming them off. "cg,1,3" has one trailing digit and so
        // gives 3, while "cg,1,12" gives 12, which the caller rejects as outside 0 to 4.
        const auto digits = message.length() - message.trimCharactersAtEnd ("0123456789").length();
        return digits > 0 ? message.getLastCharacters (digits).getIntValue() : -1;
    }
}

ZDJuce_VYM_LEDArray::ZDJuce_VYM_LEDArray()
{
    for (int i = 0; i < numLeds; ++i)
    {
        auto& led = leds[(size_t) i];
        led.shadowRadius = 1;
        // The lamp's index is what ends its "choice" message, which trailingNumber reads back.
        led.parameterIndex = i;
        led.addActionListener (this);
        // Z-order 0 puts each lamp behind the labels added after it, and since the labels ignore
        // clicks, a click on a number reaches the array's own mouse handlers.
        addAndMakeVisible (led, 0);

        if (value == static_cast<float> (i))
            led.setValue (1.0f);

        auto& label = ledLabels[(size_t) i];
        // Numbers run from -2 under lamp 0 to 2 under lamp 4, so the default value 2 reads as 0.
        label.setText (juce::String (i - defaultIndex), juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colours::black);
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    // With the range 0 to 4 and the default 2, value i is the index of lamp i. selectLed then
    // lights the default lamp, since setting the value from the control side lights none by
    // itself.
    minValue = 0.0f;
    maxValue = static_cast<float> (numLeds - 1);
    defaultValue = static_cast<float> (defaultIndex);
    setValue (defaultValue);
    selectLed (defaultIndex);
    lineThickness = lineThicknessOfSelector;
    learnable = true;
}

ZDJuce_VYM_LEDArray::~ZDJuce_VYM_LEDArray()
{
    for (auto& led : leds)
        led.removeActionListener (this);
}

void ZDJuce_VYM_LEDArray::selectLed (int n)
{
    for (int i = 0; i < numLeds; ++i)
    {
        auto& led = leds[(size_t) i];
        const auto lit = i == n ? 1.0f : 0.0f;

        // Only lamps whose state actually changes are set and repainted.
        if (led.value != lit)
        {
            led.setValue (lit);
            led.repaint();
        }
    }
}

void ZDJuce_VYM_LEDArray::valueChanged()
{
    selectCurrentValue();
}

void ZDJuce_VYM_LEDArray::clearLearntController()
{
    // Outside learn mode nothing has been learnt, so no clearCC message is sent.
    if (! midiLearnMode)
        return;

    ccNumber = -1;
    learnTarget = false;
    // The binding passes this on to the read-out display, which removes the processor's mapping:
    // without it the overlay would say "--" while the controller still moved the parameter.
    sendActionMessage (ActionMessages::clearCC);
}

void ZDJuce_VYM_LEDArray::actionListenerCallback (const juce::String& message)
{
    if (message == ActionMessages::toggleFocus)
    {
        // A focus toggle from any lamp marks or unmarks the whole selector as the learn target.
        // Outside learn mode it only forwards an empty message and repaints.
        if (midiLearnMode)
            learnTarget = ! learnTarget;

        sendActionMessage ({});
        repaint();
        return;
    }

    if (ActionMessages::isClearCC (message))
    {
        clearLearntController();
        repaint();
        return;
    }

    if (ActionMessages::getHead (message) != ActionMessages::choice)
        return;

    const auto index = trailingNumber (message);

    // An index outside 0 to 4, or no index at all, leaves the value unchanged. The relight below
    // still shows the lamp of the current value.
    if (index >= 0 && index < numLeds)
        setValue (static_cast<float> (index));

    selectCurrentValue();
    sendActionMessage ({});
}

void ZDJuce_VYM_LEDArray::mouseDown (const juce::MouseEvent&)
{
    // Clicks between lamps or on the numbers land here rather than on a lamp.
    if (midiLearnMode)
        learnTarget = ! learnTarget;

    repaint();
}

void ZDJuce_VYM_LEDArray::mouseUp (const juce::MouseEvent&)
{
    sendActionMessage ({});
}

void ZDJuce_VYM_LEDArray::mouseDoubleClick (const juce::MouseEvent&)
{
    if (midiLearnMode)
    {
        clearLearntController();
    }
    else
    {
        resetToDefault();
        selectCurrentValue(); // the reset sets the value from the control side, which lights no lamp by itself
    }

    repaint();
}

void ZDJuce_VYM_LEDArray::paintOverChildren (juce::Graphics& g)
{
    if (midiLearnMode)
        paintMidiLearnOverlay (g);

    // The lamps' lock follows learn mode only when this runs, so a change of learn mode reaches
    // the lamps only after the selector is repainted.
    for (auto& led : leds)
        led.locked = midiLearnMode;
}

void ZDJuce_VYM_LEDArray::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto side = static_cast<int> (static_cast<float> (h) * ledSideFraction);
    const auto labelFont = getPanelTypeface().withHeight (static_cast<float> (h * labelFontFraction));

    for (int i = 0; i < numLeds; ++i)
    {
        // Lamp centres are 0.2 of the width apart, from 0.1 to 0.9.
        const auto centreX = static_cast<int> (static_cast<float> (w) * lampCentreFraction (i));

        auto& led = leds[(size_t) i];
        led.setSize (side, side);
        led.setCentrePosition (centreX, static_cast<int> (h * ledCentreY));

        auto& label = ledLabels[(size_t) i];
        label.setFont (labelFont);
        // Labels are 0.7 of the width, wider than the 0.2 spacing, so neighbouring labels overlap.
        // Centred text keeps each number under its lamp.
        label.setSize (static_cast<int> (w * labelWidthFraction), static_cast<int> (h * labelHeightFraction));
        label.setCentrePosition (centreX, static_cast<int> (static_cast<float> (h) * labelCentreY));
    }
}

void ZDJuce_VYM_LEDArray::paintMidiLearnOverlay (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (juce::Colours::black.withAlpha (overlayAlpha));
    g.fillRect (static_cast<int> (w * overlayX), static_cast<int> (h * overlayY),
                static_cast<int> (w * overlayWidth), static_cast<int> (h * overlayHeight));

    // w / 2 is integer division, so an odd width drops half a pixel before the offset is taken.
    const juce::Rectangle<int> textBox (static_cast<int> ((w / 2) - w * overlayTextHalfWidth),
                                        static_cast<int> (static_cast<int> (h * overlayTextCentreY) - h * overlayTextHalfHeight),
                                        static_cast<int> (w * overlayTextWidth),
                                        static_cast<int> (h * overlayTextHeight));
    paintLearnText (g, textBox, static_cast<float> (static_cast<float> (w) * overlayFontFraction));
}
