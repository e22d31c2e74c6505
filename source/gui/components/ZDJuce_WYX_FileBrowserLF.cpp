/*
 * Draws each patch-file list row itself and hides the browser's path box, file-name box and go-up
 * button. drawFileBrowserRow drops the icon, size, time and index it is given and passes the rest
 * to drawPatchFileRow.
 */
#include "ZDJuce_WYX_FileBrowserLF.h"

#include "EmbeddedTypefaces.h"

namespace
{
    constexpr float rowFontFraction = 0.65f;
    constexpr float textIndentFraction = 0.01f;
    constexpr float arrowStartFraction = 0.96f;
    constexpr float arrowEndFraction = 0.99f;
    constexpr float arrowLineFraction = 0.1f;
    constexpr float arrowHeadWidthFraction = 0.4f;
    constexpr float arrowHeadLengthFraction = 0.05f;
}

juce::String ZDJuce_WYX_FileBrowserLF::rowName (const juce::String& filename, bool isDirectory)
{
    // upToLastOccurrenceOf returns the whole string when there is no dot, so "Pad" stays "Pad",
    // while ".hidden" gives an empty name.
    return isDirectory ? filename : filename.upToLastOccurrenceOf (".", false, false);
}

void ZDJuce_WYX_FileBrowserLF::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                                   const juce::String& filename, juce::Image*, const juce::String&,
                                                   const juce::String&, bool isDirectory, bool isItemSelected, int,
                                                   juce::DirectoryContentsDisplayComponent&)
{
    drawPatchFileRow (g, width, height, filename, isDirectory, isItemSelected);
}

void ZDJuce_WYX_FileBrowserLF::drawPatchFileRow (juce::Graphics& g, int width, int height, const juce::String& filename,
                                                 bool isDirectory, bool isItemSelected)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    g.setFont (getPanelTypeface().withHeight (rowFontFraction * h));
    g.setColour (juce::Colour (isItemSelected ? selectedRowColour : rowColour));
    g.fillRect (0, 0, width, height);

    const auto ink = isItemSelected ? juce::Colours::white : juce::Colours::black;
    g.setColour (ink);
    // The indent is truncated to whole pixels: a 250-wide row indents by 2, and a 99-wide row not
    // at all.
    g.drawText (rowName (filename, isDirectory), juce::Rectangle<float> ((float) (int) (textIndentFraction * w), 0.0f, w, h),
                juce::Justification::centredLeft, true);

    if (isDirectory)
    {
        // The arrow runs from 96% to 99% of the width along the row's middle, in the same ink as
        // the text. At width 200 and height 20 that is x 192 to 198, with a shaft 2 thick and a
        // head 8 wide.
        const auto y = static_cast<float> (height / 2);
        juce::Path arrow;
        arrow.addArrow ({ arrowStartFraction * w, y, arrowEndFraction * w, y }, arrowLineFraction * h,
                        arrowHeadWidthFraction * h, arrowHeadLengthFraction * w);
        g.fillPath (arrow);
    }
}

void ZDJuce_WYX_FileBrowserLF::layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                                           juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                                           juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    // Any of these may be absent, so only the non-null ones are hidden.
    for (auto* component : std::initializer_list<juce::Component*> { goUpButton, filenameBox, currentPathBox })
        if (component != nullptr)
            component->setVisible (false);
}
