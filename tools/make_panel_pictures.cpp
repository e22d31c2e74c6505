/*
    vym_make_panel_pictures: draws the instrument's panel pictures and writes them into the
    resources folder, where they are committed and embedded into the build.

    PNG pictures (roles and sizes):
      led_lamp.png             88 x 44   LED lamp, off and lit frames side by side
      screw_head.png          200 x 250  screw head with its shadow falling down and right
      panel_logo.png          842 x 353  the dark grey logo of the top panel
      readout_background.png 1082 x 136  glass of the read-out display
      tempo_background.png    212 x 136  glass of the tempo display
      plated_button.png       256 x 128  plated button, off and lit frames side by side
    SVG drawings, each a single filled path (no text elements):
      filter_emblem.svg      1001 x 929  emblem of the filter section
      front_panel_logo.svg   2988 x 328  maker's wordmark on the front panel
      info_logo.svg           900 x 300  maker's logo of the info view

    Run: <build>/tools/vym_make_panel_pictures [output folder]   (default: resources/images)
*/

#include "PanelArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

bool writeText (const juce::String& text, const juce::File& file)
{
    return file.replaceWithText (text, false, false, "\n");
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (argc > 1 ? juce::String (argv[1]) : juce::String (VYM_IMAGES_DIR));
    folder.createDirectory();

    bool ok = true;
    for (const auto& picture : PanelArtwork::pictures())
        ok = writePng (picture.draw(), folder.getChildFile (picture.fileName)) && ok;

    for (const auto& drawing : PanelArtwork::drawings())
        ok = writeText (drawing.svg(), folder.getChildFile (drawing.fileName)) && ok;

    std::cout << (ok ? "wrote the pictures to " : "could not write every picture to ")
              << folder.getFullPathName() << std::endl;
    return ok ? 0 : 1;
}
