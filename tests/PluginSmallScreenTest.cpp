// The plug-in's editor, in a host, on a laptop's screen of 1366 x 768 (the X server that this
// executable starts for its standalone window tests): a size fitted to the screen is shown but
// not kept; the size the musician chose goes with the project and "gui.xml" to the next
// instance, which a larger screen then shows at that size.

#include "StandaloneWindowFixture.h"

#include <optional>

using namespace vym::test;

namespace
{
const juce::Rectangle<int> laptopScreen { 0, 0, 1366, 768 };

/** The editor as a host shows it: on the screen, in a window of its own. */
struct ShownEditor
{
    explicit ShownEditor (WyxAudioProcessor& processor) : editor (processor)
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
        pumpMessages (20);
    }

    void toggleExtend()
    {
        editor.getCommandManager().invokeDirectly (ZDJuce_VYM_TopPanel::extendCommand, false);
        pumpMessages (20);
    }

    juce::Point<int> size() const { return { editor.getWidth(), editor.getHeight() }; }

    WyxAudioProcessorEditor editor;
};
} // namespace

TEST (PluginOnALaptopScreen, ExtendIsShownFittedAndTheNextInstanceHasTheSizeTheMusicianChose)
{
    const KeptSettings chosen { { 1648, 676, 0, 0, 1, 0 }, GuiSettings::NormalSize { 824, 676 } };
    leaveGuiSettings ({ 824, 676 });
    juce::MemoryBlock project;
    {
        WyxAudioProcessor processor { false };
        ShownEditor shown (processor);
        ASSERT_EQ (workArea (shown.editor), laptopScreen);
        ASSERT_EQ (shown.size(), juce::Point<int> (824, 676));

        shown.toggleExtend();
        ASSERT_TRUE (shown.editor.extend);
        EXPECT_TRUE (laptopScreen.contains (shown.editor.getScreenBounds())) << shown.editor.getScreenBounds().toString();
        EXPECT_EQ (shown.size().x, 1366) << "as wide as the screen";
        EXPECT_NEAR (static_cast<double> (shown.size().x) / shown.size().y, 2472.0 / 1014.0, 0.01);
        EXPECT_EQ (keptSettings (processor.parameters.state), chosen) << "in the project";
        processor.getStateInformation (project);
    }
    EXPECT_EQ (keptSettings(), chosen) << "in gui.xml";

    // The next instance, a new one (from "gui.xml") or the project's: the extended view at the
    // size chosen where the screen has room for it, here fitted again, and EXTEND back at the
    // normal size.
    for (const bool fromProject : { false, true })
    {
        SCOPED_TRACE (fromProject ? "the project" : "a new instance");
        WyxAudioProcessor next { false };

        if (fromProject)
        {
            setDefaultView (next.parameters.state);
            next.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
        }

        EXPECT_EQ (keptSettings (next.parameters.state), chosen);
        ShownEditor shown (next);
        ASSERT_TRUE (shown.editor.extend);
        EXPECT_TRUE (laptopScreen.contains (shown.editor.getScreenBounds())) << shown.editor.getScreenBounds().toString();
        EXPECT_EQ (keptSettings (next.parameters.state), chosen) << "opening fitted keeps it";

        shown.toggleExtend();
        EXPECT_EQ (shown.size(), juce::Point<int> (824, 676));
    }
}
