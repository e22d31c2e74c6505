// Standalone application only: lets the editor's settings action reach the application's audio
// device manager, input settings and settings file through the framework's standalone holder.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "gui/editor/AudioMidiSettingsDialog.h"

namespace
{
const bool registered = []
{
    AudioMidiSettingsDialog::setAccessProvider ([]() -> std::optional<AudioMidiSettingsDialog::StandaloneAccess>
    {
        auto* holder = juce::StandalonePluginHolder::getInstance();

        if (holder == nullptr)
            return std::nullopt;

        AudioMidiSettingsDialog::StandaloneAccess access;
        access.deviceManager = &holder->deviceManager;
        access.muteInput.referTo (holder->getMuteInputValue());
        access.potentialFeedbackLoop = holder->getProcessorHasPotentialFeedbackLoop();
        access.settings = holder->settings.get();

        if (! holder->channelConfiguration.isEmpty())
        {
            const auto& first = holder->channelConfiguration.getReference (0);
            access.configuredChannels = std::pair { static_cast<int> (first.numIns), static_cast<int> (first.numOuts) };
        }

        return access;
    });
    return true;
}();
} // namespace
