#include "WyxAudioProcessorEditor.h"

#include "core/ColourStrings.h"
#include "core/DataFolders.h"
#include "core/GuiSettings.h"
#include "gui/editor/AudioMidiSettingsDialog.h"
#include "gui/editor/EditorWindowSize.h"

namespace
{
const juce::Identifier pluginPropertiesType { "PLUGINPROPERTIES" };
const juce::Identifier presetType { "PRESET" };
const juce::Identifier pluginWidthId { "pluginWidth" };
const juce::Identifier pluginHeightId { "pluginHeight" };
const juce::Identifier currentTabId { "currentTab" };
const juce::Identifier flipId { "flip" };
const juce::Identifier extendId { "extend" };
const juce::Identifier presetNameId { "presetName" };

// Sizes and positions are truncated toward zero to whole pixels.
int toPixels (double v) { return static_cast<int> (v); }
} // namespace

WyxAudioProcessorEditor::WyxAudioProcessorEditor (WyxAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      wyxProcessor (p),
      valueTreeState (p.parameters),
      undoManager (p.undoManager),
      infoView (juce::AudioProcessor::getWrapperTypeDescription (p.wrapperType)),
      moduleView (p.parameters, &p.undoManager),
      topPanel (p.parameters, &p.undoManager, &moduleView, p.isStandalone())
{
    valueTreeState.state.addListener (this);
    wyxProcessor.editorOpen.exchange (true);
    wyxProcessor.addActionListener (this);
    setLookAndFeel (&lookAndFeel);

    auto properties = getPluginProperties();
    currentTab = static_cast<int> (properties.getProperty (currentTabId, 0));
    extend = static_cast<bool> (properties.getProperty (extendId, false));
    flip = static_cast<bool> (properties.getProperty (flipId, false));

    setResizable (false, true);
    setAspectRatio (EditorWindowSize::referenceAspectRatio (extend));
    moduleView.frontPanel->extendedView = extend;
    moduleView.rearPanel->extendedView = extend;
    topPanel.patchNameDisplay.setProcessor (&wyxProcessor);

    addAndMakeVisible (moduleView);
    addChildComponent (infoView);
    installCallbacks();
    moduleView.selectBothTabs();
    topPanel.referenceHeight = topPanelHeight;
    topPanel.addActionListener (this);
    addAndMakeVisible (topPanel);
    topPanel.bindTempoDisplay();
    showPresetName();

    const auto settings = GuiSettings::fromProperties (properties);
    setSize (settings.pluginWidth, settings.pluginHeight);
    resized();
    topPanel.resized();
    registerCommands();
    wyxProcessor.setLearnableControls (collectControls());
    startTimer (timerIntervalMs);
}

juce::Array<MidiLearnControl*> WyxAudioProcessorEditor::collectControls() const
{
    juce::Array<MidiLearnControl*> controls;

    for (const auto* list : { &moduleView.frontPanel->knobs, &moduleView.frontPanel->switches,
                              &moduleView.rearPanel->knobs, &moduleView.rearPanel->switches })
        for (auto* control : *list)
            controls.add (control);

    return controls;
}

WyxAudioProcessorEditor::~WyxAudioProcessorEditor()
{
    wyxProcessor.editorOpen.exchange (false);
    wyxProcessor.releaseLearnableControls();
    valueTreeState.state.removeListener (this);
    wyxProcessor.removeActionListener (this);
    stopTimer();
    removeKeyListener (commandManager.getKeyMappings());
    setLookAndFeel (nullptr);
}

void WyxAudioProcessorEditor::installCallbacks()
{
    moduleView.flipButton.clickCallback = [this] (float v) { onFlipClicked (v); };
    moduleView.extendButton.clickCallback = [this] (float v) { onExtendClicked (v); };
    moduleView.undoButton.clickCallback = [this] (float v) { onUndoClicked (v); };
    moduleView.redoButton.clickCallback = [this] (float v) { onRedoClicked (v); };
    moduleView.ccButton.clickCallback = [this] (float v) { onMidiLearnClicked (v); };
    moduleView.frontPanel->testNoteButton.clickCallback = [this] (float v) { wyxProcessor.playTestNote (v); };
    topPanel.saveButton.clickCallback = [this] (float v) { onSaveClicked (v); };
    topPanel.initButton.clickCallback = [this] (float v) { onInitClicked (v); };
    topPanel.infoButton.clickCallback = [this] (float v) { onInfoClicked (v); };
    topPanel.settingsButton.clickCallback = [this] (float v) { onSettingsClicked (v); };
}

void WyxAudioProcessorEditor::registerCommands()
{
    commandManager.registerAllCommandsForTarget (&topPanel);
    // The top panel answers the commands whichever control has the keyboard focus.
    commandManager.setFirstCommandTarget (&topPanel);
    addKeyListener (commandManager.getKeyMappings());
}

juce::ValueTree WyxAudioProcessorEditor::getPluginProperties()
{
    return valueTreeState.state.getOrCreateChildWithName (pluginPropertiesType, nullptr);
}

void WyxAudioProcessorEditor::setAspectRatio (double ratio)
{
    aspectRatio = static_cast<float> (ratio);
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (juce::jmax (0.0, ratio));
}

void WyxAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (colourFromHexString ("EAE2D6"));
}

//==============================================================================
void WyxAudioProcessorEditor::resized()
{
    auto properties = getPluginProperties();
    properties.setProperty (pluginWidthId, getWidth(), nullptr);
    properties.setProperty (pluginHeightId, getHeight(), nullptr);
    layoutPanels();
}

juce::Rectangle<int> WyxAudioProcessorEditor::instrumentArea() const
{
    return getLocalBounds().getProportion (juce::Rectangle<float> (0.0f, topPanelHeight / normalHeight, 1.0f,
                                                                   moduleHeight / normalHeight));
}

void WyxAudioProcessorEditor::layoutPanels()
{
    topPanel.setBoundsRelative (0.0f, 0.0f, 1.0f, topPanelHeight / normalHeight);
    moduleView.flipButton.setValue (flip ? 1.0f : 0.0f);
    moduleView.extendButton.setValue (extend ? 1.0f : 0.0f);
    moduleView.extendLabel.setVisible (true);

    const auto w = getWidth(), h = getHeight();
    infoView.setSize (toPixels (w * (extend ? 0.23 : 0.46)), toPixels (h * 0.4));
    infoView.setCentrePosition (toPixels (w * 0.5), toPixels (h * 0.5));

    if (extend)
        layoutExtendedView();
    else
        layoutNormalView();

    clampWindowSize();
}

void WyxAudioProcessorEditor::layoutExtendedView()
{
    topPanel.extendFlag = true;
    const auto area = instrumentArea();
    moduleView.setBounds (area.getProportion (juce::Rectangle<float> (sidePanelWidth / extendedWidth, 0.0f,
                                                                      2 * moduleWidth / extendedWidth, 1.0f)));
    auto& front = *moduleView.frontPanel;
    auto& rear = *moduleView.rearPanel;
    front.setBoundsRelative (0.0f, 0.0f, 0.5f, 1.0f);
    moduleView.addAndMakeVisible (rear);
    rear.setBoundsRelative (0.5f, 0.0f, 0.5f, 1.0f);
    rear.toBack();
    front.setVisible (true);
    moduleView.flipLabel.setVisible (false);
    moduleView.flipButton.setVisible (false);

    const auto mw = moduleView.getWidth(), mh = moduleView.getHeight();
    moduleView.extendButton.setTransform ({});
    moduleView.extendButton.setTopLeftPosition (toPixels (mw * 0.504), toPixels (mh * 0.005));
    moduleView.extendLabel.setVisible (false);
    front.extendedView = rear.extendedView = true;
}

void WyxAudioProcessorEditor::layoutNormalView()
{
    topPanel.extendFlag = false;
    setFlip (flip ? 1 : 0);
    const auto area = instrumentArea();
    moduleView.setBounds (area.getProportion (juce::Rectangle<float> (sidePanelWidth / normalWidth, 0.0f,
                                                                      moduleWidth / normalWidth, 1.0f)));
    // The module view's own layout puts FLIP, EXTEND and the small buttons of the normal view.
    moduleView.resized();
    moduleView.flipLabel.setVisible (true);
    moduleView.flipButton.setVisible (true);
    moduleView.frontPanel->extendedView = moduleView.rearPanel->extendedView = false;
}

void WyxAudioProcessorEditor::clampWindowSize()
{
    if (const auto size = EditorWindowSize::clampedSize (extend, getWidth()))
        setSize (size->x, size->y);
}

void WyxAudioProcessorEditor::setFlip (int tab)
{
    auto properties = getPluginProperties();
    properties.setProperty (flipId, tab, nullptr);
    properties.setProperty (currentTabId, tab, nullptr);
    moduleView.setCurrentTabIndex (tab);
}

void WyxAudioProcessorEditor::setNormalLayout (bool fromState)
{
    auto properties = getPluginProperties();
    properties.setProperty (extendId, extend, nullptr);

    if (fromState)
    {
        const auto settings = GuiSettings::fromProperties (properties);
        setSize (settings.pluginWidth, settings.pluginHeight);
    }
    else
    {
        properties.setProperty (pluginWidthId, toPixels (getWidth() * 0.5), nullptr);
        setSize (toPixels (getWidth() * 0.5), getHeight());
    }

    topPanel.extendFlag = false;
    topPanel.resized();
    setFlip (currentTab);
    moduleView.selectBothTabs();
    moduleView.setCurrentTabIndex (currentTab);
}

void WyxAudioProcessorEditor::setExtendedLayout (bool fromState)
{
    auto properties = getPluginProperties();
    properties.setProperty (extendId, extend, nullptr);
    currentTab = moduleView.getCurrentTabIndex();

    if (fromState)
    {
        const auto settings = GuiSettings::fromProperties (properties);
        setSize (settings.pluginWidth, settings.pluginHeight);
    }
    else
    {
        properties.setProperty (pluginWidthId, getWidth() * 2, nullptr);
        setSize (getWidth() * 2, getHeight());
    }
}

void WyxAudioProcessorEditor::applyPluginProperties()
{
    auto properties = getPluginProperties();
    currentTab = static_cast<int> (properties.getProperty (currentTabId, 0));
    extend = static_cast<bool> (properties.getProperty (extendId, false));
    flip = static_cast<bool> (properties.getProperty (flipId, false));
    setAspectRatio (EditorWindowSize::aspectRatio (extend));
    setResizable (true, true);

    if (extend)
        setExtendedLayout (true);
    else
        setNormalLayout (true);

    layoutPanels();
    topPanel.extendFlag = extend;
    topPanel.resized();
}

//==============================================================================
void WyxAudioProcessorEditor::onFlipClicked (float v)
{
    flip = v != 0.0f;
    currentTab = static_cast<int> (v);
    setFlip (currentTab);
    topPanel.flipFlag = flip;
}

void WyxAudioProcessorEditor::onExtendClicked (float v)
{
    extend = v != 0.0f;
    setAspectRatio (EditorWindowSize::aspectRatio (extend));

    if (extend)
        setExtendedLayout (false);
    else
        setNormalLayout (false);

    layoutPanels();
    topPanel.extendFlag = extend;
    topPanel.resized();
}

void WyxAudioProcessorEditor::onUndoClicked (float)
{
    if (undoManager.canUndo())
        undoManager.undo();
}

void WyxAudioProcessorEditor::onRedoClicked (float)
{
    if (undoManager.canRedo())
        undoManager.redo();
}

void WyxAudioProcessorEditor::onMidiLearnClicked (float v)
{
    wyxProcessor.setMidiLearnMode (v != 0.0f);
    moduleView.setMidiLearnModeOnControls (v != 0.0f);
    moduleView.clearButton.setVisible (v != 0.0f);
    moduleView.clearLabel.setVisible (v != 0.0f);
}

void WyxAudioProcessorEditor::onInfoClicked (float)
{
    infoView.setVisible (! infoView.isVisible());

    if (infoView.isVisible())
        infoView.toFront (false);
}

void WyxAudioProcessorEditor::onSettingsClicked (float)
{
    if (! juce::JUCEApplicationBase::isStandaloneApp() || wyxProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    if (auto* manager = AudioMidiSettingsDialog::findDeviceManager())
    {
        const auto maxOutputs = wyxProcessor.getBusCount (false) > 0
                                    ? wyxProcessor.getBus (false, 0)->getDefaultLayout().size() : 0;
        const auto maxInputs = wyxProcessor.getBusCount (true) > 0
                                   ? wyxProcessor.getBus (true, 0)->getDefaultLayout().size() : 0;
        AudioMidiSettingsDialog::show (*manager, maxInputs, maxOutputs, wyxProcessor.midiChannel.load(),
                                       [processor = &wyxProcessor] (int id) { processor->setMidiChannel (id); });
    }
}

void WyxAudioProcessorEditor::onInitClicked (float)
{
    wyxProcessor.initialisePatch();
}

//==============================================================================
void WyxAudioProcessorEditor::timerCallback()
{
    pollIndicators();

    if (wyxProcessor.presetChanged.exchange (false))
    {
        showPresetName();
        applyPluginProperties();
    }
}

void WyxAudioProcessorEditor::pollIndicators()
{
    const auto drain = [] (IndicatorFifo& fifo, float current)
    {
        uint8_t value = 0;
        for (auto n = fifo.getNumItems(); n > 0 && fifo.pop (value); --n)
            current = static_cast<float> (value);
        return current;
    };

    // A control is set only when what it shows changes, so an idle editor paints nothing.
    if (const auto lamp = drain (wyxProcessor.noteLampFifo, lastNoteLamp); lamp != lastNoteLamp)
    {
        lastNoteLamp = lamp;
        moduleView.frontPanel->testNoteButton.setValue (lamp);
    }

    drain (wyxProcessor.thirdButtonFifo, 0.0f);
    drain (wyxProcessor.fifthButtonFifo, 0.0f);
}

void WyxAudioProcessorEditor::showPresetName()
{
    const auto preset = valueTreeState.state.getOrCreateChildWithName (presetType, nullptr);
    topPanel.patchNameDisplay.showText (preset.getProperty (presetNameId).toString());
}

void WyxAudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (presetType) && property == presetNameId)
        topPanel.patchNameDisplay.showText (tree.getProperty (presetNameId).toString());
}

void WyxAudioProcessorEditor::actionListenerCallback (const juce::String& message)
{
    const auto head = message.upToFirstOccurrenceOf (",", false, false);
    const auto argument = message.fromFirstOccurrenceOf (",", false, false);

    if (head == "lp" && argument.isNotEmpty())
        loadPatchFromBrowser (juce::File (argument));
    else if (head == "mididrag")
        startMidiDrag (argument.getIntValue());
}

void WyxAudioProcessorEditor::loadPatchFromBrowser (const juce::File& file)
{
    wyxProcessor.updateArpSequenceChoice();
    undoManager.beginNewTransaction();
    wyxProcessor.loadNamedPatch (file);
}

void WyxAudioProcessorEditor::startMidiDrag (int sequence)
{
    // The operating system's drag has to start while the mouse that asked for it is still down.
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;

    const auto file = wyxProcessor.exportArpSequenceAsMidi (sequence);

    if (file.existsAsFile())
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this,
                                                                   [safe = SafePointer (this)]
                                                                   {
                                                                       if (safe != nullptr)
                                                                           safe->onMidiDragFinished();
                                                                   });
}

void WyxAudioProcessorEditor::onMidiDragFinished()
{
    // A sequence dragged out plays in the host: the arpeggiator stops here.
    if (auto* parameter = valueTreeState.getParameter ("arpState"))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (0.0f));
}

void WyxAudioProcessorEditor::onSaveClicked (float)
{
    fileChooser = std::make_unique<juce::FileChooser> ("Select a directory to save your vym preset...",
                                                       juce::File (getUserPatchesFolder()), "*.xml");
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                              [this] (const juce::FileChooser& chooser) { savePresetChosen (chooser.getResult()); });
}

bool WyxAudioProcessorEditor::savePresetChosen (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return false;

    // ".xml" is appended when missing; the patch is renamed only when it was written and read back.
    if (! wyxProcessor.savePatchAs (chosen))
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Could not save the patch",
                                                "The patch could not be written to\n" + chosen.getFullPathName());
        return false;
    }

    showPresetName();
    return true;
}
