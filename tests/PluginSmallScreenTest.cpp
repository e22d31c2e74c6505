// The plug-in's editor, in a host, on a laptop's screen of 1366 x 768 (the X server that this
// executable starts for its standalone window tests): a size fitted to the screen is shown but
// not kept; the size the musician chose goes with the project and "gui.xml" to the next
// instance, which a larger screen then shows at that size. A drag of the corner never takes the
// window past the screen.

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

TEST (PluginOnALaptopScreen, ACornerDragNeverTakesTheWindowPastTheScreen)
{
    struct Case
    {
        const char* what;
        juce::Point<int> left;                  // the normal size in "gui.xml"
        bool extended;                          // EXTEND pressed before the drag
        juce::Point<float> drag;
        std::optional<juce::Point<int>> grown;  // the size the drag leaves (and keeps); nothing: as before
    };

    const Case cases[] = {
        { "extended, fitted, dragged out a little", { 824, 676 }, true, { 24.0f, 10.0f }, std::nullopt },
        { "extended, fitted, dragged far out", { 824, 676 }, true, { 400.0f, 300.0f }, std::nullopt },
        { "normal, fitted, dragged out a little", { 1236, 1014 }, false, { 20.0f, 10.0f }, std::nullopt },
        { "normal with room, dragged far out: as far as the screen's edge", { 824, 676 }, false, { 300.0f, 300.0f },
          juce::Point<int> { 936, 768 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        leaveGuiSettings (c.left);
        juce::MemoryBlock project;
        KeptSettings expected;
        juce::Point<int> shownBefore;
        {
            WyxAudioProcessor processor { false };
            ShownEditor shown (processor);
            if (c.extended)
                shown.toggleExtend();

            expected = keptSettings (processor.parameters.state);
            shownBefore = shown.size();
            dragCorner (shown.editor, c.drag);

            const auto window = shown.editor.getPeer()->getBounds();
            EXPECT_TRUE (laptopScreen.contains (window)) << window.toString();
            EXPECT_TRUE (laptopScreen.contains (resizeCorner (shown.editor).getScreenBounds()));
            EXPECT_EQ (shown.size(), c.grown.value_or (shownBefore)) << "shown at " << shownBefore.toString();

            if (c.grown.has_value())
            {
                expected.settings.pluginWidth = c.grown->x;
                expected.settings.pluginHeight = c.grown->y;
            }

            EXPECT_EQ (keptSettings (processor.parameters.state), expected) << "in the project";
            processor.getStateInformation (project);
        }
        EXPECT_EQ (keptSettings(), expected) << "in gui.xml";

        // The project's next instance shows what the first did after the drag, and EXTEND returns
        // to the normal size the musician chose.
        WyxAudioProcessor next { false };
        next.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
        ShownEditor shown (next);
        EXPECT_EQ (shown.size(), c.grown.value_or (shownBefore));

        if (c.extended)
        {
            shown.toggleExtend();
            EXPECT_EQ (shown.size(), c.left);
        }
    }
}
