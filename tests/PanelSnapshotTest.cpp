// Pictures of the front and rear panels at the reference size and at double size, bound to the
// parameters' defaults, written to the build folder (tests/snapshots) to be judged by eye.

#include "PanelTestRig.h"

#include <gtest/gtest.h>

using vym::test::ModuleRig;

TEST (PanelSnapshot, FrontAndRearPanels)
{
    ModuleRig rig;
    rig.bindAll();
    rig.module.linkPressureIndicators();
    vym::test::pumpMessages();

    const std::pair<const char*, ZDJuce_View*> panels[] = { { "front_panel", &rig.front() }, { "rear_panel", &rig.rear() } };
    for (const auto& [name, panel] : panels)
    {
        for (const float scale : { 1.0f, 2.0f })
        {
            const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, scale);
            ASSERT_EQ (image.getWidth(), juce::roundToInt (652 * scale)) << name;
            EXPECT_TRUE (vym::test::writePng (image, juce::String (name) + (scale > 1.0f ? "_2x" : ""))) << name;

            // The light panel face between the sections, and dark ink in the title.
            EXPECT_EQ (image.getPixelAt (juce::roundToInt (3 * scale), juce::roundToInt (300 * scale)),
                       juce::Colour (0xffeae2d6)) << name;
        }
    }

    // Side by side, as the extended view shows them: the separator lines meet in the middle and
    // the outer corners carry screws.
    auto& front = rig.front();
    auto& rear = rig.rear();
    front.extendedView = rear.extendedView = true;
    front.resized();
    rear.resized();
    front.separatorStroke.setStrokeThickness (1.0f);
    rear.separatorStroke.setStrokeThickness (1.0f);

    juce::Image both (juce::Image::RGB, 2 * 652, 614, true);
    {
        juce::Graphics g (both);
        g.drawImageAt (front.createComponentSnapshot (front.getLocalBounds()), 0, 0);
        g.drawImageAt (rear.createComponentSnapshot (rear.getLocalBounds()), 652, 0);
    }
    EXPECT_TRUE (vym::test::writePng (both, "module_extended"));
    for (const int x : { 651, 652 })
        EXPECT_LT (both.getPixelAt (x, 300).getBrightness(), 0.7f) << x;
}
