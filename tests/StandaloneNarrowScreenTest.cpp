// The standalone application's window on a screen of 1024 x 768, narrower than the extended
// view's smallest size: the window stays on the screen, the sizes fitted to it are not kept for
// a larger one, and EXTEND returns to the normal size across restarts. The process has an X
// server of that size to itself.

#include "StandaloneWindowFixture.h"

#include <functional>
#include <optional>

using namespace vym::test;

namespace
{
[[maybe_unused]] const auto* const environment = testing::AddGlobalTestEnvironment (new PrivateScreen ("1024x768x24"));

class NarrowScreenTest : public StandaloneWindowFixture
{
public:
    /** The whole window, its close button and its resize corner lie on the work area. */
    void expectWindowOnScreen (const char* what)
    {
        const auto area = workArea (*window);
        ASSERT_EQ (area, juce::Rectangle<int> (0, 0, 1024, 768));
        EXPECT_TRUE (area.contains (window->getBounds())) << what << ": " << window->getBounds().toString();
        EXPECT_TRUE (area.contains (corner().getScreenBounds())) << what;

        if (auto* button = window->getCloseButton())
        {
            EXPECT_TRUE (area.contains (button->getScreenBounds())) << what;
        }
    }
};
} // namespace

TEST_F (NarrowScreenTest, ExtendKeepsTheWindowOnTheScreenWithTheExtendedProportions)
{
    for (const auto normal : { juce::Point<int> { 618, 507 }, juce::Point<int> { 824, 676 }, juce::Point<int> { 1236, 1014 } })
    {
        SCOPED_TRACE (normal.toString());
        leaveGuiSettings (normal);
        open();
        toggleExtend();

        ASSERT_TRUE (editor().extend);
        expectWindowOnScreen ("extended");
        EXPECT_NEAR (static_cast<double> (editorSize().x) / editorSize().y, 2472.0 / 1014.0, 0.02);
        EXPECT_GE (editorSize().x, 1000) << "as wide as the screen has room for";
        close();
    }
}

TEST_F (NarrowScreenTest, SizesFittedToTheScreenAreNotKeptButTheMusiciansAre)
{
    struct Case
    {
        const char* what;
        juce::Point<int> left;                          // the normal size in "gui.xml"
        std::function<void (NarrowScreenTest&)> then;
        std::optional<GuiSettings::WindowSettings> kept; // the size and view "gui.xml" then holds;
                                                         // nothing: the size shown
    };

    const auto extendedAt = [] (int width, int height) { return GuiSettings::WindowSettings { width, height, 0, 0, 1, 0 }; };
    const Case cases[] = {
        { "opened at a size higher than the screen", { 1236, 1014 }, [] (NarrowScreenTest&) {}, GuiSettings::WindowSettings { 1236, 1014 } },
        { "opened at a size a little too high", { 920, 755 }, [] (NarrowScreenTest&) {}, GuiSettings::WindowSettings { 920, 755 } },
        { "extended", { 824, 676 }, [] (NarrowScreenTest& t) { t.toggleExtend(); }, extendedAt (1648, 676) },
        { "extended and back", { 1236, 1014 }, [] (NarrowScreenTest& t) { t.toggleExtend(); t.toggleExtend(); }, GuiSettings::WindowSettings { 1236, 1014 } },
        { "dragged smaller: the musician's own size", { 824, 676 },
          [] (NarrowScreenTest& t) { t.dragCorner ({ -100.0f, -100.0f }); }, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        leaveGuiSettings (c.left);
        open();
        c.then (*this);
        expectWindowOnScreen (c.what);
        const auto expected = c.kept.value_or (GuiSettings::WindowSettings { editorSize().x, editorSize().y });
        close();

        EXPECT_EQ (keptSettings().settings, expected);
    }
}

TEST_F (NarrowScreenTest, ExtendReturnsToTheNormalSizeAfterARestartOrAReset)
{
    const struct
    {
        const char* what;
        std::function<void (NarrowScreenTest&)> between;
    } cases[] = {
        { "a restart", [] (NarrowScreenTest& t) { t.close(); t.open(); } },
        { "Reset to default state", [] (NarrowScreenTest& t) { t.window->resetToDefaultState(); pumpMessages (50); } },
        { "two restarts", [] (NarrowScreenTest& t) { t.close(); t.open(); t.close(); t.open(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        leaveGuiSettings ({ 790, 648 });
        open();
        ASSERT_EQ (editorSize(), juce::Point<int> (790, 648));
        toggleExtend();
        c.between (*this);

        ASSERT_TRUE (editor().extend);
        toggleExtend();
        EXPECT_EQ (editorSize(), juce::Point<int> (790, 648));
        close();
    }
}

TEST_F (NarrowScreenTest, ACornerDragOnAFittedWindowKeepsOnlyWhatItChangedOnTheScreen)
{
    struct Case
    {
        const char* what;
        juce::Point<int> left;      // the normal size in "gui.xml"
        bool extended;              // EXTEND pressed before the drag
        juce::Point<float> drag;
        bool stays;                 // the window is then shown as before; otherwise smaller
    };

    const Case cases[] = {
        { "normal, dragged outward", { 954, 782 }, false, { 60.0f, 60.0f }, true },
        { "normal, dragged inward", { 954, 782 }, false, { -60.0f, -60.0f }, false },
        { "extended, dragged inward", { 954, 782 }, true, { -120.0f, -120.0f }, true },
        { "extended, dragged outward", { 824, 676 }, true, { 60.0f, 60.0f }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        leaveGuiSettings (c.left);
        open();
        if (c.extended)
            toggleExtend();

        const auto before = editorSize();
        ASSERT_TRUE (before.x < c.left.x * (c.extended ? 2 : 1)) << "fitted to the screen: " << before.toString();
        dragCorner (c.drag);
        const auto after = editorSize();
        expectWindowOnScreen (c.what);
        close();

        // Kept: the sizes as they were (for the extended view, with the normal size EXTEND
        // returns to), or the size shown after a drag that made the window smaller.
        auto expected = c.extended ? KeptSettings { { c.left.x * 2, c.left.y, 0, 0, 1, 0 }, GuiSettings::NormalSize { c.left.x, c.left.y } }
                                   : KeptSettings { { c.left.x, c.left.y }, std::nullopt };

        if (c.stays)
        {
            EXPECT_EQ (after, before);
        }
        else
        {
            EXPECT_LT (after.x, before.x);
            EXPECT_LT (after.y, before.y);
            expected.settings.pluginWidth = after.x;
            expected.settings.pluginHeight = after.y;
        }

        EXPECT_EQ (keptSettings(), expected) << "shown at " << before.toString() << ", then " << after.toString();
    }
}
