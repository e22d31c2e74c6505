/*
 * Builds the settings controls for one audio device type: device boxes, channel tick lists, sample
 * rate and buffer size boxes, and control panel and reset buttons. Every user choice copies the
 * manager's current setup, changes one field and goes through applySetup. applySetup shows any
 * error and then rebuilds all controls through updateAllControls. Controls that need an open
 * device start hidden, and updateAllControls shows them. resized then sets the panel's own height
 * to fit the visible rows, and the parent is laid out again.
 */
#include "AudioDeviceSettingsPanel.h"

namespace
{
// The label sits to the left of its target (true); by default its text is right-justified.
void attach (juce::Label& label, const juce::String& text, juce::Component& target,
             juce::Justification justification = juce::Justification::centredRight)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.attachToComponent (&target, true);
}

/** Selects an id without notification, or nothing when the box has no such item. */
void selectIdOrNothing (juce::ComboBox& box, int id)
{
    // indexOfItemId gives -1 for an absent id, and id 0 clears the selection.
    box.setSelectedId (box.indexOfItemId (id) >= 0 ? id : 0, juce::dontSendNotification);
}

juce::String selectedDeviceName (const juce::ComboBox& box)
{
    // Both "no selection" (id 0) and the "none" item (id -1) give an empty name, which
    // deviceChanged passes on as "no device".
    return box.getSelectedId() > 0 ? box.getText() : juce::String();
}
} // namespace

//==============================================================================
AudioDeviceSettingsPanel::ChannelSelectorListBox::ChannelSelectorListBox (const AudioDeviceSetupDetails& details,
                                                                          Direction d)
    : TickBoxListBox ("(" + (d == Direction::output ? TRANS ("no audio output channels found")
                                                    : TRANS ("no audio input channels found")) + ")"),
      setup (details), direction (d)
{
    refresh();
    setModel (this);
}

// Joins two channel names, sharing the text before the last space when both have it. For example,
// "Output 1" and "Output 2" give "Output 1 + 2", while "Left" and "Right" give "Left + Right".
juce::String AudioDeviceSettingsPanel::ChannelSelectorListBox::pairName (const juce::String& first,
                                                                       const juce::String& second)
{
    const auto a = first.trim(), b = second.trim();
    const auto stemA = a.upToLastOccurrenceOf (" ", false, false);
    const auto stemB = b.upToLastOccurrenceOf (" ", false, false);

    if (stemA.isNotEmpty() && stemA == stemB)
        return a + " + " + b.fromLastOccurrenceOf (" ", false, false);

    return a + " + " + b;
}

// Clears the bit only while more than minCount bits are set, so the result never drops below
// minCount. When maxCount is 0 no bit can be set at all. At the maximum, the lowest set bit gives
// way. For example, channels 0 and 1 with a max of 2, flipping 3, leave channels 1 and 3.
juce::BigInteger AudioDeviceSettingsPanel::ChannelSelectorListBox::flipBit (juce::BigInteger bits, int index,
                                                                          int minCount, int maxCount)
{
    const auto count = bits.countNumberOfSetBits();

    if (bits[index])
    {
        if (count > minCount)
            bits.clearBit (index);
    }
    else if (maxCount > 0)
    {
        if (count >= maxCount)
            bits.clearBit (bits.findNextSetBit (0));

        bits.setBit (index);
    }

    return bits;
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::refresh()
{
    items.clear();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        const auto names = direction == Direction::output ? device->getOutputChannelNames()
                                                          : device->getInputChannelNames();
        // With stereo pairs each row covers two channels, and a last odd channel gets a row of its
        // own. Three names give "A 1 + 2" and "A 3".
        const auto step = setup.useStereoPairs ? 2 : 1;

        for (int i = 0; i < names.size(); i += step)
            items.add (step == 2 && i + 1 < names.size() ? pairName (names[i], names[i + 1]) : names[i].trim());
    }

    updateContent();
    repaint();
}

juce::BigInteger AudioDeviceSettingsPanel::ChannelSelectorListBox::activeChannels() const
{
    if (auto* device = setup.manager->getCurrentAudioDevice())
        return direction == Direction::output ? device->getActiveOutputChannels() : device->getActiveInputChannels();

    return {};
}

bool AudioDeviceSettingsPanel::ChannelSelectorListBox::isItemTicked (int row) const
{
    const auto bits = activeChannels();
    // A pair row counts as ticked when either of its channels is active.
    return setup.useStereoPairs ? (bits[2 * row] || bits[2 * row + 1]) : bits[row];
}

int AudioDeviceSettingsPanel::ChannelSelectorListBox::getBestHeight() const
{
    // Shows at least one row, even for an empty list, and at most maxVisibleChannelRows.
    return heightForRows (juce::jlimit (1, maxVisibleChannelRows, items.size()));
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::flip (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    const auto output = direction == Direction::output;
    // Works on a copy of the manager's setup. Turning the default flag off makes the manager take
    // these explicit bits.
    auto config = setup.manager->getAudioDeviceSetup();
    auto& bits = output ? config.outputChannels : config.inputChannels;
    (output ? config.useDefaultOutputChannels : config.useDefaultInputChannels) = false;
    const auto minCount = output ? setup.minNumOutputChannels : setup.minNumInputChannels;
    const auto maxCount = output ? setup.maxNumOutputChannels : setup.maxNumInputChannels;

    if (setup.useStereoPairs)
    {
        juce::BigInteger pairs;

        // Folds the channel bits into one bit per pair, which is set when either channel is.
        for (int i = 0; i <= bits.getHighestBit(); i += 2)
            pairs.setBit (i / 2, bits[i] || bits[i + 1]);

        // Limits become pair counts: the minimum rounds up (3 channels need 2 pairs), and the
        // maximum rounds down but stays at least 1 (5 gives 2). A maximum of 0 stays 0.
        pairs = flipBit (pairs, row, (minCount + 1) / 2, maxCount > 0 ? juce::jmax (1, maxCount / 2) : 0);
        const auto numChannels = 2 * items.size();
        bits.clear();

        // Each set pair turns both of its channels back on, capped at twice the number of rows.
        for (int p = pairs.findNextSetBit (0); p >= 0; p = pairs.findNextSetBit (p + 1))
            bits.setRange (2 * p, juce::jmin (2, numChannels - 2 * p), true);
    }
    else
    {
        bits = flipBit (bits, row, minCount, maxCount);
    }

    const auto error = setup.manager->setAudioDeviceSetup (config, true);

    if (error.isNotEmpty())
        showDeviceError (*this, error);

    repaint();
}

//==============================================================================
AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& deviceType,
                                                    const AudioDeviceSetupDetails& details)
    : outputChannelList (details, ChannelSelectorListBox::Direction::output), type (deviceType), setup (details)
{
    // The device list as it is when the panel is built; the device manager reports later changes.
    type.scanForDevices();

    addAndMakeVisible (outputDeviceBox);
    // Without a separate input box the single box names the one device.
    attach (outputDeviceLabel, showsInputs() ? TRANS ("Output:") : TRANS ("Device:"), outputDeviceBox);
    outputDeviceBox.onChange = [this] { deviceChanged(); };
    addChildComponent (testButton);
    testButton.setTooltip (TRANS ("Plays a test tone"));
    testButton.onClick = [this] { setup.manager->playTestSound(); };
    // Hidden until updateAllControls finds an open device.
    addChildComponent (outputChannelList);
    attach (outputChannelLabel, TRANS ("Active output channels:"), outputChannelList, juce::Justification::topRight);

    if (showsInputs())
    {
        addAndMakeVisible (inputDeviceBox);
        attach (inputDeviceLabel, TRANS ("Input:"), inputDeviceBox);
        inputDeviceBox.onChange = [this] { deviceChanged(); };
        inputLevelMeter = std::make_unique<SimpleDeviceManagerInputLevelMeter> (*setup.manager);
        addAndMakeVisible (*inputLevelMeter);
        inputChannelList = std::make_unique<ChannelSelectorListBox> (setup, ChannelSelectorListBox::Direction::input);
        addChildComponent (*inputChannelList);
        attach (inputChannelLabel, TRANS ("Active input channels:"), *inputChannelList, juce::Justification::topRight);
    }

    addChildComponent (sampleRateBox);
    attach (sampleRateLabel, TRANS ("Sample rate:"), sampleRateBox);
    sampleRateBox.onChange = [this]
    {
        auto config = setup.manager->getAudioDeviceSetup();
        // The item ids are the rounded rates themselves, so the selected id is the rate. Buffer
        // size ids work the same way.
        config.sampleRate = sampleRateBox.getSelectedId();
        applySetup (config);
    };

    addChildComponent (bufferSizeBox);
    attach (bufferSizeLabel, TRANS ("Audio buffer size:"), bufferSizeBox);
    bufferSizeBox.onChange = [this]
    {
        auto config = setup.manager->getAudioDeviceSetup();
        config.bufferSize = bufferSizeBox.getSelectedId();
        applySetup (config);
    };

    addChildComponent (controlPanelButton);
    controlPanelButton.onClick = [this] { showControlPanel(); };
    addChildComponent (resetDeviceButton);
    resetDeviceButton.setTooltip (TRANS ("Closes the audio device and opens it again"));
    resetDeviceButton.onClick = [this] { resetDevice(); };

    // The panel starts listening before the first fill, and the destructor removes it from the
    // same manager.
    setup.manager->addChangeListener (this);
    updateAllControls();
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    setup.manager->removeChangeListener (this);
}

void AudioDeviceSettingsPanel::showDeviceError (juce::Component& associated, const juce::String& error)
{
    // Drawn with the dialog's look-and-feel; the dialog takes it back from the alert when it closes first.
    auto& lookAndFeel = associated.getLookAndFeel();
    // The alert is released to its modal state with delete-when-dismissed set, so it frees itself
    // when closed.
    std::unique_ptr<juce::AlertWindow> alert (lookAndFeel.createAlertWindow (
        TRANS ("Error when trying to open audio device!"), error, TRANS ("OK"), {}, {},
        juce::MessageBoxIconType::WarningIcon, 1, &associated));
    alert->setLookAndFeel (&lookAndFeel);
    alert.release()->enterModalState (true, nullptr, true);
}

void AudioDeviceSettingsPanel::updateAllControls()
{
    // Fills the device boxes first, then shows or hides the rest by whether a device is open. The
    // panel is laid out again, and then the parent, because the panel's height follows what is
    // visible.
    const auto config = setup.manager->getAudioDeviceSetup();
    fillDeviceBox (outputDeviceBox, false, config.outputDeviceName);

    if (showsInputs())
        fillDeviceBox (inputDeviceBox, true, config.inputDeviceName);

    auto* device = setup.manager->getCurrentAudioDevice();
    const auto open = device != nullptr;
    testButton.setVisible (open);
    outputChannelList.setVisible (open && setup.maxNumOutputChannels > 0);
    outputChannelList.refresh();

    if (inputChannelList != nullptr)
    {
        inputChannelList->setVisible (open);
        inputChannelList->refresh();
    }

    sampleRateBox.setVisible (open);
    bufferSizeBox.setVisible (open);
    // hasControlPanel is only called when a device exists, because the && stops at a closed
    // device.
    controlPanelButton.setVisible (open && device->hasControlPanel());
    resetDeviceButton.setVisible (controlPanelButton.isVisible());

    if (open)
    {
        fillSampleRateBox (*device);
        fillBufferSizeBox (*device);
    }

    resized();

    if (auto* parent = getParentComponent())
        parent->resized();
}

void AudioDeviceSettingsPanel::fillDeviceBox (juce::ComboBox& box, bool input, const juce::String& current)
{
    const auto names = type.getDeviceNames (input);
    // The "none" item has id -1 and devices start at id 1, so indexOf + 1 is a device's id. A
    // current name missing from the list gives 0, and nothing is selected.
    box.clear (juce::dontSendNotification);
    box.addItem ("<< " + TRANS ("none") + " >>", -1);
    box.addItemList (names, 1);
    box.setSelectedId (current.isEmpty() ? -1 : names.indexOf (current) + 1, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::fillSampleRateBox (juce::AudioIODevice& device)
{
    sampleRateBox.clear (juce::dontSendNotification);

    for (auto rate : device.getAvailableSampleRates())
        sampleRateBox.addItem (juce::String (juce::roundToInt (rate)) + " Hz", juce::roundToInt (rate));

    selectIdOrNothing (sampleRateBox, juce::roundToInt (device.getCurrentSampleRate()));
}

void AudioDeviceSettingsPanel::fillBufferSizeBox (juce::AudioIODevice& device)
{
    bufferSizeBox.clear (juce::dontSendNotification);
    // Used only for the millisecond labels, when the device reports a rate of 0.
    const auto rate = device.getCurrentSampleRate() > 0.0 ? device.getCurrentSampleRate() : 48000.0;

    for (auto size : device.getAvailableBufferSizes())
        if (size >= smallestBufferSize)
            bufferSizeBox.addItem (juce::String (size) + " samples (" + juce::String (size * 1000.0 / rate, 1) + " ms)", size);

    // A current size that was filtered out leaves the box with no selection.
    selectIdOrNothing (bufferSizeBox, device.getCurrentBufferSizeSamples());
}

void AudioDeviceSettingsPanel::deviceChanged()
{
    auto config = setup.manager->getAudioDeviceSetup();
    config.outputDeviceName = selectedDeviceName (outputDeviceBox);

    // When no input channels are allowed the input stays empty. Otherwise it comes from its own
    // box, or is the output device when there is no input box.
    if (setup.maxNumInputChannels <= 0)
        config.inputDeviceName = {};
    else
        config.inputDeviceName = showsInputs() ? selectedDeviceName (inputDeviceBox) : config.outputDeviceName;

    // Another device starts with its own default channels.
    config.useDefaultInputChannels = true;
    config.useDefaultOutputChannels = true;
    applySetup (config);
}

void AudioDeviceSettingsPanel::applySetup (const juce::AudioDeviceManager::AudioDeviceSetup& config)
{
    // The controls are rebuilt even after an error, so they show the setup the manager actually
    // holds.
    const auto error = setup.manager->setAudioDeviceSetup (config, true);

    if (error.isNotEmpty())
        showDeviceError (*this, error);

    updateAllControls();
}

void AudioDeviceSettingsPanel::showControlPanel()
{
    // The device is reopened only when showControlPanel returns true.
    if (auto* device = setup.manager->getCurrentAudioDevice())
        if (device->showControlPanel())
            resetDevice();
}

void AudioDeviceSettingsPanel::resetDevice()
{
    // The setup is copied before closing, so the device reopens with the same settings.
    const auto config = setup.manager->getAudioDeviceSetup();
    setup.manager->closeAudioDevice();
    applySetup (config);
}

void AudioDeviceSettingsPanel::layOutRow (juce::Rectangle<int>& r, juce::Component& main, juce::Component* side,
                                         int sideWidth)
{
    // Takes one item-high row. A visible side component gets sideWidth on the right, plus a
    // quarter-item gap; an absent or hidden one leaves the whole row to main.
    auto row = r.removeFromTop (itemHeight);

    if (side != nullptr && side->isVisible())
    {
        side->setBounds (row.removeFromRight (sideWidth));
        row.removeFromRight (itemHeight / 4);
    }

    main.setBounds (row);
}

void AudioDeviceSettingsPanel::resized()
{
    const auto space = itemHeight / 4;
    // The controls column starts at 35 percent of the width and is 60 percent wide, in a tall
    // scratch rectangle. A width of 500 gives x 175, width 300 and side parts 60 wide.
    const auto sideWidth = juce::jmax (40, juce::roundToInt (getWidth() * 0.12));
    juce::Rectangle<int> r (juce::roundToInt (getWidth() * 0.35), 0, juce::roundToInt (getWidth() * 0.6), 3000);
    const auto takeSpace = [&] { r.removeFromTop (space); };

    layOutRow (r, outputDeviceBox, &testButton, sideWidth);
    takeSpace();

    if (outputChannelList.isVisible())
    {
        outputChannelList.setBounds (r.removeFromTop (outputChannelList.getBestHeight()));
        takeSpace();
    }

    if (showsInputs())
    {
        layOutRow (r, inputDeviceBox, inputLevelMeter.get(), sideWidth);
        // The meter gives up half a gap above and below, so it looks thinner than the box beside
        // it.
        inputLevelMeter->setBounds (inputLevelMeter->getBounds().reduced (0, space / 2));
        takeSpace();

        // inputChannelList exists whenever showsInputs() holds, since the constructor creates both
        // under the same test.
        if (inputChannelList->isVisible())
        {
            inputChannelList->setBounds (r.removeFromTop (inputChannelList->getBestHeight()));
            takeSpace();
        }
    }

    for (auto* box : { &sampleRateBox, &bufferSizeBox })
        if (box->isVisible())
        {
            box->setBounds (r.removeFromTop (itemHeight));
            takeSpace();
        }

    if (controlPanelButton.isVisible())
    {
        auto row = r.removeFromTop (itemHeight);
        // The two buttons split the row into halves with one gap between them.
        controlPanelButton.setBounds (row.removeFromLeft ((row.getWidth() - space) / 2));
        row.removeFromLeft (space);
        resetDeviceButton.setBounds (row);
        takeSpace();
    }

    // r.getY() is where the next row would begin. Dropping the last gap leaves the height that the
    // visible rows need.
    setSize (getWidth(), juce::jmax (0, r.getY() - space));
}
