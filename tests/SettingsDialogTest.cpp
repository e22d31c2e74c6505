// The standalone audio/MIDI settings dialog on a fake device type: buffer sizes below 64 are
// not offered, a rate or size the box lacks shows no selection, and the MIDI channel selector
// reports item ids (1 "ALL", 2..17 channels 1..16) to the caller.

#include "GuiTestSupport.h"
#include "gui/editor/AudioMidiSettingsDialog.h"

#include <gtest/gtest.h>

using namespace vym::test;

namespace
{
struct FakeSetup
{
    juce::Array<int> bufferSizes { 32, 64, 128 };
    juce::Array<double> rates { 44100.0, 48000.0 };
    int currentBuffer = 128;
    double currentRate = 48000.0;
};

class FakeDevice : public juce::AudioIODevice
{
public:
    explicit FakeDevice (const FakeSetup& s) : juce::AudioIODevice ("Fake Out", "Fake"), setup (s) {}
    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return setup.rates; }
    juce::Array<int> getAvailableBufferSizes() override { return setup.bufferSizes; }
    int getDefaultBufferSize() override { return setup.currentBuffer; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { isOpen_ = true; return {}; }
    void close() override { isOpen_ = false; }
    bool isOpen() override { return isOpen_; }
    void start (juce::AudioIODeviceCallback*) override { playing = true; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return setup.currentBuffer; }
    double getCurrentSampleRate() override { return setup.currentRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    FakeSetup setup;
    bool isOpen_ = false, playing = false;
};

class FakeType : public juce::AudioIODeviceType
{
public:
    explicit FakeType (const FakeSetup& s) : juce::AudioIODeviceType ("Fake"), setup (s) {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool input) const override { return input ? juce::StringArray() : juce::StringArray ("Fake Out"); }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool input) const override { return d != nullptr && ! input ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String&) override
    {
        return out == "Fake Out" ? new FakeDevice (setup) : nullptr;
    }

private:
    FakeSetup setup;
};

std::unique_ptr<juce::AudioDeviceManager> makeManager (const FakeSetup& setup)
{
    auto manager = std::make_unique<juce::AudioDeviceManager>();
    manager->addAudioDeviceType (std::make_unique<FakeType> (setup));
    manager->setCurrentAudioDeviceType ("Fake", true);
    juce::AudioDeviceManager::AudioDeviceSetup s;
    s.outputDeviceName = "Fake Out";
    manager->setAudioDeviceSetup (s, true);
    return manager;
}

juce::Array<int> itemIds (const juce::ComboBox& box)
{
    juce::Array<int> ids;
    for (int i = 0; i < box.getNumItems(); ++i)
        ids.add (box.getItemId (i));
    return ids;
}
} // namespace

TEST (SettingsDialog, BufferSizesBelow64AreNotOfferedAndUnknownValuesShowNoSelection)
{
    struct Case { int currentBuffer; double currentRate; int shownBuffer; int shownRate; };
    const Case cases[] = {
        { 128, 48000.0, 128, 48000 },
        { 32, 44100.0, 0, 44100 },      // runs below 64: no selection
        { 64, 96000.0, 64, 0 },         // a rate the device does not list: no selection
    };

    for (const auto& c : cases)
    {
        FakeSetup setup;
        setup.currentBuffer = c.currentBuffer;
        setup.currentRate = c.currentRate;
        auto manager = makeManager (setup);
        ASSERT_NE (manager->getCurrentAudioDevice(), nullptr);

        ZD_AudioDeviceSelectorComponent selector (*manager, 0, 2);
        selector.setSize (500, 400);
        EXPECT_EQ (itemIds (selector.bufferSizeBox), juce::Array<int> ({ 64, 128 }));
        EXPECT_EQ (selector.bufferSizeBox.getSelectedId(), c.shownBuffer) << c.currentBuffer;
        EXPECT_EQ (selector.sampleRateBox.getSelectedId(), c.shownRate) << c.currentRate;
        EXPECT_FALSE (selector.deviceTypeBox.isVisible());   // only one device type
        EXPECT_FALSE (selector.inputDeviceBox.isVisible());  // no audio inputs
        EXPECT_EQ (selector.outputDeviceBox.getText(), "Fake Out");
        EXPECT_EQ (selector.sampleRateBox.getY(), 15 + 24 + 6);
    }
}

TEST (SettingsDialog, ChannelSelectorReportsItemIds)
{
    auto manager = makeManager ({});
    auto* dialog = AudioMidiSettingsDialog::show (*manager, 0, 2, 5, [] (int) {});
    juce::Array<int> reported;
    auto& selector = dialog->deviceSelector.midiChannelSelector;
    selector.onChange = [&] { reported.add (selector.getSelectedId()); };

    EXPECT_EQ (selector.getNumItems(), 17);
    EXPECT_EQ (selector.getItemText (0), "ALL");
    EXPECT_EQ (selector.getItemText (16), "16");
    EXPECT_EQ (selector.getText(), "5");

    selector.setSelectedId (17, juce::sendNotificationSync);
    selector.setSelectedId (1, juce::sendNotificationSync);
    selector.setSelectedId (1, juce::sendNotificationSync);   // unchanged: nothing
    EXPECT_EQ (reported, juce::Array<int> ({ 17, 1 }));

    if (auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>())
        delete window;
}

TEST (SettingsDialog, OpeningWithAChannelReportsItOnceAndAllReportsNothing)
{
    auto manager = makeManager ({});

    for (auto [channel, expected] : { std::pair { 0, juce::Array<int>() }, std::pair { 5, juce::Array<int> ({ 6 }) } })
    {
        juce::Array<int> reported;
        auto* dialog = AudioMidiSettingsDialog::show (*manager, 0, 2, channel, [&] (int id) { reported.add (id); });
        pumpMessages (100);
        EXPECT_EQ (reported, expected) << channel;

        if (auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>())
            delete window;
    }
}
