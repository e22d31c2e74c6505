// Standalone application only: lets the editor's settings action reach the application's audio
// device manager through the framework's standalone holder.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "gui/editor/AudioMidiSettingsDialog.h"

namespace
{
const bool registered = []
{
    AudioMidiSettingsDialog::setDeviceManagerProvider ([]() -> juce::AudioDeviceManager*
    {
        auto* holder = juce::StandalonePluginHolder::getInstance();
        return holder != nullptr ? &holder->deviceManager : nullptr;
    });
    return true;
}();
} // namespace
