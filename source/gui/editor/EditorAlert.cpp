#include "EditorAlert.h"

namespace
{
    /** The widest line of a message, in pixels of its font: an alert keeps well within a
        small screen, whatever the names and paths it shows. */
    constexpr float maxLineWidth = 440.0f;

    /** A word too wide for a line in pieces that fit: broken after a "/" where one is near the
        end of a piece, else between characters. */
    juce::StringArray breakWord (const juce::String& word, const juce::Font& font)
    {
        juce::StringArray pieces;
        juce::String piece;

        for (auto c = word.getCharPointer(); ! c.isEmpty(); ++c)
        {
            const auto next = juce::String::charToString (*c);

            if (piece.isNotEmpty() && font.getStringWidthFloat (piece + next) > maxLineWidth)
            {
                const auto slash = piece.lastIndexOfChar ('/');
                const auto cut = slash > piece.length() / 2 ? slash + 1 : piece.length();
                pieces.add (piece.substring (0, cut));
                piece = piece.substring (cut);
            }

            piece += next;
        }

        pieces.add (piece);
        return pieces;
    }
} // namespace

juce::String EditorAlert::wrap (const juce::String& text, const juce::Font& font)
{
    juce::StringArray lines;

    for (const auto& paragraph : juce::StringArray::fromLines (text))
    {
        juce::String line;

        for (const auto& word : juce::StringArray::fromTokens (paragraph, " ", {}))
        {
            const auto pieces = breakWord (word, font);

            for (int i = 0; i < pieces.size(); ++i)
            {
                const auto joined = line.isEmpty() ? pieces[i] : line + (i == 0 ? " " : "") + pieces[i];

                if (line.isNotEmpty() && font.getStringWidthFloat (joined) > maxLineWidth)
                {
                    lines.add (line);
                    line = pieces[i];
                }
                else
                {
                    line = joined;
                }
            }
        }

        lines.add (line);
    }

    return lines.joinIntoString ("\n");
}

EditorAlert::EditorAlert (juce::Component& editor, const juce::String& title, const juce::String& text,
                          juce::MessageBoxIconType icon, const juce::StringArray& buttons,
                          std::function<void (int)> onAnswer)
    : message (text),
      shownMessage (wrap (text, editor.getLookAndFeel().getAlertWindowMessageFont())),
      window (std::make_unique<juce::AlertWindow> (title, shownMessage, icon, &editor))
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
        redrawUnder (*shown);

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

void EditorAlert::redrawUnder (const juce::Component& gone)
{
    const auto area = gone.getScreenBounds();
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != &gone && window->isShowing())
            window->repaint (window->getLocalArea (nullptr, area));
}
