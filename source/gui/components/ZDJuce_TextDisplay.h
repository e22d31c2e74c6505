#pragma once

/*
    The editor's single text window. It shows a plain line (the patch name or a notice) or, for
    10 seconds after a bound control was touched or its parameter changed, that parameter's name
    and value text. The value text can be clicked and typed over; the typed text becomes the
    parameter's new value.

    It also records MIDI learn: while the processor is in learn mode, the last learnable control
    shown becomes the processor's learn target. And it holds read-outs back for the first 4
    seconds after the processor's sound last changed as a whole (a patch loaded, a state restored,
    a patch change undone or redone), so that the arriving values do not hide the patch name;
    the editor shows the name. The hold is timed from the change itself, not from the read-out.

    The value of a read-out is always shown whole: a name too long for the rest of the line is
    squeezed a little and then shortened.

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

    /** True while read-outs are held back after a change of the whole sound (learn mode aside). */
    bool isNoticePending() const;
    const juce::Label& getNormalLabel() const noexcept { return normalLabel; }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }

    static constexpr int readOutMilliseconds = 10000;
    static constexpr int patchHoldMilliseconds = 4000;
    static constexpr int maxNameLength = 40;
    /** How far a name may be squeezed across before it is shortened instead. */
    static constexpr float minimumNameScale = 0.7f;

private:
    bool learnModeActive() const;
    void applyTypedValue();
    /** Gives the value label its text's width (or the whole line) and the name label the rest,
        with the name shortened to fit it. */
    void layOutReadOut();
    /** The name with its ": ", shortened with an ellipsis as far as it must be for all but the
        last space to fit the width when squeezed to minimumNameScale. */
    juce::String nameFitting (int width) const;
    int textWidth (const juce::String& text) const;

    juce::String parameterName;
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
