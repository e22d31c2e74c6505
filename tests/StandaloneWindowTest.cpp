// The standalone application's window on a screen of 1366 x 768: its Options menu, used as the
// musician uses it, and its size, which stays within the screen's work area and comes back
// exactly as it was left. The process has an X server of that size to itself.

#include "StandaloneWindowFixture.h"

#include <functional>
#include <map>
#include <vector>

using namespace vym::test;

namespace
{
[[maybe_unused]] const auto* const environment = testing::AddGlobalTestEnvironment (new PrivateScreen ("1366x768x24"));

/** Everything on the screen whose accessibility role is a menu item, by its text. */
void collectMenuItems (juce::Component& component, std::map<juce::String, juce::AccessibilityHandler*>& items)
{
    if (auto* handler = component.getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
        items[handler->getTitle()] = handler;

    for (auto* child : component.getChildren())
        collectMenuItems (*child, items);
}

std::map<juce::String, juce::AccessibilityHandler*> menuItemsOnScreen()
{
    std::map<juce::String, juce::AccessibilityHandler*> items;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        collectMenuItems (*desktop.getComponent (i), items);

    return items;
}

juce::DialogWindow* openDialog (const juce::String& title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)); dialog != nullptr && dialog->getName() == title)
            return dialog;

    return nullptr;
}

using StandaloneWindowTest = StandaloneWindowFixture;
} // namespace

TEST_F (StandaloneWindowTest, OptionsMenuOffersOnlyWhatTheStandaloneDoesAndEachItemActs)
{
    open();
    ASSERT_EQ (workArea (*window), juce::Rectangle<int> (0, 0, 1366, 768));
    auto& parameter = *window->getAudioProcessor()->getParameters()[0];
    const auto startValue = parameter.getValue();

    const auto showMenu = [this]
    {
        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Options")
                button->triggerClick();

        pumpUntil ([] { return ! menuItemsOnScreen().empty(); });
        return menuItemsOnScreen();
    };

    // No item that would save or load a state the standalone does not keep.
    auto items = showMenu();
    std::vector<juce::String> titles;
    for (const auto& item : items)
        titles.push_back (item.first);
    EXPECT_EQ (titles, (std::vector<juce::String> { "Audio/MIDI Settings...", "Reset to default state" }));

    ASSERT_TRUE (items.count ("Audio/MIDI Settings...") != 0);
    items["Audio/MIDI Settings..."]->getActions().invoke (juce::AccessibilityActionType::press);
    ASSERT_TRUE (pumpUntil ([] { return openDialog ("Audio/MIDI Settings") != nullptr; }));
    delete openDialog ("Audio/MIDI Settings");

    // The reset brings a new instrument in its start-up state, and its editor.
    parameter.setValueNotifyingHost (startValue < 0.5f ? 0.9f : 0.1f);
    items = showMenu();
    ASSERT_TRUE (items.count ("Reset to default state") != 0);
    items["Reset to default state"]->getActions().invoke (juce::AccessibilityActionType::press);
    ASSERT_TRUE (pumpUntil ([&] { return window->getAudioProcessor()->getParameters()[0]->getValue() == startValue; }));
    EXPECT_NE (window->getAudioProcessor()->getActiveEditor(), nullptr);
}

TEST_F (StandaloneWindowTest, TheWindowNeverGrowsPastTheWorkArea)
{
    struct Case
    {
        const char* what;
        juce::Point<int> left;   // the size in "gui.xml"
        std::function<void (StandaloneWindowTest&)> then;
        bool largest;            // the window is then as large as fits
    };

    const Case cases[] = {
        { "a drag of the corner far past the screen's corner", { 824, 676 },
          [] (StandaloneWindowTest& t) { t.dragCorner ({ 700.0f, 700.0f }); }, true },
        { "a size restored larger than the screen", { 1236, 1014 }, [] (StandaloneWindowTest&) {}, true },
        { "EXTEND and EXTEND off from the largest size", { 1236, 1014 },
          [] (StandaloneWindowTest& t) { t.toggleExtend(); t.toggleExtend(); }, true },
        { "the extended view dragged larger, then EXTEND off (half its width)", { 824, 676 },
          [] (StandaloneWindowTest& t) { t.toggleExtend(); t.dragCorner ({ 700.0f, 700.0f }); t.toggleExtend(); }, false },
    };

    for (const auto& c : cases)
    {
        leaveGuiSettings (c.left);
        open();
        c.then (*this);

        const auto area = workArea (*window);
        const auto bounds = window->getBounds();
        ASSERT_EQ (area, juce::Rectangle<int> (0, 0, 1366, 768));
        EXPECT_TRUE (area.contains (bounds)) << c.what << ": " << bounds.toString();
        EXPECT_TRUE (area.contains (corner().getScreenBounds())) << c.what;
        // As large as fits: the window reaches an edge of the work area.
        if (c.largest)
        {
            EXPECT_TRUE (bounds.getBottom() == area.getBottom() || bounds.getRight() == area.getRight()) << c.what << ": " << bounds.toString();
        }
        close();
    }
}

TEST_F (StandaloneWindowTest, ARestartRestoresTheSizeTheMusicianLeftExactly)
{
    // Sizes the window takes: a drag in the normal view, the normal view of a resized extended
    // view, one off the start-up ratio by rounding, and the smallest.
    const juce::Point<int> sizes[] = { { 720, 591 }, { 665, 546 }, { 900, 738 }, { 618, 507 } };

    for (const auto size : sizes)
    {
        leaveGuiSettings (size);

        for (int start = 1; start <= 3; ++start)
        {
            open();
            EXPECT_EQ (editorSize(), size) << size.toString() << " came back as " << editorSize().toString() << " at start " << start;
            close();
        }
    }
}
