/*
 * Builds each compiled-in typeface from its font data once and derives every font from that shared
 * pointer at the default height of 14; the name getter also goes through the panel face, so it too
 * triggers that face's single parse.
 */
#include "EmbeddedTypefaces.h"

#include "VymTypefaceData.h"

namespace
{
    constexpr float defaultFontHeight = 14.0f;

    juce::Typeface::Ptr makeTypeface (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    }
}

juce::Typeface::Ptr getDisplayTypefacePtr()
{
    // A function-local static, so the first call initialises it (thread-safely, by the language's
    // rules) and later calls share the same typeface.
    static const juce::Typeface::Ptr typeface = makeTypeface (VymTypefaceData::DejaVuSansMono_ttf,
                                                              VymTypefaceData::DejaVuSansMono_ttfSize);
    return typeface;
}

juce::Typeface::Ptr getPanelTypefacePtr()
{
    static const juce::Typeface::Ptr typeface = makeTypeface (VymTypefaceData::LinBiolinum_R_otf,
                                                              VymTypefaceData::LinBiolinum_R_otfSize);
    return typeface;
}

juce::Font getDisplayTypeface()
{
    return juce::Font (getDisplayTypefacePtr()).withHeight (defaultFontHeight);
}

juce::Font getPanelTypeface()
{
    return juce::Font (getPanelTypefacePtr()).withHeight (defaultFontHeight);
}

juce::String getPanelTypefaceName()
{
    return getPanelTypefacePtr()->getName();
}
