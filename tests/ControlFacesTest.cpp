#include "ControlTestSupport.h"
#include "GuiTestSupport.h"
#include "gui/components/PendingGuiResources.h"
#include "gui/components/ZDJuce_DiagonalButton.h"
#include "gui/components/ZDJuce_ImageBPMDisplay.h"
#include "gui/components/ZDJuce_WYX_AftertouchDisplay.h"
#include "gui/components/ZDJuce_WYX_Button.h"
#include "gui/components/ZDJuce_WYX_LED.h"
#include "gui/components/ZDJuce_WYX_WaveDisplay.h"
#include "core/ColourStrings.h"

#include <gtest/gtest.h>

using vym::test::render;

namespace
{
float brightnessAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getPerceivedBrightness();
}
} // namespace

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
    const Case cases[] = { { 0, false, true }, { 1, false, false }, { 0, true, false } };

    for (const auto& c : cases)
    {
        ZDJuce_WYX_Button button;
        button.setBounds (0, 0, 80, 50); // rim 0..47 high, the shadow falls below
        button.value = c.value;
        button.pressed = c.pressed;
        const auto image = render (button);
        EXPECT_EQ (image.getPixelAt (40, 48).getAlpha() > 0, c.shadow) << "value " << c.value << ", pressed " << c.pressed;
    }
}

TEST (ControlFaces, DiagonalButtonFillsItsHalf)
{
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
