#include "StandaloneWindow.h"

#include "gui/editor/EditorWindowSize.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

namespace
{
// The ids the framework's window answers in handleMenuResult.
constexpr int audioMidiSettingsItem = 1;
constexpr int resetItem = 4;

} // namespace

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (title,
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                    settings, false)
{
    // The framework's window took the editor's size as it was restored, before this class could
    // look at it.
    childBoundsChanged (getContentComponent());
}

juce::PopupMenu StandaloneWindow::createOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (audioMidiSettingsItem, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (resetItem, TRANS ("Reset to default state"));
    return menu;
}

void StandaloneWindow::buttonClicked (juce::Button*)
{
    createOptionsMenu().showMenuAsync (juce::PopupMenu::Options(),
                                       juce::ModalCallbackFunction::forComponent (menuCallback,
                                                                                  static_cast<juce::StandaloneFilterWindow*> (this)));
}

void StandaloneWindow::childBoundsChanged (juce::Component* child)
{
    // The content follows the editor; while the editor takes a fitted size, the window follows
    // the content as the framework's does.
    const auto editorChanged = ! fitting && child != nullptr && child == getContentComponent();

    if (editorChanged)
        fitEditorOnScreen();

    juce::StandaloneFilterWindow::childBoundsChanged (child);

    if (editorChanged)
        moveOntoScreen();
}

void StandaloneWindow::fitEditorOnScreen()
{
    auto* content = getContentComponent();
    auto* editor = getAudioProcessor() != nullptr ? getAudioProcessor()->getActiveEditor() : nullptr;
    const auto area = EditorWindowSize::workArea (*this);

    if (content == nullptr || editor == nullptr || ! area.has_value())
        return;

    // Around the editor: the window's title bar and border, and whatever else the content shows.
    const auto border = getContentComponentBorder();
    const juce::Point<int> around { border.getLeftAndRight() + content->getWidth() - editor->getWidth(),
                                    border.getTopAndBottom() + content->getHeight() - editor->getHeight() };
    const juce::Point<int> size { editor->getWidth(), editor->getHeight() };
    const auto* constrainer = editor->getConstrainer();
    const auto fitted = EditorWindowSize::fittedSize (size, { area->getWidth() - around.x, area->getHeight() - around.y },
                                                      constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0);

    if (fitted == size || fitted.x <= 0 || fitted.y <= 0)
        return;

    // The instrument's editor keeps the size the musician chose for the next start.
    const juce::ScopedValueSetter<bool> guard (fitting, true);

    if (auto* instrumentEditor = dynamic_cast<WyxAudioProcessorEditor*> (editor))
        instrumentEditor->showFittedSize (fitted);
    else
        editor->setSize (fitted.x, fitted.y);
}

void StandaloneWindow::moveOntoScreen()
{
    const auto area = EditorWindowSize::workArea (*this);
    const auto bounds = getBounds();

    if (! area.has_value())
        return;

    if (const auto moved = bounds.constrainedWithin (*area); moved.getPosition() != bounds.getPosition())
        setTopLeftPosition (moved.getPosition());
}
