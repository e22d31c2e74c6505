/*
 * Drives the left side panel through its public controls and checks several things: the parameter
 * IDs it binds and offers for MIDI learn, its pixel bounds in the normal and arpeggiator-extended
 * layouts, which frames each view shows, the messages it relays to action listeners, lock marks,
 * learn mode and rendered snapshots. A fixture builds a fresh parameter set and panel for each
 * test and sizes the panel to the reference side-panel size. The extend state is stored as the
 * arpExtend property under PLUGINPROPERTIES in the parameter tree, and toggleArpExtend writes it.
 * The last test runs a whole editor over an audio rig to follow the two STEP displays while
 * sequences are recorded and played.
 */
#include "ArpRig.h"
#include "PanelTestSupport.h"
#include "gui/editor/WyxAudioProcessorEditor.h"
#include "gui/editor/ZDJuce_VYM_SidePanel_Left.h"

#include <gtest/gtest.h>

#include <set>

using namespace vym::test;

namespace
{
struct LeftPanelFixture : testing::Test
{
    // Setting bounds makes JUCE call resized, so the child controls already sit at their reference
    // positions when each test body starts.
    LeftPanelFixture() { panel.setBounds (0, 0, sidePanelWidth, sidePanelHeight); }

    // Returns a void var while the property has never been written, so callers check isBool before
    // converting it to bool.
    juce::var storedExtend() { return parameters.state.state.getChildWithName ("PLUGINPROPERTIES").getProperty ("arpExtend"); }

    InstrumentParameters parameters;
    // Declared after parameters because members are built in declaration order, so the tree and
    // undo manager it binds to already exist.
    ZDJuce_VYM_SidePanel_Left panel { parameters.state, &parameters.undoManager };
};
} // namespace

TEST_F (LeftPanelFixture, ListsHoldTheBoundControlsAndEveryIDIsAParameter)
{
    // The lists are compared in order: attachmentControls holds every bound control, and
    // learnKnobs and learnOthers split the same eighteen IDs into twelve knobs and six other
    // controls.
    EXPECT_EQ (idsOf (panel.attachmentControls),
               (std::vector<std::string> { "octaveSelect", "controlMode", "arpSwing", "arpState", "arpSyncRate", "arpOctaves",
                                           "arpMode", "arpThird", "arpFifth", "portamentoGlobal", "portamentoVCO2", "vibratoRate",
                                           "vibratoAmount", "delayMix", "reverbLevel", "masterVolume", "vymOnly",
                                           "assignmentMode" }));
    EXPECT_EQ (idsOf (panel.learnKnobs),
               (std::vector<std::string> { "arpSyncRate", "arpOctaves", "arpMode", "arpSwing", "portamentoGlobal", "portamentoVCO2",
                                           "vibratoRate", "vibratoAmount", "delayMix", "reverbLevel", "vymOnly", "masterVolume" }));
    EXPECT_EQ (idsOf (panel.learnOthers),
               (std::vector<std::string> { "octaveSelect", "controlMode", "arpState", "arpThird", "arpFifth", "assignmentMode" }));
    // An ID that the parameter state does not know would leave its control without a parameter,
    // and the check expects there to be none.
    EXPECT_TRUE (unknownIDs (panel.attachmentControls, parameters.state).empty());

    // The REC buttons and step displays carry IDs that are no host parameters: they stay unlisted.
    for (auto* c : std::initializer_list<ZDJuce_View*> { &panel.seq1RecButton, &panel.seq2RecButton, &panel.seq1StepDisplay, &panel.seq2StepDisplay })
    {
        // The streamed ID names the offending control when the check fails.
        EXPECT_EQ (parameters.state.getParameter (c->getParameterID()), nullptr) << c->getParameterID();
        EXPECT_EQ (std::count (panel.attachmentControls.begin(), panel.attachmentControls.end(), c), 0);
    }
}

TEST_F (LeftPanelFixture, GeometryAtTheReferenceHeight)
{
    // Each rectangle is x, y, width, height, written as frame origin plus control centre minus
    // half the size. For example, the octave selector is centred 81 across and 59 down in the
    // keyboard frame at (3, 6), which gives x = 3 + 81 - 77 = 7 and y = 6 + 59 - 22 = 43 for a 154
    // by 45 box.
    expectBoundsInPanel (panel, {
        { "keyboard frame", &panel.keyboardSection, { 3, 6, 163, 108 } },
        { "arpeggiator frame", &panel.arpSection, { 3, 120, 163, 151 } },
        { "portamento frame", &panel.portamentoSection, { 3, 277, 163, 85 } },
        { "vibrato frame", &panel.vibratoSection, { 3, 368, 163, 85 } },
        { "control frame", &panel.fxSection, { 3, 459, 163, 151 } },
        { "octave selector", &panel.octaveSelector, { 3 + 81 - 77, 6 + 59 - 22, 154, 45 } },
        { "control mode switch", &panel.controlModeSwitch, { 3 + 81 - 25, 6 + 94 - 10, 50, 20 } },
        { "arp state knob", &panel.arpStateKnob, { 3 + 44 - 32, 120 + 58 - 32, 64, 64 } },
        { "arp fifth button", &panel.arpFifthButton, { 3 + 118 - 12, 120 + 178 - 12, 25, 25 } },
        { "extend toggle", &panel.arpExtendButton, { 3 + 149 - 12, 120 + 136 - 12, 25, 25 } },
        { "vibrato amount knob", &panel.vibratoAmountKnob, { 3 + 118 - 32, 368 + 58 - 32, 64, 64 } },
        { "master knob", &panel.masterVolumeKnob, { 3 + 118 - 32, 459 + 123 - 32, 64, 64 } },
    });
}

TEST_F (LeftPanelFixture, ExtendedLayoutGeometryAndVisibility)
{
    // Passes while the property is missing or false, and fails only for a stored true.
    EXPECT_FALSE (storedExtend().isBool() && static_cast<bool> (storedExtend()));
    EXPECT_EQ (panel.arpExtendButton.value, 0.0f);
    EXPECT_FALSE (panel.arpSwingKnob.isVisible());
    EXPECT_FALSE (panel.seq1StepDisplay.isVisible());

    // One toggle writes true to the tree and raises the extend button's value to 1.
    panel.toggleArpExtend();
    EXPECT_TRUE (storedExtend().isBool());
    EXPECT_TRUE (static_cast<bool> (storedExtend()));
    EXPECT_EQ (panel.arpExtendButton.value, 1.0f);

    // Extended, the arpeggiator frame grows from 151 to 490 pixels and ends at y = 610, where the
    // control frame ends at the reference height. It now holds the swing, sequence and lock
    // controls.
    expectBoundsInPanel (panel, {
        { "arpeggiator frame", &panel.arpSection, { 3, 120, 163, 490 } },
        { "swing knob", &panel.arpSwingKnob, { 3 + 81 - 32, 120 + 238 - 32, 64, 64 } },
        { "rec 1", &panel.seq1RecButton, { 3 + 44 - 12, 120 + 311 - 12, 25, 25 } },
        { "step display 2", &panel.seq2StepDisplay, { 3 + 130 - 16, 120 + 357 - 16, 32, 32 } },
        { "rest", &panel.restButton, { 3 + 81 - 7, 120 + 348 - 7, 15, 15 } },
        { "midi 2", &panel.seq2DragButton, { 3 + 118 - 12, 120 + 421 - 12, 25, 25 } },
        { "arp lock", &panel.arpLockButton, { 3 + 44 - 7, 120 + 468 - 7, 15, 15 } },
        { "extend toggle", &panel.arpExtendButton, { 3 + 149 - 12, 120 + 476 - 12, 25, 25 } },
    }, true);
    // The frames below the arpeggiator are hidden, and the control frame is pushed past the
    // panel's bottom edge.
    for (auto* frame : { &panel.portamentoSection, &panel.vibratoSection, &panel.assignmentSection })
        EXPECT_FALSE (frame->isVisible());
    EXPECT_GE (panel.fxSection.getY(), panel.getHeight());

    // A second toggle stores false, restores the 151-pixel frame, hides the sequence controls and
    // shows the portamento frame again.
    panel.toggleArpExtend();
    EXPECT_FALSE (static_cast<bool> (storedExtend()));
    EXPECT_EQ (panel.arpSection.getHeight(), 151);
    EXPECT_FALSE (panel.seq1RecButton.isVisible());
    EXPECT_TRUE (panel.portamentoSection.isVisible());
    // The MIDI and ARP LOCK rows stay hidden, also after the panel is resized.
    panel.setBounds (0, 0, 2 * sidePanelWidth, 2 * sidePanelHeight);
    for (auto* c : std::initializer_list<juce::Component*> { &panel.seq1DragButton, &panel.seq2DragButton, &panel.arpLockButton,
                                                             &panel.midi1Label, &panel.arpLockLabel })
        EXPECT_FALSE (c->isVisible());
}

TEST_F (LeftPanelFixture, AStoredExtendedLayoutOpensExtended)
{
    // The property is written before any panel reads it, so only the new panel's constructor can
    // pick it up.
    parameters.state.state.getOrCreateChildWithName ("PLUGINPROPERTIES", nullptr).setProperty ("arpExtend", true, nullptr);
    // No undo manager is passed, so the extend state reaches the panel through the tree alone.
    ZDJuce_VYM_SidePanel_Left reopened (parameters.state, nullptr);
    reopened.setBounds (0, 0, sidePanelWidth, sidePanelHeight);
    EXPECT_TRUE (reopened.arpExtend);
    EXPECT_TRUE (reopened.seq2StepDisplay.isVisible());
}

TEST_F (LeftPanelFixture, AssignmentFrameShowsOnlyInTheRearAndExtendedViews)
{
    // Each case fixes the three layout inputs and the expected outcome. The assignment frame shows
    // when the panel is flipped or in the extended view, but not when the arpeggiator is extended
    // as well.
    struct Case { bool flipped, extendedView, extend, assignmentVisible; int arpHeight; };
    const Case cases[] = {
        { false, false, false, false, 151 },
        { true, false, false, true, 151 },
        { false, true, false, true, 216 },
        { false, true, true, false, 490 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.flipped << c.extendedView << c.extend);
        panel.flipped = c.flipped;
        panel.extendedView = c.extendedView;
        // The test changes arpExtend only through toggleArpExtend, so it toggles only when the
        // current state differs from the case.
        if (panel.arpExtend != c.extend)
            panel.toggleArpExtend();
        // resized runs after the plain field writes so that the layout reflects them.
        panel.resized();
        EXPECT_EQ (panel.assignmentSection.isVisible(), c.assignmentVisible);
        // The assignment frame shares the control frame's row whether it is shown or not.
        EXPECT_EQ (panel.assignmentSection.getY(), panel.fxSection.getY());
        EXPECT_EQ (panel.arpSection.getHeight(), c.arpHeight);
    }
}

TEST_F (LeftPanelFixture, DragButtonsAssignmentAndExtendMessagesArePassedOn)
{
    MessageRecorder recorder;
    panel.addActionListener (&recorder);

    // Extending first lays out the two MIDI drag buttons in the arpeggiator frame.
    panel.toggleArpExtend();
    for (auto* drag : { &panel.seq1DragButton, &panel.seq2DragButton })
    {
        // A press, a drag of 40 pixels each way and a release form one drag gesture. The expected
        // texts mididrag,0 and mididrag,1 carry the sequence index.
        drag->mouseDown (makeMouseEvent (*drag));
        drag->mouseDrag (mouseAt (*drag, { 40.0f, 40.0f }));
        drag->mouseUp (makeMouseEvent (*drag));
    }
    panel.assignmentSwitch.sendActionMessage ("cg,2,-1");
    panel.arpSwingKnob.sendActionMessage ("0.3,-1"); // not listened to
    // Action messages arrive asynchronously, so two rounds are pumped to give a message relayed by
    // the panel a second round to arrive.
    pumpMessages();
    pumpMessages();
    panel.removeActionListener (&recorder);

    Texts heard;
    // Keeping only the mididrag and cg prefixes ignores any other traffic the panel sends while
    // the test runs.
    for (const auto& m : recorder.messages)
        if (m.startsWith ("mididrag") || m.startsWith ("cg"))
            heard.push_back (m.toStdString());
    EXPECT_EQ (heard, (Texts { "mididrag,0", "mididrag,1", "cg,2,-1" }));
    EXPECT_FALSE (recorder.messages.contains ("0.3,-1"));
}

TEST_F (LeftPanelFixture, StepDisplaysIgnoreTheMouseAndLocksMarkTheirControls)
{
    auto& display = panel.seq1StepDisplay;
    // A STEP display starts locked with a ceiling of 32, and dragging it 100 pixels upward leaves
    // its value at 0.
    EXPECT_TRUE (display.locked);
    EXPECT_EQ (display.maxValue, 32.0f);
    display.mouseDown (makeMouseEvent (display));
    display.mouseDrag (mouseAt (display, { 5.0f, -100.0f }));
    display.mouseUp (makeMouseEvent (display));
    EXPECT_EQ (display.value, 0.0f);

    // Together, the arp and FX lock marks reach seven arpeggiator controls and the two effect
    // knobs, listed in attachmentControls order. The four sequence controls outside that list are
    // locked as well.
    panel.setArpLockMarks (true);
    panel.setFxLockMarks (true);
    std::vector<std::string> locked;
    for (auto* c : panel.attachmentControls)
        if (c->locked)
            locked.push_back (c->getParameterID().toStdString());
    EXPECT_EQ (locked, (std::vector<std::string> { "arpSwing", "arpState", "arpSyncRate", "arpOctaves", "arpMode", "arpThird",
                                                   "arpFifth", "delayMix", "reverbLevel" }));
    for (auto* c : std::initializer_list<ZDJuce_View*> { &panel.seq1RecButton, &panel.seq2RecButton, &panel.restButton, &panel.tieButton })
        EXPECT_TRUE (c->locked);
}

TEST_F (LeftPanelFixture, LearnModeReachesBothListsAndTheSelector)
{
    // Learn mode reaches every bound control, knobs and others alike, but not the REC button,
    // which has no host parameter.
    panel.setMidiLearnModeOnControls (true);
    for (auto* c : panel.attachmentControls)
        EXPECT_TRUE (c->midiLearnMode) << c->getParameterID();
    EXPECT_FALSE (panel.seq1RecButton.midiLearnMode);
}

TEST_F (LeftPanelFixture, FxSectionShowAndHide)
{
    // showFxSection brings back the frame and the delay mix knob but leaves vymOnly hidden, so
    // that knob's visibility is decided apart from the frame.
    panel.hideFxFrame();
    EXPECT_FALSE (panel.fxSection.isVisible());
    panel.vymOnlyKnob.setVisible (false);
    panel.delayMixKnob.setVisible (false);
    panel.showFxSection();
    EXPECT_TRUE (panel.fxSection.isVisible());
    EXPECT_TRUE (panel.delayMixKnob.isVisible());
    EXPECT_FALSE (panel.vymOnlyKnob.isVisible());
}

TEST_F (LeftPanelFixture, LabelsLetClicksThrough)
{
    // Extending brings the REC, rest, tie and lock controls into the layout.
    panel.toggleArpExtend();
    // Each of these controls lies under a label (labels are larger than their text).
    for (juce::Component* c : std::initializer_list<juce::Component*> { &panel.arpStateKnob, &panel.seq1RecButton, &panel.restButton,
                                                                        &panel.tieButton, &panel.arpLockButton })
    {
        // Bounds are in the parent's space, so the centre is hit-tested in the parent. A label
        // that caught clicks would be returned there instead of the control.
        auto* parent = c->getParentComponent();
        const auto centre = c->getBounds().getCentre();
        EXPECT_EQ (parent->getComponentAt (centre), c) << dynamic_cast<ZDJuce_View*> (c)->getParameterID();
    }
}

TEST_F (LeftPanelFixture, Snapshots)
{
    // Non-default values make the selector, the arp state knob and the assignment switch render a
    // visible setting.
    parameters.set ("octaveSelect", 3.0f);
    parameters.set ("arpState", 1.0f);
    parameters.set ("assignmentMode", 1.0f);
    // The bindings are held until the end of the test so the controls stay attached while the
    // snapshots are drawn.
    const auto bindings = bindAll (panel.attachmentControls, parameters);
    EXPECT_TRUE (writePanelSnapshots (panel, "side_panel_left"));
    panel.toggleArpExtend();
    // A middle value of 12 and the maximum of 32 give the extended snapshot one partial display
    // and one full display.
    panel.seq1StepDisplay.setValue (12.0f);
    panel.seq2StepDisplay.setValue (32.0f);
    EXPECT_TRUE (writePanelSnapshots (panel, "side_panel_left_extended"));
    panel.toggleArpExtend();
    // The wide learn snapshot matches the editor's extended view with the arpeggiator collapsed.
    panel.extendedView = true;
    panel.hideFxFrame(); // as the editor lays out its extended view
    panel.resized();
    panel.setMidiLearnModeOnControls (true);
    EXPECT_TRUE (writePanelSnapshots (panel, "side_panel_left_wide_learn"));
    expectLearnOverlayColours (panel, panel.vibratoAmountKnob, panel.vibratoRateKnob);
}

TEST (SidePanelLeftSteps, StepShowsTheCountWhileRecordingAndAfterAndThePlayingStep)
{
    // Uses a real processor and editor, so the STEP values come from the editor's poll and not
    // from values the test sets directly.
    ArpRig rig;
    rig.set ("arpSyncRate", 9.0f);   // 1/16 at 120 BPM: a step every 6000 samples
    setDefaultView (rig.p.parameters.state, false, true);
    WyxAudioProcessorEditor editor (rig.p);
    auto& left = editor.container.leftSidePanel;
    ZDJuce_Display* step[] = { &left.seq1StepDisplay, &left.seq2StepDisplay };
    ZDJuce_WYX_Button* rec[] = { &left.seq1RecButton, &left.seq2RecButton };

    // Audio and the editor's poll, a few rounds.
    const auto settle = [&]
    {
        // Six rounds of 64 samples, each followed by slightly more than one timer interval of
        // message pumping, let the audio state change and the editor's timer copy it into the
        // displays.
        for (int i = 0; i < 6; ++i)
        {
            rig.run (64);
            pumpMessages (WyxAudioProcessorEditor::timerIntervalMs + 4);
        }
    };
    const auto shown = [&] { return std::pair { step[0]->value, step[1]->value }; };
    const auto pressRec = [&] (int sequence, bool on)
    {
        // setValue followed by clickCallback mirrors a mouse click: the button shows the new state
        // and its callback handles it.
        rec[sequence]->setValue (on ? 1.0f : 0.0f);
        rec[sequence]->clickCallback (on ? 1.0f : 0.0f);
        settle();
    };
    const auto press = [&] (int note)
    {
        // The key is held for one sample, enough for the sequence to record a single note.
        rig.key (note);
        rig.run (1);
        rig.key (note, false);
        settle();
    };

    // SEQ 2: two notes.
    pressRec (1, true);
    press (62);
    press (65);
    // SEQ 1 shows 0 because nothing has been recorded into it yet.
    EXPECT_EQ (shown(), std::pair (0.0f, 2.0f)) << "while recording SEQ 2";
    pressRec (1, false);
    EXPECT_EQ (shown(), std::pair (0.0f, 2.0f)) << "after recording SEQ 2";

    // SEQ 1: C, C, rest, C, counted as they come; SEQ 2 keeps its count throughout.
    pressRec (0, true);
    std::vector<float> counted;
    for (const int note : { 60, 60, -1, 60 })
    {
        if (note < 0)
        {
            // The rest button adds a step without a key, so the count rises just as it does for a
            // note.
            left.restButton.clickCallback (1.0f);
            settle();
        }
        else
        {
            press (note);
        }

        counted.push_back (step[0]->value);
        EXPECT_EQ (step[1]->value, 2.0f) << "SEQ 2 while SEQ 1 records";
    }

    // Each entry, the rest included, raises the count by one.
    EXPECT_EQ (counted, (std::vector<float> { 1, 2, 3, 4 }));
    pressRec (0, false);
    EXPECT_EQ (shown(), std::pair (4.0f, 2.0f)) << "after recording SEQ 1";

    // Finishing SEQ 1 selected it and switched the arpeggiator on: a held key plays it, and its
    // STEP follows the playing step while SEQ 2's stays.
    ASSERT_EQ (rig.p.parameters.getRawParameterValue ("arpMode")->load(), 6.0f);
    std::set<float> playing, other;
    rig.key (48);
    // 40 rounds of 768 samples run 30720 samples, a little over five steps at 6000 samples each,
    // so all four steps of SEQ 1 come round. The sets record each distinct value seen.
    for (int i = 0; i < 40; ++i)
    {
        rig.run (768);
        pumpMessages (WyxAudioProcessorEditor::timerIntervalMs + 4);
        playing.insert (step[0]->value);
        other.insert (step[1]->value);
    }

    EXPECT_EQ (playing, (std::set<float> { 1, 2, 3, 4 }));
    // SEQ 2 is not playing, so its display keeps the recorded count of 2 throughout.
    EXPECT_EQ (other, std::set<float> { 2 });

    // Once the key is let go the pattern stops, and STEP shows the count again.
    rig.key (48, false);
    settle();
    EXPECT_EQ (shown(), std::pair (4.0f, 2.0f)) << "after playing";
}
