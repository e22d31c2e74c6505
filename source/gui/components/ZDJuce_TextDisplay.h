#pragma once

/*
    The editor's single text window. It shows a plain line (the patch name or a notice) or, for
    10 seconds after a bound control was touched or its parameter changed, that parameter's name
    and value text. The value text can be clicked and typed over; the typed text becomes the
    parameter's new value.

    It also records MIDI learn: while the processor is in learn mode, the last learnable control
    shown becomes the processor's learn target. And it holds read-outs back for 4 seconds after
    a patch load, so that the loaded values do not hide the patch name.

    Message thread only.
*/

#include "ParameterReadOut.h"
#include "ZDJuce_View.h"

class WyxAudioProcessor;

class ZDJuce_TextDisplay : public ZDJuce_View,
                           public ParameterReadOut,
                           public juce::Timer
{
public:
    ZDJuce_TextDisplay();
    ~ZDJuce_TextDisplay() override;

    /** The processor whose learn flag, learn target, patch flag and controller map the display
        uses; set by the editor. Null: no learning and no hold. */
    void setProcessor (WyxAudioProcessor* newProcessor) noexcept { processor = newProcessor; }

    void showParameter (juce::RangedAudioParameter& parameter, ZDJuce_View& control) override;
    /** Makes the control the learn target and removes its parameter's controller binding. */
    void clearMidiMapping (juce::RangedAudioParameter& parameter, ZDJuce_View& control) override;
    int getMidiController (const juce::RangedAudioParameter& parameter) const override;
    /** Shows a plain line at once; a running read-out timer keeps running. */
    void showText (const juce::String& text);

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isNoticePending() const noexcept { return noticePending; }
    const juce::Label& getNormalLabel() const noexcept { return normalLabel; }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }

    static constexpr int readOutMilliseconds = 10000;
    static constexpr int patchHoldMilliseconds = 4000;
    static constexpr int maxNameLength = 40;

private:
    bool learnModeActive() const;
    void applyTypedValue();
    /** Places the name label over the name's width and the value label right of it. */
    void layOutReadOut();

    bool noticePending = false;
    float fontHeightFactor = 0.6f;
    juce::GlowEffect glow;
    juce::Image backgroundImage;
    juce::Label normalLabel, valueLabel, nameLabel;
    juce::RangedAudioParameter* lastParameter = nullptr;
    WyxAudioProcessor* processor = nullptr;
    int nameWidth = 0;
    juce::Rectangle<int> labelArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_TextDisplay)
};
