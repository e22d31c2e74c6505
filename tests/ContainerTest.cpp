// The instrument container on the real parameter layout: one binding per listed control and
// none for settings that are not host parameters, every host parameter reachable from a
// control, the mode-dependent rebinds (also out of their tables and before any binding), twin
// knobs, linked and pressure arcs across panels, learn and lock marks, passed-on messages,
// teardown during automation from another thread, and pictures of the whole instrument area.

#include "GuiTestSupport.h"
#include "PanelTestSupport.h"
#include "core/ParameterIDs.h"
#include "gui/editor/ZDJuce_VYM_Container.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <thread>
#include <utility>

using namespace vym::test;

namespace
{
constexpr int containerWidth = 822;
constexpr int containerHeight = 614;
constexpr int moduleWidth = 652;
constexpr int sideWidth = 170;

juce::String boundID (const std::unique_ptr<GUIAttachment>& attachment)
{
    return attachment != nullptr ? attachment->getParameter().paramID : juce::String ("(none)");
}

/** A container as the editor sets it up: display handed over, bindings, indicators. */
struct ContainerFixture : testing::Test
{
    ContainerFixture()
    {
        container.setBounds (0, 0, containerWidth, containerHeight);
        container.setTextDisplay (&display);
        container.buildAttachments();
        container.moduleView.linkPressureIndicators();
        container.linkAmpPressureIndicators();
        container.initPressureIndicators();
        container.refreshVelocityDisplays();
    }

    ZDJuce_WYX_VYMFrontPanel& front() { return *container.moduleView.frontPanel; }
    ZDJuce_WYX_VYMRearPanel& rear() { return *container.moduleView.rearPanel; }
    float raw (const juce::String& id) { return parameters.state.getRawParameterValue (id)->load(); }

    /** The parameter IDs of every binding there is now: the container's and the panels' own. */
    std::set<juce::String> boundIDs()
    {
        std::set<juce::String> ids;
        for (const auto& a : container.getAttachments())
            ids.insert (a->getParameter().paramID);
        for (const auto* a : { &front().lfoRateAttachment, &rear().vco3FrequencyAttachment, &rear().vco3IntroAttachment,
                               &rear().lfoIntroAttachment, &rear().pressureAmountAttachment })
            ids.insert (boundID (*a));
        for (const auto* a : { container.rightSidePanel.getLeftDelayAttachment(), container.rightSidePanel.getRightDelayAttachment() })
            if (a != nullptr)
                ids.insert (a->getParameter().paramID);
        return ids;
    }

    InstrumentParameters parameters;
    ZDJuce_TextDisplay display;
    ZDJuce_VYM_Container container { parameters.state, &parameters.undoManager };
};

/** The UNDO, REDO, CC and CLEAR items along the bottom of the module view (at the same places
    in both layouts). */
void placeModuleButtons (ZDJuce_WYX_VYM& module)
{
    const std::tuple<juce::Label*, juce::Component*, double> items[] = {
        { &module.undoLabel, &module.undoButton, 0.075 }, { &module.redoLabel, &module.redoButton, 0.13 },
        { &module.ccLabel, &module.ccButton, 0.185 },     { &module.clearLabel, &module.clearButton, 0.24 },
    };
    for (auto [label, button, f] : items)
    {
        const auto x = static_cast<int> (moduleWidth * f);
        label->setCentrePosition (x, static_cast<int> (containerHeight * 0.982));
        button->setCentrePosition (x, static_cast<int> (containerHeight * 0.945));
    }
}

/** Places the children as the editor's normal layout does (front, or flipped to the rear). */
void layOutNormal (ZDJuce_VYM_Container& c, bool flipped)
{
    auto& module = c.moduleView;
    module.setBounds (sideWidth, 0, moduleWidth, containerHeight);
    module.getTabbedButtonBar().setCurrentTabIndex (flipped ? 1 : 0);
    const auto side = static_cast<int> (containerWidth * (170.0 / 824.0));
    c.leftSidePanel.flipped = flipped;
    c.leftSidePanel.setBounds (flipped ? juce::Rectangle<int>() : juce::Rectangle<int> (0, 0, side, containerHeight));
    c.rightSidePanel.setBounds (flipped ? juce::Rectangle<int> (0, 0, side, containerHeight) : juce::Rectangle<int>());
    c.leftSidePanel.showFxSection();

    const auto stroke = juce::PathStrokeType (containerHeight * 2.0f / containerHeight);
    module.frontPanel->separatorStroke = module.rearPanel->separatorStroke = stroke;

    module.extendButton.setTransform ({});
    module.extendButton.setTopLeftPosition (static_cast<int> (moduleWidth * 0.94), static_cast<int> (containerHeight * 0.061));
    module.extendButton.setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi,
                                                                       static_cast<float> (moduleWidth * 0.991),
                                                                       static_cast<float> (containerHeight * 0.061)));
    placeModuleButtons (module);
}

/** Places the children as the editor's extended layout does: all four panels side by side. */
void layOutExtended (ZDJuce_VYM_Container& c)
{
    auto& module = c.moduleView;
    auto& l = c.leftSidePanel;
    auto& r = c.rightSidePanel;
    l.extendedView = r.extendedView = true;
    module.frontPanel->extendedView = module.rearPanel->extendedView = true;
    c.setBounds (0, 0, 2 * containerWidth, containerHeight);
    module.setBounds (sideWidth, 0, 2 * moduleWidth, containerHeight);
    l.setBounds (0, 0, sideWidth, containerHeight);
    r.setBounds (sideWidth + 2 * moduleWidth, 0, sideWidth, containerHeight);
    l.resized();
    r.resized();
    l.hideFxFrame();
    l.assignmentSection.setVisible (true);

    module.frontPanel->setBounds (0, 0, moduleWidth, containerHeight);
    module.rearPanel->setBounds (moduleWidth, 0, moduleWidth, containerHeight);
    // The tabs take the panel they hide out of the module view; both are shown here.
    module.addAndMakeVisible (*module.frontPanel);
    module.addAndMakeVisible (*module.rearPanel);
    module.rearPanel->toBack();
    module.frontPanel->toBack();
    module.frontPanel->separatorStroke = module.rearPanel->separatorStroke = juce::PathStrokeType (1.0f);

    for (juce::Component* hidden : std::initializer_list<juce::Component*> { &module.flipLabel, &module.flipButton, &module.extendLabel })
        hidden->setVisible (false);
    module.extendButton.setTransform ({});
    module.extendButton.setTopLeftPosition (static_cast<int> (2 * moduleWidth * 0.504), static_cast<int> (containerHeight * 0.005));
    placeModuleButtons (module);
}
} // namespace

TEST (ContainerIndex, FollowedValuesBecomeEntriesOfTheTable)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    struct Case { float value; int size; int expected; };
    const Case cases[] = {
        { 0.0f, 5, 0 }, { 2.0f, 5, 2 }, { 2.7f, 5, 2 }, { 4.0f, 5, 4 }, { 4.99f, 5, 4 }, { 5.0f, 5, 4 }, { 9.0f, 5, 4 },
        { -0.5f, 5, 0 }, { -3.0f, 5, 0 }, { nan, 5, 0 }, { inf, 5, 4 }, { -inf, 5, 0 },
        { 0.99f, 2, 0 }, { 1.0f, 2, 1 }, { 7.0f, 2, 1 }, { 1.0f, 0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ZDJuce_VYM_Container::tableIndex (c.value, c.size), c.expected) << c.value << " in " << c.size;
}

TEST_F (ContainerFixture, OneBindingPerBoundControlAndNoneForOthers)
{
    using namespace ParameterIDs;
    // Bound by the panels' rebind operations instead of a plain binding.
    const juce::StringArray rebound { VCO3FQ, PRESSUREAMOUNT, lforate, LFOINT, VCO3Intro, delayTimeLeft, delayTimeRight };

    std::multiset<juce::String> expectedIDs;
    std::vector<const ZDJuce_View*> expectedControls { &rear().lfoWaveDisplay };
    expectedIDs.insert (LFOWV);
    for (const auto* list : { &container.leftSidePanel.attachmentControls, &container.moduleView.attachmentList,
                              &container.rightSidePanel.attachmentControls })
        for (const auto* control : *list)
            if (! rebound.contains (control->getParameterID()))
            {
                expectedControls.push_back (control);
                expectedIDs.insert (control->getParameterID());
            }

    std::multiset<juce::String> madeIDs;
    for (const auto& a : container.getAttachments())
        madeIDs.insert (a->getParameter().paramID);
    EXPECT_EQ (madeIDs, expectedIDs);
    EXPECT_EQ (container.getAttachments().size(), 18u + 47u + 12u);

    // Each of those controls holds a binding, no two the same, and lives inside the container, so
    // that no binding outlives its control.
    std::set<const juce::ParameterAttachment*> distinct;
    for (const auto* control : expectedControls)
    {
        EXPECT_NE (control->attachment, nullptr) << control->getParameterID();
        distinct.insert (control->attachment);
        EXPECT_TRUE (container.isParentOf (control)) << control->getParameterID();
    }
    EXPECT_EQ (distinct.size(), expectedControls.size());

    // The rebind operations bound the mode-dependent knobs to the entries of the current modes.
    EXPECT_EQ (boundID (front().lfoRateAttachment), "lforate");
    EXPECT_EQ (boundID (rear().vco3FrequencyAttachment), "VCO3FQ");
    EXPECT_EQ (boundID (rear().vco3IntroAttachment), "VCO3Intro");
    EXPECT_EQ (boundID (rear().lfoIntroAttachment), "LFOINT");
    EXPECT_EQ (boundID (rear().pressureAmountAttachment), "PRESSUREAMOUNT");
    ASSERT_NE (container.rightSidePanel.getRightDelayAttachment(), nullptr);
    EXPECT_EQ (container.rightSidePanel.getRightDelayAttachment()->getParameter().paramID, "delayTimeRight");

    // Settings that are not host parameters get no binding; the global panel is never bound.
    for (const auto* rec : { &container.leftSidePanel.seq1RecButton, &container.leftSidePanel.seq2RecButton })
        EXPECT_EQ (rec->attachment, nullptr);
    for (const auto* control : container.globalPanel.attachmentControls)
        EXPECT_EQ (control->attachment, nullptr) << control->getParameterID();

    // A second call replaces the bindings instead of adding a second one to each control.
    container.buildAttachments();
    EXPECT_EQ (container.getAttachments().size(), expectedControls.size());
}

TEST_F (ContainerFixture, EveryHostParameterButTheVelocityCurveIsReachableFromAControl)
{
    // Walk every state of the mode parameters, set as a host would, and gather what is bound.
    std::set<juce::String> reachable = boundIDs();
    const std::pair<const char*, std::vector<float>> modes[] = {
        { "lfosync", { 1.0f, 0.0f } },
        { "VCO3LFOMODE", { 1.0f, 2.0f, 0.0f } },
        { "PRESSUREDEST", { 1.0f, 2.0f, 3.0f, 4.0f, 0.0f } },
        { "delaySyncToggle", { 1.0f, 0.0f } },
    };
    for (const auto& [id, values] : modes)
        for (const auto value : values)
        {
            parameters.set (id, value);
            pumpMessages (30);
            const auto now = boundIDs();
            reachable.insert (now.begin(), now.end());
        }

    juce::StringArray unreachable;
    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && reachable.count (ranged->paramID) == 0)
            unreachable.add (ranged->paramID);
    EXPECT_EQ (unreachable, juce::StringArray ("VCFVELFUNC"));
    EXPECT_GT (parameters.processor.getParameters().size(), 80);
}

TEST_F (ContainerFixture, ModeParametersRebindTheirKnobsFromAnyThread)
{
    using namespace ParameterIDs;
    struct Case { const char* id; float value; std::function<juce::String()> bound; const char* expected; };
    auto& right = container.rightSidePanel;
    const auto leftDelay = [&right] { return right.getLeftDelayAttachment()->getParameter().paramID; };
    const auto rightDelay = [&right] { return right.getRightDelayAttachment()->getParameter().paramID; };
    const auto pressure = [this] { return boundID (rear().pressureAmountAttachment); };
    const Case cases[] = {
        { "PRESSUREDEST", 3.0f, pressure, "V2MPressureTrim" },
        { "PRESSUREDEST", 1.0f, pressure, "AmpPressureTrim" },
        { "PRESSUREDEST", 4.0f, pressure, "LFORatePressureTrim" },
        { "PRESSUREDEST", 0.0f, pressure, "PRESSUREAMOUNT" },
        { "delaySyncToggle", 1.0f, leftDelay, "delaySyncTimeLeft" },
        { "delaySyncToggle", 1.0f, rightDelay, "delaySyncTimeRight" },
        { "delaySyncToggle", 0.0f, leftDelay, "delayTimeLeft" },
        { "delaySyncToggle", 0.0f, rightDelay, "delayTimeRight" },
    };
    for (const auto& c : cases)
    {
        std::thread ([&] { parameters.set (c.id, c.value); }).join();
        EXPECT_TRUE (pumpUntil ([&] { return c.bound() == c.expected; })) << c.id << " " << c.value << ": " << c.bound();
    }

    // The re-bound knob shows and drives its new parameter.
    parameters.set ("PRESSUREDEST", 2.0f);
    ASSERT_TRUE (pumpUntil ([&] { return pressure() == "V1MPressureTrim"; }));
    auto& knob = rear().pressureAmountKnob;
    EXPECT_NEAR (knob.position, parameters.state.getParameter (V1MPressureTrim)->getValue(), 1e-4);
}

TEST (Container, FollowsTheModesBeforeAnyBindingExists)
{
    // The editor has not called buildAttachments yet: a mode change binds the knob to the entry it
    // picks, and nothing refers to a binding that is not there.
    InstrumentParameters parameters;
    ZDJuce_VYM_Container container { parameters.state, &parameters.undoManager };
    ASSERT_EQ (container.moduleView.rearPanel->pressureAmountAttachment, nullptr);
    container.initPressureIndicators(); // no targets yet: nothing to show, nothing dereferenced
    container.refreshVelocityDisplays();

    parameters.set ("PRESSUREDEST", 2.0f);
    parameters.set ("delaySyncToggle", 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return container.moduleView.rearPanel->pressureAmountAttachment != nullptr
                                         && container.rightSidePanel.getLeftDelayAttachment() != nullptr; }));
    EXPECT_EQ (boundID (container.moduleView.rearPanel->pressureAmountAttachment), "V1MPressureTrim");
    EXPECT_EQ (container.rightSidePanel.getRightDelayAttachment()->getParameter().paramID, "delaySyncTimeRight");
    EXPECT_TRUE (container.getAttachments().empty());
}

TEST_F (ContainerFixture, TwinKnobsLinkedArcsAndPressureIndicatorsFollowTheirParameters)
{
    auto& l = container.leftSidePanel;
    auto& r = container.rightSidePanel;

    // The four twins show the same parameter and pass a learnt controller to each other.
    const std::tuple<const char*, ZDJuce_View*, ZDJuce_View*> twins[] = {
        { "delayMix", &l.delayMixKnob, &r.delayMixKnob }, { "reverbLevel", &l.reverbLevelKnob, &r.reverbLevelKnob },
        { "vymOnly", &l.vymOnlyKnob, &r.vymOnlyKnob }, { "masterVolume", &l.masterVolumeKnob, &r.masterVolumeKnob },
    };
    int cc = 20;
    for (auto [id, left, right] : twins)
    {
        EXPECT_TRUE (left->hasLinkedView && right->hasLinkedView) << id;
        EXPECT_EQ (left->linkedView, right) << id;
        EXPECT_EQ (right->linkedView, left) << id;
        left->showLearntController (++cc);
        EXPECT_EQ (right->ccNumber, cc) << id;

        std::thread ([&] { parameters.set (id, 0.3f); }).join();
        const auto position = parameters.state.getParameter (id)->getValue();
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (left->position - position) < 1e-4f && std::abs (right->position - position) < 1e-4f; }))
            << id;
    }

    // The amp velocity amount is the linked arc of both instrument-volume knobs; the amp
    // pressure trim their secondary arc (pressure targets 5 and 6).
    for (const auto amount : { 0.6f, -0.4f })
    {
        std::thread ([&] { parameters.set ("AmpVelocity", amount); }).join();
        for (auto* knob : { &l.vymOnlyKnob, &r.vymOnlyKnob })
            EXPECT_TRUE (pumpUntil ([&] { return knob->linkedArcVisible && std::abs (knob->linkedArcValue - amount) < 1e-4f; }))
                << amount << ": " << knob->linkedArcValue;

        std::thread ([&] { parameters.set ("AmpPressureTrim", amount * 0.5f); }).join();
        for (auto* knob : { &l.vymOnlyKnob, &r.vymOnlyKnob })
            EXPECT_TRUE (pumpUntil ([&] { return knob->secondaryArcVisible && std::abs (knob->secondaryArcValue - raw ("AmpPressureTrim")) < 1e-5f; }))
                << amount;
    }
    EXPECT_EQ (rear().pressureAmountKnob.getPressureTarget (5), &l.vymOnlyKnob);
    EXPECT_EQ (rear().pressureAmountKnob.getPressureTarget (6), &r.vymOnlyKnob);
}

TEST (Container, IndicatorsShowTheStateTheyStartFrom)
{
    // Values set before the editor opens show as soon as the indicators are set up, without
    // waiting for a change.
    InstrumentParameters parameters;
    const std::pair<const char*, float> trims[] = {
        { "PRESSUREAMOUNT", 0.25f }, { "LFORatePressureTrim", -0.3f }, { "V1MPressureTrim", 0.35f },
        { "V2MPressureTrim", -0.4f }, { "AmpPressureTrim", 0.45f }, { "AmpVelocity", 0.5f }, { "VCO1V", -0.55f },
    };
    for (auto [id, value] : trims)
        parameters.set (id, value);

    ZDJuce_VYM_Container container { parameters.state, &parameters.undoManager };
    container.buildAttachments();
    container.moduleView.linkPressureIndicators();
    container.linkAmpPressureIndicators();
    container.initPressureIndicators();
    container.refreshVelocityDisplays();

    auto& pressureKnob = container.moduleView.rearPanel->pressureAmountKnob;
    const char* followed[] = { "PRESSUREAMOUNT", "LFORatePressureTrim", "V1MPressureTrim", "V2MPressureTrim", "AmpPressureTrim", "AmpPressureTrim" };
    for (int number = 1; number <= 6; ++number)
    {
        auto* target = pressureKnob.getPressureTarget (number);
        ASSERT_NE (target, nullptr) << number;
        EXPECT_TRUE (target->secondaryArcVisible) << number;
        EXPECT_FLOAT_EQ (target->secondaryArcValue, parameters.state.getRawParameterValue (followed[number - 1])->load()) << number;
    }
    for (auto* knob : { &container.leftSidePanel.vymOnlyKnob, &container.rightSidePanel.vymOnlyKnob })
        EXPECT_NEAR (knob->linkedArcValue, 0.5f, 1e-4f);
    EXPECT_NEAR (container.moduleView.frontPanel->vco1MixKnob.linkedArcValue, -0.55f, 1e-4f);
}

TEST_F (ContainerFixture, LearnModeMarksEveryLearnableControlOfEveryShownPanel)
{
    const auto learnable = container.getLearnableControls();
    ASSERT_EQ (learnable.size(), 12u + 6u + 20u + 6u + 18u + 6u + 11u + 1u);
    EXPECT_EQ (learnable.front(), container.leftSidePanel.learnKnobs.front());
    EXPECT_EQ (learnable.back(), &container.rightSidePanel.delaySyncButton);
    EXPECT_EQ (std::set<ZDJuce_View*> (learnable.begin(), learnable.end()).size(), learnable.size());

    for (const bool on : { true, false })
    {
        container.setMidiLearnModeOnControls (on);
        for (const auto* control : learnable)
            EXPECT_EQ (control->midiLearnMode, on) << control->getParameterID();
        EXPECT_EQ (container.leftSidePanel.octaveSelector.midiLearnMode, on);
    }

    // The panel that is not shown draws its learn state too.
    auto& knob = container.rightSidePanel.masterVolumeKnob;
    knob.setSize (40, 40);
    const auto plain = knob.createComponentSnapshot (knob.getLocalBounds());
    container.setMidiLearnModeOnControls (true);
    const auto marked = knob.createComponentSnapshot (knob.getLocalBounds());
    int changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            changed += plain.getPixelAt (x, y) != marked.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 0);
    EXPECT_FALSE (container.globalPanel.volumeKnob.midiLearnMode);
}

TEST_F (ContainerFixture, LockMarksOnlyTheirControls)
{
    auto& l = container.leftSidePanel;
    auto& r = container.rightSidePanel;
    const std::vector<ZDJuce_View*> fx { &l.delayMixKnob, &l.reverbLevelKnob, &r.delayTimeLeftKnob, &r.delayTimeRightKnob,
                                         &r.delayHpfKnob, &r.delayFeedbackKnob, &r.delayMixKnob, &r.delaySyncButton,
                                         &r.reverbSizeKnob, &r.reverbDampingKnob, &r.reverbDecayKnob, &r.reverbLevelKnob };
    const std::vector<ZDJuce_View*> arp { &l.arpRateKnob, &l.arpModeKnob, &l.arpOctavesKnob, &l.arpStateKnob,
                                          &l.arpThirdButton, &l.arpFifthButton, &l.arpSwingKnob, &l.seq1RecButton,
                                          &l.seq2RecButton, &l.restButton, &l.tieButton };
    std::vector<ZDJuce_View*> everything = container.getLearnableControls();
    everything.insert (everything.end(), { &l.seq1RecButton, &l.seq2RecButton, &l.restButton, &l.tieButton });

    struct Case { const char* name; bool fxOn, arpOn; };
    for (const auto& c : { Case { "fx", true, false }, Case { "arp", false, true }, Case { "both", true, true }, Case { "none", false, false } })
    {
        container.setFxLockMarks (c.fxOn);
        container.setArpLockMarks (c.arpOn);
        for (auto* control : everything)
        {
            const bool inFx = std::find (fx.begin(), fx.end(), control) != fx.end();
            const bool inArp = std::find (arp.begin(), arp.end(), control) != arp.end();
            EXPECT_EQ (control->locked, (inFx && c.fxOn) || (inArp && c.arpOn)) << c.name << ": " << control->getParameterID();
        }
    }
}

TEST_F (ContainerFixture, ChildrenAndTheLeftPanelsMessages)
{
    // Back to front: left side panel, module view, right side panel; the global panel is nowhere.
    ASSERT_EQ (container.getNumChildComponents(), 3);
    EXPECT_EQ (container.getChildComponent (0), &container.leftSidePanel);
    EXPECT_EQ (container.getChildComponent (1), &container.moduleView);
    EXPECT_EQ (container.getChildComponent (2), &container.rightSidePanel);
    EXPECT_EQ (container.globalPanel.getParentComponent(), nullptr);
    EXPECT_FALSE (container.globalPanel.isShowing());
    EXPECT_EQ (container.undoManager, &parameters.undoManager);
    EXPECT_EQ (front().textDisplay, &display);
    EXPECT_EQ (container.rightSidePanel.textDisplay, &display);

    MessageRecorder editor;
    container.addActionListener (&editor);
    container.leftSidePanel.sendActionMessage ("mididrag,1");
    container.rightSidePanel.sendActionMessage ("not passed on");
    pumpUntil ([&] { return editor.messages.size() > 0; });
    pumpMessages (20);
    EXPECT_EQ (editor.messages, juce::StringArray ("mididrag,1"));
    container.removeActionListener (&editor);

    // A binding reports to the display the container was given.
    parameters.set ("reverbSize", 0.7f);
    EXPECT_TRUE (pumpUntil ([&] { return display.getNameLabel().getText().isNotEmpty(); }));
}

namespace
{
/** A read-out display that counts what the bindings ask it to show (without touching the control). */
struct CountingDisplay : ZDJuce_TextDisplay
{
    void showParameter (juce::RangedAudioParameter&, ZDJuce_View&) override { ++shown; }
    int shown = 0;
};
} // namespace

// Also meant for the sanitizer build, where a binding's update that outlives its container
// shows as a use after free. Here: no update of a destroyed container reaches its display.
TEST (Container, DestroyedWhileAnotherThreadAutomatesParameters)
{
    InstrumentParameters parameters;
    CountingDisplay display;
    std::atomic<bool> running { true };
    std::thread automation ([&]
    {
        auto& all = parameters.processor.getParameters();
        juce::Random random (7);
        while (running.load())
            for (auto* p : all)
                p->setValueNotifyingHost (random.nextFloat());
    });

    int shownWhileAlive = 0, shownAfterwards = 0;

    for (int round = 0; round < 8; ++round)
    {
        auto container = std::make_unique<ZDJuce_VYM_Container> (parameters.state, &parameters.undoManager);
        container->setBounds (0, 0, containerWidth, containerHeight);
        container->setTextDisplay (&display);
        container->buildAttachments();
        container->moduleView.linkPressureIndicators();
        container->linkAmpPressureIndicators();
        container->initPressureIndicators();
        pumpMessages (15 + round * 5);
        // Messages of controls still on their way when the container goes.
        container->leftSidePanel.masterVolumeKnob.resetToDefault();
        container->moduleView.rearPanel->pressureAmountKnob.resetToDefault();
        container->rightSidePanel.delayTimeLeftKnob.resetToDefault();
        shownWhileAlive += std::exchange (display.shown, 0);
        container.reset();
        pumpMessages (5); // updates queued for the destroyed container must not arrive
        shownAfterwards += std::exchange (display.shown, 0);
    }

    running.store (false);
    automation.join();
    EXPECT_GT (shownWhileAlive, 0);   // the automation did reach the bindings
    EXPECT_EQ (shownAfterwards, 0);
}

TEST (Container, Snapshots)
{
    // Amounts away from zero, so the linked and secondary arcs show.
    InstrumentParameters parameters;
    for (auto [id, value] : { std::pair { "AmpVelocity", 0.5f }, { "AmpPressureTrim", -0.3f }, { "VCO1V", 0.4f },
                              { "vcfvelocity", -0.35f }, { "PRESSUREAMOUNT", 0.3f }, { "V1MPressureTrim", 0.25f } })
        parameters.set (id, value);

    ZDJuce_VYM_Container container { parameters.state, &parameters.undoManager };
    container.setBounds (0, 0, containerWidth, containerHeight);
    container.buildAttachments();
    container.moduleView.linkPressureIndicators();
    container.linkAmpPressureIndicators();
    container.initPressureIndicators();
    container.refreshVelocityDisplays();
    container.moduleView.selectBothTabs();

    for (const bool flipped : { false, true })
    {
        layOutNormal (container, flipped);
        const auto image = container.createComponentSnapshot (container.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (writePng (image, flipped ? "container_rear" : "container_front"));
        // The side panel and the module view are painted edge to edge.
        EXPECT_EQ (image.getPixelAt (10, containerHeight / 2).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (containerWidth - 1, containerHeight / 2).getAlpha(), 255);
    }

    layOutExtended (container);
    const auto image = container.createComponentSnapshot (container.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (writePng (image, "container_extended"));
    for (const int x : { 10, sideWidth + moduleWidth / 2, sideWidth + 3 * moduleWidth / 2, 2 * containerWidth - 10 })
        EXPECT_EQ (image.getPixelAt (x, containerHeight / 2).getAlpha(), 255) << x;
}
