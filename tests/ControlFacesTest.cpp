/*
 * Renders single controls offscreen and checks the brightness or alpha of chosen pixels for each
 * state: LED lit and unlit, each wave shape with its step marks, text button shadow and glow,
 * diagonal button halves, and out-of-range values. A ControlSheet component lays every control
 * face out in three strips at a given scale, and one test writes it to PNG files at scale 1 and 2
 * and at double pixel density. The pixel checks depend on the exact bounds each test sets.
 */
#include "ControlTestSupport.h"
#include "GuiTestSupport.h"
#include "gui/components/EmbeddedTypefaces.h"
#include "gui/components/ZDJuce_DiagonalButton.h"
#include "gui/components/ZDJuce_ImageBPMDisplay.h"
#include "gui/components/ZDJuce_WYX_AftertouchDisplay.h"
#include "gui/components/ZDJuce_WYX_Button.h"
#include "gui/components/ZDJuce_WYX_LED.h"
#include "gui/components/ZDJuce_WYX_WaveDisplay.h"
#include "core/ColourStrings.h"

#include <gtest/gtest.h>

#include <limits>

using vym::test::render;

namespace
{
// Perceived brightness is 0 for black and 1 for white, so thresholds such as 0.75 and 0.5 separate
// drawn lines from the dark background.
float brightnessAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getPerceivedBrightness();
}
} // namespace

// The centre pixel must be opaque in both states and at least 0.2 brighter when lit, while the
// corner of the 44 by 44 box stays fully transparent.
TEST (ControlFaces, LitAndUnlitLed)
{
    ZDJuce_WYX_LED led;
    led.setBounds (0, 0, 44, 44);
    const auto unlit = render (led);
    led.value = 1.0f;
    const auto lit = render (led);

    EXPECT_GT (brightnessAt (lit, 22, 22), brightnessAt (unlit, 22, 22) + 0.2f);
    EXPECT_EQ (lit.getPixelAt (22, 22).getAlpha(), 255);
    EXPECT_EQ (unlit.getPixelAt (22, 22).getAlpha(), 255);
    EXPECT_EQ (lit.getPixelAt (0, 0).getAlpha(), 0) << "nothing but the lamp and its shadow";
}

// Wave 1's lit points at y 12 and 60 lie outside the 16..56 box, so that shape is expected to
// reach past it.
TEST (ControlFaces, WaveShapesAndMarks)
{
    // A display of 100 x 80: the wave's box is x 20..80, y 16..56, middle line y 36.
    struct Case { int wave; std::vector<juce::Point<int>> lit; std::vector<juce::Point<int>> dark; };
    const Case cases[] = {
        { 0, { { 35, 16 }, { 65, 56 }, { 50, 36 } }, { { 35, 56 }, { 65, 16 } } },
        { 1, { { 35, 12 }, { 65, 60 }, { 20, 34 }, { 80, 38 } }, { { 35, 56 }, { 65, 16 } } },
        { 2, { { 50, 36 }, { 21, 52 } }, { { 50, 20 }, { 30, 20 } } },
        { 3, { { 35, 16 }, { 50, 26 }, { 65, 36 } }, { { 65, 16 }, { 35, 50 } } },
        { 4, { { 35, 16 }, { 50, 36 }, { 65, 56 } }, { { 65, 16 }, { 35, 56 } } },
        { 5, { { 29, 16 }, { 65, 56 }, { 20, 30 } }, { { 29, 56 }, { 65, 20 } } },
    };

    for (const auto& c : cases)
    {
        ZDJuce_WYX_WaveDisplay display;
        display.setBounds (0, 0, 100, 80);
        display.value = static_cast<float> (c.wave);
        const auto image = render (display);

        for (const auto p : c.lit)
            EXPECT_GT (brightnessAt (image, p.x, p.y), 0.75f) << "wave " << c.wave << " at " << p.x << "," << p.y;
        for (const auto p : c.dark)
            EXPECT_LT (brightnessAt (image, p.x, p.y), 0.5f) << "wave " << c.wave << " at " << p.x << "," << p.y;
    }

    // Arrow marks (left legs at x 82, y 12 and 68) only where a step is possible.
    const struct { float value; bool upper; bool lower; } marks[] = { { 0, false, true }, { 2, true, true }, { 5, true, false } };

    // Value 0 shows only the lower mark and 5 only the upper, matching the binding test where a
    // click at the bottom steps up and one at the top steps down.
    for (const auto& m : marks)
    {
        ZDJuce_WYX_WaveDisplay display;
        display.setBounds (0, 0, 100, 80);
        display.value = m.value;
        const auto image = render (display);
        EXPECT_EQ (brightnessAt (image, 82, 12) > 0.6f, m.upper) << "upper mark at " << m.value;
        EXPECT_EQ (brightnessAt (image, 82, 68) > 0.6f, m.lower) << "lower mark at " << m.value;
    }
}

TEST (ControlFaces, TextButtonLosesItsShadowWhenLitOrPressed)
{
    struct Case { float value; bool pressed; bool shadow; };
    // The shadow shows only when the button is neither lit nor pressed, while the warm face
    // depends on the value alone, so pressing an unlit button removes the shadow without warming
    // it.
    const Case cases[] = { { 0, false, true }, { 1, false, false }, { 0, true, false } };

    for (const auto& c : cases)
    {
        ZDJuce_WYX_Button button;
        button.setBounds (0, 0, 80, 50); // rim 0..47 high, the shadow falls below
        button.value = c.value;
        button.pressed = c.pressed;
        const auto image = render (button);
        // Pixel row 48 lies just below the rim, so any alpha there can only come from the shadow.
        EXPECT_EQ (image.getPixelAt (40, 48).getAlpha() > 0, c.shadow) << "value " << c.value << ", pressed " << c.pressed;

        // Lit means the warm glow colour on the face; unlit the neutral grey.
        const auto face = image.getPixelAt (40, 24);
        // A red minus blue difference above 40 separates the warm glow from a grey, whose channels
        // are nearly equal.
        const auto warmth = static_cast<int> (face.getRed()) - static_cast<int> (face.getBlue());
        EXPECT_EQ (warmth > 40, c.value == 1.0f) << "value " << c.value << ", pressed " << c.pressed;
    }
}

TEST (ControlFaces, DiagonalButtonFillsItsHalf)
{
    // (34,34) lies in the lower-right half of the 40 by 40 box and (5,5) in the upper-left, so
    // exactly one of them is opaque in each orientation.
    for (const auto lowerRight : { false, true })
    {
        ZDJuce_DiagonalButton button;
        button.setBounds (0, 0, 40, 40);
        button.setLowerRight (lowerRight);
        const auto image = render (button);
        EXPECT_EQ (image.getPixelAt (34, 34).getAlpha(), lowerRight ? 255 : 0);
        EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), lowerRight ? 0 : 255);
    }
}

namespace
{
/** Every control face on two panel strips (the dark top panel, the light module panels), with a
    caption under each, laid out at a scale k of the normal window size. */
class ControlSheet : public juce::Component
{
public:
    // Each add call appends to the parallel arrays captions, controls and strips at the same
    // index, which paint and layOut rely on, so layOut must run only after every control has been
    // added.
    explicit ControlSheet (int k) : scale (k)
    {
        // The font height follows the scaled button height, e.g. 27 at scale 2 gives 0.55 * 54 =
        // 29.7.
        auto textButton = [this] (const juce::String& caption, const juce::String& name, float value, int w, int h) -> ZDJuce_WYX_Button&
        {
            auto& b = add<ZDJuce_WYX_Button> (w, h, darkStrip, name, value);
            b.captionText = caption;
            b.setShowText();
            b.textColour = juce::Colours::black;
            b.setTypeface (getPanelTypeface().withHeight (0.55f * static_cast<float> (h * scale)));
            return b;
        };

        textButton ({}, "LOAD", 0, 27, 27);
        textButton ({}, "LOAD lit", 1, 27, 27);
        // The returned reference lets a state such as pressed or learn mode be set after the
        // common setup.
        textButton ({}, "SAVE held", 0, 27, 27).pressed = true;
        textButton ("?", "info", 0, 20, 20);
        textButton ("Done", "text", 0, 60, 24);
        auto& learning = textButton ({}, "learn 74", 0, 27, 27);
        learning.midiLearnMode = true;
        learning.learnTarget = true;
        learning.ccNumber = 74;
        add<ZDJuce_ImageBPMDisplay> (64, 41, darkStrip, "tempo").setValue (128.0f);

        for (const auto on : { false, true })
        {
            auto& plain = add<ZDJuce_Button> (24, 24, lightStrip, on ? "plain on" : "plain", on ? 1.0f : 0.0f);
            plain.setShadowRadius (2);
            plain.lineThickness = 2;
            plain.cornerSize = 3;
            plain.onColour = colourFromHexString ("f8d576");
        }

        add<ZDJuce_DiagonalButton> (24, 24, lightStrip, "flip");
        add<ZDJuce_DiagonalButton> (24, 24, lightStrip, "extend on", 1.0f).setLowerRight (true);
        add<ZDJuce_WYX_ImageButton> (34, 34, lightStrip, "image");
        add<ZDJuce_WYX_ImageButton> (34, 34, lightStrip, "image on", 1.0f);
        add<ZDJuce_WYX_ImageButton> (34, 34, lightStrip, "learn --").midiLearnMode = true;
        add<ZDJuce_WYX_LED> (22, 22, lightStrip, "LED");
        add<ZDJuce_WYX_LED> (22, 22, lightStrip, "LED lit", 1.0f);

        add<ZDJuce_Display> (40, 24, displayStrip, "steps", 16.0f);
        auto& tune = add<ZDJuce_Display> (52, 24, displayStrip, "tune", 440.0f);
        tune.minValue = 430.0f;
        tune.maxValue = 450.0f;

        // One display per wave index, so the sheet grows if numWaves changes.
        for (int wave = 0; wave < ZDJuce_WYX_WaveDisplay::numWaves; ++wave)
            add<ZDJuce_WYX_WaveDisplay> (52, 39, displayStrip, "wave " + juce::String (wave), static_cast<float> (wave));

        // Destinations 0, 3 and 4 are captioned with their own names, which is also the text the
        // display shows.
        for (const auto destination : { 0, 3, 4 })
            add<ZDJuce_WYX_AftertouchDisplay> (52, 39, displayStrip, ZDJuce_WYX_AftertouchDisplay::getDestinationName (destination),
                                               static_cast<float> (destination));

        layOut();
    }

    // The whole sheet gets the light panel colour and only the dark strip is filled over it;
    // captions are drawn light on the dark strip and black elsewhere, in an 80 * scale box centred
    // under each control near the strip's bottom.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (colourFromHexString ("EAE2D6"));
        g.setColour (colourFromHexString ("31322D"));
        g.fillRect (stripBounds (darkStrip));

        g.setFont (getPanelTypeface().withHeight (10.0f * static_cast<float> (scale)));

        for (int i = 0; i < controls.size(); ++i)
        {
            const auto* c = controls[i];
            g.setColour (strips[i] == darkStrip ? colourFromHexString ("EAE2D6") : juce::Colours::black);
            g.drawText (captions[i], c->getBounds().getCentreX() - 40 * scale, stripBounds (strips[i]).getBottom() - 16 * scale,
                        80 * scale, 14 * scale, juce::Justification::centred, false);
        }
    }

private:
    enum Strip { darkStrip, lightStrip, displayStrip, numStrips };
    static constexpr int stripHeight = 74;
    static constexpr int gap = 12;

    // The control is owned through owned while controls keeps a raw pointer to it; the size and
    // value are applied before the control is made visible.
    template <typename ControlType>
    ControlType& add (int width, int height, Strip strip, const juce::String& caption, float value = 0.0f)
    {
        auto control = std::make_unique<ControlType>();
        control->setSize (width * scale, height * scale);
        control->value = value;
        captions.add (caption);
        addAndMakeVisible (*control);
        auto& result = *control;
        owned.push_back (std::move (control));
        controls.add (&result);
        strips.add (strip);
        return result;
    }

    // Strips stack from the top, e.g. displayStrip (index 2) at scale 2 starts at y = 2 * 74 * 2 =
    // 296.
    juce::Rectangle<int> stripBounds (int strip) const
    {
        return { 0, strip * stripHeight * scale, getWidth(), stripHeight * scale };
    }

    // Each strip keeps its own running x, and each control's centre sits 30 * scale below its
    // strip's top. A column is at least 40 * scale wide plus the gap, e.g. at scale 1 the first
    // light-strip button at x 12 moves the next to 12 + 40 + 12 = 64.
    void layOut()
    {
        std::array<int, numStrips> x { gap * scale, gap * scale, gap * scale };

        for (int i = 0; i < controls.size(); ++i)
        {
            auto* c = controls[i];
            const auto strip = strips[i];
            const auto centreY = stripBounds (strip).getY() + 30 * scale;
            c->setTopLeftPosition (x[static_cast<size_t> (strip)], centreY - c->getHeight() / 2);
            x[static_cast<size_t> (strip)] += juce::jmax (c->getWidth(), 40 * scale) + gap * scale;
        }

        // The width is the furthest running x, which includes a trailing gap.
        setSize (*std::max_element (x.begin(), x.end()), numStrips * stripHeight * scale);
    }

    // The factor by which every size, gap and font in the sheet is multiplied.
    const int scale;
    std::vector<std::unique_ptr<juce::Component>> owned;
    juce::Array<juce::Component*> controls;
    juce::Array<int> strips;
    juce::StringArray captions;
};
} // namespace

TEST (ControlFaces, SheetAtTwoSizes)
{
    ControlSheet normal (1), large (2);
    const auto small = normal.createComponentSnapshot (normal.getLocalBounds());
    const auto big = large.createComponentSnapshot (large.getLocalBounds());

    // The two snapshots are stacked vertically on a white image as wide as the wider one.
    juce::Image sheet (juce::Image::ARGB, juce::jmax (small.getWidth(), big.getWidth()), small.getHeight() + big.getHeight(), true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colours::white);
        g.drawImageAt (small, 0, 0);
        g.drawImageAt (big, 0, small.getHeight());
    }

    EXPECT_TRUE (vym::test::writePng (sheet, "button_display_faces"));

    // The normal sheet on a screen of twice the pixel density: offscreen layers follow the scale.
    EXPECT_TRUE (vym::test::writePng (normal.createComponentSnapshot (normal.getLocalBounds(), true, 2.0f), "button_display_faces_scaled"));
}

// The values cover above the top, below zero, NaN and near the float maximum; the wave check at
// the box centre relies on every valid wave crossing it.
TEST (ControlFaces, ValuesOutsideTheRangeDrawNoShapeOrName)
{
    for (const auto value : { 9.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 3.0e38f })
    {
        ZDJuce_WYX_WaveDisplay wave;
        wave.setBounds (0, 0, 100, 80);
        wave.value = value;
        // Every wave crosses the middle of its box.
        EXPECT_LT (brightnessAt (render (wave), 50, 36), 0.5f) << value;

        ZDJuce_WYX_AftertouchDisplay destination;
        destination.setBounds (0, 0, 100, 80);
        destination.value = value;
        // The text is read after rendering, so the check sees it as the display left it after
        // painting this value.
        render (destination);
        EXPECT_TRUE (destination.text.isEmpty()) << value;
    }

    // Indices below zero, just past the last destination, and far past it all have no name.
    for (const auto destination : { -1, 5, 1000 })
        EXPECT_TRUE (ZDJuce_WYX_AftertouchDisplay::getDestinationName (destination).isEmpty());
}
