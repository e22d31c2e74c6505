#include "ZD_AudioDeviceSelectorComponent.h"

namespace
{
void attach (juce::Label& label, const juce::String& text, juce::Component& target)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
    label.attachToComponent (&target, true);
}

/** Selects an id without notification, or nothing when the box has no such item. */
void selectIdOrNothing (juce::ComboBox& box, int id)
{
    if (box.indexOfItemId (id) >= 0)
        box.setSelectedId (id, juce::dontSendNotification);
    else
        box.setSelectedId (0, juce::dontSendNotification);
}
} // namespace

//==============================================================================
ZD_AudioDeviceSelectorComponent::MidiInputList::MidiInputList (juce::AudioDeviceManager& manager)
    : deviceManager (manager)
{
    items = juce::MidiInput::getAvailableDevices();
    setModel (this);
    setOutlineThickness (1);
}

void ZD_AudioDeviceSelectorComponent::MidiInputList::refresh()
{
    items = juce::MidiInput::getAvailableDevices();
    updateContent();
    repaint();
}

void ZD_AudioDeviceSelectorComponent::MidiInputList::flip (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    const auto& id = items.getReference (row).identifier;
    deviceManager.setMidiInputDeviceEnabled (id, ! deviceManager.isMidiInputDeviceEnabled (id));
}

void ZD_AudioDeviceSelectorComponent::MidiInputList::paintListBoxItem (int row, juce::Graphics& g, int width,
                                                                       int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    if (selected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    const auto& item = items.getReference (row);
    const auto enabled = deviceManager.isMidiInputDeviceEnabled (item.identifier);
    const auto tickX = height;
    const auto tickSize = 0.75f * static_cast<float> (height);

    getLookAndFeel().drawTickBox (g, *this, static_cast<float> (tickX) - tickSize,
                                  (static_cast<float> (height) - tickSize) * 0.5f, tickSize, tickSize,
                                  enabled, true, true, false);

    g.setColour (findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (enabled ? 1.0f : 0.6f));
    g.setFont (static_cast<float> (height) * 0.6f);
    g.drawFittedText (item.name, tickX + 5, 0, width - tickX - 5, height, juce::Justification::centredLeft, 1);
}

void ZD_AudioDeviceSelectorComponent::MidiInputList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);

    if (e.x < getRowHeight())
        flip (row);
}

void ZD_AudioDeviceSelectorComponent::MidiInputList::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);

    if (items.isEmpty())
    {
        g.setColour (juce::Colours::grey);
        g.setFont (0.5f * static_cast<float> (getRowHeight()));
        g.drawText ("(" + TRANS ("No MIDI inputs available") + ")", 0, 0, getWidth(), getHeight() / 2,
                    juce::Justification::centred, true);
    }
}

//==============================================================================
ZD_AudioDeviceSelectorComponent::ZD_AudioDeviceSelectorComponent (juce::AudioDeviceManager& manager,
                                                                  int maxInputChannels, int maxOutputChannels)
    : deviceManager (manager), midiInputList (manager), maxInputs (maxInputChannels), maxOutputs (maxOutputChannels)
{
    const auto& types = deviceManager.getAvailableDeviceTypes();

    if (types.size() > 1)
    {
        for (int i = 0; i < types.size(); ++i)
            if (types[i]->getTypeName().isNotEmpty())
                deviceTypeBox.addItem (types[i]->getTypeName(), i + 1);

        addAndMakeVisible (deviceTypeBox);
        deviceTypeBox.onChange = [this] { deviceTypeChanged(); };
        attach (deviceTypeLabel, TRANS ("Audio device type:"), deviceTypeBox);
    }

    for (auto* box : { &outputDeviceBox, &inputDeviceBox, &sampleRateBox, &bufferSizeBox })
        box->onChange = [this] { applySetup(); };

    addAndMakeVisible (outputDeviceBox);
    attach (outputDeviceLabel, maxInputs > 0 ? TRANS ("Output:") : TRANS ("Device:"), outputDeviceBox);
    addChildComponent (inputDeviceBox);
    inputDeviceBox.setVisible (maxInputs > 0);
    attach (inputDeviceLabel, TRANS ("Input:"), inputDeviceBox);
    addAndMakeVisible (sampleRateBox);
    attach (sampleRateLabel, TRANS ("Sample rate:"), sampleRateBox);
    addAndMakeVisible (bufferSizeBox);
    attach (bufferSizeLabel, TRANS ("Audio buffer size:"), bufferSizeBox);

    addAndMakeVisible (midiInputList);
    attach (midiInputsLabel, TRANS ("Active MIDI inputs:"), midiInputList);
    midiInputsLabel.setJustificationType (juce::Justification::topRight);

    addAndMakeVisible (midiChannelSelector);
    attach (midiChannelLabel, "Active MIDI channel", midiChannelSelector);
    midiChannelSelector.addItem ("ALL", 1);

    for (int channel = 1; channel <= 16; ++channel)
        midiChannelSelector.addItem (juce::String (channel), channel + 1);

    midiChannelSelector.setSelectedId (1, juce::dontSendNotification);

    deviceManager.addChangeListener (this);
    updateAllControls();
    startTimer (1000);
}

ZD_AudioDeviceSelectorComponent::~ZD_AudioDeviceSelectorComponent()
{
    deviceManager.removeChangeListener (this);
}

void ZD_AudioDeviceSelectorComponent::updateAllControls()
{
    const auto& types = deviceManager.getAvailableDeviceTypes();
    const auto typeName = deviceManager.getCurrentAudioDeviceType();

    for (int i = 0; i < types.size(); ++i)
        if (types[i]->getTypeName() == typeName)
        {
            deviceTypeBox.setSelectedId (i + 1, juce::dontSendNotification);
            fillDeviceBoxes (*types[i]);
        }

    fillRateAndBufferBoxes();
    midiInputList.refresh();
    resized();
}

void ZD_AudioDeviceSelectorComponent::fillDeviceBoxes (juce::AudioIODeviceType& type)
{
    type.scanForDevices();
    const auto setup = deviceManager.getAudioDeviceSetup();

    for (auto [box, input] : { std::pair { &outputDeviceBox, false }, std::pair { &inputDeviceBox, true } })
    {
        const auto names = type.getDeviceNames (input);
        const auto current = input ? setup.inputDeviceName : setup.outputDeviceName;
        box->clear (juce::dontSendNotification);
        box->addItem ("<< " + TRANS ("none") + " >>", -1);
        box->addItemList (names, 1);
        box->setSelectedId (current.isEmpty() ? -1 : names.indexOf (current) + 1, juce::dontSendNotification);
    }
}

void ZD_AudioDeviceSelectorComponent::fillRateAndBufferBoxes()
{
    sampleRateBox.clear (juce::dontSendNotification);
    bufferSizeBox.clear (juce::dontSendNotification);
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
        return;

    for (auto rate : device->getAvailableSampleRates())
        sampleRateBox.addItem (juce::String (juce::roundToInt (rate)) + " Hz", juce::roundToInt (rate));

    selectIdOrNothing (sampleRateBox, juce::roundToInt (device->getCurrentSampleRate()));

    const auto rate = device->getCurrentSampleRate() > 0.0 ? device->getCurrentSampleRate() : 48000.0;

    for (auto size : device->getAvailableBufferSizes())
        if (size >= smallestBufferSize)
            bufferSizeBox.addItem (juce::String (size) + " samples (" + juce::String (size * 1000.0 / rate, 1) + " ms)", size);

    selectIdOrNothing (bufferSizeBox, device->getCurrentBufferSizeSamples());
}

void ZD_AudioDeviceSelectorComponent::deviceTypeChanged()
{
    if (auto* type = deviceManager.getAvailableDeviceTypes()[deviceTypeBox.getSelectedId() - 1])
    {
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        updateAllControls();
    }
}

void ZD_AudioDeviceSelectorComponent::applySetup()
{
    auto setup = deviceManager.getAudioDeviceSetup();
    const auto deviceName = [] (const juce::ComboBox& box) { return box.getSelectedId() > 0 ? box.getText() : juce::String(); };
    setup.outputDeviceName = deviceName (outputDeviceBox);
    setup.inputDeviceName = maxInputs > 0 ? deviceName (inputDeviceBox) : juce::String();

    if (sampleRateBox.getSelectedId() > 0)
        setup.sampleRate = sampleRateBox.getSelectedId();

    if (bufferSizeBox.getSelectedId() > 0)
        setup.bufferSize = bufferSizeBox.getSelectedId();

    const auto error = deviceManager.setAudioDeviceSetup (setup, true);

    if (error.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                TRANS ("Error when trying to open audio device!"), error);
    updateAllControls();
}

void ZD_AudioDeviceSelectorComponent::resized()
{
    const auto space = itemHeight / 4;
    juce::Rectangle<int> r (juce::roundToInt (getWidth() * 0.35), 15, juce::roundToInt (getWidth() * 0.6), 3000);

    if (deviceTypeBox.isVisible())
    {
        deviceTypeBox.setBounds (r.removeFromTop (itemHeight));
        r.removeFromTop (3 * space);
    }

    for (auto* box : { &outputDeviceBox, &inputDeviceBox, &sampleRateBox, &bufferSizeBox })
        if (box->isVisible())
        {
            box->setBounds (r.removeFromTop (itemHeight));
            r.removeFromTop (space);
        }

    r.removeFromTop (space);
    const auto rowHeight = juce::jmax (1, juce::jmin (22, itemHeight));
    midiInputList.setRowHeight (rowHeight);
    const auto preferred = juce::jmin (8 * itemHeight, getHeight() - r.getY() - space - itemHeight);
    const auto listHeight = juce::jmax (2 * rowHeight + 2, juce::jmin (midiInputList.getNumRows() * rowHeight + 2, preferred));
    midiInputList.setBounds (r.removeFromTop (listHeight));
    r.removeFromTop (space);
    midiChannelSelector.setBounds (r.removeFromTop (itemHeight));
}
