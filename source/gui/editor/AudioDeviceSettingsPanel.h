#pragma once

/*
    The audio part of the settings dialog for one device type: the output device (called
    "Device:" when there is no input box) with its "Test" button, the input device with its
    level meter, the active output and input channels (as stereo pairs when asked), the sample
    rate, the buffer size (sizes below 64 samples are never offered), and, for devices that have
    one, "Control Panel" and "Reset Device". It follows the device manager's change messages;
    a setup the manager refuses shows an alert with the manager's error text. The panel sets its
    own height when laid out. Message thread only.
*/

#include "gui/editor/SimpleDeviceManagerInputLevelMeter.h"
#include "gui/editor/TickBoxListBox.h"

#include <juce_audio_devices/juce_audio_devices.h>

/** What the panel may change, and within which channel counts. */
struct AudioDeviceSetupDetails
{
    juce::AudioDeviceManager* manager = nullptr;
    int minNumInputChannels = 0, maxNumInputChannels = 0;
    int minNumOutputChannels = 0, maxNumOutputChannels = 0;
    bool useStereoPairs = false;
};

class AudioDeviceSettingsPanel : public juce::Component,
                                 private juce::ChangeListener
{
public:
    AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, const AudioDeviceSetupDetails& setup);
    ~AudioDeviceSettingsPanel() override;

    void resized() override;
    /** Reads the device type and the current device again into every control. */
    void updateAllControls();

    /** The alert shown when the device manager refuses a setup. */
    static void showDeviceError (juce::Component& associated, const juce::String& error);

    static constexpr int itemHeight = 24;
    static constexpr int smallestBufferSize = 64;
    static constexpr int maxVisibleChannelRows = 4;

    /** The active output or input channels of the current device, one row per channel or pair. */
    class ChannelSelectorListBox : public TickBoxListBox
    {
    public:
        enum class Direction { output, input };

        ChannelSelectorListBox (const AudioDeviceSetupDetails& setup, Direction direction);

        /** Reads the channel names of the current device again. */
        void refresh();
        int getNumRows() override { return items.size(); }
        juce::String getItemName (int row) const override { return items[row]; }
        bool isItemTicked (int row) const override;
        void flip (int row) override;
        /** Height for the rows, between one and maxVisibleChannelRows of them. */
        int getBestHeight() const;

        /** A row's name for two channel names: "Out 1 + 2" when they differ only in their last
            word, otherwise both names joined by " + ". */
        static juce::String pairName (const juce::String& first, const juce::String& second);
        /** Flips one channel (or pair) of a bit set within [minCount, maxCount] set bits: a bit that
            would drop the count below minCount stays on; a new bit at maxCount replaces the
            lowest one that is on. */
        static juce::BigInteger flipBit (juce::BigInteger bits, int index, int minCount, int maxCount);

    private:
        juce::BigInteger activeChannels() const;

        const AudioDeviceSetupDetails setup;
        const Direction direction;
        juce::StringArray items;
    };

    // The controls, public for the dialog's tests.
    juce::ComboBox outputDeviceBox, inputDeviceBox, sampleRateBox, bufferSizeBox;
    juce::TextButton testButton { TRANS ("Test") };
    juce::TextButton controlPanelButton { TRANS ("Control Panel") };
    juce::TextButton resetDeviceButton { TRANS ("Reset Device") };
    ChannelSelectorListBox outputChannelList;
    std::unique_ptr<ChannelSelectorListBox> inputChannelList;
    std::unique_ptr<SimpleDeviceManagerInputLevelMeter> inputLevelMeter;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { updateAllControls(); }

    bool showsInputs() const noexcept { return setup.maxNumInputChannels > 0 && type.hasSeparateInputsAndOutputs(); }
    void fillDeviceBox (juce::ComboBox& box, bool input, const juce::String& current);
    void fillSampleRateBox (juce::AudioIODevice& device);
    void fillBufferSizeBox (juce::AudioIODevice& device);
    void deviceChanged();
    void applySetup (const juce::AudioDeviceManager::AudioDeviceSetup& newSetup);
    void showControlPanel();
    void resetDevice();
    void layOutRow (juce::Rectangle<int>& r, juce::Component& main, juce::Component* side, int sideWidth);

    juce::AudioIODeviceType& type;
    const AudioDeviceSetupDetails setup;
    juce::Label outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel;
    juce::Label outputChannelLabel, inputChannelLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};
