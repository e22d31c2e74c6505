#include "StandaloneWindow.h"

namespace
{
// The ids the framework's window answers in handleMenuResult.
constexpr int audioMidiSettingsItem = 1;
constexpr int resetItem = 4;
} // namespace

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (title,
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                    settings, false)
{}

juce::PopupMenu StandaloneWindow::createOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (audioMidiSettingsItem, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (resetItem, TRANS ("Reset to default state"));
    return menu;
}

void StandaloneWindow::buttonClicked (juce::Button*)
{
    createOptionsMenu().showMenuAsync (juce::PopupMenu::Options(),
                                       juce::ModalCallbackFunction::forComponent (menuCallback,
                                                                                  static_cast<juce::StandaloneFilterWindow*> (this)));
}
