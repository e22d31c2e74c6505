#pragma once

/*
    The standalone application's "Audio/MIDI Settings" dialog: the device selector with its MIDI
    channel selector, drawn in the instrument's colours and lettering, in a resizable modal
    window that deletes itself when closed.

    The standalone wrapper registers how to reach its audio device manager and its input
    settings; the plug-in builds never do, and there the settings action finds nothing and does
    nothing.
*/

#include "gui/components/ZDJuce_WYX_DefaultLookAndFeel.h"
#include "gui/editor/ZD_AudioDeviceSelectorComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace AudioMidiSettingsDialog
{
/** What the dialog needs of the standalone application. */
struct StandaloneAccess
{
    juce::AudioDeviceManager* deviceManager = nullptr;
    /** The application's mute-input setting (shared with it, not copied). */
    juce::Value muteInput;
    /** True when the instrument's inputs and outputs could form a feedback loop: the dialog
        then offers to mute the audio input. */
    bool potentialFeedbackLoop = false;
    /** The input and output counts of the application's first channel configuration, if any. */
    std::optional<std::pair<int, int>> configuredChannels;
    /** The application's own settings (its settings file), where the MIDI channel is kept; null
        when it has none. */
    juce::PropertySet* settings = nullptr;
};

using AccessProvider = std::function<std::optional<StandaloneAccess>()>;

/** Called once by the standalone application at start-up. */
void setAccessProvider (AccessProvider provider);
/** The standalone application's access; nothing in a plug-in. */
std::optional<StandaloneAccess> findStandaloneAccess();

/** The dialog's content: the device selector below the optional feedback-loop toggle. */
class SettingsComponent : public juce::Component
{
public:
    SettingsComponent (const StandaloneAccess& access, int maxInputs, int maxOutputs);
    ~SettingsComponent() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ZDJuce_WYX_DefaultLookAndFeel lookAndFeel;   // outlives every child

public:
    ZD_AudioDeviceSelectorComponent deviceSelector;
    juce::Label muteLabel { "Feedback Loop:", "Feedback Loop:" };
    juce::ToggleButton muteToggle { "Mute audio input" };

private:
    const bool showMuteToggle;
};

/** The MIDI channel kept in the application's settings: 0 all, 1..16 one channel; nothing when
    none is kept or the kept value is not a channel. */
std::optional<int> keptMidiChannel (const StandaloneAccess& access);

/** The maximum audio inputs and outputs that the dialog offers for a processor: its first bus
    of each direction decides, or else the configured channels, or else none. */
std::pair<int, int> maxChannels (const juce::AudioProcessor& processor, std::optional<std::pair<int, int>> configured);

/** Opens the dialog and returns at once. currentMidiChannel: 0 all, 1..16 one channel.
    onChannelChanged receives the channel selector's item id (1 "ALL", 2..17 channels 1..16)
    each time the user picks another channel, and the channel is kept in the application's
    settings; opening the dialog reports nothing.
    Returns the content, owned by the dialog window. */
SettingsComponent* show (const StandaloneAccess& access, int maxInputs, int maxOutputs, int currentMidiChannel,
                         std::function<void (int)> onChannelChanged);
} // namespace AudioMidiSettingsDialog
