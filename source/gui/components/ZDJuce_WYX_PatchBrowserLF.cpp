/*
 * Draws the patch browser's tab bar: each tab's name in white, in the panel typeface, over a dark
 * grey centred block when the tab is in front or under the mouse.
 */
#include "ZDJuce_WYX_PatchBrowserLF.h"

#include "EmbeddedTypefaces.h"

namespace
{
    constexpr float blockWidthFraction = 0.65f;
    constexpr float blockHeightFraction = 0.7f;
    constexpr float blockBrightness = 0.3f;
}

juce::Colour ZDJuce_WYX_PatchBrowserLF::activeBlockColour()
{
    return juce::Colours::black.withBrightness (blockBrightness);
}

juce::Rectangle<int> ZDJuce_WYX_PatchBrowserLF::activeBlock (int width, int height)
{
    const auto w = static_cast<int> (blockWidthFraction * width);
    const auto h = static_cast<int> (blockHeightFraction * height);
    // Both sizes are halved with integer division to centre the block: a 100 by 20 tab gets a 65
    // by 14 block at (18, 3), since 50 - 65/2 is 18 and 10 - 14/2 is 3.
    return { width / 2 - w / 2, height / 2 - h / 2, w, h };
}

void ZDJuce_WYX_PatchBrowserLF::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    g.setFont (getPanelTypeface().withHeight (tabFontHeight));

    // The mouse-down flag is ignored: only the toggle state and hovering bring up the block.
    if (button.getToggleState() || isMouseOver)
    {
        g.setColour (activeBlockColour());
        g.fillRect (activeBlock (w, h));
    }

    g.setColour (juce::Colours::white);
    g.drawText (button.getButtonText(), 0, 0, w, h, juce::Justification::centred, true);
}

void ZDJuce_WYX_PatchBrowserLF::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
{
    g.setFont (getPanelTypeface().withHeight (tabFontHeight));

    // Without hovering, the text keeps whatever colour the context already holds.
    if (isMouseOver)
        g.setColour (juce::Colour (hoverTextColour));

    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void ZDJuce_WYX_PatchBrowserLF::drawTabbedButtonBarBackground (juce::TabbedButtonBar& bar, juce::Graphics& g)
{
    g.fillRect (0, 0, bar.getWidth(), bar.getHeight());
}
