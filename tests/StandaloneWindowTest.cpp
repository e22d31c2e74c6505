// The standalone application's window on a screen of 1366 x 768: its Options menu, used as the
// musician uses it. The process has an X server of that size to itself.

#include "GuiTestSupport.h"
#include "PrivateXServer.h"
#include "gui/editor/StandaloneWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace vym::test;

namespace
{
struct SmallScreen : testing::Environment
{
    void SetUp() override
    {
        server = std::make_unique<PrivateXServer> ("1366x768x24");
        // The framework connects to the display now, before the application below is pretended.
        juce::Desktop::getInstance().getDisplays();
    }

    std::unique_ptr<PrivateXServer> server;
};

[[maybe_unused]] const auto* const environment = testing::AddGlobalTestEnvironment (new SmallScreen());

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

/** The standalone application as it runs: its window made by the application's code (here, in
    place of the application object, the test), the processor in standalone mode. */
class StandaloneWindowTest : public testing::Test
{
public:
    StandaloneWindowTest()
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    }

    ~StandaloneWindowTest() override
    {
        window = nullptr;
        juce::JUCEApplicationBase::createInstance = nullptr;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    }

    void open()
    {
        window = std::make_unique<StandaloneWindow> ("VYM", &settings);
        window->setVisible (true);
        pumpMessages (50);
    }

    juce::PropertySet settings;
    std::unique_ptr<StandaloneWindow> window;
};
} // namespace

TEST_F (StandaloneWindowTest, OptionsMenuOffersOnlyWhatTheStandaloneDoesAndEachItemActs)
{
    open();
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
