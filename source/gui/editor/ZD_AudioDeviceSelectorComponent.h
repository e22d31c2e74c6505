#pragma once

/*
    The settings area of the standalone application's "Audio/MIDI Settings" dialog, built from
    the framework's public pieces: the device type (when there is more than one), the audio
    settings panel of the current type, the MIDI inputs to enable, and the channel selector
    "Active MIDI channel" ("ALL", "1" to "16"; item id = channel + 1), disabled while no audio
    device is open. The device type box and the MIDI inputs are read again on every change
    message of the device manager and every second, so new MIDI ports appear within a second;
    the panel follows the device manager itself. The component sets its own height when laid
    out. Message thread only.
*/

#include "gui/editor/AudioDeviceSettingsPanel.h"

class ZD_AudioDeviceSelectorComponent : public juce::Component,
                                        private juce::ChangeListener,
                                        private juce::Timer
{
public:
    ZD_AudioDeviceSelectorComponent (juce::AudioDeviceManager& manager, int minInputChannels, int maxInputChannels,
                                     int minOutputChannels, int maxOutputChannels, bool channelsAsStereoPairs);
    ~ZD_AudioDeviceSelectorComponent() override;

    void resized() override;
    /** Reads the device manager again into the type box and the MIDI inputs; builds a new panel
        when the device type has changed. The channel selector keeps its choice and is enabled
        only while an audio device is open. */
    void updateAllControls();

    static constexpr int itemHeight = AudioDeviceSettingsPanel::itemHeight;

    juce::AudioDeviceManager& deviceManager;
    juce::ComboBox midiChannelSelector;

    /** The enabled-MIDI-input list. */
    class MidiInputSelectorComponentListBox : public TickBoxListBox
    {
    public:
        explicit MidiInputSelectorComponentListBox (juce::AudioDeviceManager& manager);
        void refresh();
        int getNumRows() override { return items.size(); }
        juce::String getItemName (int row) const override { return items[row].name; }
        bool isItemTicked (int row) const override;
        void flip (int row) override;

    private:
        juce::AudioDeviceManager& deviceManager;
        juce::Array<juce::MidiDeviceInfo> items;
    };

    // Public for the dialog's tests.
    juce::ComboBox deviceTypeBox;
    std::unique_ptr<AudioDeviceSettingsPanel> settingsPanel;
    MidiInputSelectorComponentListBox midiInputList;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { updateAllControls(); }
    void timerCallback() override { updateAllControls(); }

    void deviceTypeChanged();

    const AudioDeviceSetupDetails setup;
    juce::String settingsPanelType;
    juce::Label deviceTypeLabel, midiInputsLabel, midiChannelLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZD_AudioDeviceSelectorComponent)
};
