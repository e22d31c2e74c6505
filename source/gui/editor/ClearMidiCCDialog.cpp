#include "ClearMidiCCDialog.h"

namespace
{
    const juce::String title { "Clear MIDI CC Mappings" };
    const juce::String message { "Pressing Yes will reset every current CC assignment for every parameter and you won't "
                                 "be able to recover them. Are you sure you want to do this? If you want to remove "
                                 "specific CC assignments, we suggest you press No and then double click on the "
                                 "control to reset individual assignments." };
} // namespace

ClearMidiCCDialog::ClearMidiCCDialog (juce::Component& editor, WyxAudioProcessor& processor)
    : window (std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon, &editor))
{
    window->setLookAndFeel (&editor.getLookAndFeel());
    window->addButton ("Yes", yes, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("No", no, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window is ours, not deleted when dismissed. The result arrives asynchronously: when
    // the window is gone by then, so may be the editor and its processor, and nothing is done.
    const juce::Component::SafePointer<juce::Component> shown { window.get() };
    window->enterModalState (true, juce::ModalCallbackFunction::create ([&processor, shown] (int result)
    {
        if (shown == nullptr)
            return;

        shown->setVisible (false);

        if (result == yes)
            processor.clearAllMidiMappings();
    }), false);
}

ClearMidiCCDialog::~ClearMidiCCDialog()
{
    window->setLookAndFeel (nullptr);
}
