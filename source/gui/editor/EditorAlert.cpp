#include "EditorAlert.h"

EditorAlert::EditorAlert (juce::Component& editor, const juce::String& title, const juce::String& text,
                          juce::MessageBoxIconType icon, const juce::StringArray& buttons,
                          std::function<void (int)> onAnswer)
    : message (text),
      window (std::make_unique<juce::AlertWindow> (title, text, icon, &editor))
{
    window->setLookAndFeel (&editor.getLookAndFeel());

    for (int i = 0; i < buttons.size(); ++i)
    {
        const auto first = i == 0, last = i == buttons.size() - 1;
        window->addButton (buttons[i], first ? 1 : 0,
                           first ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress (juce::KeyPress::escapeKey),
                           first && last ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress());
    }

    // The window is ours, not deleted when dismissed: when it is gone by the time the answer
    // arrives, so may be the editor, and nothing is done.
    const juce::Component::SafePointer<juce::Component> shown { window.get() };
    window->enterModalState (true, juce::ModalCallbackFunction::create ([shown, onAnswer = std::move (onAnswer)] (int result)
    {
        if (shown == nullptr)
            return;

        shown->setVisible (false);

        if (onAnswer)
            onAnswer (result);
    }), false);
}

EditorAlert::~EditorAlert()
{
    window->setLookAndFeel (nullptr);
}

juce::Button* EditorAlert::findButton (const juce::String& text) const
{
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}
