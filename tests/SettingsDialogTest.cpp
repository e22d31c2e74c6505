// The standalone audio/MIDI settings dialog on a fake device type whose devices run only when
// the test calls them: buffer sizes below 64 are not offered, a rate or size the box lacks shows
// no selection, the channel lists show and switch the device's channels, the test tone and the
// input level go through the device manager, a device that fails to open shows an alert with the
// manager's error text, the device list follows the type's changes, and the MIDI channel
// selector reports item ids (1 "ALL", 2..17 channels 1..16) to the caller.

#include "AlertRecorder.h"
#include "GuiTestSupport.h"
#include "ParameterHostProcessor.h"
#include "core/WyxAudioProcessor.h"
#include "gui/editor/AudioMidiSettingsDialog.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vym::test;
using Panel = AudioDeviceSettingsPanel;
using ChannelList = AudioDeviceSettingsPanel::ChannelSelectorListBox;

namespace
{
/** What the fake devices offer, and what the test sees of them. Shared by the type, its devices and the test. */
struct FakeSetup
{
    // Only one output device and no input device by default, so a default Rig's manager opens with
    // no inputs and the panel hides its input box.
    juce::StringArray outputDevices { "Fake Out" }, inputDevices;
    juce::StringArray outputChannels { "L", "R" }, inputChannels;
    // 32 is listed so the tests can check that the panel leaves out sizes below 64 even when the
    // device offers them.
    juce::Array<int> bufferSizes { 32, 64, 128 };
    juce::Array<double> rates { 44100.0, 48000.0 };
    // Reported both as the default and as the current size, so setting it picks what the device
    // claims to run at.
    int currentBuffer = 128;
    double currentRate = 48000.0;
    juce::String failingDevice, failure;   // opening failingDevice answers failure
    bool controlPanel = false;

    // The counters only ever go up. callback is set by start and cleared by stop, and Rig::run
    // feeds audio through it. It is shared by every device made from this setup.
    int opens = 0, controlPanelsShown = 0;
    juce::AudioIODeviceCallback* callback = nullptr;
};

// Reads every answer from the shared FakeSetup at the moment it is asked, so a test that edits the
// setup changes what an existing device reports. No audio thread runs: samples move only when
// Rig::run calls the stored callback.
class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice (const juce::String& name, const juce::String& typeName, FakeSetup& s)
        : juce::AudioIODevice (name, typeName), setup (s) {}
    // The qualified call is not dispatched virtually, which is what is wanted in a destructor.
    // close stops first, so a callback still held gets audioDeviceStopped before the device goes.
    ~FakeDevice() override { FakeDevice::close(); }
    juce::StringArray getOutputChannelNames() override { return setup.outputChannels; }
    juce::StringArray getInputChannelNames() override { return setup.inputChannels; }
    juce::Array<double> getAvailableSampleRates() override { return setup.rates; }
    juce::Array<int> getAvailableBufferSizes() override { return setup.bufferSizes; }
    int getDefaultBufferSize() override { return setup.currentBuffer; }

    // The rate and buffer size asked for are ignored; getCurrentSampleRate and
    // getCurrentBufferSizeSamples report the setup's values instead. A non-empty return is the
    // error text the device manager passes on, so the failing device returns before the counter
    // and leaves the device closed.
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        if (getName() == setup.failingDevice)
            return setup.failure;

        ++setup.opens;
        activeIns = ins;
        activeOuts = outs;
        isOpen_ = true;
        return {};
    }

    void close() override { stop(); isOpen_ = false; }
    bool isOpen() override { return isOpen_; }

    // The callback is told about the start before it is stored, so isPlaying turns true only once
    // audioDeviceAboutToStart has returned.
    void start (juce::AudioIODeviceCallback* c) override
    {
        c->audioDeviceAboutToStart (this);
        setup.callback = c;
    }

    void stop() override
    {
        // Clearing the pointer before notifying means a second stop, such as close in the
        // destructor after the manager has stopped the device, sends audioDeviceStopped only once.
        if (auto* c = std::exchange (setup.callback, nullptr))
            c->audioDeviceStopped();
    }

    bool isPlaying() override { return setup.callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return setup.currentBuffer; }
    double getCurrentSampleRate() override { return setup.currentRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
    bool hasControlPanel() const override { return setup.controlPanel; }
    // Counts the call and returns true, which the settings panel takes as a reported change, so it
    // reopens the device (see ControlPanelAndResetReopenTheDevice).
    bool showControlPanel() override { return ++setup.controlPanelsShown > 0; }

private:
    FakeSetup& setup;
    juce::BigInteger activeIns, activeOuts;
    bool isOpen_ = false;
};

// A device type whose device lists are read live from the shared setup. scanForDevices has nothing
// to do, and a test announces list changes itself through callDeviceChangeListeners.
class FakeType : public juce::AudioIODeviceType
{
public:
    FakeType (FakeSetup& s, const juce::String& name = "Fake") : juce::AudioIODeviceType (name), setup (s) {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool input) const override { return input ? setup.inputDevices : setup.outputDevices; }
    // Index 0 even when the list is empty.
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // -1 for a null device or for one whose name is no longer listed, as after a test removes the
    // running device.
    int getIndexOfDevice (juce::AudioIODevice* d, bool input) const override
    {
        return d != nullptr ? getDeviceNames (input).indexOf (d->getName()) : -1;
    }
    // Separate inputs and outputs give the panel its own input and output device boxes.
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // The output name wins when both are given. A name missing from both lists yields nullptr, so
    // a removed device cannot be reopened.
    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
    {
        const auto name = out.isNotEmpty() ? out : in;
        return setup.outputDevices.contains (name) || setup.inputDevices.contains (name) ? new FakeDevice (name, getTypeName(), setup) : nullptr;
    }
    using juce::AudioIODeviceType::callDeviceChangeListeners;

private:
    FakeSetup& setup;
};

// Owns the setup and a device manager whose types and devices all refer to that setup. setup is
// declared before manager, so the manager and its devices are destroyed first and never outlive
// the setup they reference.
struct Rig
{
    // Every type shares the one setup. The first is named "Fake" and the rest "Other 1", "Other 2"
    // and so on, so with numTypes 2 the type box holds "Fake" and "Other 1".
    explicit Rig (FakeSetup s = {}, int numTypes = 1) : setup (std::move (s))
    {
        for (int i = 0; i < numTypes; ++i)
            manager.addAudioDeviceType (std::make_unique<FakeType> (setup, i == 0 ? "Fake" : "Other " + juce::String (i)));

        // Passing true treats the type as chosen, so the setup below opens a device of this type
        // and not of another.
        manager.setCurrentAudioDeviceType ("Fake", true);
        juce::AudioDeviceManager::AudioDeviceSetup config;
        config.outputDeviceName = setup.outputDevices[0];
        // With no input devices this reads past the end of the empty list and gets an empty name,
        // so no input device is opened.
        config.inputDeviceName = setup.inputDevices[0];
        config.useDefaultInputChannels = false;
        // Enables every input channel explicitly instead of the manager's default choice. With no
        // input channels the range is empty.
        config.inputChannels.setRange (0, setup.inputChannels.size(), true);
        manager.setAudioDeviceSetup (config, true);
    }

    // The static cast holds because the constructor adds only FakeType objects.
    FakeType& type() { return *static_cast<FakeType*> (manager.getAvailableDeviceTypes()[0]); }

    /** Runs the device for n samples (in blocks of 256) with the given input, keeping the first output channel. */
    std::vector<float> run (int n, const std::function<float (int)>& input = {})
    {
        // n is rounded up to whole 256-sample blocks. For example run (48000 + 4096) makes 204
        // blocks, 52224 samples.
        std::vector<float> result;
        const auto numIns = setup.inputChannels.size(), numOuts = setup.outputChannels.size();
        // At least one channel each, so the read pointer of channel 0 exists even when the setup
        // has no inputs or no outputs.
        juce::AudioBuffer<float> ins (juce::jmax (1, numIns), 256), outs (juce::jmax (1, numOuts), 256);

        for (int done = 0; done < n; done += 256)
        {
            // The input function gets the sample's index from the start of this run, not from the
            // start of the block. Without a function the inputs are silent.
            for (int c = 0; c < numIns; ++c)
                for (int i = 0; i < 256; ++i)
                    ins.setSample (c, i, input ? input (done + i) : 0.0f);

            // Without a callback, for example after the device was closed, no processing happens
            // but the block of channel 0 is still appended.
            if (setup.callback != nullptr)
                setup.callback->audioDeviceIOCallbackWithContext (ins.getArrayOfReadPointers(), numIns, outs.getArrayOfWritePointers(),
                                                                  numOuts, 256, {});
            result.insert (result.end(), outs.getReadPointer (0), outs.getReadPointer (0) + 256);
        }
        return result;
    }

    FakeSetup setup;
    juce::AudioDeviceManager manager;
};

// Four outputs make two stereo pair rows and two inputs make one, with an input device so the
// panel shows input controls.
FakeSetup fourByTwo()
{
    FakeSetup s;
    s.outputChannels = { "Out 1", "Out 2", "Out 3", "Out 4" };
    s.inputDevices = { "Fake In" };
    s.inputChannels = { "In 1", "In 2" };
    return s;
}

/** fourByTwo with a second output device, "Broken Out", that fails to open with the given error. */
FakeSetup withBrokenDevice (const juce::String& failure)
{
    // Broken Out is the second listed device, so it is item id 2 in the output device box.
    auto s = fourByTwo();
    s.outputDevices.add ("Broken Out");
    s.failingDevice = "Broken Out";
    s.failure = failure;
    return s;
}

// Ids in item order, for comparing the offered values rather than their texts.
juce::Array<int> itemIds (const juce::ComboBox& box)
{
    juce::Array<int> ids;
    for (int i = 0; i < box.getNumItems(); ++i)
        ids.add (box.getItemId (i));
    return ids;
}

juce::StringArray rowNames (TickBoxListBox& list)
{
    juce::StringArray names;
    for (int row = 0; row < list.getNumRows(); ++row)
        names.add (list.getItemName (row));
    return names;
}

// Only the device manager is set; settings, mute value and feedback flag keep their defaults.
AudioMidiSettingsDialog::StandaloneAccess accessTo (juce::AudioDeviceManager& manager)
{
    AudioMidiSettingsDialog::StandaloneAccess access;
    access.deviceManager = &manager;
    return access;
}

// Does nothing for content that is not inside a DialogWindow.
void closeDialog (juce::Component* content)
{
    if (auto* window = content->findParentComponentOfClass<juce::DialogWindow>())
        delete window;
}

/** The content of the settings dialog that is open, if any. */
AudioMidiSettingsDialog::SettingsComponent* openDialog()
{
    // Searches from the last top-level window down and returns the first settings dialog found.
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* content = dynamic_cast<AudioMidiSettingsDialog::SettingsComponent*> (window->getContentComponent()))
                return content;

    return nullptr;
}

/** The standalone application as the editor finds it, while the object lives: its device
    manager and its settings file. */
struct StandaloneApplication
{
    // The provider captures this and the manager by reference, so the object must stay where it
    // was built and live for as long as dialogs ask for access. The destructor removes the
    // provider again.
    StandaloneApplication (juce::AudioDeviceManager& manager, const juce::File& file)
        : settings (file, juce::PropertiesFile::Options())
    {
        AudioMidiSettingsDialog::setAccessProvider ([this, &manager]
        {
            auto access = accessTo (manager);
            access.settings = &settings;
            return std::optional (access);
        });
    }

    ~StandaloneApplication() { AudioMidiSettingsDialog::setAccessProvider ({}); }

    juce::PropertiesFile settings;   // written when it is destroyed, as the application quits
};

// One silent stereo block with no MIDI. The tests read midiChannel only after such a block,
// because a channel set through setMidiChannel shows up there only once a block has been
// processed.
void renderBlock (WyxAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

} // namespace

TEST (SettingsDialog, BufferSizesBelow64AreNotOfferedAndUnknownValuesShowNoSelection)
{
    // shownBuffer and shownRate are the box ids expected, and 0 means nothing selected.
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
        Rig rig (setup);
        // The device must be open, or the panel would show no rate and size boxes to check.
        ASSERT_NE (rig.manager.getCurrentAudioDevice(), nullptr);

        ZD_AudioDeviceSelectorComponent selector (rig.manager, 0, 0, 0, 2, true);
        selector.setSize (500, 400);
        ASSERT_NE (selector.settingsPanel, nullptr);
        auto& panel = *selector.settingsPanel;
        // 32 from the device's list is dropped, leaving 64 and 128.
        EXPECT_EQ (itemIds (panel.bufferSizeBox), juce::Array<int> ({ 64, 128 }));
        EXPECT_EQ (panel.bufferSizeBox.getSelectedId(), c.shownBuffer) << c.currentBuffer;
        EXPECT_EQ (panel.sampleRateBox.getSelectedId(), c.shownRate) << c.currentRate;
        EXPECT_FALSE (selector.deviceTypeBox.isVisible());   // only one device type
        EXPECT_FALSE (panel.inputDeviceBox.isVisible());     // no audio inputs
        EXPECT_EQ (panel.inputLevelMeter, nullptr);
        EXPECT_EQ (panel.outputDeviceBox.getText(), "Fake Out");
        // With a single type the type box is hidden and the panel starts at 15. With two types it
        // moves down by 24 + 18 (see DeviceTypeBoxSwitchesTheType).
        EXPECT_EQ (selector.settingsPanel->getY(), 15);
        EXPECT_FALSE (panel.controlPanelButton.isVisible());

        // One empty item height under the channel selector; an empty MIDI list is two rows high.
        EXPECT_EQ (selector.getHeight(), selector.midiChannelSelector.getBottom() + 24);
        // The MIDI input list depends on the MIDI inputs of the machine running the test, so its
        // height is only checked when it is empty.
        if (selector.midiInputList.getNumRows() == 0)
        {
            EXPECT_EQ (selector.midiInputList.getHeight(), 2 * 22 + 2);
        }
    }
}

TEST (SettingsDialog, ChannelListsShowTheDeviceChannelsAndSwitchThemInPairs)
{
    Rig rig (fourByTwo());
    ZD_AudioDeviceSelectorComponent selector (rig.manager, 0, 2, 0, 2, true);
    selector.setSize (500, 400);
    auto& panel = *selector.settingsPanel;
    auto& outputs = panel.outputChannelList;
    ASSERT_NE (panel.inputChannelList, nullptr);
    auto& inputs = *panel.inputChannelList;
    // Both lambdas read the current device each time, because a channel change can reopen the
    // device.
    const auto activeOuts = [&] { return rig.manager.getCurrentAudioDevice()->getActiveOutputChannels().toInteger(); };
    const auto activeIns = [&] { return rig.manager.getCurrentAudioDevice()->getActiveInputChannels().toInteger(); };

    EXPECT_TRUE (outputs.isVisible() && inputs.isVisible());
    EXPECT_EQ (rowNames (outputs), juce::StringArray ("Out 1 + 2", "Out 3 + 4"));
    EXPECT_EQ (rowNames (inputs), juce::StringArray ("In 1 + 2"));
    // The manager's default output choice is the first two channels, which ticks only the first
    // pair.
    EXPECT_EQ (activeOuts(), 0b0011);
    EXPECT_TRUE (outputs.isItemTicked (0));
    EXPECT_FALSE (outputs.isItemTicked (1));

    EXPECT_EQ (activeIns(), 0b11);
    // A row stands for a pair, so one flip sets or clears both input bits together.
    inputs.flip (0);
    EXPECT_EQ (activeIns(), 0);
    inputs.flip (0);
    EXPECT_EQ (activeIns(), 0b11);

    outputs.flip (1);    // at most one pair: the second replaces the first
    EXPECT_EQ (activeOuts(), 0b1100);
    EXPECT_FALSE (outputs.isItemTicked (0));
    EXPECT_TRUE (outputs.isItemTicked (1));
    outputs.flip (1);    // none is allowed (no minimum)
    EXPECT_EQ (activeOuts(), 0);
    // Row 7 does not exist among the two rows, and the channels are left as they were.
    outputs.flip (7);    // outside the rows: nothing
    EXPECT_EQ (activeOuts(), 0);
}

TEST (SettingsDialog, TickClicksFlipAndNameClicksOnlySelect)
{
    Rig rig (fourByTwo());
    ZD_AudioDeviceSelectorComponent selector (rig.manager, 0, 0, 0, 2, true);
    selector.setSize (500, 400);
    auto& list = selector.settingsPanel->outputChannelList;
    auto& model = *list.getModel();
    const auto activeOuts = [&] { return rig.manager.getCurrentAudioDevice()->getActiveOutputChannels().toInteger(); };
    // Builds a single click at x, y 10 in the list's own coordinates. x 10 falls on the tick box
    // and x 100 on the channel name.
    const auto clickAt = [&] (float x)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 10.0f }, {}, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &list, &list, now, { x, 10.0f }, now, 1, false);
    };

    model.listBoxItemClicked (1, clickAt (100.0f));   // on the name: selected only
    EXPECT_EQ (list.getSelectedRow(), 1);
    EXPECT_EQ (activeOuts(), 0b0011);
    // Ticking the second pair replaces the first, since at most one pair may be on: 0b0011 becomes
    // 0b1100.
    model.listBoxItemClicked (1, clickAt (10.0f));    // on the tick
    EXPECT_EQ (activeOuts(), 0b1100);
    // A double-click flips even on the name. Row 0 replaces row 1, giving 0b0011 again.
    model.listBoxItemDoubleClicked (0, clickAt (100.0f));
    EXPECT_EQ (activeOuts(), 0b0011);
    // Return flips row 0 once more, which turns the only pair off.
    model.returnKeyPressed (0);
    EXPECT_EQ (activeOuts(), 0);
}

TEST (SettingsDialog, ChannelNamesAndChoiceRules)
{
    // The row name is trimmed. A second name that repeats the first one's leading word gives only
    // its remaining part, as "Out 2" after "Out 1". Names that differ from the start, as "Front
    // Left" and "Rear Left", are joined in full.
    const struct { const char* first; const char* second; const char* row; } names[] = {
        { "Out 1", "Out 2", "Out 1 + 2" }, { "L", "R", "L + R" }, { "Front Left", "Rear Left", "Front Left + Rear Left" },
        { " Out 3 ", "Out 4", "Out 3 + 4" },
    };
    for (const auto& n : names)
        EXPECT_EQ (ChannelList::pairName (n.first, n.second), n.row) << n.first;

    // bits holds the channel flags, index is the channel to flip, and min and max bound how many
    // may be on. The second case is full at two, so flipping 2 drops the lowest bit: 0b011 becomes
    // 0b110.
    const struct { int bits, index, min, max, result; } flips[] = {
        { 0b001, 1, 0, 2, 0b011 },   // room: added
        { 0b011, 2, 0, 2, 0b110 },   // full: the lowest gives way
        { 0b011, 0, 0, 2, 0b010 },   // off
        { 0b010, 1, 1, 2, 0b010 },   // would fall below the minimum: stays on
        { 0b000, 0, 0, 0, 0b000 },   // no channels allowed
    };
    for (const auto& f : flips)
        EXPECT_EQ (ChannelList::flipBit (f.bits, f.index, f.min, f.max).toInteger(), f.result) << f.bits << " " << f.index;

    // A device with no output channels gives an empty list that shows its no-items message.
    FakeSetup silent;
    silent.outputChannels.clear();
    Rig rig (silent);
    ZD_AudioDeviceSelectorComponent selector (rig.manager, 0, 0, 0, 2, true);
    selector.setSize (500, 400);
    EXPECT_EQ (selector.settingsPanel->outputChannelList.getNumRows(), 0);
    EXPECT_EQ (selector.settingsPanel->outputChannelList.getNoItemsMessage(), "(no audio output channels found)");
}

TEST (SettingsDialog, TestButtonPlaysA440HzToneThroughTheDevice)
{
    Rig rig (fourByTwo());
    ZD_AudioDeviceSelectorComponent selector (rig.manager, 0, 0, 0, 2, true);
    selector.setSize (500, 400);
    auto& button = selector.settingsPanel->testButton;
    ASSERT_TRUE (button.isVisible());

    // The device runs and the callback writes silence before the tone is asked for.
    EXPECT_EQ (rig.run (4096), std::vector<float> (4096, 0.0f));   // quiet before
    button.triggerClick();
    // Lets the click's work on the message thread finish before audio is run.
    pumpMessages (50);
    // 52096 samples asked for come back as 52224, which leaves a tail past one second to check for
    // silence.
    const auto out = rig.run (48000 + 4096);

    // Measure between 0.2 s and 0.7 s, past the fade-in and before the fade-out.
    const auto from = 9600, to = 33600;
    int crossings = 0;
    double sumSquares = 0.0;
    for (int i = from; i < to; ++i)
    {
        crossings += (out[(size_t) i - 1] < 0.0f) != (out[(size_t) i] < 0.0f) ? 1 : 0;
        sumSquares += out[(size_t) i] * out[(size_t) i];
    }
    const auto seconds = (to - from) / 48000.0;
    // A sine crosses zero twice per cycle: 440 Hz over 0.5 s gives 220 cycles and 440 crossings,
    // and 440 / (2 × 0.5) = 440.
    EXPECT_NEAR (crossings / (2.0 * seconds), 440.0, 3.0);
    // A sine of peak 0.5 has an RMS of 0.5 / √2, about 0.354.
    EXPECT_NEAR (std::sqrt (sumSquares / (to - from)), 0.5 / std::sqrt (2.0), 0.01);

    // Samples 48000 to 52224, 4224 of them, must all be zero.
    const auto tail = std::vector<float> (out.begin() + 48000, out.end());
    EXPECT_EQ (tail, std::vector<float> (tail.size(), 0.0f));          // one second long
}

TEST (SettingsDialog, InputLevelMeterFollowsTheInput)
{
    Rig rig (fourByTwo());
    ZD_AudioDeviceSelectorComponent selector (rig.manager, 0, 2, 0, 2, true);
    selector.setSize (500, 400);
    auto* meter = selector.settingsPanel->inputLevelMeter.get();
    ASSERT_NE (meter, nullptr);
    EXPECT_TRUE (meter->isVisible());

    // Feeds a sine of the given peak at 0.05 radians per sample to every input channel, then has
    // the meter read the manager's level.
    const auto levelAfter = [&] (float amplitude, int samples)
    {
        rig.run (samples, [amplitude] (int i) { return amplitude * std::sin (0.05f * static_cast<float> (i)); });
        meter->update();
        return meter->getLevel();
    };

    EXPECT_EQ (levelAfter (0.0f, 1024), 0.0);
    const auto quiet = levelAfter (0.05f, 4800);
    const auto loud = levelAfter (0.5f, 4800);
    EXPECT_GT (quiet, 0.0);
    // Ten times the amplitude must read at least five times higher.
    EXPECT_GT (loud, 5.0 * quiet);
    // Three seconds of silence bring the level below one hundredth of the loud reading.
    EXPECT_LT (levelAfter (0.0f, 3 * 48000), 0.01 * loud);   // falls back in silence

    // Zero maps to 0, 0.125 to half the meter, and a level above full scale is held at 1.
    EXPECT_FLOAT_EQ (SimpleDeviceManagerInputLevelMeter::displayedFraction (0.0), 0.0f);
    EXPECT_FLOAT_EQ (SimpleDeviceManagerInputLevelMeter::displayedFraction (0.125), 0.5f);
    EXPECT_FLOAT_EQ (SimpleDeviceManagerInputLevelMeter::displayedFraction (2.0), 1.0f);
}

TEST (SettingsDialog, ADeviceThatFailsToOpenShowsTheManagersError)
{
    Rig rig (withBrokenDevice ("The device is busy"));
    // Records the title, message and window of each alert drawn with this look and feel.
    AlertRecorder lookAndFeel;
    {
        ZD_AudioDeviceSelectorComponent selector (rig.manager, 0, 0, 0, 2, true);
        selector.setLookAndFeel (&lookAndFeel);
        selector.setSize (500, 400);
        auto& panel = *selector.settingsPanel;

        // Id 2 is Broken Out. The alert comes asynchronously, hence the pumping.
        panel.outputDeviceBox.setSelectedId (2, juce::sendNotificationSync);
        pumpMessages (50);
        EXPECT_EQ (lookAndFeel.titles, juce::StringArray ("Error when trying to open audio device!"));
        EXPECT_EQ (lookAndFeel.messages, juce::StringArray ("The device is busy"));
        ASSERT_NE (lookAndFeel.last, nullptr);
        EXPECT_TRUE (lookAndFeel.last->isCurrentlyModal());
        EXPECT_EQ (&lookAndFeel.last->getLookAndFeel(), &lookAndFeel);   // drawn as the dialog is
        writePng (lookAndFeel.last->createComponentSnapshot (lookAndFeel.last->getLocalBounds()), "settings_dialog_device_error");
        // After the failed open no device is current, so the rate box and test button are hidden.
        EXPECT_EQ (rig.manager.getCurrentAudioDevice(), nullptr);
        EXPECT_FALSE (panel.sampleRateBox.isVisible());   // nothing runs: no device settings
        EXPECT_FALSE (panel.testButton.isVisible());

        panel.outputDeviceBox.setSelectedId (1, juce::sendNotificationSync);   // a working one again
        EXPECT_NE (rig.manager.getCurrentAudioDevice(), nullptr);
        EXPECT_TRUE (panel.sampleRateBox.isVisible());
        // Opening a working device adds no alert.
        EXPECT_EQ (lookAndFeel.titles.size(), 1);

        // The alert is closed and its deletion pumped while lookAndFeel still lives, since the
        // alert draws with it.
        lookAndFeel.last->exitModalState (0);
        pumpMessages (50);
        selector.setLookAndFeel (nullptr);
    }
}

TEST (SettingsDialog, ClosingTheDialogUnderItsAlertLeavesTheAlertWorking)
{
    Rig rig (withBrokenDevice ("Gone"));
    // The last number is the MIDI channel shown, and the callback that would get the user's choice
    // is empty here.
    auto* dialog = AudioMidiSettingsDialog::show (accessTo (rig.manager), 0, 2, 0, [] (int) {});
    dialog->deviceSelector.settingsPanel->outputDeviceBox.setSelectedId (2, juce::sendNotificationSync);
    pumpMessages (50);

    // The alert for the failed open is the modal component at this point.
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr);
    juce::Component::SafePointer<juce::AlertWindow> alive (alert);
    // Deleting the dialog while its alert is up: the alert must survive, fall back to the default
    // look and feel and still draw.
    closeDialog (dialog);
    alert->repaint();
    pumpMessages (50);
    ASSERT_NE (alive, nullptr);
    EXPECT_EQ (&alert->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    alert->exitModalState (0);
    pumpMessages (50);
    // Once dismissed and pumped, the alert deletes itself, so the SafePointer turns null.
    EXPECT_EQ (alive, nullptr);
}

TEST (SettingsDialog, DeviceListChangesReachTheBoxes)
{
    Rig rig;
    ZD_AudioDeviceSelectorComponent selector (rig.manager, 0, 0, 0, 2, true);
    selector.setSize (500, 400);
    auto& box = selector.settingsPanel->outputDeviceBox;

    rig.setup.outputDevices.add ("Plugged In");
    rig.type().callDeviceChangeListeners();
    // The boxes update asynchronously. With the "<< none >>" item (id -1), two devices make three
    // items.
    EXPECT_TRUE (pumpUntil ([&] { return box.getNumItems() == 3; }));
    EXPECT_EQ (box.getItemText (2), "Plugged In");

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.manager.getCurrentAudioDevice()->getName(), "Plugged In");

    // Removing the running device makes the manager fall back to the remaining one, and the box
    // follows.
    rig.setup.outputDevices.removeString ("Plugged In");   // the running device goes away
    rig.type().callDeviceChangeListeners();
    EXPECT_TRUE (pumpUntil ([&] { return box.getNumItems() == 2; }));
    ASSERT_NE (rig.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (rig.manager.getCurrentAudioDevice()->getName(), "Fake Out");
    EXPECT_EQ (box.getText(), "Fake Out");
}

TEST (SettingsDialog, ControlPanelAndResetReopenTheDevice)
{
    auto setup = fourByTwo();
    setup.controlPanel = true;
    Rig rig (setup);
    ZD_AudioDeviceSelectorComponent selector (rig.manager, 0, 0, 0, 2, true);
    selector.setSize (500, 400);
    auto& panel = *selector.settingsPanel;
    ASSERT_TRUE (panel.controlPanelButton.isVisible() && panel.resetDeviceButton.isVisible());
    EXPECT_EQ (panel.controlPanelButton.getY(), panel.resetDeviceButton.getY());

    // Counts only from here, since opening the rig already counted.
    const auto opens = rig.setup.opens;
    panel.resetDeviceButton.onClick();
    EXPECT_EQ (rig.setup.opens, opens + 1);
    EXPECT_TRUE (rig.manager.getCurrentAudioDevice()->isOpen());

    // showControlPanel returns true, which makes the panel reopen the device a second time.
    panel.controlPanelButton.onClick();   // the control panel reports a change: reopened
    EXPECT_EQ (rig.setup.controlPanelsShown, 1);
    EXPECT_EQ (rig.setup.opens, opens + 2);
}

TEST (SettingsDialog, DeviceTypeBoxSwitchesTheType)
{
    // Two types sharing the default setup: "Fake" and "Other 1".
    Rig rig ({}, 2);
    ZD_AudioDeviceSelectorComponent selector (rig.manager, 0, 0, 0, 2, true);
    selector.setSize (500, 400);
    ASSERT_TRUE (selector.deviceTypeBox.isVisible());
    EXPECT_EQ (selector.settingsPanel->getY(), 15 + 24 + 18);

    // Id 2 is the second type. The settings panel is rebuilt for it and must exist again.
    selector.deviceTypeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.manager.getCurrentAudioDeviceType(), "Other 1");
    ASSERT_NE (selector.settingsPanel, nullptr);
    EXPECT_EQ (selector.deviceTypeBox.getText(), "Other 1");
}

TEST (SettingsDialog, ChannelSelectorReportsItemIds)
{
    Rig rig;
    // Channel 5 is shown as item id 6, text "5".
    auto* dialog = AudioMidiSettingsDialog::show (accessTo (rig.manager), 0, 2, 5, [] (int) {});
    juce::Array<int> reported;
    auto& selector = dialog->deviceSelector.midiChannelSelector;
    // Replacing onChange captures every change the box announces.
    selector.onChange = [&] { reported.add (selector.getSelectedId()); };

    EXPECT_EQ (selector.getNumItems(), 17);
    EXPECT_EQ (selector.getItemText (0), "ALL");
    EXPECT_EQ (selector.getItemText (16), "16");
    EXPECT_EQ (selector.getText(), "5");

    selector.setSelectedId (17, juce::sendNotificationSync);
    selector.setSelectedId (1, juce::sendNotificationSync);
    // Choosing the id already selected sends no change, so only 17 and 1 are reported.
    selector.setSelectedId (1, juce::sendNotificationSync);   // unchanged: nothing
    EXPECT_EQ (reported, juce::Array<int> ({ 17, 1 }));
    // Without potentialFeedbackLoop in the access the mute toggle stays hidden.
    EXPECT_FALSE (dialog->muteToggle.isVisible());
    closeDialog (dialog);
}

TEST (SettingsDialog, OpeningShowsTheChannelAndReportsOnlyTheUsersChoice)
{
    Rig rig;

    // 0 is shown as id 1 "ALL" and 16 as id 17, the ends of the range.
    for (auto channel : { 0, 5, 16 })
    {
        juce::Array<int> reported;
        auto* dialog = AudioMidiSettingsDialog::show (accessTo (rig.manager), 0, 2, channel, [&] (int id) { reported.add (id); });
        auto& selector = dialog->deviceSelector.midiChannelSelector;
        pumpMessages (100);
        // Shows channel + 1 but reports nothing, so opening alone never changes the caller's
        // channel.
        EXPECT_EQ (selector.getSelectedId(), channel + 1);
        EXPECT_TRUE (reported.isEmpty()) << channel;

        selector.setSelectedId (3, juce::sendNotificationSync);   // channel 2, picked by the user
        EXPECT_EQ (reported, juce::Array<int> ({ 3 })) << channel;
        closeDialog (dialog);
    }
}

TEST (SettingsDialog, OpeningKeepsTheNotesThatSound)
{
    // Every channel report resets the instrument, as a new channel must: opening the dialog on
    // the channel in use reports nothing, so a held note sounds on.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int channel = 5;
    // The render lambda below clears the buffer and returns the left channel's RMS for one block.
    WyxAudioProcessor processor (true);
    processor.prepareToPlay (rate, blockSize);
    if (auto* saw = processor.parameters.getParameter ("vco1mix"))
        saw->setValueNotifyingHost (0.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto render = [&] (juce::MidiBuffer midi = {})
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        return buffer.getRMSLevel (0, 0, blockSize);
    };

    // setMidiChannel takes an item id: 6 means channel 5, which shows in midiChannel after one
    // block.
    processor.setMidiChannel (channel + 1);
    render();
    ASSERT_EQ (processor.midiChannel.load(), channel);
    juce::MidiBuffer noteOn;
    noteOn.addEvent (juce::MidiMessage::noteOn (channel, 60, juce::uint8 (100)), 0);
    render (noteOn);
    // Twenty blocks, 0.2 s, let the held note settle before its level is taken.
    for (int i = 0; i < 20; ++i)
        render();
    const auto before = render();
    ASSERT_GT (before, 0.01f);

    Rig rig;
    // Wired as the application would be: the dialog opens on the processor's channel and a
    // reported id goes to setMidiChannel.
    auto* dialog = AudioMidiSettingsDialog::show (accessTo (rig.manager), 0, 2, processor.midiChannel.load(),
                                                  [&processor] (int id) { processor.setMidiChannel (id); });
    pumpMessages (100);
    for (int i = 0; i < 5; ++i)
        render();
    // Within half of the earlier level: the note still sounds because opening reported nothing.
    EXPECT_NEAR (render(), before, before * 0.5f);
    EXPECT_EQ (processor.midiChannel.load(), channel);
    closeDialog (dialog);
    processor.releaseResources();
}

TEST (SettingsDialog, TheStandaloneKeepsItsMidiChannelAcrossARestart)
{
    Rig rig;
    // A file that does not exist yet, so the first run starts with nothing kept.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("VYM", ".settings");
    // Each run builds the application, processor and editor, and destroys them in reverse order at
    // the end. The application goes last, which writes the settings file, and the next run reads
    // it back. The one rig's manager serves every run.
    const auto runStandalone = [&] (const std::function<void (WyxAudioProcessor&, WyxAudioProcessorEditor&)>& session)
    {
        StandaloneApplication application (rig.manager, file);
        WyxAudioProcessor processor (true);
        processor.prepareToPlay (48000.0, 480);
        WyxAudioProcessorEditor editor (processor);
        session (processor, editor);
        processor.releaseResources();
    };

    runStandalone ([] (WyxAudioProcessor& processor, WyxAudioProcessorEditor& editor)
    {
        editor.onSettingsClicked (1.0f);
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        // Id 6 is reported and kept, and after a block the processor listens to channel 5.
        dialog->deviceSelector.midiChannelSelector.setSelectedId (6, juce::sendNotificationSync);   // channel 5
        renderBlock (processor);
        EXPECT_EQ (processor.midiChannel.load(), 5);
        closeDialog (dialog);
    });

    // Quit and start again: the instrument listens to channel 5, and the dialog shows it.
    runStandalone ([] (WyxAudioProcessor& processor, WyxAudioProcessorEditor& editor)
    {
        // The new processor takes the kept channel from the settings file, applied by a block.
        renderBlock (processor);
        EXPECT_EQ (processor.midiChannel.load(), 5);
        editor.onSettingsClicked (1.0f);
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->deviceSelector.midiChannelSelector.getText(), "5");
        // Id 1, "ALL", is kept, so the third run starts at channel 0.
        dialog->deviceSelector.midiChannelSelector.setSelectedId (1, juce::sendNotificationSync);   // ALL
        closeDialog (dialog);
    });

    runStandalone ([] (WyxAudioProcessor& processor, WyxAudioProcessorEditor&)
    {
        renderBlock (processor);
        EXPECT_EQ (processor.midiChannel.load(), 0);
    });
    // Removes the file these runs wrote in the temp folder.
    file.deleteFile();
}

TEST (SettingsDialog, OnlyAChannelIsTakenFromTheSettings)
{
    juce::PropertySet settings;
    AudioMidiSettingsDialog::StandaloneAccess access;
    access.settings = &settings;
    EXPECT_EQ (AudioMidiSettingsDialog::keptMidiChannel (access), std::nullopt);   // nothing kept yet

    // Only whole numbers 0 to 16 are taken, with surrounding spaces allowed. Out-of-range values,
    // trailing text, an empty value and a number too big for an int give no channel.
    const struct { const char* kept; std::optional<int> channel; } cases[] = {
        { "0", 0 }, { "16", 16 }, { " 5 ", 5 }, { "17", std::nullopt }, { "-1", std::nullopt },
        { "5x", std::nullopt }, { "", std::nullopt }, { "99999999999", std::nullopt },
    };

    for (const auto& c : cases)
    {
        settings.setValue ("midiChannel", c.kept);
        EXPECT_EQ (AudioMidiSettingsDialog::keptMidiChannel (access), c.channel) << c.kept;
    }
}

TEST (SettingsDialog, TheChannelSelectorIsDisabledWhileNoDeviceIsOpen)
{
    Rig rig;
    ZD_AudioDeviceSelectorComponent selector (rig.manager, 0, 0, 0, 2, true);
    selector.setSize (500, 400);
    auto& channel = selector.midiChannelSelector;
    auto& outputs = selector.settingsPanel->outputDeviceBox;
    EXPECT_TRUE (channel.isEnabled());

    // Id -1 is the "<< none >>" item, which closes the device.
    outputs.setSelectedId (-1, juce::sendNotificationSync);   // "<< none >>"
    EXPECT_TRUE (pumpUntil ([&] { return ! channel.isEnabled(); }));
    outputs.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return channel.isEnabled(); }));

    // No change message is sent here, yet the selector must still become disabled within the
    // pumping.
    rig.manager.closeAudioDevice();   // closed by the application, without a change message
    EXPECT_TRUE (pumpUntil ([&] { return ! channel.isEnabled(); }));

    // A selector built after the device closed is disabled straight away, without pumping.
    ZD_AudioDeviceSelectorComponent opened (rig.manager, 0, 0, 0, 2, true);   // built while none is open
    EXPECT_FALSE (opened.midiChannelSelector.isEnabled());
}

TEST (SettingsDialog, TheStandaloneOffersAlsaAndJack)
{
    // The standalone application's device manager is the framework's with its own device types.
    // JACK is offered without a JACK server (it then lists no devices) and without its library
    // being linked: it is opened when the type first looks for devices.
    juce::AudioDeviceManager manager;
    juce::StringArray names;

    // Types come from the framework's own list on this platform, since none are added here.
    for (auto* type : manager.getAvailableDeviceTypes())
        names.add (type->getTypeName());

    EXPECT_TRUE (names.contains ("ALSA")) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("JACK")) << names.joinIntoString (", ");

    ZD_AudioDeviceSelectorComponent selector (manager, 0, 0, 0, 2, true);
    juce::StringArray offered;

    for (int i = 0; i < selector.deviceTypeBox.getNumItems(); ++i)
        offered.add (selector.deviceTypeBox.getItemText (i));

    // The type box offers the same types, in the manager's order.
    EXPECT_EQ (offered, names);
}

TEST (SettingsDialog, WhileNoTypeIsInUseTheFirstIsShown)
{
    // No type had a device to open at the start (ALSA without a sound card, JACK without a
    // server): the device manager opens what is chosen with its first type, and the dialog shows it.
    FakeSetup nothing;
    // Both types share this setup, so with no outputs neither can open a device and no type is
    // current.
    nothing.outputDevices.clear();
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<FakeType> (nothing, "First"));
    manager.addAudioDeviceType (std::make_unique<FakeType> (nothing, "Second"));
    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "");

    // The box shows the first type although the manager has none in use.
    ZD_AudioDeviceSelectorComponent selector (manager, 0, 0, 0, 2, true);
    EXPECT_EQ (selector.deviceTypeBox.getText(), "First");
    ASSERT_NE (selector.settingsPanel, nullptr);
    EXPECT_EQ (selector.settingsPanel->outputDeviceBox.getText(), "<< none >>");

    auto& outputs = selector.settingsPanel->outputDeviceBox;
    // The shared setup gains a device, which appears as the second item after "<< none >>".
    nothing.outputDevices.add ("Plugged In");
    static_cast<FakeType*> (manager.getAvailableDeviceTypes()[0])->callDeviceChangeListeners();
    ASSERT_TRUE (pumpUntil ([&] { return outputs.getNumItems() == 2; }));
    // Id 1 is the new device, and it opens under the first type, the one shown.
    outputs.setSelectedId (1, juce::sendNotificationSync);
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager.getCurrentAudioDevice()->getTypeName(), "First");
}

TEST (SettingsDialog, FeedbackLoopOffersToMuteTheInput)
{
    Rig rig (fourByTwo());
    auto access = accessTo (rig.manager);
    access.potentialFeedbackLoop = true;
    access.muteInput = true;
    // The two 2s are the input and output channel maxima, with the feedback toggle above the
    // device selector.
    AudioMidiSettingsDialog::SettingsComponent content (access, 2, 2);
    content.setSize (500, 400);

    EXPECT_TRUE (content.muteToggle.isVisible());
    EXPECT_EQ (content.muteToggle.getBounds(), juce::Rectangle<int> (175, 12, 300, 24));
    // The selector starts at 36, the toggle's bottom (12 + 24).
    EXPECT_EQ (content.deviceSelector.getY(), 36);
    EXPECT_TRUE (content.muteToggle.getToggleState());
    content.muteToggle.setToggleState (false, juce::sendNotificationSync);
    // juce::Value copies share one value, so the toggle writes through the copy the content holds
    // to the caller's muteInput.
    EXPECT_FALSE (static_cast<bool> (access.muteInput.getValue()));   // the application's own value
}

TEST (SettingsDialog, MaximumChannelsComeFromTheBusesOrTheConfiguration)
{
    using Processor = vym::test::ParameterHostProcessor;
    Processor synth (Processor::BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo()));
    Processor effect (Processor::BusesProperties().withInput ("In", juce::AudioChannelSet::mono())
                                                              .withOutput ("Out", juce::AudioChannelSet::stereo()));
    using Channels = std::pair<int, int>;
    // Without a configuration the synth gets no inputs and its bus's two outputs.
    EXPECT_EQ (AudioMidiSettingsDialog::maxChannels (synth, std::nullopt), Channels (0, 2));
    // A configured input count applies to a processor without an input bus, while the outputs
    // still follow its stereo bus, not the configured 8.
    EXPECT_EQ (AudioMidiSettingsDialog::maxChannels (synth, Channels (4, 8)), Channels (4, 2));
    // A negative configured input count gives 0.
    EXPECT_EQ (AudioMidiSettingsDialog::maxChannels (synth, Channels (-1, 8)), Channels (0, 2));
    // With an input bus its mono width wins over the configured 4.
    EXPECT_EQ (AudioMidiSettingsDialog::maxChannels (effect, Channels (4, 8)), Channels (1, 2));
}

TEST (SettingsDialog, SnapshotsAtTwoSizes)
{
    // The instrument's own case (two device types, outputs only) at the dialog's size, and every
    // optional control (inputs, control panel, feedback-loop toggle) in a larger window.
    auto full = fourByTwo();
    full.controlPanel = true;
    // The first case is the plain case, and the second turns on every optional control in a larger
    // window.
    const struct { FakeSetup setup; int inputs; bool feedbackLoop; int w, h; } cases[] = {
        { fourByTwo(), 0, false, 500, 400 },
        { full, 2, true, 760, 560 },
    };

    for (const auto& c : cases)
    {
        Rig rig (c.setup, 2);
        auto access = accessTo (rig.manager);
        access.potentialFeedbackLoop = c.feedbackLoop;
        AudioMidiSettingsDialog::SettingsComponent content (access, c.inputs, 2);
        content.setSize (c.w, c.h);
        const auto image = content.createComponentSnapshot (content.getLocalBounds());
        EXPECT_TRUE (writePng (image, "settings_dialog_" + juce::String (c.w) + "x" + juce::String (c.h)));

        const auto background = content.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        // A pixel near the bottom-left corner must show the window background.
        EXPECT_EQ (image.getPixelAt (3, c.h - 3), background);
        const auto& selector = content.deviceSelector;
        EXPECT_LE (selector.getBottom(), c.h);   // everything fits
        // The box's centre is converted from selector to content coordinates. A point 20 px left
        // of it must differ from the background, which shows the type box was drawn.
        const auto boxCentre = selector.deviceTypeBox.getBounds().getCentre() + selector.getPosition();
        EXPECT_NE (image.getPixelAt (boxCentre.x - 20, boxCentre.y), background);
    }
}
