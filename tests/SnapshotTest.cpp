// Renders every embedded picture and drawing and a sample of controls into PNG files in the
// build folder (tests/snapshots), to be looked at by eye, and checks a few pixels of each.

#include "GuiTestSupport.h"
#include "core/ColourStrings.h"
#include "gui/components/EmbeddedPictures.h"
#include "gui/components/EmbeddedTypefaces.h"
#include "gui/components/PanelImageSet.h"
#include "gui/components/ZDJuce_View.h"
#include "gui/components/ZDJuce_WYX_DefaultLookAndFeel.h"

#include "VymPictureData.h"

#include <gtest/gtest.h>

using vym::test::writePng;

namespace
{
bool isOrange (juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() > 90 && c.getGreen() < 190 && c.getBlue() < 60;
}

int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += test (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

/** A drawing rendered onto the light panel colour, its canvas scaled to the image. */
juce::Image renderDrawing (juce::Drawable& drawable, float w, float h, float scale)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt (w * scale), juce::roundToInt (h * scale), true);
    juce::Graphics g (image);
    g.fillAll (ZDJuce_View::defaultBackgroundColour());
    drawable.draw (g, 1.0f, juce::AffineTransform::scale (scale));
    return image;
}
} // namespace

TEST (Snapshot, PicturesHaveTheirSizesAndLook)
{
    PanelImageSet set;
    const auto led = set.getImage (PanelImageSet::ledLamp);
    const auto screw = set.getImage (PanelImageSet::screwHead);
    const auto logo = set.getImage (PanelImageSet::logo);
    const auto readout = EmbeddedPictures::getReadoutBackground();
    const auto tempo = EmbeddedPictures::getTempoBackground();
    const auto button = EmbeddedPictures::getPlatedButton();

    const struct { const char* name; const juce::Image& image; int w, h; } pictures[] = {
        { "led_lamp", led, 88, 44 },           { "screw_head", screw, 200, 250 },
        { "panel_logo", logo, 842, 353 },      { "readout_background", readout, 1082, 136 },
        { "tempo_background", tempo, 212, 136 }, { "plated_button", button, 256, 128 },
    };
    for (const auto& p : pictures)
    {
        EXPECT_EQ (p.image.getBounds(), juce::Rectangle<int> (p.w, p.h)) << p.name;
        EXPECT_TRUE (writePng (p.image, p.name)) << p.name;
    }

    // LED: the lit frame's lens is bright and warm, the dark one dim; the corners are clear.
    const auto off = led.getPixelAt (22, 26), lit = led.getPixelAt (66, 26);
    EXPECT_GT (lit.getBrightness(), 0.8f);
    EXPECT_LT (off.getBrightness(), 0.45f);
    EXPECT_GT (lit.getRed(), lit.getBlue());
    EXPECT_EQ (led.getPixelAt (0, 0).getAlpha(), 0);

    // Screw: a metal head, a transparent corner, a shadow below and right of the head.
    EXPECT_EQ (screw.getPixelAt (199, 0).getAlpha(), 0);
    EXPECT_EQ (screw.getPixelAt (60, 60).getAlpha(), 255);
    EXPECT_GT (screw.getPixelAt (100, 200).getAlpha(), 40);

    // Logo: dark grey ink on a clear ground.
    EXPECT_EQ (logo.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_GT (countPixels (logo, [] (juce::Colour c) { return c.getAlpha() == 255 && c.getBrightness() < 0.3f; }), 20000);

    // Display glass: dark and opaque in the middle.
    for (const auto* glass : { &readout, &tempo })
    {
        const auto centre = glass->getPixelAt (glass->getWidth() / 2, glass->getHeight() / 2);
        EXPECT_EQ (centre.getAlpha(), 255);
        EXPECT_LT (centre.getBrightness(), 0.15f);
    }

    // Plated button: the lit frame is lighter and warmer than the plain one.
    const auto plainPlate = button.getPixelAt (64, 64), litPlate = button.getPixelAt (192, 64);
    EXPECT_GT (litPlate.getBrightness(), plainPlate.getBrightness());
    EXPECT_GT (litPlate.getRed() - litPlate.getBlue(), plainPlate.getRed() - plainPlate.getBlue() + 30);
}

TEST (Snapshot, DrawingsAreSinglePathsOfTheirCanvases)
{
    const struct { const char* name; const char* data; int size; std::unique_ptr<juce::Drawable> drawable; float w, h; } drawings[] = {
        { "filter_emblem", VymPictureData::filter_emblem_svg, VymPictureData::filter_emblem_svgSize, EmbeddedPictures::createFilterEmblem(), 1001, 929 },
        { "front_panel_logo", VymPictureData::front_panel_logo_svg, VymPictureData::front_panel_logo_svgSize, EmbeddedPictures::createFrontPanelLogo(), 2988, 328 },
        { "info_logo", VymPictureData::info_logo_svg, VymPictureData::info_logo_svgSize, EmbeddedPictures::createInfoLogo(), 900, 300 },
    };

    for (const auto& d : drawings)
    {
        ASSERT_NE (d.drawable, nullptr) << d.name;

        // The canvas of its role, and nothing but one path: no text that depends on installed fonts.
        const auto svg = juce::parseXML (juce::String::fromUTF8 (d.data, d.size));
        ASSERT_NE (svg, nullptr) << d.name;
        EXPECT_EQ (svg->getDoubleAttribute ("width"), d.w) << d.name;
        EXPECT_EQ (svg->getDoubleAttribute ("height"), d.h) << d.name;
        EXPECT_EQ (svg->getNumChildElements(), 1) << d.name;
        EXPECT_TRUE (svg->getChildElement (0)->hasTagName ("path")) << d.name;
        EXPECT_TRUE (d.drawable->getDrawableBounds().getSmallestIntegerContainer().getRight() <= d.w) << d.name;

        const auto image = renderDrawing (*d.drawable, d.w, d.h, 400.0f / d.w);
        EXPECT_TRUE (writePng (image, d.name));
        const auto ink = countPixels (image, [] (juce::Colour c) { return c.getBrightness() < 0.2f; });
        const auto total = image.getWidth() * image.getHeight();
        EXPECT_GT (ink, total / 20) << d.name;
        EXPECT_LT (ink, total / 2) << d.name;
    }
}

TEST (Snapshot, BoxOverlayAndTypefaces)
{
    ZDJuce_View box;
    box.setBounds (0, 0, 120, 80);
    const auto plain = box.createComponentSnapshot (box.getLocalBounds());
    EXPECT_EQ (plain.getPixelAt (60, 40), ZDJuce_View::defaultBackgroundColour());
    EXPECT_EQ (plain.getPixelAt (0, 0), ZDJuce_View::defaultBackgroundColour()); // the outline is invisible

    // A section frame with a shadow, and the learn overlay of a controller in both colours.
    ZDJuce_View section;
    section.setBounds (0, 0, 120, 80);
    section.shadowRadius = 4;
    section.cornerSize = 10;
    section.dashedOutline = true;
    section.dashLength = 2;
    section.outlineColour = juce::Colours::black;
    section.ccNumber = 74;

    juce::Image sheet (juce::Image::RGB, 400, 100, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (ZDJuce_View::defaultBackgroundColour());
        g.drawImageAt (section.createComponentSnapshot (section.getLocalBounds()), 10, 10);

        for (bool target : { false, true })
        {
            section.learnTarget = target;
            auto image = section.createComponentSnapshot (section.getLocalBounds());
            juce::Graphics overlay (image);
            section.paintMidiLearnOverlay (overlay);
            EXPECT_EQ (countPixels (image, isOrange) > 30, target);
            g.drawImageAt (image, target ? 270 : 140, 10);
        }
    }
    EXPECT_TRUE (writePng (sheet, "view_box_and_overlay"));

    // Both faces at panel sizes, for judging by eye.
    juce::Image specimen (juce::Image::RGB, 520, 150, true);
    {
        juce::Graphics g (specimen);
        g.fillAll (ZDJuce_View::defaultBackgroundColour());
        g.setColour (juce::Colour (0xff31322d));
        int y = 6;
        for (float h : { 10.0f, 12.0f, 16.0f })
        {
            g.setFont (getPanelTypeface().withHeight (h));
            g.drawText ("CUTOFF  RESONANCE  Attack  Decay  VCO 1  LFO RATE", 8, y, 504, (int) h + 4, juce::Justification::left);
            y += (int) h + 8;
        }
        g.fillRect (0, y, 520, 150 - y);
        g.setColour (juce::Colours::white);
        g.setFont (getDisplayTypeface().withHeight (18.0f));
        g.drawText ("Cutoff Frequency: 1234.5 Hz", 8, y + 10, 504, 24, juce::Justification::left);
    }
    EXPECT_TRUE (writePng (specimen, "typefaces"));
}

TEST (Snapshot, AlertWindowInTheInstrumentsLook)
{
    ZDJuce_WYX_DefaultLookAndFeel lookAndFeel;
    juce::AlertWindow alert ("Clear MIDI CC Mappings", "Forget every learnt controller?", juce::MessageBoxIconType::QuestionIcon);
    alert.setLookAndFeel (&lookAndFeel);
    alert.addButton ("Yes", 1);
    alert.addButton ("No", 0);

    const auto image = alert.createComponentSnapshot (alert.getLocalBounds());
    alert.setLookAndFeel (nullptr);
    EXPECT_TRUE (writePng (image, "alert_window"));

    const auto middle = image.getHeight() / 2;
    EXPECT_LT (image.getPixelAt (1, middle).getBrightness(), 0.3f); // the dark rim
    EXPECT_EQ (image.getPixelAt (image.getWidth() - 10, 10), colourFromHexString ("EAE2D6"));
}
