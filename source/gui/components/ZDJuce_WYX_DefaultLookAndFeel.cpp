/*
 * Builds the editor's look-and-feel from two hex colours: a LookAndFeel_V4 colour scheme, a few
 * per-widget colour overrides, and the panel typeface as the default sans-serif. Text-button and
 * alert fonts come from that typeface at fixed or height-derived sizes. drawAlertBox frames and
 * fills the alert and draws an icon sized by alertIconSize through drawAlertIcon. It lays the text
 * into alertTextArea rather than the area the caller passes, which only feeds the icon size.
 */
#include "ZDJuce_WYX_DefaultLookAndFeel.h"

#include "EmbeddedTypefaces.h"
#include "core/ColourStrings.h"

namespace
{
    const char* const darkColour = "31322D";
    const char* const lightColour = "EAE2D6";

    constexpr float alertCornerSize = 4.0f;
    constexpr float alertOutlineThickness = 2.0f;
    constexpr int alertBorder = 2;
    constexpr int maxIconSize = 130;
    constexpr int iconMargin = 80;
    constexpr int textTop = 30;
    constexpr int textBottomGap = 20;
    constexpr float iconTopFraction = 0.45f;
    constexpr float textButtonFontFraction = 0.6f;
    constexpr float titleFontHeight = 20.0f;
    constexpr float messageFontHeight = 16.0f;
    constexpr float plainFontHeight = 14.0f;
}

ZDJuce_WYX_DefaultLookAndFeel::ZDJuce_WYX_DefaultLookAndFeel()
{
    const auto dark = colourFromHexString (darkColour);
    const auto light = colourFromHexString (lightColour);

    // The nine colours fill LookAndFeel_V4's scheme slots in their fixed order. setColourScheme
    // resets the widget colours, so the overrides below must come after it or they would be
    // overwritten.
    setColourScheme ({ light, dark, dark, light, light, dark, dark, light, light });

    setColour (juce::AlertWindow::textColourId, juce::Colours::black);
    setColour (juce::TextButton::buttonColourId, dark);
    setColour (juce::TextButton::textColourOffId, light);
    setColour (juce::Label::textColourId, dark);
    setColour (juce::PopupMenu::textColourId, light);

    setDefaultSansSerifTypeface (getPanelTypefacePtr());
}

juce::Font ZDJuce_WYX_DefaultLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // A 20-pixel button gets a 12-pixel font; from 27 pixels up the font stays at the 16 cap.
    return getPanelTypeface().withHeight (juce::jmin (static_cast<float> (buttonHeight) * textButtonFontFraction,
                                                      maxTextButtonFontHeight));
}

juce::Font ZDJuce_WYX_DefaultLookAndFeel::getAlertWindowTitleFont()
{
    auto font = getPanelTypeface().withHeight (titleFontHeight);
    return font.withStyle (font.getStyleFlags() | juce::Font::bold);
}

juce::Font ZDJuce_WYX_DefaultLookAndFeel::getAlertWindowMessageFont()
{
    return getPanelTypeface().withHeight (messageFontHeight);
}

juce::Font ZDJuce_WYX_DefaultLookAndFeel::getAlertWindowFont()
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), plainFontHeight, juce::Font::plain);
}

juce::Array<int> ZDJuce_WYX_DefaultLookAndFeel::getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>& buttons)
{
    juce::Array<int> widths;
    // Every button gets the same 140 pixels whatever its text; with no buttons the array is empty.
    widths.insertMultiple (0, alertButtonWidth, buttons.size());
    return widths;
}

int ZDJuce_WYX_DefaultLookAndFeel::alertIconSize (int innerHeight, int textAreaHeight, bool hasExtrasOrManyButtons)
{
    // Example: an inner height of 200, a text area of 40 and three buttons give min (130, 200) =
    // 130, then min (130, 90) = 90.
    auto size = juce::jmin (maxIconSize, innerHeight);
    return hasExtrasOrManyButtons ? juce::jmin (size, textAreaHeight + 50) : size;
}

juce::Rectangle<int> ZDJuce_WYX_DefaultLookAndFeel::alertTextArea (juce::Rectangle<int> inner, bool hasIcon, int buttonHeight)
{
    // With an icon the left edge moves 80 further right. With an inner height of 200 and 50-pixel
    // buttons, the text gets 200 - 50 - 20 = 130 pixels from y = 30.
    return { alertBorder + (hasIcon ? iconMargin : 0), textTop, inner.getWidth(),
             inner.getHeight() - buttonHeight - textBottomGap };
}

void ZDJuce_WYX_DefaultLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                                  const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const auto w = alert.getWidth();
    const auto h = alert.getHeight();

    g.setColour (colourFromHexString (darkColour));
    g.drawRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, alertCornerSize, alertOutlineThickness);

    // Clipping to the inner rectangle keeps the fill and the icon inside the outline drawn just
    // before; jmax stops a tiny alert from giving a negative size.
    const juce::Rectangle<int> inner (alertBorder, alertBorder, juce::jmax (0, w - 2 * alertBorder), juce::jmax (0, h - 2 * alertBorder));
    g.reduceClipRegion (inner);
    g.setColour (colourFromHexString (lightColour));
    g.fillRoundedRectangle (inner.toFloat(), alertCornerSize);

    const bool hasIcon = alert.getAlertType() != juce::MessageBoxIconType::NoIcon;

    if (hasIcon)
    {
        const auto size = alertIconSize (inner.getHeight(), textArea.getHeight(),
                                         alert.containsAnyExtraComponents() || alert.getNumButtons() > 2);
        // x = -size / 10 puts a tenth of the icon past the left edge, where the clip cuts it off.
        // y starts at 45% of the inner height plus 2, so an inner height of 200 gives 92.
        drawAlertIcon (g, alert, { size / -10, static_cast<int> (inner.getHeight() * iconTopFraction + 2.0), size, size });
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, alertTextArea (inner, hasIcon, getAlertWindowButtonHeight()).toFloat());
}

void ZDJuce_WYX_DefaultLookAndFeel::drawAlertIcon (juce::Graphics& g, juce::AlertWindow& alert, juce::Rectangle<int> iconArea)
{
    const auto area = iconArea.toFloat();
    juce::Path icon;
    juce::uint32 colour = 0;
    char character = 0;

    if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
    {
        // Warnings get a rounded triangle with its apex at the middle of the top edge and '!'. Any
        // other type gets a circle, with 'i' for info and '?' otherwise.
        icon.addTriangle (area.getX() + area.getWidth() * 0.5f, area.getY(), area.getRight(), area.getBottom(),
                          area.getX(), area.getBottom());
        icon = icon.createPathWithRoundedCorners (5.0f);
        colour = 0x66ff2a00;
        character = '!';
    }
    else
    {
        icon.addEllipse (area);
        colour = juce::Colour (0xff00b0b9).withAlpha (0.4f).getARGB();
        character = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
    }

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText ({ area.getHeight() * 0.9f, juce::Font::bold }, juce::String::charToString ((juce::juce_wchar) (juce::uint8) character),
                          area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, false);
    glyphs.createPath (icon);
    // With even-odd filling, the glyph outline added to the same path cuts a hole in the shape, so
    // the character shows through the icon.
    icon.setUsingNonZeroWinding (false);
    g.setColour (juce::Colour (colour));
    g.fillPath (icon);
}
