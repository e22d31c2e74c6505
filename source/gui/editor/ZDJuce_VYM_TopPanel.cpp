/*
 * Lays out the top strip and serves as the target for the keyboard commands. The patch name
 * display sits in the middle, with load and save to its left and prev, next and init to its right.
 * The tempo display and the settings button are shown only in standalone mode. In extended mode
 * the gaps, the tempo width and the narrow labels are halved. The five commands take Alt plus a
 * key, and perform runs each one by pressing a button on the module view or on this panel.
 * bindTempoDisplay binds the tempo display separately; the constructor only sets its ID.
 */
#include "ZDJuce_VYM_TopPanel.h"

#include "core/ColourStrings.h"
#include "gui/components/EmbeddedTypefaces.h"

namespace
{
// Text for one command. getCommandInfo indexes the table by commandID - midiLearnCommand, so the
// entry order must match the order of the command IDs.
struct CommandText
{
    const char* shortName;
    const char* description;
    const char* category;
    juce::juce_wchar key;
};

// The five entries follow the same order as getAllCommands, from midi learn through previous
// patch.
constexpr CommandText commandTexts[] = {
    { "Midi Learn Mode", "Toggles midi learn mode on/off", "MIDI", 'm' },
    { "Flip", "Flips VYM", "Flip", 'f' },
    { "Extend", "Extends the VYM", "Extend", 'x' },
    { "Next Patch", "Loads the next patch in the list", "Patch", '.' },
    { "Prev Patch", "Loads the previous patch in the list", "Patch", ',' },
};

// Sizes and positions are truncated toward zero to whole pixels.
int toPixels (double v) { return static_cast<int> (v); }
} // namespace

// Every patch button except load is momentary. Keyboard focus is requested so that the command
// shortcuts can reach this panel.
ZDJuce_VYM_TopPanel::ZDJuce_VYM_TopPanel (juce::AudioProcessorValueTreeState& s, juce::UndoManager* um,
                                          ZDJuce_WYX_VYM* view, bool standaloneMode)
    : state (s), moduleView (view), standalone (standaloneMode)
{
    images.loadImages();
    undoManager = um;
    backgroundColour = colourFromHexString ("31322D");
    setOpaque (true); // filled edge to edge

    addAndMakeVisible (patchNameDisplay);

    if (standalone)
    {
        addAndMakeVisible (tempoDisplay);
        // The tempo display is brought in front of its siblings without taking focus.
        tempoDisplay.toFront (false);
    }

    for (auto* button : { &loadButton, &saveButton, &prevButton, &nextButton, &initButton })
        addAndMakeVisible (button);

    const std::pair<juce::Label*, const char*> labels[] = {
        { &loadLabel, "LOAD" }, { &saveLabel, "SAVE" }, { &prevLabel, "PREV" }, { &nextLabel, "NEXT" }, { &initLabel, "INIT" }
    };

    for (auto& [label, text] : labels)
    {
        addAndMakeVisible (label);
        setUpLabel (*label, text);
    }

    for (auto* button : { &saveButton, &prevButton, &nextButton, &initButton })
        button->momentary = true;

    patchButtons = { &loadButton, &saveButton, &prevButton, &nextButton, &initButton };
    setWantsKeyboardFocus (true);

    logoImage.setImage (images.getImage (PanelImageSet::logo), juce::RectanglePlacement::centred);
    addAndMakeVisible (logoImage);

    setUpTextButton (infoButton, "?");
    addAndMakeVisible (infoButton);
    setUpTextButton (settingsButton, "s");

    if (standalone)
        addAndMakeVisible (settingsButton);

    // Only the ID is set here; bindTempoDisplay makes the binding.
    setTempoParameterID ("bpm");
}

ZDJuce_VYM_TopPanel::~ZDJuce_VYM_TopPanel()
{
    tempoAttachment.reset();
}

void ZDJuce_VYM_TopPanel::setUpLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, colourFromHexString ("EAE2D6"));
}

void ZDJuce_VYM_TopPanel::setUpTextButton (ZDJuce_WYX_Button& button, const juce::String& caption)
{
    button.captionText = caption;
    button.showText = true;
    button.textColour = juce::Colours::black;
    button.momentary = true;
}

// Does nothing outside standalone mode or when no parameter has the display's ID. The binding
// reports its text through patchNameDisplay.
void ZDJuce_VYM_TopPanel::bindTempoDisplay()
{
    if (! standalone)
        return;

    if (auto* parameter = state.getParameter (tempoDisplay.getParameterID()))
        tempoAttachment = std::make_unique<GUIAttachment> (*parameter, tempoDisplay, undoManager, &patchNameDisplay);
}

void ZDJuce_VYM_TopPanel::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray ({ midiLearnCommand, flipCommand, extendCommand, nextPatchCommand, previousPatchCommand });
}

// IDs outside the range from midiLearnCommand to previousPatchCommand are ignored. For example,
// the third ID maps to index 2, "Extend" with Alt+x, which assumes the IDs are consecutive.
void ZDJuce_VYM_TopPanel::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (commandID < midiLearnCommand || commandID > previousPatchCommand)
        return;

    const auto& text = commandTexts[commandID - midiLearnCommand];
    result.setInfo (text.shortName, text.description, text.category, 0);
    result.addDefaultKeypress (text.key, juce::ModifierKeys::altModifier);
}

// Sets the value, then runs the click callback if one is set, the same way a mouse click would.
void ZDJuce_VYM_TopPanel::press (ZDJuce_Button& button, float newValue)
{
    button.setValue (newValue);

    if (button.clickCallback)
        button.clickCallback (newValue);
}

// Midi learn and extend toggle the current state. Flip is ignored while the view is extended. Next
// and prev are pressed and then set back to 0 like a momentary release. The method returns true
// even for unknown IDs or a null view.
bool ZDJuce_VYM_TopPanel::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case midiLearnCommand:
            if (moduleView != nullptr)
                press (moduleView->ccButton, moduleView->ccButton.getParameterValue() == 1.0f ? 0.0f : 1.0f);
            break;
        case flipCommand:
            if (moduleView != nullptr && ! extendFlag)
                press (moduleView->flipButton, flipFlag ? 0.0f : 1.0f);
            break;
        case extendCommand:
            if (moduleView != nullptr)
                press (moduleView->extendButton, extendFlag ? 0.0f : 1.0f);
            break;
        case nextPatchCommand:     press (nextButton, 1.0f); nextButton.setValue (0.0f); break;
        case previousPatchCommand: press (prevButton, 1.0f); prevButton.setValue (0.0f); break;
        default: break;
    }

    return true;
}

// The font is 12 pixels at referenceHeight and scales with the panel height. The label is 0.4 of
// the height tall and centred under its button at 0.8 of the height.
void ZDJuce_VYM_TopPanel::placeLabel (juce::Label& label, const ZDJuce_WYX_Button& button, float width)
{
    const auto h = static_cast<float> (getHeight());
    label.setFont (getPanelTypeface().withHeight (h * 12.0f / referenceHeight));
    label.setSize (toPixels (width), toPixels (h * 0.4));
    label.setCentrePosition (button.getBounds().getCentreX(), toPixels (static_cast<float> (h * 0.8)));
}

// With w 1000, the gap g is 30 and the tempo width t is 65; extended mode halves these to 15 and
// 32.5.
void ZDJuce_VYM_TopPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    auto g = static_cast<float> (w * 0.03);
    auto t = static_cast<float> (w * 0.065);

    if (extendFlag)
    {
        g *= 0.5f;
        t *= 0.5f;
    }

    logoImage.setSize (toPixels (w * 0.15), toPixels (h * 0.68));
    logoImage.setCentrePosition (toPixels (static_cast<float> (w) * (extendFlag ? 0.04 : 0.08)), toPixels (h * 0.53));

    patchNameDisplay.setSize (toPixels (static_cast<float> (w * 0.5)), toPixels (h * 0.7));
    patchNameDisplay.setCentrePosition (toPixels (w * 0.5), toPixels (h * 0.55));

    const auto side = toPixels (static_cast<float> (h * 0.45));
    const auto cy = toPixels (static_cast<float> (h * 0.4));
    const auto placeButton = [side, cy] (ZDJuce_WYX_Button& button, float cx)
    {
        button.setSize (side, side);
        button.setCentrePosition (toPixels (cx), cy);
    };

    // The placements chain off one another: load reads save's X, and next and init read the right
    // edge of the button before them. This order must hold.
    placeButton (saveButton, static_cast<float> (patchNameDisplay.getX()) - g);
    placeButton (loadButton, static_cast<float> (saveButton.getX()) - g);
    placeButton (prevButton, static_cast<float> (patchNameDisplay.getRight()) + g);
    placeButton (nextButton, static_cast<float> (prevButton.getRight()) + g);
    placeButton (initButton, static_cast<float> (nextButton.getRight()) + g);

    tempoDisplay.setSize (toPixels (t), toPixels (h * 0.7));
    tempoDisplay.setCentrePosition (toPixels (static_cast<float> (initButton.getRight()) + 1.32f * g), toPixels (h * 0.55));

    // Load and save labels get half the width. The prev, next and init labels are narrowed to half
    // their width in extended mode.
    const auto narrow = extendFlag ? 0.5f : 1.0f;
    placeLabel (loadLabel, loadButton, static_cast<float> (w * 0.5));
    placeLabel (saveLabel, saveButton, static_cast<float> (w * 0.5));
    placeLabel (prevLabel, prevButton, static_cast<float> (w * 0.1) * narrow);
    placeLabel (nextLabel, nextButton, static_cast<float> (w * 0.1) * narrow);
    placeLabel (initLabel, initButton, static_cast<float> (w * 0.06) * narrow);

    // The info and settings buttons are three quarters of a patch button's side, centred 0.7 g in
    // from the right edge. With w 1000 and g 30, the centre is at local x 979.
    const auto small = toPixels (static_cast<float> (side) * 0.75f);
    const auto cx = toPixels (static_cast<float> (getX() + w) - 0.7f * g);

    // The settings button is laid out even when it is not shown.
    for (auto [button, y] : { std::pair { &infoButton, 0.35f }, std::pair { &settingsButton, 0.77f } })
    {
        button->setSize (small, small);
        button->setTypeface (getPanelTypeface().withHeight (0.8f * static_cast<float> (small)));
        button->setCentrePosition (cx - getX(), toPixels (static_cast<float> (h) * y));
    }
}
