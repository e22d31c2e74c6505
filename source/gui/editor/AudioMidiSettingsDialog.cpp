/*
 * Keeps the standalone application's access behind a provider that the application registers,
 * reads the MIDI channel kept in its settings, works out the channel counts to offer, and builds
 * and launches the settings dialog. findStandaloneAccess drops an answer that has no device
 * manager, because the SettingsComponent constructor dereferences deviceManager. The dialog's
 * channel selector writes each choice to the same settings key that keptMidiChannel reads, stored
 * as the item id minus one.
 */
#include "AudioMidiSettingsDialog.h"

namespace AudioMidiSettingsDialog
{
namespace
{
// Shared by keptMidiChannel, which reads it, and the selector's onChange in show, which writes it.
const juce::String midiChannelKey { "midiChannel" };

// A function-local static is built on first use; it stays empty until setAccessProvider is called.
AccessProvider& provider()
{
    static AccessProvider instance;
    return instance;
}

// The channel count of the processor's first bus in this direction, taken from its default layout;
// when the processor has no bus that way, otherwise is used instead. With one stereo input bus,
// busChannels (p, true, 8) gives 2 and ignores the 8.
int busChannels (const juce::AudioProcessor& processor, bool input, int otherwise)
{
    return processor.getBusCount (input) > 0 ? juce::jmax (0, processor.getBus (input, 0)->getDefaultLayout().size())
                                             : otherwise;
}
} // namespace

void setAccessProvider (AccessProvider newProvider)
{
    provider() = std::move (newProvider);
}

std::optional<StandaloneAccess> findStandaloneAccess()
{
    // With no provider registered, calling the empty std::function would throw
    // std::bad_function_call, so nothing is returned first.
    if (! provider())
        return std::nullopt;

    auto access = provider()();
    return access.has_value() && access->deviceManager != nullptr ? access : std::nullopt;
}

std::optional<int> keptMidiChannel (const StandaloneAccess& access)
{
    if (access.settings == nullptr || ! access.settings->containsKey (midiChannelKey))
        return std::nullopt;

    const auto text = access.settings->getValue (midiChannelKey).trim();

    // Accepts only one or two decimal digits worth at most 16. For example, "7" gives 7 and "0"
    // gives 0 (all channels), while "-1", "17", "3a" and "100" give nothing.
    if (text.isEmpty() || text.length() > 2 || ! text.containsOnly ("0123456789") || text.getIntValue() > 16)
        return std::nullopt;

    return text.getIntValue();
}

std::pair<int, int> maxChannels (const juce::AudioProcessor& processor, std::optional<std::pair<int, int>> configured)
{
    // A missing configuration counts as no channels, and negative configured counts are raised to
    // 0. With configured {2, 2}, no input bus and a stereo first output bus, the result is {2, 2}.
    const auto [ins, outs] = configured.value_or (std::pair { 0, 0 });
    return { busChannels (processor, true, juce::jmax (0, ins)), busChannels (processor, false, juce::jmax (0, outs)) };
}

//==============================================================================
SettingsComponent::SettingsComponent (const StandaloneAccess& access, int maxInputs, int maxOutputs)
    : deviceSelector (*access.deviceManager, 0, maxInputs, 0, maxOutputs, true),
      showMuteToggle (access.potentialFeedbackLoop)
{
    // Set before the children are added, so they draw with the instrument's look-and-feel; the
    // destructor clears it before the lookAndFeel member dies.
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);
    // referTo shares the application's Value, so ticking the box changes the application's mute
    // setting directly.
    muteToggle.getToggleStateValue().referTo (access.muteInput);

    // The toggle stands on the light background, like the labels: it takes their dark lettering.
    const auto lettering = lookAndFeel.findColour (juce::Label::textColourId);
    for (auto id : { juce::ToggleButton::textColourId, juce::ToggleButton::tickColourId, juce::ToggleButton::tickDisabledColourId })
        muteToggle.setColour (id, lettering);
    addAndMakeVisible (deviceSelector);

    // The toggle and label are always built but shown only when a feedback loop is possible;
    // resized reserves their space under the same condition.
    if (showMuteToggle)
    {
        addAndMakeVisible (muteToggle);
        addAndMakeVisible (muteLabel);
        muteLabel.attachToComponent (&muteToggle, true);
    }
}

SettingsComponent::~SettingsComponent()
{
    // An alert of this dialog that is still open must not keep the look-and-feel that dies here.
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (&alert->getLookAndFeel() == &lookAndFeel)
                alert->setLookAndFeel (nullptr);

    setLookAndFeel (nullptr);
}

void SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void SettingsComponent::resized()
{
    const auto itemHeight = ZD_AudioDeviceSelectorComponent::itemHeight;
    auto r = getLocalBounds();

    if (showMuteToggle)
    {
        const auto w = getWidth();
        // The toggle starts half a row down and spans 35% to 95% of the width, which leaves the
        // left part for the attached label; one and a half rows are taken off the top so the
        // selector starts below it. At width 500 the toggle spans x 175 to 475.
        muteToggle.setBounds (static_cast<int> (w * 0.35), itemHeight / 2, static_cast<int> (w * 0.6), itemHeight);
        r.removeFromTop (itemHeight);
        r.removeFromTop (itemHeight / 2);
    }

    deviceSelector.setBounds (r);
}

SettingsComponent* show (const StandaloneAccess& access, int maxInputs, int maxOutputs, int currentMidiChannel,
                         std::function<void (int)> onChannelChanged)
{
    // Negative channel limits are raised to zero before the selector is built.
    auto content = std::make_unique<SettingsComponent> (access, juce::jmax (0, maxInputs), juce::jmax (0, maxOutputs));
    content->setSize (500, 400);

    auto& selector = content->deviceSelector.midiChannelSelector;
    // Showing the current channel is not a change: only the user's choices are reported, since
    // every report resets the instrument and cuts the notes that sound.
    selector.setSelectedId (juce::jlimit (0, 16, currentMidiChannel) + 1, juce::dontSendNotification);
    // The selector is captured by reference. The lambda is stored in that selector's own onChange,
    // so the reference lasts as long as the callback does.
    selector.onChange = [&selector, settings = access.settings, onChannelChanged = std::move (onChannelChanged)]
    {
        const auto id = selector.getSelectedId();

        if (settings != nullptr)
            settings->setValue (midiChannelKey, id - 1);

        if (onChannelChanged)
            onChannelChanged (id);
    };

    // The pointer is taken before release hands ownership to the options and then to the dialog
    // window.
    auto* result = content.get();
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Audio/MIDI Settings");
    options.dialogBackgroundColour = content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.content.setOwned (content.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    // launchAsync returns at once. The window owns the content and deletes it on close, so the
    // returned pointer is only valid while that window exists.
    options.launchAsync();
    return result;
}
} // namespace AudioMidiSettingsDialog
