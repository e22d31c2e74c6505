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
    font = getDisplayTypeface();
    glow.setGlowProperties (glowRadius, juce::Colour (glowColour));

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
    valueLabel.setEditable (true, false, false);
    valueLabel.onTextChange = [this] { applyTypedValue(); };
}

ZDJuce_TextDisplay::~ZDJuce_TextDisplay()
{
    stopTimer();

    for (auto* label : { &normalLabel, &valueLabel, &nameLabel })
        label->setComponentEffect (nullptr);
}

bool ZDJuce_TextDisplay::learnModeActive() const
{
    return processor != nullptr && processor->midiLearnActive.load();
}

void ZDJuce_TextDisplay::showParameter (juce::RangedAudioParameter& parameter, ZDJuce_View& control)
{
    const bool learning = learnModeActive();

    if (noticePending && ! learning)
        return;

    if (processor != nullptr && processor->patchJustLoaded.load() && ! learning)
    {
        noticePending = true;
        startTimer (patchHoldMilliseconds);
        return;
    }

    lastParameter = &parameter;
    nameLabel.setText (parameter.getName (maxNameLength) + ": ", juce::dontSendNotification);
    valueLabel.setText (parameter.getCurrentValueAsText(), juce::dontSendNotification);

    normalLabel.setVisible (false);
    nameLabel.setVisible (true);
    valueLabel.setVisible (true);
    layOutReadOut();
    repaint();
    startTimer (readOutMilliseconds);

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
    noticePending = false;

    if (processor != nullptr)
        processor->patchJustLoaded.store (false);

    stopTimer();
}

void ZDJuce_TextDisplay::applyTypedValue()
{
    if (lastParameter == nullptr)
        return;

    lastParameter->setValueNotifyingHost (lastParameter->getValueForText (valueLabel.getText()));
}

//==============================================================================
void ZDJuce_TextDisplay::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    font = font.withHeight (static_cast<float> (h) * fontHeightFactor);

    for (auto* label : { &normalLabel, &valueLabel, &nameLabel })
        label->setFont (font);

    labelArea = { static_cast<int> (labelInsetFraction * w), static_cast<int> (labelCentreFraction * h) - h / 2,
                  static_cast<int> (labelWidthFraction * w), h };
    normalLabel.setBounds (labelArea);
    layOutReadOut();
}

void ZDJuce_TextDisplay::layOutReadOut()
{
    nameWidth = static_cast<int> (std::ceil (font.getStringWidthFloat (nameLabel.getText())));
    const auto n = juce::jmin (labelArea.getWidth(), nameWidth);
    nameLabel.setBounds (labelArea.withWidth (n));
    valueLabel.setBounds (labelArea.withTrimmedLeft (n));
}

void ZDJuce_TextDisplay::paint (juce::Graphics& g)
{
    g.drawImage (backgroundImage, getLocalBounds().toFloat());
}
