/*
 * Checks the right side panel in the same way as the left one: the IDs it binds and offers for
 * MIDI learn, its bounds at the reference size, how the delay time knobs switch between free and
 * tempo-synced parameters, FX lock marks, learn mode, which messages reach listeners, labels that
 * let clicks through, and snapshots. Each test gets a fresh parameter set and a panel sized to the
 * reference side-panel size. The delay time knobs keep their own IDs while rebindDelayTime swaps
 * the parameter their attachments drive, and the attachment getters expose which parameter is
 * current.
 */
#include "PanelTestSupport.h"
#include "gui/editor/ZDJuce_VYM_SidePanel_Right.h"

#include <gtest/gtest.h>

using namespace vym::test;

namespace
{
struct RightPanelFixture : testing::Test
{
    RightPanelFixture() { panel.setBounds (0, 0, sidePanelWidth, sidePanelHeight); }

    InstrumentParameters parameters;
    ZDJuce_VYM_SidePanel_Right panel { parameters.state, &parameters.undoManager };
};
} // namespace

TEST_F (RightPanelFixture, ListsHoldTheBoundControlsAndEveryIDIsAParameter)
{
    // Fourteen bound controls split into eleven learn knobs and the sync toggle, and all three
    // lists are compared in order.
    EXPECT_EQ (idsOf (panel.attachmentControls),
               (std::vector<std::string> { "bendRange", "globalTune", "delayTimeLeft", "delayTimeRight", "delayHpf", "delayFeedback",
                                           "delayMix", "delaySyncToggle", "reverbSize", "reverbDamping", "reverbDecay",
                                           "reverbLevel", "masterVolume", "vymOnly" }));
    EXPECT_EQ (idsOf (panel.learnKnobs),
               (std::vector<std::string> { "delayTimeLeft", "delayTimeRight", "delayHpf", "delayFeedback", "delayMix", "reverbSize",
                                           "reverbDamping", "reverbDecay", "reverbLevel", "vymOnly", "masterVolume" }));
    EXPECT_EQ (idsOf (panel.learnOthers), std::vector<std::string> { "delaySyncToggle" });
    EXPECT_TRUE (unknownIDs (panel.attachmentControls, parameters.state).empty());
    // The sync button is learnable, while FX LOCK has an empty ID and so is not a parameter
    // control.
    EXPECT_TRUE (panel.delaySyncButton.learnable);
    EXPECT_TRUE (panel.fxLockButton.getParameterID().isEmpty());
}

TEST_F (RightPanelFixture, GeometryAtTheReferenceHeight)
{
    // The master knob here is 85 pixels, centred 118 across and 77 down in the level frame at y =
    // 499, giving x = 3 + 118 - 42 = 79 and y = 499 + 77 - 42 = 534. FX LOCK is placed in panel
    // coordinates rather than inside a frame.
    expectBoundsInPanel (panel, {
        { "tune frame", &panel.tuneSection, { 3, 6, 163, 80 } },
        { "delay frame", &panel.delaySection, { 3, 92, 163, 214 } },
        { "reverb frame", &panel.reverbSection, { 3, 336, 163, 157 } },
        { "level frame", &panel.levelSection, { 3, 499, 163, 111 } },
        { "bend range display", &panel.bendRangeDisplay, { 3 + 40 - 24, 6 + 40 - 15, 48, 31 } },
        { "delay left knob", &panel.delayTimeLeftKnob, { 3 + 44 - 32, 92 + 58 - 32, 64, 64 } },
        { "delay mix knob", &panel.delayMixKnob, { 3 + 118 - 32, 92 + 187 - 32, 64, 64 } },
        { "delay sync button", &panel.delaySyncButton, { 3 + 44 - 12, 92 + 187 - 12, 25, 25 } },
        { "reverb level knob", &panel.reverbLevelKnob, { 3 + 118 - 32, 336 + 123 - 32, 64, 64 } },
        { "master knob", &panel.masterVolumeKnob, { 3 + 118 - 42, 499 + 77 - 42, 85, 85 } },
        { "fx lock button", &panel.fxLockButton, { 121 - 7, 320 - 7, 15, 15 } },
    });

    // The FX LOCK row sits in the gap between the delay and reverb frames.
    EXPECT_GE (panel.fxLockButton.getY(), panel.delaySection.getBottom());
    // The delay frame ends at 92 + 214 = 306 and the reverb frame starts at 336, so the button's
    // span of 313 to 328 lies inside that gap.
    EXPECT_LE (panel.fxLockButton.getBottom(), panel.reverbSection.getY());
}

TEST_F (RightPanelFixture, DelayTimeKnobsFollowTheSyncValue)
{
    // Free and synced values differ, so the knob value shows which parameter the knob is bound to.
    parameters.set ("delayTimeLeft", 0.25f);
    parameters.set ("delayTimeRight", 0.5f);
    parameters.set ("delaySyncTimeLeft", 7.0f);
    parameters.set ("delaySyncTimeRight", 2.0f);

    // Only sync value 1 selects the synced parameters and a stepped knob. The values 0 and 2 and
    // the out-of-range -1 all fall back to the free times.
    struct Case { int sync; const char* left; const char* right; bool continuous; float leftValue; float rightValue; };
    const Case cases[] = {
        { 1, "delaySyncTimeLeft", "delaySyncTimeRight", false, 7.0f, 2.0f },
        { 1, "delaySyncTimeLeft", "delaySyncTimeRight", false, 7.0f, 2.0f }, // twice in a row
        { 0, "delayTimeLeft", "delayTimeRight", true, 0.25f, 0.5f },
        { -1, "delayTimeLeft", "delayTimeRight", true, 0.25f, 0.5f },        // outside the table: free times
        { 2, "delayTimeLeft", "delayTimeRight", true, 0.25f, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sync);
        // Each rebind replaces both attachments, while the knob's own ID stays delayTimeLeft
        // whichever parameter drives it.
        panel.rebindDelayTime (c.sync);
        ASSERT_NE (panel.getLeftDelayAttachment(), nullptr);
        ASSERT_NE (panel.getRightDelayAttachment(), nullptr);
        EXPECT_EQ (panel.getLeftDelayAttachment()->getParameter().getParameterID(), c.left);
        EXPECT_EQ (panel.getRightDelayAttachment()->getParameter().getParameterID(), c.right);
        EXPECT_EQ (panel.delayTimeLeftKnob.continuous, c.continuous);
        EXPECT_NEAR (panel.delayTimeLeftKnob.value, c.leftValue, 1e-5f);
        EXPECT_NEAR (panel.delayTimeRightKnob.value, c.rightValue, 1e-5f);
        EXPECT_EQ (panel.delayTimeLeftKnob.getParameterID(), "delayTimeLeft");
        EXPECT_NE (panel.delayTimeLeftKnob.attachment, nullptr);
    }

    // The replaced synced binding no longer moves the knob; the free one does.
    parameters.set ("delaySyncTimeLeft", 3.0f);
    EXPECT_NEAR (panel.delayTimeLeftKnob.value, 0.25f, 1e-5f);
    parameters.set ("delayTimeLeft", 0.75f);
    EXPECT_NEAR (panel.delayTimeLeftKnob.value, 0.75f, 1e-5f);
}

TEST_F (RightPanelFixture, AKnobTurnReachesOnlyTheCurrentDelayParameter)
{
    // Rebinding to synced and back checks that the discarded synced attachment no longer receives
    // the knob's writes.
    panel.rebindDelayTime (1);
    panel.rebindDelayTime (0);
    panel.delayTimeLeftKnob.setValue (0.4f);
    // The knob reports the turn through an action message, which takes effect after the pump.
    panel.delayTimeLeftKnob.sendActionMessage ({});
    pumpMessages();

    // convertFrom0to1 turns the normalized value back into the parameter's own range for the
    // comparison.
    const auto plain = [this] (const char* id) { auto* p = parameters.state.getParameter (id); return p->convertFrom0to1 (p->getValue()); };
    EXPECT_NEAR (plain ("delayTimeLeft"), 0.4f, 1e-5f);
    EXPECT_EQ (plain ("delaySyncTimeLeft"), 4.0f); // its default, untouched
}

TEST_F (RightPanelFixture, FxLockMarksTheTenEffectControls)
{
    // FX lock marks the ten delay and reverb controls in attachmentControls order and clears them
    // all again. bendRange, globalTune, masterVolume and vymOnly are never marked.
    panel.setFxLockMarks (true);
    std::vector<std::string> locked;
    for (auto* c : panel.attachmentControls)
        if (c->locked)
            locked.push_back (c->getParameterID().toStdString());
    EXPECT_EQ (locked, (std::vector<std::string> { "delayTimeLeft", "delayTimeRight", "delayHpf", "delayFeedback", "delayMix",
                                                   "delaySyncToggle", "reverbSize", "reverbDamping", "reverbDecay",
                                                   "reverbLevel" }));
    panel.setFxLockMarks (false);
    for (auto* c : panel.attachmentControls)
        EXPECT_FALSE (c->locked);
}

TEST_F (RightPanelFixture, LearnModeMarksBothListsAndTuneMessagesArePassedOn)
{
    // Learn mode reaches the learn knobs and the sync toggle but not the bend range display.
    panel.setMidiLearnModeOnControls (true);
    for (auto* c : panel.learnKnobs)
        EXPECT_TRUE (c->midiLearnMode);
    EXPECT_TRUE (panel.delaySyncButton.midiLearnMode);
    EXPECT_FALSE (panel.bendRangeDisplay.midiLearnMode);

    MessageRecorder recorder;
    panel.addActionListener (&recorder);
    // Of the two messages, only the tune display's is relayed to the panel's listeners, and the
    // delay mix knob's is not.
    panel.globalTuneDisplay.sendActionMessage ("441,0");
    panel.delayMixKnob.sendActionMessage ("0.5,0");
    pumpMessages();
    pumpMessages();
    panel.removeActionListener (&recorder);
    EXPECT_EQ (texts (recorder.messages), Texts { "441,0" });
}

TEST_F (RightPanelFixture, LabelsLetClicksThrough)
{
    // getInterceptsMouseClicks reports through its two reference arguments, and no label may take
    // clicks itself.
    for (auto* label : { &panel.tuneTitle, &panel.leftLabel, &panel.lpfLabel, &panel.masterLabel, &panel.fxLockLabel })
    {
        bool self = true, children = true;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
    }
    // A click on the sync button's centre reaches the button, not the label over it.
    const auto centre = panel.delaySection.getLocalPoint (&panel.delaySyncButton, panel.delaySyncButton.getLocalBounds().getCentre());
    EXPECT_EQ (panel.delaySection.getComponentAt (centre), &panel.delaySyncButton);
}

TEST_F (RightPanelFixture, Snapshots)
{
    parameters.set ("bendRange", 12.0f);
    // The delay time IDs are left out of bindAll because rebindDelayTime attaches those knobs
    // itself. After it runs, every control has an attachment.
    const auto bindings = bindAll (panel.attachmentControls, parameters, { "delayTimeLeft", "delayTimeRight" });
    panel.rebindDelayTime (0);
    for (auto* c : panel.attachmentControls)
        EXPECT_NE (c->attachment, nullptr) << c->getParameterID();
    // A bendRange of 12 reaches the display through its binding.
    EXPECT_EQ (panel.bendRangeDisplay.value, 12.0f);
    EXPECT_TRUE (writePanelSnapshots (panel, "side_panel_right"));
    // The learn snapshot is taken in the extended view.
    panel.extendedView = true;
    panel.setMidiLearnModeOnControls (true);
    EXPECT_TRUE (writePanelSnapshots (panel, "side_panel_right_learn"));
    expectLearnOverlayColours (panel, panel.reverbDecayKnob, panel.reverbSizeKnob);
}
