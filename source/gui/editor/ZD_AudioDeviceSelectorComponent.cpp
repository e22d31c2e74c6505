/*
 * Builds and keeps up to date the audio and MIDI settings area: a device type box (added only when
 * more than one type exists), the settings panel of the current type, a tick-box list of MIDI
 * inputs and a MIDI channel selector. The constructor fills the fixed controls, listens to the
 * device manager and starts a one-second timer. Change messages and the timer both end in
 * updateAllControls, which reads the manager again, replaces the settings panel only when the type
 * name changes, and lays out again. resized stacks the controls from the top and then sets the
 * component's own height to where the stack ends.
 */
#include "ZD_AudioDeviceSelectorComponent.h"

namespace
{
// Attaches the label to the left of its target (the true argument), so it follows the control and
// needs no bounds of its own.
void attach (juce::Label& label, const juce::String& text, juce::Component& target, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.attachToComponent (&target, true);
}
} // namespace

//==============================================================================
ZD_AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::MidiInputSelectorComponentListBox (
    juce::AudioDeviceManager& manager)
    : TickBoxListBox ("(" + TRANS ("No MIDI inputs available") + ")"), deviceManager (manager)
{
    // The list is a snapshot: rows index into it until refresh reads the devices again.
    items = juce::MidiInput::getAvailableDevices();
    setModel (this);
}

void ZD_AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::refresh()
{
    items = juce::MidiInput::getAvailableDevices();
    updateContent();
    repaint();
}

bool ZD_AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::isItemTicked (int row) const
{
    // A row outside the snapshot reads as unticked instead of indexing past the end.
    return juce::isPositiveAndBelow (row, items.size())
           && deviceManager.isMidiInputDeviceEnabled (items.getReference (row).identifier);
}

void ZD_AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox::flip (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    const auto& id = items.getReference (row).identifier;
    // Flips the state the device manager holds, not the tick shown, so the box cannot drift from
    // the manager.
    deviceManager.setMidiInputDeviceEnabled (id, ! deviceManager.isMidiInputDeviceEnabled (id));
}

//==============================================================================
ZD_AudioDeviceSelectorComponent::ZD_AudioDeviceSelectorComponent (juce::AudioDeviceManager& manager,
                                                                  int minInputChannels, int maxInputChannels,
                                                                  int minOutputChannels, int maxOutputChannels,
                                                                  bool channelsAsStereoPairs)
    : deviceManager (manager), midiInputList (manager),
      setup { &manager, minInputChannels, maxInputChannels, minOutputChannels, maxOutputChannels, channelsAsStereoPairs }
{
    const auto& types = deviceManager.getAvailableDeviceTypes();

    // With only one type there is nothing to choose, so the box is never made visible, and resized
    // leaves its row out.
    if (types.size() > 1)
    {
        // Item id is index + 1 because ComboBox ids must be non-zero. Unnamed types are skipped
        // but keep their index, so deviceTypeChanged can subtract 1 to reach the same entry.
        for (int i = 0; i < types.size(); ++i)
            if (types[i]->getTypeName().isNotEmpty())
                deviceTypeBox.addItem (types[i]->getTypeName(), i + 1);

        addAndMakeVisible (deviceTypeBox);
        deviceTypeBox.onChange = [this] { deviceTypeChanged(); };
        attach (deviceTypeLabel, TRANS ("Audio device type:"), deviceTypeBox, juce::Justification::centredRight);
    }

    addAndMakeVisible (midiInputList);
    attach (midiInputsLabel, TRANS ("Active MIDI inputs:"), midiInputList, juce::Justification::topRight);

    addAndMakeVisible (midiChannelSelector);
    attach (midiChannelLabel, "Active MIDI channel", midiChannelSelector, juce::Justification::centredRight);
    midiChannelSelector.addItem ("ALL", 1);

    // Id 1 is "ALL" and ids 2 to 17 are channels 1 to 16; for example, channel 10 has id 11.
    for (int channel = 1; channel <= 16; ++channel)
        midiChannelSelector.addItem (juce::String (channel), channel + 1);

    midiChannelSelector.setSelectedId (1, juce::dontSendNotification);

    deviceManager.addChangeListener (this);
    updateAllControls();
    // Re-reading every 1000 ms lets MIDI ports plugged in later appear within a second.
    startTimer (1000);
}

ZD_AudioDeviceSelectorComponent::~ZD_AudioDeviceSelectorComponent()
{
    deviceManager.removeChangeListener (this);
}

void ZD_AudioDeviceSelectorComponent::updateAllControls()
{
    // The type in use, or the first one while none is (no type had a device to open at the
    // start): the device manager opens a chosen device with that type, so the panel shows it.
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    const auto typeName = type != nullptr ? type->getTypeName() : juce::String();

    // A null type gives index -1, so the box keeps its last selection.
    if (const auto index = deviceManager.getAvailableDeviceTypes().indexOf (type); index >= 0)
        deviceTypeBox.setSelectedId (index + 1, juce::dontSendNotification);

    // Comparing by name rebuilds the panel only on a real type change, not on every timer tick.
    if (settingsPanel == nullptr || settingsPanelType != typeName)
    {
        settingsPanelType = typeName;
        settingsPanel.reset();

        if (type != nullptr)
        {
            settingsPanel = std::make_unique<AudioDeviceSettingsPanel> (*type, setup);
            addAndMakeVisible (*settingsPanel);
        }
    }

    // MIDI reaches the instrument only through a running audio device: without one the channel
    // selector would change nothing that can be heard, so it is shown disabled.
    const auto deviceOpen = deviceManager.getCurrentAudioDevice() != nullptr;
    midiChannelSelector.setEnabled (deviceOpen);
    midiChannelLabel.setEnabled (deviceOpen);

    midiInputList.refresh();
    resized();
}

void ZD_AudioDeviceSelectorComponent::deviceTypeChanged()
{
    // An id of 0 (nothing chosen) gives index -1, and OwnedArray's operator[] returns null out of
    // range, so nothing happens.
    if (auto* type = deviceManager.getAvailableDeviceTypes()[deviceTypeBox.getSelectedId() - 1])
    {
        // Dropping the panel first leaves settingsPanel null, so updateAllControls always builds a
        // fresh one for the new type.
        settingsPanel.reset();
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        updateAllControls();
    }
}

void ZD_AudioDeviceSelectorComponent::resized()
{
    const auto space = itemHeight / 4;
    // A column starting 35% in, 60% wide and 15 px down; the tall height is only room for
    // removeFromTop. For example, width 500 gives x 175 and width 300.
    juce::Rectangle<int> r (juce::roundToInt (getWidth() * 0.35), 15, juce::roundToInt (getWidth() * 0.6), 3000);

    if (deviceTypeBox.isVisible())
    {
        deviceTypeBox.setBounds (r.removeFromTop (itemHeight));
        r.removeFromTop (3 * space);
    }

    if (settingsPanel != nullptr)
    {
        settingsPanel->setBounds (0, r.getY(), juce::jmax (0, getWidth()), settingsPanel->getHeight());
        // setBounds calls resized only when the size changes, so the panel is laid out explicitly.
        settingsPanel->resized();
        r.removeFromTop (settingsPanel->getHeight());
        r.removeFromTop (space);
    }

    const auto rowHeight = juce::jmax (1, juce::jmin (22, itemHeight));
    midiInputList.setRowHeight (rowHeight);
    // Room left after a space and the selector row, capped at eight item heights. The list then
    // shows at least two rows and no more than it has.
    const auto preferred = juce::jmin (8 * itemHeight, getHeight() - r.getY() - space - itemHeight);
    const auto listHeight = juce::jmax (midiInputList.heightForRows (2),
                                        juce::jmin (midiInputList.heightForRows (midiInputList.getNumRows()), preferred));
    midiInputList.setBounds (r.removeFromTop (listHeight));
    r.removeFromTop (space);
    midiChannelSelector.setBounds (r.removeFromTop (itemHeight));
    r.removeFromTop (itemHeight);
    // The bottom of the stack, including a trailing item-height margin, becomes the component's
    // height.
    setSize (getWidth(), r.getY());
}
