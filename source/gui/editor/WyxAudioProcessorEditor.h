#pragma once

/*
    The editor window: the top panel over the instrument area, the info view laid over both,
    the keyboard commands and the window's size and views. The patch commands (LOAD, PREV,
    NEXT, INIT, SAVE) are PatchCommands'.

    It marks the processor's editor-open flag for its lifetime and polls the processor every
    16 ms: the indicator queues (a control is touched only when what it shows changes), and the
    preset-changed flag, after which it shows the patch name and re-reads its size and view from
    "PLUGINPROPERTIES". The window keeps a fixed aspect ratio within the limits of its view
    (EditorWindowSize) and writes every size the musician gives it back to "PLUGINPROPERTIES";
    a size fitted to the screen (by the standalone's window, or in a host by the editor itself)
    is shown but not kept there, a drag of the corner never takes the window past its screen's
    edge, and keeps only what it changed on the screen. While the extended view is shown, "PLUGINPROPERTIES" also keeps the normal size
    EXTEND returns to.
*/

#include "core/WyxAudioProcessor.h"
#include "gui/components/ZDJuce_WYX_DefaultLookAndFeel.h"
#include "gui/editor/ClearMidiCCDialog.h"
#include "gui/editor/EditorAlert.h"
#include "gui/editor/EditorWindowSize.h"
#include "gui/editor/ExternalDropWatch.h"
#include "gui/editor/ModalStackSweep.h"
#include "gui/editor/PatchCommands.h"
#include "gui/components/ZDJuce_WYX_PatchBrowser.h"
#include "gui/editor/ZDJuce_VYM_Container.h"
#include "gui/editor/ZDJuce_VYM_TopPanel.h"
#include "gui/editor/ZDJuce_WYX_InfoView.h"
#include "gui/editor/ZDJuce_WYX_VYM.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <utility>

class WyxAudioProcessorEditor : public juce::AudioProcessorEditor,
                                public juce::ActionListener,
                                private juce::Timer,
                                public juce::ValueTree::Listener
{
    // First, so that it goes last: the dialogs' entries leave the modal stack with the editor.
    ModalStackSweep modalStackSweep;

public:
    explicit WyxAudioProcessorEditor (WyxAudioProcessor& processor);
    ~WyxAudioProcessorEditor() override;

    /** A click anywhere outside the patch browser (and not on LOAD) closes the browser. */
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Lets the window that holds the editor hear the keyboard commands too (see keyWindow). */
    void parentHierarchyChanged() override;
    void actionListenerCallback (const juce::String& message) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Places every panel for the current view, then keeps the size within the view's limits. */
    void layoutPanels();
    void clampWindowSize();
    /** Shows the front (0) or the rear (1) panel in the normal view; writes "flip" and "currentTab". */
    void setFlip (int tab);
    void setNormalLayout (bool fromState);
    void setExtendedLayout (bool fromState);
    /** Re-reads the view and size from "PLUGINPROPERTIES" and lays the window out again. */
    void applyPluginProperties();
    /** Shows the editor at a size that a window which keeps to its screen fitted to it: the size
        the musician chose stays in "PLUGINPROPERTIES", and the view's smallest size gives way
        where the screen has no room for it. */
    void showFittedSize (juce::Point<int> size);
    /** Shows the size the musician chose; in a host, fitted to the screen where it has no room
        for it (showFittedSize), never below the view's smallest size. */
    void showChosenSize (juce::Point<int> size);

    void onFlipClicked (float v);
    void onExtendClicked (float v);
    void onUndoClicked (float v);
    void onRedoClicked (float v);
    void onMidiLearnClicked (float v);
    void onInfoClicked (float v);
    void onSettingsClicked (float v);
    /** Standalone: gives the processor the MIDI channel kept in the application's settings. */
    void restoreMidiChannel();
    void onClearClicked (float v);
    /** Before another patch loads: a running step recording ends unkept and its REC goes off. */
    void endStepRecording();
    void onSeqRecClicked (int sequence, float v);
    /** Lights a REC button while its sequence records and puts it out otherwise. */
    void showRecording (ZDJuce_View& rec, bool recording);
    void setFxLock (int value);
    void setArpLock (bool on);
    /** The end of a sequence's drag out: a drop that a target took switches the arpeggiator off
        (unless ARP LOCK is on). */
    void onMidiDragFinished (bool dropTaken);
    /** Tells that a change of the controller map could not be written to its file, and why. */
    void showMapNotSaved (const juce::String& reason);
    /** The notice of the last controller map change that could not be saved; nullptr when none. */
    EditorAlert* getMapAlert() noexcept { return mapAlert.get(); }

    juce::ValueTree getPluginProperties();
    /** Every MIDI-learnable control of the panels, in the order the controller map relies on. */
    juce::Array<MidiLearnControl*> collectControls() const;

    static constexpr int defaultWidth = 824;
    static constexpr int defaultHeight = 676;
    static constexpr int timerIntervalMs = 16;

    static constexpr float sidePanelWidth = 170.0f;
    static constexpr float moduleWidth = 652.0f;
    static constexpr float topPanelHeight = 60.0f;
    static constexpr float moduleHeight = 614.0f;
    static constexpr int normalWidth = static_cast<int> ((2 * moduleWidth + 2 * sidePanelWidth) / 2);
    static constexpr int normalHeight = static_cast<int> (topPanelHeight + moduleHeight);
    static constexpr int extendedWidth = static_cast<int> (2 * moduleWidth + 2 * sidePanelWidth);

    float aspectRatio = 0.0f;
    int currentTab = 0;
    bool extend = false;
    bool flip = false;

private:
    void timerCallback() override;
    void pollIndicators();
    void pollSequences();
    /** What a sequence's STEP display shows, given the position the processor reported. */
    int shownSequenceStep (int sequence, int reported) const;
    void initialiseControls();
    void createLocks();
    /** The lock lamps and the locked controls as "LOCKS" holds them. */
    void showLocks();
    /** The first editor of a processor loads the patch that "PRESET" names, once. */
    void loadStartUpPatch();
    /** Sets a control to 0 and lets its binding tell the host. */
    static void resetControl (ZDJuce_View& control);
    void setAspectRatio (double ratio);
    /** Takes the view of the extend member: the ratio, the size (from the state, or the width
        doubled or halved) and the layout. */
    void switchView (bool fromState);
    void installCallbacks();
    void registerCommands();
    /** The size the musician chose for the current view, as "PLUGINPROPERTIES" keeps it. */
    juce::Point<int> chosenSize();
    /** Keeps the size just taken in "PLUGINPROPERTIES"; a resized extended view forgets the
        normal size, so that EXTEND then returns to half its width. */
    void keepChosenSize();
    /** The end of a drag of the window's corner: a size the window then shows other than the one
        it started from is kept; one that comes back as it was (a window fitted to its screen
        dragged outward) leaves the kept sizes as they were. */
    void endCornerDrag();
    /** The room the editor has on the screen it is on: the screen's work area less what the
        window around the editor takes. */
    juce::Point<int> screenSpace() const;
    /** The standalone's window, grown past the edge of its screen, moves back onto it. */
    void keepWindowOnScreen();
    /** Takes the window of a plug-in wrapper that held the editor in a host off the screen. */
    void closeHostedWindow();
    /** The instrument area below the top panel, in the editor's coordinates. */
    juce::Rectangle<int> instrumentArea() const;
    /** Sets the front and rear panels' extendedView flags, laying out again a panel whose flag changes. */
    void setPanelsExtendedView (bool extended);
    void layoutExtendedView();
    void layoutNormalView();
    /** The front and rear panels' seam line: share / 614 of the window's height thick. */
    void setSeamThickness (float share);
    /** UNDO, REDO, CC and CLEAR along the module view's foot; spread 0.5 in the extended view. */
    void placeSmallButtons (float spread);
    void startMidiDrag (int sequence);
    void onMidiDragCalledBack (ExternalDropWatch::Outcome outcome);
    /** Undo or redo of the step named stepName; a patch change shows the patch name after it. */
    void stepThroughHistory (const juce::String& stepName, const std::function<void()>& step);

public:
    ZDJuce_WYX_PatchBrowser patchBrowser;

private:
    WyxAudioProcessor& wyxProcessor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::UndoManager& undoManager;
    juce::ApplicationCommandManager commandManager;
    // The top-level component of the window that holds the editor (a host's or the framework's
    // plug-in wrapper) when it is not the editor. A window gives its key presses to the component
    // with the keyboard focus or, while nothing in it has the focus (a window just opened, with
    // the pointer over it), to this component, which the editor's own listener never hears: the
    // command listener is on both.
    juce::Component::SafePointer<juce::Component> keyWindow;
    // The last window that held the editor, also once the editor has been taken out of it.
    juce::Component::SafePointer<juce::Component> holdingWindow;
    ZDJuce_WYX_InfoView infoView;
    // Set on this editor only: every child inherits it, other instances in the process keep theirs.
    ZDJuce_WYX_DefaultLookAndFeel lookAndFeel;
    // The CLEAR confirmation: owned here, so it closes (and clears nothing) when the editor goes.
    std::unique_ptr<ClearMidiCCDialog> clearDialog;
    // The notice of a controller map change that could not be saved.
    std::unique_ptr<EditorAlert> mapAlert;

public:
    ZDJuce_VYM_Container container;
    ZDJuce_WYX_VYM& moduleView;
    ZDJuce_VYM_TopPanel topPanel;
    // LOAD, PREV, NEXT, INIT, SAVE and their alerts; gone before the panels it refers to.
    PatchCommands patchCommands;

    ZDJuce_WYX_InfoView& getInfoView() noexcept { return infoView; }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }

private:
    float lastNoteLamp = 0.0f, lastThird = 0.0f, lastFifth = 0.0f;
    std::array<int, 2> lastSequenceStep { 0, 0 };
    // The window a sequence's external drag started from, until the drop target has finished
    // with it; the platform's drag belongs to that window and ends with it.
    juce::ComponentPeer* midiDragPeer = nullptr;
    std::optional<ExternalDropWatch> midiDragWatch;
    // Set while a size fitted to the screen is being taken, and the fitted size shown.
    bool takingFittedSize = false;
    std::optional<juce::Point<int>> fittedSizeShown;
    // The size shown when a drag of the corner started, until it ends.
    std::optional<juce::Point<int>> cornerDragFrom;
    // Keeps the window's aspect ratio; a size restored through it stays as it was left.
    EditorWindowSize::Constrainer sizeConstrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WyxAudioProcessorEditor)
};
