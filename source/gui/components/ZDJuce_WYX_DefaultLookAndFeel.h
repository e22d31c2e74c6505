#pragma once

/*
    The editor's look-and-feel: the instrument's dark and light colours, the panel face as the
    default sans-serif typeface, and its own alert windows. The editor owns one and sets it on
    itself (its children inherit it); it is never the process-wide default, which other
    instances of the plug-in in the same host share.
*/

#include <juce_gui_basics/juce_gui_basics.h>

class ZDJuce_WYX_DefaultLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZDJuce_WYX_DefaultLookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>&) override;
    int getAlertWindowButtonHeight() override { return alertButtonHeight; }
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    /** The size of an alert's icon: at most 130 and the inner height; with extra components or
        more than two buttons at most the text area's height + 50. */
    static int alertIconSize (int innerHeight, int textAreaHeight, bool hasExtrasOrManyButtons);
    /** Where an alert's text goes: right of the icon margin (80 with an icon), from y = 30. */
    static juce::Rectangle<int> alertTextArea (juce::Rectangle<int> inner, bool hasIcon, int buttonHeight);

    static constexpr int alertButtonWidth = 140;
    static constexpr int alertButtonHeight = 50;
    static constexpr float maxTextButtonFontHeight = 16.0f;

private:
    void drawAlertIcon (juce::Graphics&, juce::AlertWindow&, juce::Rectangle<int> iconArea);
};
