#pragma once

/*
    Look-and-feel of the patch-file lists: plain rows in the panel face (the name without its
    extension, a blue bar for the selected row, an arrow at the right end of a folder row), and
    no path box, file-name box or go-up button. Alert boxes it would draw are left blank.
*/

#include <juce_gui_basics/juce_gui_basics.h>

class ZDJuce_WYX_FileBrowserLF : public juce::LookAndFeel_V3
{
public:
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    /** One row of a patch-file list (what drawFileBrowserRow draws). */
    void drawPatchFileRow (juce::Graphics&, int width, int height, const juce::String& filename, bool isDirectory,
                           bool isItemSelected);
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>&, juce::TextLayout&) override {}

    /** The text a row shows: a file's name without its last extension (as the patch name
        reads), so "Bass v1.2 final.xml" shows "Bass v1.2 final"; a folder's whole name. */
    static juce::String rowName (const juce::String& filename, bool isDirectory);

    static constexpr juce::uint32 selectedRowColour = 0xff0000ff;
    static constexpr juce::uint32 rowColour = 0xfff5f5f5;
};
