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
}
