#pragma once

/*
    The standalone application's "Audio/MIDI Settings" dialog: the device selector with its MIDI
    channel selector in a resizable modal window that deletes itself when closed.

    The standalone wrapper registers how to reach its audio device manager; the plug-in builds
    never do, and there the settings action finds nothing and does nothing.
*/

#include "gui/editor/ZD_AudioDeviceSelectorComponent.h"

#include <functional>

namespace AudioMidiSettingsDialog
{
using DeviceManagerProvider = std::function<juce::AudioDeviceManager*()>;

/** Called once by the standalone application at start-up. */
void setDeviceManagerProvider (DeviceManagerProvider provider);
/** The standalone application's device manager; null in a plug-in. */
juce::AudioDeviceManager* findDeviceManager();

/** The dialog's content: the device selector filling a 500 x 400 area. */
class SettingsComponent : public juce::Component
{
public:
    SettingsComponent (juce::AudioDeviceManager& manager, int maxInputs, int maxOutputs);
    void paint (juce::Graphics& g) override;
    void resized() override;

    ZD_AudioDeviceSelectorComponent deviceSelector;
};

/** Opens the dialog and returns at once. currentMidiChannel: 0 all, 1..16 one channel.
    onChannelChanged receives the channel selector's item id (1 "ALL", 2..17 channels 1..16).
    Returns the content, owned by the dialog window. */
SettingsComponent* show (juce::AudioDeviceManager& manager, int maxInputs, int maxOutputs, int currentMidiChannel,
                         std::function<void (int)> onChannelChanged);
} // namespace AudioMidiSettingsDialog
