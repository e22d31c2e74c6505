/*
 * Checks the GUI's visual rules with GoogleTest: the two embedded typefaces, the colours, fonts
 * and alert sizes of the default look-and-feel, how editors install it, the file and patch browser
 * look-and-feels, the shared panel pictures and the layout helpers. Each test builds its objects
 * locally and checks either returned values or single pixels drawn into an offscreen image, so no
 * window is shown. Two tests also save their renders as PNG files through the shared test support.
 */
#include "GuiTestSupport.h"
#include "core/ColourStrings.h"
#include "core/WyxAudioProcessor.h"
#include "gui/components/EmbeddedTypefaces.h"
#include "gui/components/PanelImageSet.h"
#include "gui/components/ZDJuce_VYM_HelperFunctions.h"
#include "gui/components/ZDJuce_View.h"
#include "gui/components/ZDJuce_WYX_DefaultLookAndFeel.h"
#include "gui/components/ZDJuce_WYX_FileBrowserLF.h"
#include "gui/components/ZDJuce_WYX_PatchBrowserLF.h"

#include <gtest/gtest.h>

using LF = ZDJuce_WYX_DefaultLookAndFeel;

// Each role must hand back the same typeface object on every call, so comparing the pointers from
// two calls shows that the face is not built again per call.
TEST (Typefaces, EachRoleIsOneSharedEmbeddedFace)
{
    EXPECT_EQ (getDisplayTypeface().getTypefacePtr(), getDisplayTypeface().getTypefacePtr());
    EXPECT_EQ (getPanelTypeface().getTypefacePtr(), getPanelTypeface().getTypefacePtr());
    EXPECT_EQ (getDisplayTypefacePtr()->getName(), "DejaVu Sans Mono");
    EXPECT_TRUE (getPanelTypefaceName().containsIgnoreCase ("Biolinum")) << getPanelTypefaceName();
    EXPECT_FLOAT_EQ (getPanelTypeface().getHeight(), 14.0f);

    // The display face is monospaced, the panel face is not.
    const auto display = getDisplayTypeface().withHeight (20.0f);
    // At equal heights, four narrow and four wide glyphs have the same width only in a monospaced
    // face. The panel face must draw "iiii" in under 60% of the width of "MMMM".
    EXPECT_FLOAT_EQ (display.getStringWidthFloat ("iiii"), display.getStringWidthFloat ("MMMM"));
    const auto panel = getPanelTypeface().withHeight (20.0f);
    EXPECT_LT (panel.getStringWidthFloat ("iiii"), panel.getStringWidthFloat ("MMMM") * 0.6f);
}

TEST (DefaultLookAndFeel, ColoursFontsAndAlertSizes)
{
    LF lf;
    const auto dark = colourFromHexString ("31322D");
    const auto light = colourFromHexString ("EAE2D6");
    EXPECT_EQ (lf.findColour (juce::TextButton::buttonColourId), dark);
    EXPECT_EQ (lf.findColour (juce::TextButton::textColourOffId), light);
    EXPECT_EQ (lf.findColour (juce::Label::textColourId), dark);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::textColourId), light);
    EXPECT_EQ (lf.findColour (juce::AlertWindow::textColourId), juce::Colours::black);
    EXPECT_EQ (lf.findColour (juce::ResizableWindow::backgroundColourId), light);

    // The default sans-serif face of this look-and-feel is the panel face.
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (14.0f))->getName(), getPanelTypefaceName());

    juce::TextButton button;
    // The button font follows the button height: a height of 40 gives a 16-point font and 20 gives
    // 12.
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 40).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 20).getHeight(), 12.0f);
    EXPECT_TRUE (lf.getAlertWindowTitleFont().isBold());
    EXPECT_FLOAT_EQ (lf.getAlertWindowMessageFont().getHeight(), 16.0f);
    EXPECT_EQ (lf.getAlertWindowButtonHeight(), 50);

    juce::AlertWindow alert ("t", "m", juce::MessageBoxIconType::NoIcon);
    juce::TextButton a ("Yes"), b ("A much longer button text than fits");
    // Both buttons get 140 pixels although one caption is far longer, so alert buttons keep a
    // fixed width and are not fitted to their text.
    EXPECT_EQ (lf.getWidthsForTextButtons (alert, { &a, &b }), juce::Array<int> ({ 140, 140 }));

    EXPECT_EQ (LF::alertIconSize (300, 40, true), 90);
    EXPECT_EQ (LF::alertIconSize (300, 40, false), 130);
    EXPECT_EQ (LF::alertIconSize (100, 40, false), 100);
    EXPECT_EQ (LF::alertTextArea ({ 2, 2, 400, 200 }, false, 50).getX(), 2);
    // Traced: with the flag set, the 400 × 200 area at (2, 2) moves 80 right and 28 down and loses
    // 70 in height but keeps its width. Without the flag its left edge stays at 2.
    EXPECT_EQ (LF::alertTextArea ({ 2, 2, 400, 200 }, true, 50), juce::Rectangle<int> (82, 30, 400, 130));
}

TEST (DefaultLookAndFeel, SetOnTheEditorNotProcessWide)
{
    // The default is read before any editor exists, so the checks below show that creating or
    // destroying editors never replaces it.
    auto& processWide = juce::LookAndFeel::getDefaultLookAndFeel();
    WyxAudioProcessor processor;
    auto first = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
    auto second = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());

    EXPECT_NE (dynamic_cast<LF*> (&first->getLookAndFeel()), nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &processWide);

    // Deleting the first editor must leave the second with a working look-and-feel of this type,
    // so one editor's teardown does not take away another's.
    first.reset();
    EXPECT_NE (dynamic_cast<LF*> (&second->getLookAndFeel()), nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &processWide);
}

TEST (FileBrowserLookAndFeel, RowsShowTheNameWithoutItsLastExtension)
{
    // As the top panel names a loaded patch: two versions of a patch read differently.
    const struct { const char* file; bool folder; const char* shown; } cases[] = {
        { "Bass v1.2 final.xml", false, "Bass v1.2 final" }, { "Bass v1.3 final.xml", false, "Bass v1.3 final" },
        { "Brass.Lead.xml", false, "Brass.Lead" }, { "Mixed.Case.dots.XML", false, "Mixed.Case.dots" },
        { "Bass.xml", false, "Bass" }, { "notes", false, "notes" }, { "~Lead.xml", false, "~Lead" },
        { "Factory", true, "Factory" }, { "Bank v1.2", true, "Bank v1.2" },
    };
    // Only a file's last extension is dropped, whatever its case ("Mixed.Case.dots.XML" loses
    // ".XML"). A name without a dot stays whole, and folders keep their dots, so "Bank v1.2" shows
    // whole.
    for (const auto& c : cases)
        EXPECT_EQ (ZDJuce_WYX_FileBrowserLF::rowName (c.file, c.folder), c.shown) << c.file;
}

TEST (FileBrowserLookAndFeel, RowColoursAndFolderArrow)
{
    ZDJuce_WYX_FileBrowserLF lf;
    // The thread and the unfiltered contents list exist only because FileListComponent needs a
    // list to be constructed; no directory is set on it.
    juce::TimeSliceThread thread ("rows");
    juce::DirectoryContentsList list (nullptr, thread);
    juce::FileListComponent owner (list);

    // Renders one 200 × 20 row into a cleared RGB image, naming a file or a folder, selected or
    // not.
    const auto drawRow = [&] (bool folder, bool selected) {
        juce::Image row (juce::Image::RGB, 200, 20, true);
        juce::Graphics g (row);
        lf.drawFileBrowserRow (g, 200, 20, {}, folder ? "Leads" : "Brass.Lead.xml", nullptr, {}, {}, folder, selected, 0, owner);
        return row;
    };

    const auto selected = drawRow (false, true);
    const auto plain = drawRow (false, false);
    const auto folder = drawRow (true, false);
    // The top-right pixel shows the row fill, which must differ between the selected and the plain
    // row.
    EXPECT_EQ (selected.getPixelAt (199, 0), juce::Colour (0xff0000ff));
    EXPECT_EQ (plain.getPixelAt (199, 0), juce::Colour (0xfff5f5f5));
    EXPECT_EQ (plain.getPixelAt (196, 10), juce::Colour (0xfff5f5f5));
    // At (196, 10) a plain file row shows only its fill, while a folder row draws its arrow there.
    EXPECT_LT (folder.getPixelAt (196, 10).getBrightness(), 0.5f); // the arrow's shaft near its head

    vym::test::writePng (selected, "file_row_selected");
    vym::test::writePng (folder, "file_row_folder");
}

TEST (PatchBrowserLookAndFeel, TabsAndTheirBlock)
{
    ZDJuce_WYX_PatchBrowserLF lf;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    juce::TabBarButton tab ("Factory", bar);
    EXPECT_EQ (lf.getTabButtonBestWidth (tab, 30), 120);
    // activeBlock is a static calculation: for a 100 × 30 tab it gives 65 × 21 at (18, 5), and the
    // pixel checks below sample just inside that rectangle.
    EXPECT_EQ (ZDJuce_WYX_PatchBrowserLF::activeBlock (100, 30), juce::Rectangle<int> (18, 5, 65, 21));

    tab.setSize (100, 30);
    const auto draw = [&] (bool front) {
        tab.setToggleState (front, juce::dontSendNotification);
        juce::Image image (juce::Image::RGB, 100, 30, true);
        juce::Graphics g (image);
        lf.drawTabButton (tab, g, false, false);
        return image;
    };

    // Pixel (19, 6) lies inside the block: the front tab fills it with activeBlockColour and a
    // back tab leaves it black.
    EXPECT_EQ (draw (true).getPixelAt (19, 6), ZDJuce_WYX_PatchBrowserLF::activeBlockColour());
    EXPECT_EQ (draw (false).getPixelAt (19, 6), juce::Colours::black);
}

TEST (PanelImageSet, SlotsAndSharedPictures)
{
    PanelImageSet a, b;
    EXPECT_EQ (a.getImage (PanelImageSet::ledLamp).getBounds(), juce::Rectangle<int> (88, 44));
    EXPECT_TRUE (a.getImage (PanelImageSet::screwHead).isValid());
    EXPECT_TRUE (a.getImage (PanelImageSet::logo).isValid());
    // Every slot other than the named pictures gives an invalid image, including the out-of-range
    // -1 and 8.
    for (int slot : { 1, 2, 3, 4, 5, -1, 8 })
        EXPECT_FALSE (a.getImage (slot).isValid()) << slot;

    // Decoded once: both sets share the same pixels.
    EXPECT_EQ (a.getImage (0).getPixelData(), b.getImage (0).getPixelData());
}

TEST (HelperFunctions, PlacementAndStyles)
{
    ZDJuce_VYM_HelperFunctions helpers;
    juce::Component ref, placed;
    ref.setSize (200, 100);

    helpers.placeCentredBelow (placed, ref);
    // Centred across the reference: (200 - 96) / 2 = 52. The helper fixes the 96 × 40 size and the
    // y of 55.
    EXPECT_EQ (placed.getBounds(), juce::Rectangle<int> (52, 55, 96, 40));

    juce::Label label;
    helpers.setLabelFontAndBounds (label, ref, 0.25f, 0.5f, 12, 0.4f, 0.2f);
    // Traced: the size is 0.4 × 200 = 80 by 0.2 × 100 = 20, centred at 0.25 × 200 = 50 and 0.5 ×
    // 100 = 50, so the top-left corner is (10, 40).
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 40, 80, 20));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.0f);
    EXPECT_EQ (label.getFont().getTypefaceName(), getPanelTypefaceName());

    helpers.setTitleLabelFontAndBounds (label, ref, 0.5f, 0.15f, 18.0f);
    // A title label spans the reference's full width and is 30 tall, centred at 0.15 × 100 = 15,
    // so it starts at y = 0.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, 200, 30));

    helpers.setLabelText (label, "CUTOFF");
    EXPECT_EQ (label.getText(), "CUTOFF");
    // Besides the text, setLabelText sets black text and centred justification.
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::black);
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));

    ZDJuce_View section;
    // dashGap is set beforehand to show that setKnobStyle leaves it unchanged while it sets the
    // corner size, the dashing, the outline and a fully transparent fill.
    section.dashGap = 5;
    helpers.setKnobStyle (section);
    EXPECT_EQ (section.cornerSize, 10);
    EXPECT_TRUE (section.dashedOutline);
    EXPECT_EQ (section.dashLength, 2);
    EXPECT_EQ (section.dashGap, 5);
    EXPECT_EQ (section.backgroundColour, juce::Colour (0x00000000));
    EXPECT_EQ (section.outlineColour, juce::Colours::black);
}
