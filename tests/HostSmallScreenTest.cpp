/*
    The built VST3 and VST2 in a host's window on a screen of 800 x 600 (this executable's own X
    server), smaller than the size a new instance opens at: the editor opens fitted to the
    screen, and a drag of its corner past the screen's edge, with the real pointer, leaves the
    window on the screen and the size the musician chose in the project and for the next instance.
*/

#include "HostedPlugin.h"

#include <ostream>
#include <string>

namespace juce
{
/** Sizes and places in test messages. */
inline void PrintTo (const Point<int>& point, std::ostream* os) { *os << point.x << "x" << point.y; }
inline void PrintTo (const Rectangle<int>& area, std::ostream* os) { *os << area.toString(); }
} // namespace juce

namespace
{

using namespace vym::test;

const juce::Rectangle<int> smallScreen { 0, 0, 800, 600 };

/** The size the plug-in keeps in its state, as the host saves it. */
juce::Point<int> keptSize (juce::AudioPluginInstance& plugin)
{
    return { stateProperty (plugin, "PLUGINPROPERTIES", "pluginWidth").getIntValue(),
             stateProperty (plugin, "PLUGINPROPERTIES", "pluginHeight").getIntValue() };
}

class SmallScreenHostEditorTest : public HostTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (HostDisplay::get().isOpen()) << "the hosted editor tests need a display";
        // Each test starts as a first instance does, without the window settings of another.
        guiSettingsFile().deleteFile();
        HostTest::SetUp();
    }

    static juce::File guiSettingsFile()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})).getChildFile ("Zandrel/VYM/Data/gui.xml");
    }
};

TEST_P (SmallScreenHostEditorTest, ACornerDragOutwardLeavesTheFittedWindowOnTheScreenAndTheChosenSizeKept)
{
    const juce::Point<int> chosen { 824, 676 };
    ASSERT_EQ (keptSize (*instance), chosen);
    auto& display = HostDisplay::get();
    juce::MemoryBlock project;
    {
        // The host places its window at the screen's top.
        OpenEditor open (*instance, 20, 0);
        ASSERT_NE (open.editor, nullptr);
        open.picture();
        const auto window = open.window->windowId();
        const auto fitted = display.bounds (window);
        ASSERT_TRUE (smallScreen.contains (fitted)) << "opened fitted: " << fitted.toString();
        ASSERT_LT (fitted.getWidth(), chosen.x);

        // From just inside the resize corner, outward by 20 x 10 (the pointer stops at the
        // screen's edge).
        const auto corner = fitted.getBottomRight() - fitted.getPosition() - juce::Point<int> { 4, 4 };
        display.drag (window, corner, corner + juce::Point<int> { 20, 10 }, [] { pump (60); });
        pump (300);

        const auto dragged = display.bounds (window);
        EXPECT_TRUE (smallScreen.contains (dragged)) << dragged.toString();
        EXPECT_EQ (dragged, fitted) << "the window stays as it was";
        EXPECT_EQ (keptSize (*instance), chosen) << "in the project";
        instance->getStateInformation (project);
    }

    // The next instance (from "gui.xml") and the project's keep the size the musician chose,
    // which a larger screen shows.
    instance->releaseResources();
    instance.reset();
    auto next = createInstance();
    ASSERT_NE (next, nullptr);
    EXPECT_EQ (keptSize (*next), chosen) << "in gui.xml";

    auto reopened = createInstance();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    EXPECT_EQ (keptSize (*reopened), chosen) << "in the project";
}

INSTANTIATE_TEST_SUITE_P (Formats, SmallScreenHostEditorTest, ::testing::ValuesIn (hostedFormats()),
                          [] (const ::testing::TestParamInfo<HostedFormat>& info) { return std::string (info.param.formatName); });

} // namespace
