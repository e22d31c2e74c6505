#include "WyxAudioProcessorEditor.h"

#include "core/ColourStrings.h"
#include "core/GuiSettings.h"
#include "core/LockState.h"
#include "core/NativeFileNames.h"
#include "core/PatchFile.h"
#include "core/PresetState.h"
#include "gui/components/WholePixelImageCache.h"
#include "gui/editor/AudioMidiSettingsDialog.h"
#include "gui/editor/EditorWindowSize.h"
#include "gui/editor/ExternalDropWatch.h"

#include <limits>

namespace
{
// Sizes and positions are truncated toward zero to whole pixels.
int toPixels (double v) { return static_cast<int> (v); }

/** What the platform's file drag is handed for a file. On X11 the strings travel as a
    "text/uri-list", and a bare path is only prefixed with "file://", which gives no valid URI
    once the path holds a space or a "%"; an escaped file URI is passed on as it is. The other
    platforms take paths. */
juce::String dragItemFor (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    return juce::URL (file).toString (false);
   #else
    return file.getFullPathName();
   #endif
}

/** The standalone application's devices and settings; nothing in a plug-in, which registers no
    access and whose processor is not in standalone mode. */
std::optional<AudioMidiSettingsDialog::StandaloneAccess> standaloneAccess (const WyxAudioProcessor& processor)
{
    return processor.isStandalone() ? AudioMidiSettingsDialog::findStandaloneAccess() : std::nullopt;
}
} // namespace

WyxAudioProcessorEditor::WyxAudioProcessorEditor (WyxAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      patchBrowser (p.parameters),
      wyxProcessor (p),
      valueTreeState (p.parameters),
      undoManager (p.undoManager),
      infoView (juce::AudioProcessor::getWrapperTypeDescription (p.wrapperType)),
      container (p.parameters, &p.undoManager),
      moduleView (container.moduleView),
      topPanel (p.parameters, &p.undoManager, &moduleView, p.isStandalone()),
      patchCommands (*this, p, patchBrowser, topPanel, [this] { endStepRecording(); })
{
    patchBrowser.undoManager = &undoManager;
    valueTreeState.state.addListener (this);
    wyxProcessor.editorOpen.exchange (true);
    wyxProcessor.addActionListener (this);
    setLookAndFeel (&lookAndFeel);
    addMouseListener (this, true);

    auto properties = getPluginProperties();
    currentTab = static_cast<int> (properties.getProperty (GuiSettings::Property::currentTab, 0));
    extend = static_cast<bool> (properties.getProperty (GuiSettings::Property::extend, false));
    flip = static_cast<bool> (properties.getProperty (GuiSettings::Property::flip, false));
    topPanel.flipFlag = flip;

    sizeConstrainer.onDragStart = [this] { cornerDragFrom = juce::Point<int> { getWidth(), getHeight() }; };
    sizeConstrainer.onDragEnd = [this] { endCornerDrag(); };
    sizeConstrainer.measureRoomToGrow = [this] { return EditorWindowSize::roomToGrow (*getTopLevelComponent()); };
    setConstrainer (&sizeConstrainer);
    setResizable (false, true);
    setAspectRatio (EditorWindowSize::referenceAspectRatio (extend));
    moduleView.frontPanel->extendedView = extend;
    moduleView.rearPanel->extendedView = extend;
    topPanel.patchNameDisplay.setProcessor (&wyxProcessor);
    container.addActionListener (this);
    container.setTextDisplay (&topPanel.patchNameDisplay);

    addAndMakeVisible (container);
    addChildComponent (infoView);
    installCallbacks();
    moduleView.clearButton.setVisible (false);
    moduleView.clearLabel.setVisible (false);
    moduleView.selectBothTabs();
    topPanel.referenceHeight = topPanelHeight;
    topPanel.addActionListener (this);
    addAndMakeVisible (topPanel);
    initialiseControls();
    patchBrowser.addActionListener (this);
    addChildComponent (patchBrowser);
    loadStartUpPatch();

    if (wyxProcessor.awaitingHostState && wyxProcessor.wrapperType == juce::AudioProcessor::wrapperType_AAX)
        wyxProcessor.loadDefaultPreset();

    patchCommands.showPresetName();

    const auto settings = GuiSettings::fromProperties (properties);
    showChosenSize ({ settings.pluginWidth, settings.pluginHeight });
    resized();
    topPanel.resized();
    registerCommands();
    wyxProcessor.setLearnableControls (collectControls());
    startTimer (timerIntervalMs);
    container.initPressureIndicators();
    container.refreshVelocityDisplays();
    createLocks();
    restoreMidiChannel();

    // What the first editor sets up (the start-up patch, the locks) is no step of the musician's.
    if (wyxProcessor.takeFirstEditorOpening())
        wyxProcessor.startUndoHistory();

    // Captions and pictures draw from images; the rear panel is outside the tree in the normal view.
    for (auto* root : { static_cast<juce::Component*> (&topPanel), static_cast<juce::Component*> (&container),
                        static_cast<juce::Component*> (moduleView.frontPanel.get()),
                        static_cast<juce::Component*> (moduleView.rearPanel.get()) })
        WholePixelImageCache::attachToStaticChildren (*root);
}

void WyxAudioProcessorEditor::loadStartUpPatch()
{
    auto preset = valueTreeState.state.getOrCreateChildWithName (PresetState::type, nullptr);

    if (preset.hasProperty (PresetState::init))
        return;

    // Marked first: a patch that fails to load is not tried again by the next editor.
    preset.setProperty (PresetState::init, true, nullptr);

    // Opening an editor never changes the sound: after a restored state, host automation or any
    // other change the start-up patch stays unloaded.
    if (! wyxProcessor.hasUntouchedStartUpSound())
        return;

    const auto folder = preset.getProperty (PresetState::filePath).toString();

    if (! juce::File::isAbsolutePath (folder))
        return;

    // The name is the file name without its extension, whatever it holds ("~Lead", "v1.2").
    const auto name = preset.getProperty (PresetState::name).toString();
    const auto patch = NativeFileNames::childFile (juce::File (folder), name + PatchFile::extension);
    wyxProcessor.loadPatchFile (NativeFileNames::isRegularFile (patch) ? patch
                                                                       : NativeFileNames::childFile (juce::File (folder), name + ".vym"));
}

void WyxAudioProcessorEditor::initialiseControls()
{
    container.buildAttachments();
    topPanel.bindTempoDisplay();
    moduleView.linkPressureIndicators();
    container.linkAmpPressureIndicators();
}

void WyxAudioProcessorEditor::createLocks()
{
    auto locks = valueTreeState.state.getOrCreateChildWithName (LockState::type, &undoManager);

    for (const auto& id : { LockState::fxLock, LockState::arpLock })
        if (! locks.hasProperty (id))
            locks.setProperty (id, 0, &undoManager);

    showLocks();
}

void WyxAudioProcessorEditor::showLocks()
{
    // The flags read as the processor reads them: what the lamps show is what it honours.
    const auto fx = WyxAudioProcessor::isLockOn (valueTreeState.state, LockState::fxLock);
    const auto arp = WyxAudioProcessor::isLockOn (valueTreeState.state, LockState::arpLock);
    container.setFxLockMarks (fx);
    container.rightSidePanel.fxLockButton.setValue (fx ? 1.0f : 0.0f);
    container.setArpLockMarks (arp);
    container.leftSidePanel.arpLockButton.setValue (arp ? 1.0f : 0.0f);
}

juce::Array<MidiLearnControl*> WyxAudioProcessorEditor::collectControls() const
{
    juce::Array<MidiLearnControl*> controls;

    for (auto* control : container.getLearnableControls())
        controls.add (control);

    return controls;
}

WyxAudioProcessorEditor::~WyxAudioProcessorEditor()
{
    wyxProcessor.releaseLearnableControls();
    wyxProcessor.editorOpen.exchange (false);
    wyxProcessor.releaseLearnableControls();
    valueTreeState.state.removeListener (this);
    wyxProcessor.removeActionListener (this);
    container.removeActionListener (this);
    patchBrowser.removeActionListener (this);
    removeMouseListener (this);
    topPanel.removeActionListener (this);
    stopTimer();
    removeKeyListener (commandManager.getKeyMappings());
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (commandManager.getKeyMappings());
    setLookAndFeel (nullptr);
    closeHostedWindow();
}

void WyxAudioProcessorEditor::closeHostedWindow()
{
    // In a plug-in the editor sits in a component of the format wrapper's: a window of its own
    // inside the host's, which the wrapper destroys after the editor. The VST2 wrapper on Linux
    // lets the host's thread drive the message loop while that component lives, and starts its
    // own message thread again as the component's members go, before its window does. A host
    // that closed the editor while a dialog was open has the editor deleted only as it closes
    // the plug-in, and that thread then painted the window while the host's thread destroyed
    // it. Taken off the screen here, the window goes while the host's thread is the only one
    // that draws. A top-level window of the framework's (the standalone's) is left as it is.
    auto* holder = holdingWindow.getComponent();

    if (holder != nullptr && holder->isOnDesktop() && dynamic_cast<juce::TopLevelWindow*> (holder) == nullptr)
        holder->removeFromDesktop();
}

void WyxAudioProcessorEditor::installCallbacks()
{
    moduleView.flipButton.clickCallback = [this] (float v) { onFlipClicked (v); };
    moduleView.extendButton.clickCallback = [this] (float v) { onExtendClicked (v); };
    moduleView.undoButton.clickCallback = [this] (float v) { onUndoClicked (v); };
    moduleView.redoButton.clickCallback = [this] (float v) { onRedoClicked (v); };
    moduleView.ccButton.clickCallback = [this] (float v) { onMidiLearnClicked (v); };
    moduleView.frontPanel->testNoteButton.clickCallback = [this] (float v) { wyxProcessor.playTestNote (v); };
    moduleView.clearButton.clickCallback = [this] (float v) { onClearClicked (v); };
    auto& left = container.leftSidePanel;
    left.arpLockButton.clickCallback = [this] (float v) { setArpLock (v != 0.0f); };
    container.rightSidePanel.fxLockButton.clickCallback = [this] (float v) { setFxLock (static_cast<int> (v)); };
    left.seq1RecButton.clickCallback = [this] (float v) { onSeqRecClicked (0, v); };
    left.seq2RecButton.clickCallback = [this] (float v) { onSeqRecClicked (1, v); };
    left.restButton.clickCallback = [this] (float v) { if (v == 1.0f) wyxProcessor.recordArpRest(); };
    left.tieButton.clickCallback = [this] (float v) { if (v == 1.0f) wyxProcessor.recordArpTie(); };
    topPanel.loadButton.clickCallback = [this] (float v) { patchCommands.onLoadClicked (v); };
    topPanel.prevButton.clickCallback = [this] (float v) { patchCommands.onPrevClicked (v); };
    topPanel.nextButton.clickCallback = [this] (float v) { patchCommands.onNextClicked (v); };
    patchBrowser.closeButton.clickCallback = [this] (float) { patchCommands.closeBrowser(); };
    topPanel.saveButton.clickCallback = [this] (float v) { patchCommands.onSaveClicked (v); };
    topPanel.initButton.clickCallback = [this] (float v) { patchCommands.onInitClicked (v); };
    topPanel.infoButton.clickCallback = [this] (float v) { onInfoClicked (v); };
    topPanel.settingsButton.clickCallback = [this] (float v) { onSettingsClicked (v); };
}

void WyxAudioProcessorEditor::parentHierarchyChanged()
{
    auto* top = getTopLevelComponent();
    auto* window = top != this ? top : nullptr;

    // Kept when the editor is taken out of it: a wrapper does so just before deleting the editor.
    if (window != nullptr)
        holdingWindow = window;

    if (window == keyWindow.getComponent())
        return;

    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (commandManager.getKeyMappings());

    keyWindow = window;

    if (keyWindow != nullptr)
        keyWindow->addKeyListener (commandManager.getKeyMappings());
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
    return valueTreeState.state.getOrCreateChildWithName (GuiSettings::pluginPropertiesType, nullptr);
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
    const juce::Point<int> size { getWidth(), getHeight() };

    if (takingFittedSize)
    {
        fittedSizeShown = size;
    }
    else if (fittedSizeShown != size)
    {
        fittedSizeShown.reset();

        // A drag of the corner keeps only what it changed on the screen, once it ends.
        if (! cornerDragFrom.has_value())
            keepChosenSize();
    }

    layoutPanels();
}

void WyxAudioProcessorEditor::showFittedSize (juce::Point<int> size)
{
    const juce::ScopedValueSetter<bool> fitted (takingFittedSize, true);
    setSize (size.x, size.y);
    fittedSizeShown = juce::Point<int> { getWidth(), getHeight() };
}

void WyxAudioProcessorEditor::showChosenSize (juce::Point<int> size)
{
    // The standalone's window fits the editor to its screen itself (StandaloneWindow).
    if (! juce::JUCEApplicationBase::isStandaloneApp())
        if (const auto fitted = EditorWindowSize::fittedWithinLimits (extend, size, screenSpace()); fitted != size)
            return showFittedSize (fitted);

    setSize (size.x, size.y);
}

void WyxAudioProcessorEditor::endCornerDrag()
{
    const auto from = std::exchange (cornerDragFrom, std::nullopt);

    if (from.has_value() && *from != juce::Point<int> { getWidth(), getHeight() })
        keepChosenSize();
}

juce::Point<int> WyxAudioProcessorEditor::chosenSize()
{
    const auto properties = getPluginProperties();
    return { static_cast<int> (properties[GuiSettings::Property::pluginWidth]),
             static_cast<int> (properties[GuiSettings::Property::pluginHeight]) };
}

void WyxAudioProcessorEditor::keepChosenSize()
{
    const juce::Point<int> size { getWidth(), getHeight() };
    auto properties = getPluginProperties();

    if (extend && size != chosenSize())
        GuiSettings::normalSizeToProperties (std::nullopt, properties);

    properties.setProperty (GuiSettings::Property::pluginWidth, size.x, nullptr);
    properties.setProperty (GuiSettings::Property::pluginHeight, size.y, nullptr);
}


void WyxAudioProcessorEditor::layoutPanels()
{
    topPanel.setBoundsRelative (0.0f, 0.0f, 1.0f, topPanelHeight / normalHeight);
    container.setBoundsRelative (0.0f, topPanelHeight / normalHeight, 1.0f, moduleHeight / normalHeight);
    moduleView.flipButton.setValue (flip ? 1.0f : 0.0f);
    moduleView.extendButton.setValue (extend ? 1.0f : 0.0f);
    moduleView.extendLabel.setVisible (true);

    const auto w = getWidth(), h = getHeight();
    patchBrowser.setSize (494, 236);
    patchBrowser.setCentrePosition (toPixels (w * 0.5), toPixels (topPanel.getBottom() + 236 * 0.5));
    infoView.setSize (toPixels (w * (extend ? 0.23 : 0.46)), toPixels (h * 0.4));
    infoView.setCentrePosition (toPixels (w * 0.5), toPixels (h * 0.5));

    if (extend)
        layoutExtendedView();
    else
        layoutNormalView();

    clampWindowSize();
}

void WyxAudioProcessorEditor::setPanelsExtendedView (bool extended)
{
    // The panels place their screws by the flag: a panel whose flag changes is laid out again,
    // even where its size stays.
    const auto set = [extended] (auto& panel)
    {
        if (std::exchange (panel.extendedView, extended) != extended)
            panel.resized();
    };
    set (*moduleView.frontPanel);
    set (*moduleView.rearPanel);
}

void WyxAudioProcessorEditor::layoutExtendedView()
{
    setPanelsExtendedView (true);
    topPanel.extendFlag = true;
    auto& left = container.leftSidePanel;
    auto& right = container.rightSidePanel;
    left.extendedView = right.extendedView = true;
    left.resized();
    right.resized();
    moduleView.setBoundsRelative (sidePanelWidth / extendedWidth, 0.0f, 2 * moduleWidth / extendedWidth, 1.0f);
    left.setBoundsRelative (0.0f, 0.0f, sidePanelWidth / extendedWidth, 1.0f);
    right.setBoundsRelative ((2 * moduleWidth + sidePanelWidth) / extendedWidth, 0.0f, sidePanelWidth / extendedWidth, 1.0f);
    left.setVisible (true);
    right.setVisible (true);
    left.hideFxFrame();
    auto& front = *moduleView.frontPanel;
    auto& rear = *moduleView.rearPanel;

    // Both panels side by side, behind the module view's own buttons. The tab shown last (the
    // rear one, when EXTEND comes from the rear view) holds its panel; the other is added here.
    using Placed = std::pair<juce::Component*, float>;

    for (auto [panel, x] : { Placed { &front, 0.0f }, Placed { &rear, 0.5f } })
    {
        moduleView.addAndMakeVisible (panel);
        panel->setBoundsRelative (x, 0.0f, 0.5f, 1.0f);
        panel->toBack();
    }
    moduleView.flipLabel.setVisible (false);
    moduleView.flipButton.setVisible (false);

    const auto mw = moduleView.getWidth(), mh = moduleView.getHeight();
    moduleView.extendButton.setTransform ({});
    moduleView.extendButton.setTopLeftPosition (toPixels (mw * 0.504), toPixels (mh * 0.005));
    moduleView.extendLabel.setVisible (false);
    placeSmallButtons (0.5f);
    setSeamThickness (1.0f);
}

void WyxAudioProcessorEditor::layoutNormalView()
{
    setPanelsExtendedView (false);
    topPanel.extendFlag = false;
    setFlip (flip ? 1 : 0);
    moduleView.setBoundsRelative (sidePanelWidth / normalWidth, 0.0f, moduleWidth / normalWidth, 1.0f);
    auto& left = container.leftSidePanel;
    auto& right = container.rightSidePanel;
    left.extendedView = right.extendedView = false;
    left.resized();
    right.resized();
    // The module view's own layout puts FLIP, EXTEND and the small buttons of the normal view.
    moduleView.resized();
    moduleView.flipLabel.setVisible (true);
    moduleView.flipButton.setVisible (true);
    placeSmallButtons (1.0f);
    left.showFxSection();
    setSeamThickness (2.0f);
}

void WyxAudioProcessorEditor::setSeamThickness (float share)
{
    // The line between the front and rear panels grows with the window: share / 614 of its
    // height, on every layout. Each panel draws it on its own edge and shows half of it.
    const auto thickness = static_cast<float> (getHeight()) * share / moduleHeight;
    moduleView.frontPanel->separatorStroke.setStrokeThickness (thickness);
    moduleView.rearPanel->separatorStroke.setStrokeThickness (thickness);
}

void WyxAudioProcessorEditor::placeSmallButtons (float spread)
{
    const auto mw = static_cast<float> (moduleView.getWidth()), mh = static_cast<float> (moduleView.getHeight());
    const std::tuple<juce::Label*, ZDJuce_WYX_Button*, float> items[] = {
        { &moduleView.undoLabel, &moduleView.undoButton, 0.075f }, { &moduleView.redoLabel, &moduleView.redoButton, 0.13f },
        { &moduleView.ccLabel, &moduleView.ccButton, 0.185f }, { &moduleView.clearLabel, &moduleView.clearButton, 0.24f },
    };

    for (auto [label, button, f] : items)
    {
        const auto x = toPixels (mw * f * spread);
        label->setCentrePosition (x, toPixels (mh * 0.982));
        button->setCentrePosition (x, toPixels (mh * 0.945));
    }
}

void WyxAudioProcessorEditor::clampWindowSize()
{
    // A size fitted to a small screen may be below the view's smallest.
    if (fittedSizeShown.has_value())
        return;

    if (const auto size = EditorWindowSize::clampedSize (extend, getWidth()))
        setSize (size->x, size->y);
}

void WyxAudioProcessorEditor::setFlip (int tab)
{
    auto properties = getPluginProperties();
    properties.setProperty (GuiSettings::Property::flip, tab, nullptr);
    properties.setProperty (GuiSettings::Property::currentTab, tab, nullptr);
    moduleView.setCurrentTabIndex (tab);

    // In the normal view one side panel shows, left of the module: the left one with the front
    // panel, the right one with the rear panel.
    auto& left = container.leftSidePanel;
    auto& right = container.rightSidePanel;
    left.flipped = tab != 0;
    left.resized();
    constexpr float sideShare = sidePanelWidth / 824.0f;
    juce::Component& shown = tab != 0 ? static_cast<juce::Component&> (right) : left;
    juce::Component& hidden = tab != 0 ? static_cast<juce::Component&> (left) : right;
    shown.setBoundsRelative (0.0f, 0.0f, sideShare, 1.0f);
    hidden.setBounds ({});
}

void WyxAudioProcessorEditor::setNormalLayout (bool fromState)
{
    auto properties = getPluginProperties();
    properties.setProperty (GuiSettings::Property::extend, extend, nullptr);

    if (fromState)
    {
        const auto settings = GuiSettings::fromProperties (properties);
        showChosenSize ({ settings.pluginWidth, settings.pluginHeight });
    }
    else
    {
        // Back to the normal size EXTEND came from, kept across restarts; half the extended
        // width when the musician has resized the extended view (or a file kept none).
        const auto extended = chosenSize();
        auto normal = juce::Point<int> { toPixels (extended.x * 0.5), extended.y };

        if (const auto kept = GuiSettings::normalSizeFromProperties (properties))
            normal = { kept->width, kept->height };

        GuiSettings::normalSizeToProperties (std::nullopt, properties);
        properties.setProperty (GuiSettings::Property::pluginWidth, normal.x, nullptr);
        properties.setProperty (GuiSettings::Property::pluginHeight, normal.y, nullptr);
        showChosenSize (normal);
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
    properties.setProperty (GuiSettings::Property::extend, extend, nullptr);
    currentTab = moduleView.getCurrentTabIndex();

    if (fromState)
    {
        const auto settings = GuiSettings::fromProperties (properties);
        showChosenSize ({ settings.pluginWidth, settings.pluginHeight });
    }
    else
    {
        // Twice the normal width the musician chose, kept for a screen with room for it; where
        // this one has none, the view is shown fitted to it.
        const auto chosen = chosenSize();
        const auto normal = GuiSettings::NormalSize { chosen.x, chosen.y }.clamped();
        const juce::Point<int> extended { normal.width * 2, normal.height };
        properties.setProperty (GuiSettings::Property::pluginWidth, extended.x, nullptr);
        properties.setProperty (GuiSettings::Property::pluginHeight, extended.y, nullptr);
        GuiSettings::normalSizeToProperties (normal, properties);
        showChosenSize (extended);
    }
}

juce::Point<int> WyxAudioProcessorEditor::screenSpace() const
{
    const auto* window = getTopLevelComponent();
    const auto area = EditorWindowSize::workArea (*window);

    if (! area.has_value())
        return { std::numeric_limits<int>::max(), std::numeric_limits<int>::max() };

    // The window around the editor (a host's, or the standalone's with its title bar) takes its
    // share: its own components around the editor, besides its frame.
    return juce::Point<int> { area->getWidth(), area->getHeight() }
         - juce::Point<int> { window->getWidth() - getWidth(), window->getHeight() - getHeight() };
}

void WyxAudioProcessorEditor::applyPluginProperties()
{
    auto properties = getPluginProperties();
    currentTab = static_cast<int> (properties.getProperty (GuiSettings::Property::currentTab, 0));
    extend = static_cast<bool> (properties.getProperty (GuiSettings::Property::extend, false));
    flip = static_cast<bool> (properties.getProperty (GuiSettings::Property::flip, false));
    topPanel.flipFlag = flip;
    setResizable (true, true);
    switchView (true);
}

void WyxAudioProcessorEditor::switchView (bool fromState)
{
    setAspectRatio (EditorWindowSize::aspectRatio (extend));

    if (extend)
        setExtendedLayout (fromState);
    else
        setNormalLayout (fromState);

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
    switchView (false);
    keepWindowOnScreen();
}

void WyxAudioProcessorEditor::keepWindowOnScreen()
{
    // Only the standalone's own window is the instrument's to move; a host places its windows.
    if (! juce::JUCEApplicationBase::isStandaloneApp())
        return;

    auto* window = getTopLevelComponent();

    if (window == this || ! window->isOnDesktop())
        return;

    const auto area = EditorWindowSize::workArea (*window);

    if (! area.has_value())
        return;

    // A window grown past the screen's edge moves back, so that its resize corner stays in reach.
    const auto bounds = window->getBounds();

    if (const auto moved = bounds.constrainedWithin (*area); moved.getPosition() != bounds.getPosition())
        window->setTopLeftPosition (moved.getPosition());
}

void WyxAudioProcessorEditor::onUndoClicked (float)
{
    if (undoManager.canUndo())
        stepThroughHistory (undoManager.getUndoDescription(), [this] { undoManager.undo(); });
}

void WyxAudioProcessorEditor::onRedoClicked (float)
{
    if (undoManager.canRedo())
        stepThroughHistory (undoManager.getRedoDescription(), [this] { undoManager.redo(); });
}

void WyxAudioProcessorEditor::stepThroughHistory (const juce::String& stepName, const std::function<void()>& step)
{
    // A patch change undone or redone: its values do not cover the name. A step recording ends
    // only when the step changes the sequence being recorded (the processor sees to it; REC
    // follows).
    const auto patchChange = stepName == WyxAudioProcessor::patchChangeStep;

    if (patchChange)
        wyxProcessor.markPatchChange();

    wyxProcessor.stepThroughHistory (step);

    if (patchChange)
        patchCommands.showPresetName();
}

void WyxAudioProcessorEditor::onMidiLearnClicked (float v)
{
    wyxProcessor.setMidiLearnMode (v != 0.0f);
    container.setMidiLearnModeOnControls (v != 0.0f);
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
    if (const auto access = standaloneAccess (wyxProcessor))
    {
        const auto [maxInputs, maxOutputs] = AudioMidiSettingsDialog::maxChannels (wyxProcessor, access->configuredChannels);
        // The kept channel is the one asked for, also before a running device has handed it on.
        const auto channel = AudioMidiSettingsDialog::keptMidiChannel (*access).value_or (wyxProcessor.midiChannel.load());
        AudioMidiSettingsDialog::show (*access, maxInputs, maxOutputs, channel,
                                       [processor = &wyxProcessor] (int id) { processor->setMidiChannel (id); });
    }
}

void WyxAudioProcessorEditor::restoreMidiChannel()
{
    if (const auto access = standaloneAccess (wyxProcessor))
        if (const auto channel = AudioMidiSettingsDialog::keptMidiChannel (*access);
            channel.has_value() && *channel != wyxProcessor.midiChannel.load())
            wyxProcessor.setMidiChannel (*channel + 1);
}

void WyxAudioProcessorEditor::onClearClicked (float)
{
    clearDialog = std::make_unique<ClearMidiCCDialog> (*this, wyxProcessor);
}

void WyxAudioProcessorEditor::onSeqRecClicked (int sequence, float v)
{
    auto& left = container.leftSidePanel;
    auto& other = sequence == 0 ? left.seq2RecButton : left.seq1RecButton;

    if (v == 1.0f && other.getParameterValue() != 0.0f)
        resetControl (other);

    wyxProcessor.selectArpSequence (sequence, static_cast<int> (v), true, false);
}

void WyxAudioProcessorEditor::resetControl (ZDJuce_View& control)
{
    control.setValue (0.0f);
    control.sendActionMessage ({});
}

void WyxAudioProcessorEditor::setFxLock (int value)
{
    const ParameterUndoManager::Edit edit { &undoManager };
    auto locks = valueTreeState.state.getOrCreateChildWithName (LockState::type, &undoManager);
    locks.setProperty (LockState::fxLock, value, &undoManager);
}

void WyxAudioProcessorEditor::setArpLock (bool on)
{
    const ParameterUndoManager::Edit edit { &undoManager };
    auto locks = valueTreeState.state.getOrCreateChildWithName (LockState::type, &undoManager);
    locks.setProperty (LockState::arpLock, on, &undoManager);
}

void WyxAudioProcessorEditor::endStepRecording()
{
    wyxProcessor.updateArpSequenceChoice();

    for (auto* rec : { &container.leftSidePanel.seq1RecButton, &container.leftSidePanel.seq2RecButton })
        if (rec->getParameterValue() != 0.0f)
            resetControl (*rec);
}

void WyxAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.originalComponent == &topPanel.loadButton)
        return;

    if (patchBrowser.getBounds().contains (event.getEventRelativeTo (this).getPosition()))
        return;

    if (patchBrowser.isVisible() || topPanel.loadButton.getParameterValue() != 0.0f)
        patchCommands.closeBrowser();
}

//==============================================================================
void WyxAudioProcessorEditor::timerCallback()
{
    pollIndicators();

    // A restored state (on any thread) replaced the whole tree: everything read from it is read again.
    if (wyxProcessor.presetChanged.exchange (false))
    {
        showLocks();
        container.leftSidePanel.followArpExtend();
        patchCommands.showPresetName();
        const auto preset = valueTreeState.state.getOrCreateChildWithName (PresetState::type, nullptr);
        const auto folder = preset.getProperty (PresetState::filePath).toString();

        if (juce::File::isAbsolutePath (folder))
            patchBrowser.presetList.setDirectory (juce::File (folder), false, true);

        patchBrowser.presetIndex = static_cast<int> (preset.getProperty (PresetState::index, 0));
        patchBrowser.followPresetState();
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

    auto& left = container.leftSidePanel;

    for (auto [fifo, last, button] : { std::tuple { &wyxProcessor.thirdButtonFifo, &lastThird, &left.arpThirdButton },
                                       std::tuple { &wyxProcessor.fifthButtonFifo, &lastFifth, &left.arpFifthButton } })
        if (const auto v = drain (*fifo, *last); v != *last)
        {
            *last = v;
            button->setValue (v);
        }

    pollSequences();
}

void WyxAudioProcessorEditor::pollSequences()
{
    auto& left = container.leftSidePanel;
    ZDJuce_Display* displays[] = { &left.seq1StepDisplay, &left.seq2StepDisplay };
    ZDJuce_WYX_Button* recButtons[] = { &left.seq1RecButton, &left.seq2RecButton };

    for (size_t i = 0; i < 2; ++i)
    {
        const auto step = wyxProcessor.sequencePosition[i].load();

        if (step != lastSequenceStep[i])
        {
            lastSequenceStep[i] = step;

            if (step < 0 && recButtons[i]->getParameterValue() != 0.0f)
                resetControl (*recButtons[i]);
        }

        if (wyxProcessor.sequenceFinished[i].exchange (false))
            resetControl (*recButtons[i]);

        showRecording (*recButtons[i], wyxProcessor.getRecordingSequence() == static_cast<int> (i));

        // Unchanged values do not repaint.
        displays[i]->setValue (static_cast<float> (shownSequenceStep (static_cast<int> (i), step)));
    }
}

void WyxAudioProcessorEditor::showRecording (ZDJuce_View& rec, bool recording)
{
    // REC is lit while its sequence records, however the recording began or ended (a host's
    // restore on its own thread among them), and a lit REC ends it even under ARP LOCK.
    if ((rec.getParameterValue() != 0.0f) != recording)
    {
        if (recording)
            rec.setValue (1.0f);
        else
            resetControl (rec);
    }

    rec.setLocked (wyxProcessor.arpLock.load() && ! recording);
}

int WyxAudioProcessorEditor::shownSequenceStep (int sequence, int reported) const
{
    // While recording: the steps recorded so far (a full sequence reports -1).
    if (wyxProcessor.getRecordingSequence() == sequence)
        return reported < 0 ? SequenceStore::maxSteps : reported;

    // While the arpeggiator plays the sequence: the step playing.
    if (reported > 0)
        return reported;

    // Otherwise: how many steps the sequence holds.
    return wyxProcessor.sequenceStore.getStepCount (sequence);
}

void WyxAudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The processor follows "LOCKS" itself; the editor shows the marks and the lock buttons.
    if (tree.hasType (LockState::type) && (property == LockState::fxLock || property == LockState::arpLock))
        showLocks();

    if (tree.hasType (PresetState::type) && property == PresetState::name)
        topPanel.patchNameDisplay.showText (tree.getProperty (PresetState::name).toString());

    // Undo and redo move the position PREV and NEXT step from, as a load does.
    if (tree.hasType (PresetState::type) && property == PresetState::index)
        patchBrowser.presetIndex = static_cast<int> (tree.getProperty (PresetState::index));

    if (tree.hasType (PresetState::type) && property == PresetState::filePath)
        if (const auto folder = tree.getProperty (PresetState::filePath).toString(); juce::File::isAbsolutePath (folder))
            patchBrowser.presetList.setDirectory (juce::File (folder), false, true);

    // The position is the patch's file, wherever its folder lists it by then.
    if (tree.hasType (PresetState::type)
        && (property == PresetState::index || property == PresetState::filePath || property == PresetState::fileName || property == PresetState::name))
        patchBrowser.followPresetState();
}

void WyxAudioProcessorEditor::actionListenerCallback (const juce::String& message)
{
    const auto head = message.upToFirstOccurrenceOf (",", false, false);
    const auto argument = message.fromFirstOccurrenceOf (",", false, false);

    if (head == "lp" && argument.isNotEmpty())
        patchCommands.loadPatchAsOneStep (juce::File (argument));
    else if (head == "mididrag")
        startMidiDrag (argument.getIntValue());
    else if (head == WyxAudioProcessor::mapNotSavedMessage)
        showMapNotSaved (argument);
}

void WyxAudioProcessorEditor::showMapNotSaved (const juce::String& reason)
{
    mapAlert = std::make_unique<EditorAlert> (*this, "Could not save the MIDI CC mappings",
                                              "The change could not be written to\n" + wyxProcessor.midiCCFile.getFullPathName()
                                                  + "\n" + reason + "\nIt applies to this VYM until it closes.",
                                              juce::MessageBoxIconType::WarningIcon, juce::StringArray ("OK"));
}

void WyxAudioProcessorEditor::startMidiDrag (int sequence)
{
    // The operating system's drag has to start while the mouse that asked for it is still down.
    // The request arrives as a message after the drag event, so the button is asked for now, not
    // as the last event left it. While an earlier drop is still being taken in, its file is left
    // alone; a drag ends with the window it started from. A drop whose target went away before
    // it answered was not taken, and this press starts the next drag.
    if (midiDragPeer != nullptr && midiDragPeer == getPeer())
    {
        if (! midiDragWatch || ! midiDragWatch->abandonIfTargetIsGone())
            return;

        onMidiDragFinished (false);
    }

    auto* peer = getPeer();

    if (peer == nullptr || ! juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        return;

    // A sequence without steps offers nothing to drag.
    const auto file = wyxProcessor.exportArpSequenceAsMidi (sequence);

    if (! file.existsAsFile())
        return;

    const ExternalDropWatch dropWatch (*peer);
    const auto started = juce::DragAndDropContainer::performExternalDragDropOfFiles (
        { dragItemFor (file) }, false, this,
        [safe = SafePointer (this), dropWatch]
        {
            if (safe != nullptr)
                safe->onMidiDragCalledBack (dropWatch.outcome());
        });
    midiDragPeer = started ? peer : nullptr;
    midiDragWatch = dropWatch;
}

void WyxAudioProcessorEditor::onMidiDragCalledBack (ExternalDropWatch::Outcome outcome)
{
    // The platform may call back before the target has answered the drop, and again once it
    // has; the drag is over once, with its own drop's answer.
    if (midiDragPeer == nullptr || outcome == ExternalDropWatch::Outcome::awaitingAnswer)
        return;

    onMidiDragFinished (outcome == ExternalDropWatch::Outcome::taken);
}

void WyxAudioProcessorEditor::onMidiDragFinished (bool dropTaken)
{
    midiDragPeer = nullptr;

    // Let go where nothing took the file: the sequence plays here as before.
    if (! dropTaken)
        return;

    // ARP LOCK promises that nothing changes the arpeggiator: it keeps playing.
    if (WyxAudioProcessor::isLockOn (valueTreeState.state, LockState::arpLock))
        return;

    auto* parameter = valueTreeState.getParameter ("arpState");

    if (parameter == nullptr || parameter->getValue() == parameter->convertTo0to1 (0.0f))
        return;

    // A sequence dropped elsewhere plays there: the arpeggiator stops here, as an undo step of
    // its own.
    const ParameterUndoManager::Edit edit { &undoManager };
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (0.0f));
    parameter->endChangeGesture();
}
