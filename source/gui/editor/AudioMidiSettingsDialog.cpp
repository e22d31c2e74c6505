#include "AudioMidiSettingsDialog.h"

namespace AudioMidiSettingsDialog
{
namespace
{
DeviceManagerProvider& provider()
{
    static DeviceManagerProvider instance;
    return instance;
}
} // namespace

void setDeviceManagerProvider (DeviceManagerProvider newProvider)
{
    provider() = std::move (newProvider);
}

juce::AudioDeviceManager* findDeviceManager()
{
    return provider() ? provider()() : nullptr;
}

SettingsComponent::SettingsComponent (juce::AudioDeviceManager& manager, int maxInputs, int maxOutputs)
    : deviceSelector (manager, maxInputs, maxOutputs)
{
    setOpaque (true);
    addAndMakeVisible (deviceSelector);
}

void SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void SettingsComponent::resized()
{
    deviceSelector.setBounds (getLocalBounds());
}

SettingsComponent* show (juce::AudioDeviceManager& manager, int maxInputs, int maxOutputs, int currentMidiChannel,
                         std::function<void (int)> onChannelChanged)
{
    auto content = std::make_unique<SettingsComponent> (manager, juce::jmax (0, maxInputs), juce::jmax (0, maxOutputs));
    content->setSize (500, 400);

    auto& selector = content->deviceSelector.midiChannelSelector;
    selector.setSelectedId (juce::jlimit (0, 16, currentMidiChannel) + 1, juce::sendNotificationAsync);
    selector.onChange = [&selector, onChannelChanged = std::move (onChannelChanged)]
    {
        if (onChannelChanged)
            onChannelChanged (selector.getSelectedId());
    };

    auto* result = content.get();
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Audio/MIDI Settings");
    options.dialogBackgroundColour = content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.content.setOwned (content.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    options.launchAsync();
    return result;
}
} // namespace AudioMidiSettingsDialog
