#pragma once

/*
    Look-and-feel of the patch browser's tab bar: wide tabs in the panel face, white text, and a
    dark grey block behind the text of the front tab and of a hovered tab.
*/

#include <juce_gui_basics/juce_gui_basics.h>

class ZDJuce_WYX_PatchBrowserLF : public juce::LookAndFeel_V3
{
public:
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override { return tabDepth * 4; }
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    /** Fills the bar in the context's current colour; it sets none itself. */
    void drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) override;

    /** The dark grey block behind an active tab's text: black at brightness 0.3. */
    static juce::Colour activeBlockColour();
    /** The block of a tab of the given size: 65 % by 70 % of it, centred. */
    static juce::Rectangle<int> activeBlock (int width, int height);

    static constexpr float tabFontHeight = 14.0f;
    static constexpr juce::uint32 hoverTextColour = 0xff008000;
};
