#pragma once

/*
    The settings area of the standalone application's "Audio/MIDI Settings" dialog, built from
    the framework's public pieces: the device manager, combo boxes and a list box. It offers the
    device type, the output (and, when the caller allows inputs, the input) device, the sample
    rate, the buffer size (never below 64 samples), the MIDI inputs to enable, and the channel
    selector "Active MIDI channel" ("ALL", "1" to "16"; item id = channel + 1). The controls are
    rebuilt from the device manager on every change message and every second.
    Message thread only.
*/

#include <juce_audio_utils/juce_audio_utils.h>

class ZD_AudioDeviceSelectorComponent : public juce::Component,
                                        private juce::ChangeListener,
                                        private juce::Timer
{
public:
    ZD_AudioDeviceSelectorComponent (juce::AudioDeviceManager& manager, int maxInputChannels, int maxOutputChannels);
    ~ZD_AudioDeviceSelectorComponent() override;

    void resized() override;
    /** Reads the device manager again into every control (the channel selector is left alone). */
    void updateAllControls();

    static constexpr int itemHeight = 24;
    static constexpr int smallestBufferSize = 64;

    juce::AudioDeviceManager& deviceManager;
    juce::ComboBox midiChannelSelector;

    // Public for the dialog's tests.
    juce::ComboBox deviceTypeBox, outputDeviceBox, inputDeviceBox, sampleRateBox, bufferSizeBox;

    /** The enabled-MIDI-input list: a click left of the name, a double click or return flips the input. */
    class MidiInputList : public juce::ListBox, private juce::ListBoxModel
    {
    public:
        explicit MidiInputList (juce::AudioDeviceManager& manager);
        void refresh();
        void flip (int row);
        int getNumRows() override { return items.size(); }
        void paint (juce::Graphics& g) override;

    private:
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override { flip (row); }
        void returnKeyPressed (int row) override { flip (row); }

        juce::AudioDeviceManager& deviceManager;
        juce::Array<juce::MidiDeviceInfo> items;
    };

    MidiInputList midiInputList;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { updateAllControls(); }
    void timerCallback() override { updateAllControls(); }

    void deviceTypeChanged();
    void fillDeviceBoxes (juce::AudioIODeviceType& type);
    void fillRateAndBufferBoxes();
    /** Applies the boxes' choice to the device manager; a refused setup shows an alert. */
    void applySetup();

    int maxInputs, maxOutputs;
    juce::Label deviceTypeLabel, outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel;
    juce::Label midiInputsLabel, midiChannelLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZD_AudioDeviceSelectorComponent)
};
