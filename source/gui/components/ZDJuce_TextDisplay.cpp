/*
 * Draws a text window over an embedded background image, using three glowing labels: one plain
 * line, and a name and value pair for timed read-outs. showParameter swaps in the pair and starts
 * the timer, and the timer's callback brings the plain line back. layOutReadOut splits the line's
 * width between the value and the name, and nameFitting shortens the name to its share. Typed
 * value text is parsed into the parameter under one undo step. In learn mode the control being
 * shown is handed to the processor as its learn target.
 */
#include "ZDJuce_TextDisplay.h"

#include "EmbeddedPictures.h"
#include "EmbeddedTypefaces.h"
#include "core/WyxAudioProcessor.h"

namespace
{
    constexpr float glowRadius = 1.0f;
    constexpr juce::uint32 glowColour = 0xfff5f5f5;
    constexpr double labelInsetFraction = 0.01;
    constexpr double labelWidthFraction = 0.99;
    constexpr double labelCentreFraction = 0.65;
}

ZDJuce_TextDisplay::ZDJuce_TextDisplay()
    : backgroundImage (EmbeddedPictures::getReadoutBackground())
{
    // The display face is set before the loop below gives it to each label; resized later replaces
    // only its height.
    font = getDisplayTypeface();
    glow.setGlowProperties (glowRadius, juce::Colour (glowColour));

    nameLabel.setMinimumHorizontalScale (minimumNameScale);
    valueLabel.setMinimumHorizontalScale (1.0f);

    // All three labels are added hidden, and only the plain line is made visible below; each label
    // uses the one glow member as its effect.
    for (auto* label : { &normalLabel, &valueLabel, &nameLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setBorderSize ({});
        label->setComponentEffect (&glow);
        label->setFont (font);
        addChildComponent (*label);
    }

    normalLabel.setVisible (true);
    valueLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    // A single click opens the value for editing, a double click does not, and losing focus keeps
    // the typed text instead of discarding it.
    valueLabel.setEditable (true, false, false);
    valueLabel.onTextChange = [this] { applyTypedValue(); };
}

ZDJuce_TextDisplay::~ZDJuce_TextDisplay()
{
    // The labels are detached from the glow effect, which is a member they point at.
    stopTimer();

    for (auto* label : { &normalLabel, &valueLabel, &nameLabel })
        label->setComponentEffect (nullptr);
}

bool ZDJuce_TextDisplay::learnModeActive() const
{
    return processor != nullptr && processor->midiLearnActive.load();
}

bool ZDJuce_TextDisplay::isNoticePending() const
{
    return processor != nullptr && processor->millisecondsSincePatchChange() < patchHoldMilliseconds;
}

void ZDJuce_TextDisplay::showParameter (juce::RangedAudioParameter& parameter, ZDJuce_View& control)
{
    const bool learning = learnModeActive();

    // Outside learn mode, a read-out inside the hold window is dropped whole: no text, no timer
    // and no learn target. In learn mode it still goes through.
    if (isNoticePending() && ! learning)
        return;

    lastParameter = &parameter;
    // The parameter cuts its name to maxNameLength (40) characters; nameFitting may shorten it
    // further to fit the width.
    parameterName = parameter.getName (maxNameLength);
    valueLabel.setText (parameter.getCurrentValueAsText(), juce::dontSendNotification);

    normalLabel.setVisible (false);
    nameLabel.setVisible (true);
    valueLabel.setVisible (true);
    layOutReadOut();
    repaint();
    // Each read-out restarts the 10 s timer, so a run of changes keeps the pair visible until 10 s
    // after the last one.
    startTimer (readOutMilliseconds);

    // Only learnable controls become targets; processor is not null here, because learning can
    // only be true when a processor is set.
    if (learning && control.learnable)
        processor->setMidiLearnTarget (&parameter, &control);
}

void ZDJuce_TextDisplay::clearMidiMapping (juce::RangedAudioParameter& parameter, ZDJuce_View& control)
{
    if (processor == nullptr)
        return;

    processor->setMidiLearnTarget (&parameter, &control);
    processor->clearMidiMapping (&parameter);
}

int ZDJuce_TextDisplay::getMidiController (const juce::RangedAudioParameter& parameter) const
{
    // -1 means no controller, and is also returned when no processor is set.
    return processor != nullptr ? processor->midiCCHandler.getControllerFor (parameter.getParameterID()) : -1;
}

void ZDJuce_TextDisplay::showText (const juce::String& text)
{
    normalLabel.setText (text, juce::dontSendNotification);
    normalLabel.setVisible (true);
    nameLabel.setVisible (false);
    valueLabel.setVisible (false);
}

void ZDJuce_TextDisplay::timerCallback()
{
    normalLabel.setVisible (true);
    nameLabel.setVisible (false);
    valueLabel.setVisible (false);
    // The timer is stopped after its first expiry, so it fires once per read-out.
    stopTimer();
}

void ZDJuce_TextDisplay::applyTypedValue()
{
    // A value typed before any read-out has no parameter to go to and is ignored.
    if (lastParameter == nullptr)
        return;

    // A typed value is the musician's edit: one undo step of its own.
    auto* steps = processor != nullptr ? &processor->undoManager : nullptr;
    // edit lasts until the end of the function, so the change below falls inside its undo step;
    // steps is null when no processor is set.
    const ParameterUndoManager::Edit edit { steps };
    // The parameter's own getValueForText turns the typed text into a normalised value.
    lastParameter->setValueNotifyingHost (lastParameter->getValueForText (valueLabel.getText()));
}

//==============================================================================
void ZDJuce_TextDisplay::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The font height follows the window: a window 50 px high gets a 30 px font (factor 0.6).
    font = font.withHeight (static_cast<float> (h) * fontHeightFactor);

    for (auto* label : { &normalLabel, &valueLabel, &nameLabel })
        label->setFont (font);

    // The line is 0.99 W wide and starts 0.01 W in. Its top is 0.65 H − H/2, so a 100 px high
    // window gets a 100 px line starting at y = 15, set lower than the middle.
    labelArea = { static_cast<int> (labelInsetFraction * w), static_cast<int> (labelCentreFraction * h) - h / 2,
                  static_cast<int> (labelWidthFraction * w), h };
    normalLabel.setBounds (labelArea);
    // The read-out is laid out again so that the name and value widths follow the new font.
    layOutReadOut();
}

int ZDJuce_TextDisplay::textWidth (const juce::String& text) const
{
    // The width is rounded up, so it never comes out smaller than the drawn text.
    return static_cast<int> (std::ceil (font.getStringWidthFloat (text)));
}

void ZDJuce_TextDisplay::layOutReadOut()
{
    const auto line = labelArea.getWidth();
    // One character's width to spare keeps the value clear of the line's end and the caret.
    const auto valueWidth = juce::jmin (line, textWidth (valueLabel.getText() + " "));
    // room is what the value leaves for the name; it is 0 when the value alone fills the line.
    const auto room = line - valueWidth;
    // A squeezed name ends at its label's edge: the space after its ": " is kept clear.
    const auto gap = textWidth (" ");
    // For example, a 200 px line with a 60 px value and a 4 px gap leaves room 140, and the name
    // is fitted to 136.
    nameLabel.setText (nameFitting (room - gap), juce::dontSendNotification);
    nameWidth = juce::jmin (room, textWidth (nameLabel.getText()));
    // The name label stops gap short of room while the value starts at nameWidth, so the name's
    // trailing space lies under neither text; jmax keeps the width from going negative.
    nameLabel.setBounds (labelArea.withWidth (juce::jmax (0, juce::jmin (nameWidth, room - gap))));
    valueLabel.setBounds (labelArea.withTrimmedLeft (nameWidth));
}

juce::String ZDJuce_TextDisplay::nameFitting (int width) const
{
    const auto fits = [this, width] (const juce::String& text)
    {
        // A candidate fits when its width without trailing spaces, squeezed to 0.7, is within the
        // width: a 140 px name passes at a width of 98.
        return static_cast<float> (textWidth (text.trimEnd())) * minimumNameScale <= static_cast<float> (width);
    };

    // An empty name is returned as its ": " suffix alone.
    if (parameterName.isEmpty() || fits (parameterName + ": "))
        return parameterName + ": ";

    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6: "));
    auto length = parameterName.length();

    // One character is dropped at a time, stopping at a single character even if that still does
    // not fit.
    while (length > 1 && ! fits (parameterName.substring (0, length).trimEnd() + ellipsis))
        --length;

    return parameterName.substring (0, length).trimEnd() + ellipsis;
}

void ZDJuce_TextDisplay::paint (juce::Graphics& g)
{
    // The image is stretched over the whole window, whatever its own size.
    g.drawImage (backgroundImage, getLocalBounds().toFloat());
}
