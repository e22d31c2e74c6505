// The module's controls and their parameters: every listed ID exists, the rebind tables
// (including arguments outside them and calls before any binding), the module view following
// "lfosync" and "VCO3LFOMODE", the velocity and pressure arcs on the front panel, MIDI learn
// marks on both panels, the tabs and the test-note button.

#include "ControlTestSupport.h"
#include "PanelTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <thread>

using vym::test::ModuleRig;
using vym::test::pumpUntil;

namespace
{
// Keeps the list order, and StringArray equality compares element by element, so the checks below
// also fix the order of the lists.
juce::StringArray idsOf (const std::vector<ZDJuce_View*>& controls)
{
    juce::StringArray ids;
    for (const auto* c : controls)
        ids.add (c->getParameterID());
    return ids;
}

// A missing attachment reads as "(none)". It then never equals an expected ID, and a failure
// message shows it plainly.
juce::String boundID (const std::unique_ptr<GUIAttachment>& attachment)
{
    return attachment != nullptr ? attachment->getParameter().paramID : juce::String ("(none)");
}
} // namespace

TEST (PanelBinding, EveryListedControlNamesAParameterOfTheLayout)
{
    ModuleRig rig;
    const auto& m = rig.module;
    // ASSERT stops the test here if the sizes differ, before the order-sensitive ID comparisons
    // run.
    ASSERT_EQ (m.attachmentList.size(), 51u);
    ASSERT_EQ (m.knobLearnList.size(), 38u);
    ASSERT_EQ (m.switchLearnList.size(), 12u);

    const juce::StringArray expected {
        "vco1frequency", "vco2frequency", "vco1pulse", "vco2pulse", "vco1mod", "vco2mod", "vco1modsource",
        "vco2modsource", "oscsync", "vcfcutoff", "vcfresonance", "vcfmoddepth", "vcfmodsource", "vcfmode", "Bandpass",
        "vco1mix", "vco2mix", "VCO3MX", "env1attack", "env1decay", "env1sustain", "env2attack", "env2decay",
        "env2sustain", "lforate", "lfosync", "VCO3FQ", "VCO3WAVEOUT", "VCO3EXT", "VCO3ENVSOURCE", "VCO3LFOMODE",
        "VCO3Retrigger", "VCO3Intro", "LFOWV", "LFORetrigger", "LFOINT", "vcfvelocity", "VCFMODEVEL", "VCFRESVEL",
        "VCO1MODVEL", "VCO2MODVEL", "AmpVelocity", "ENV1VEL", "ENV2VEL", "VCO1V", "VCO2V", "VCO3V", "vcfkeyscale",
        "vcfkeyscalecentre", "PRESSUREAMOUNT", "PRESSUREDEST"
    };
    EXPECT_EQ (idsOf (m.attachmentList), expected);
    EXPECT_EQ (idsOf (m.switchLearnList),
               juce::StringArray ({ "vco1modsource", "vco2modsource", "vcfmodsource", "Bandpass", "lfosync", "oscsync",
                                    "VCO3WAVEOUT", "VCO3EXT", "VCO3ENVSOURCE", "VCO3LFOMODE", "VCO3Retrigger",
                                    "LFORetrigger" }));

    // The listed IDs and every ID a rebind can choose are parameters of the host layout.
    auto all = expected;
    // These IDs belong to no listed control. They are reachable only through the rebind calls
    // tested next.
    all.addArray ({ "LFOSYNCRATE", "VCO3LFOFREQ", "VCO3SYNCFREQ", "VCO3SYNCINTRO", "LFOSYNCINTRO", "AmpPressureTrim",
                    "V1MPressureTrim", "V2MPressureTrim", "LFORatePressureTrim" });
    // getParameter returns nullptr for an ID that the layout lacks. The ID is printed when that
    // happens.
    for (const auto& id : all)
        EXPECT_NE (rig.processor.state.getParameter (id), nullptr) << id;

    // Every listed control is a child of its panel, so every binding refers to a control that lives as long.
    for (auto* c : m.attachmentList)
        EXPECT_TRUE (rig.front().isParentOf (c) || rig.rear().isParentOf (c)) << c->getParameterID();
}

// Each case builds its own rig, optionally runs earlier calls, then makes one rebind call. It
// checks the bound ID, whether the control is continuous, the control's range and position, and
// that an attachment exists.
TEST (PanelBinding, RebindTables)
{
    struct Case
    {
        const char* name;
        // Runs on the rig before the call, to test how an argument outside the table treats an
        // existing binding.
        std::function<void (ModuleRig&)> before; // earlier calls, if any
        std::function<void (ModuleRig&)> call;
        std::function<const std::unique_ptr<GUIAttachment>& (ModuleRig&)> attachment;
        std::function<ZDJuce_View& (ModuleRig&)> control;
        const char* expectedID;
        bool continuous;
    };

    // These accessors return references into the rig they are given, so each case reads the fresh
    // rig built for it.
    const auto lfoRate = [] (ModuleRig& r) -> const std::unique_ptr<GUIAttachment>& { return r.front().lfoRateAttachment; };
    const auto lfoRateKnob = [] (ModuleRig& r) -> ZDJuce_View& { return r.front().lfoRateKnob; };
    const auto vco3Fq = [] (ModuleRig& r) -> const std::unique_ptr<GUIAttachment>& { return r.rear().vco3FrequencyAttachment; };
    const auto vco3FqKnob = [] (ModuleRig& r) -> ZDJuce_View& { return r.rear().vco3FrequencyKnob; };
    const auto vco3Intro = [] (ModuleRig& r) -> const std::unique_ptr<GUIAttachment>& { return r.rear().vco3IntroAttachment; };
    const auto vco3IntroKnob = [] (ModuleRig& r) -> ZDJuce_View& { return r.rear().vco3IntroKnob; };
    const auto lfoIntro = [] (ModuleRig& r) -> const std::unique_ptr<GUIAttachment>& { return r.rear().lfoIntroAttachment; };
    const auto lfoIntroKnob = [] (ModuleRig& r) -> ZDJuce_View& { return r.rear().lfoIntroKnob; };
    const auto pressure = [] (ModuleRig& r) -> const std::unique_ptr<GUIAttachment>& { return r.rear().pressureAmountAttachment; };
    const auto pressureKnob = [] (ModuleRig& r) -> ZDJuce_View& { return r.rear().pressureAmountKnob; };
    const auto none = [] (ModuleRig&) {};
    const auto nan = std::nanf ("");

    // By these rows, the LFO rate switches between 0.4 and 0.6. Out-of-range values with no
    // binding take the nearest end, except NaN, which takes "lforate". Values 3 or 7 leave an
    // earlier binding in place, while VCO3 intro 5 after 2 returns to "VCO3Intro". Pressure
    // indexes from 0 to 4, clamped at both ends.
    const Case cases[] = {
        { "lfo rate 0", none, [] (ModuleRig& r) { r.front().rebindLfoRate (0.0f); }, lfoRate, lfoRateKnob, "lforate", true },
        { "lfo rate 1", none, [] (ModuleRig& r) { r.front().rebindLfoRate (1.0f); }, lfoRate, lfoRateKnob, "LFOSYNCRATE", false },
        { "lfo rate 0.4", none, [] (ModuleRig& r) { r.front().rebindLfoRate (0.4f); }, lfoRate, lfoRateKnob, "lforate", true },
        { "lfo rate 0.6", none, [] (ModuleRig& r) { r.front().rebindLfoRate (0.6f); }, lfoRate, lfoRateKnob, "LFOSYNCRATE", false },
        { "lfo rate 3, unbound: nearest end", none, [] (ModuleRig& r) { r.front().rebindLfoRate (3.0f); }, lfoRate, lfoRateKnob, "LFOSYNCRATE", false },
        { "lfo rate -2, unbound: nearest end", none, [] (ModuleRig& r) { r.front().rebindLfoRate (-2.0f); }, lfoRate, lfoRateKnob, "lforate", true },
        { "lfo rate NaN, unbound", none, [nan] (ModuleRig& r) { r.front().rebindLfoRate (nan); }, lfoRate, lfoRateKnob, "lforate", true },
        { "lfo rate 3 keeps a binding", [] (ModuleRig& r) { r.front().rebindLfoRate (0.0f); },
          [] (ModuleRig& r) { r.front().rebindLfoRate (3.0f); }, lfoRate, lfoRateKnob, "lforate", true },

        { "vco3 frequency 0", none, [] (ModuleRig& r) { r.rear().rebindVco3Frequency (0.0f); }, vco3Fq, vco3FqKnob, "VCO3FQ", true },
        { "vco3 frequency 1", none, [] (ModuleRig& r) { r.rear().rebindVco3Frequency (1.0f); }, vco3Fq, vco3FqKnob, "VCO3LFOFREQ", true },
        { "vco3 frequency 2", none, [] (ModuleRig& r) { r.rear().rebindVco3Frequency (2.0f); }, vco3Fq, vco3FqKnob, "VCO3SYNCFREQ", false },
        { "vco3 frequency 1.6", none, [] (ModuleRig& r) { r.rear().rebindVco3Frequency (1.6f); }, vco3Fq, vco3FqKnob, "VCO3SYNCFREQ", false },
        { "vco3 frequency 7, unbound", none, [] (ModuleRig& r) { r.rear().rebindVco3Frequency (7.0f); }, vco3Fq, vco3FqKnob, "VCO3SYNCFREQ", false },
        { "vco3 frequency 7 keeps a binding", [] (ModuleRig& r) { r.rear().rebindVco3Frequency (1.0f); },
          [] (ModuleRig& r) { r.rear().rebindVco3Frequency (7.0f); }, vco3Fq, vco3FqKnob, "VCO3LFOFREQ", true },

        { "vco3 intro 0", none, [] (ModuleRig& r) { r.rear().rebindVco3Intro (0.0f); }, vco3Intro, vco3IntroKnob, "VCO3Intro", true },
        { "vco3 intro 1", none, [] (ModuleRig& r) { r.rear().rebindVco3Intro (1.0f); }, vco3Intro, vco3IntroKnob, "VCO3Intro", true },
        { "vco3 intro 2", none, [] (ModuleRig& r) { r.rear().rebindVco3Intro (2.0f); }, vco3Intro, vco3IntroKnob, "VCO3SYNCINTRO", false },
        { "vco3 intro 5 after 2", [] (ModuleRig& r) { r.rear().rebindVco3Intro (2.0f); },
          [] (ModuleRig& r) { r.rear().rebindVco3Intro (5.0f); }, vco3Intro, vco3IntroKnob, "VCO3Intro", true },

        { "lfo intro 0", none, [] (ModuleRig& r) { r.rear().rebindLfoIntro (0.0f); }, lfoIntro, lfoIntroKnob, "LFOINT", true },
        { "lfo intro 0.5", none, [] (ModuleRig& r) { r.rear().rebindLfoIntro (0.5f); }, lfoIntro, lfoIntroKnob, "LFOSYNCINTRO", false },
        { "lfo intro 3, unbound", none, [] (ModuleRig& r) { r.rear().rebindLfoIntro (3.0f); }, lfoIntro, lfoIntroKnob, "LFOSYNCINTRO", false },
        { "lfo intro 3 keeps a binding", [] (ModuleRig& r) { r.rear().rebindLfoIntro (0.0f); },
          [] (ModuleRig& r) { r.rear().rebindLfoIntro (3.0f); }, lfoIntro, lfoIntroKnob, "LFOINT", true },

        { "pressure 0", none, [] (ModuleRig& r) { r.rear().rebindPressureAmount (0); }, pressure, pressureKnob, "PRESSUREAMOUNT", true },
        { "pressure 1", none, [] (ModuleRig& r) { r.rear().rebindPressureAmount (1); }, pressure, pressureKnob, "AmpPressureTrim", true },
        { "pressure 2", none, [] (ModuleRig& r) { r.rear().rebindPressureAmount (2); }, pressure, pressureKnob, "V1MPressureTrim", true },
        { "pressure 3", none, [] (ModuleRig& r) { r.rear().rebindPressureAmount (3); }, pressure, pressureKnob, "V2MPressureTrim", true },
        { "pressure 4", none, [] (ModuleRig& r) { r.rear().rebindPressureAmount (4); }, pressure, pressureKnob, "LFORatePressureTrim", true },
        { "pressure -1, unbound", none, [] (ModuleRig& r) { r.rear().rebindPressureAmount (-1); }, pressure, pressureKnob, "PRESSUREAMOUNT", true },
        { "pressure 9, unbound", none, [] (ModuleRig& r) { r.rear().rebindPressureAmount (9); }, pressure, pressureKnob, "LFORatePressureTrim", true },
    };

    for (const auto& c : cases)
    {
        // A new rig per case, so no binding from an earlier case carries over.
        ModuleRig rig;
        c.before (rig);

        // Give the expected parameter a value away from its default: the knob must show it at once.
        auto& parameter = rig.parameter (c.expectedID);
        // Converting 0.8 out of and back into 0..1 snaps it to a value the parameter can hold,
        // such as a step of a stepped range. getValue later reads exactly what was set.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (parameter.convertFrom0to1 (0.8f)));
        auto& control = c.control (rig);
        // -1 lies outside 0..1, so the position check below can only pass if the call updated the
        // position from the parameter.
        control.position = -1.0f;
        c.call (rig);

        EXPECT_EQ (boundID (c.attachment (rig)), c.expectedID) << c.name;
        EXPECT_EQ (control.continuous, c.continuous) << c.name;
        const auto range = parameter.getNormalisableRange();
        EXPECT_FLOAT_EQ (control.minValue, range.start) << c.name;
        EXPECT_FLOAT_EQ (control.maxValue, range.end) << c.name;
        // The control's position is compared with the parameter's normalised value, not with the
        // plain value.
        EXPECT_NEAR (control.position, parameter.getValue(), 1e-4) << c.name;
        EXPECT_EQ (control.attachment != nullptr, true) << c.name;
    }
}

// Binds everything, then changes the two mode parameters and checks that the affected knobs
// rebind. One change comes from the message thread and one from another thread.
TEST (PanelBinding, ModuleViewFollowsTheModeParameters)
{
    ModuleRig rig;
    rig.bindAll();
    ASSERT_EQ (boundID (rig.front().lfoRateAttachment), "lforate");
    ASSERT_EQ (boundID (rig.rear().lfoIntroAttachment), "LFOINT");
    ASSERT_EQ (boundID (rig.rear().vco3FrequencyAttachment), "VCO3FQ");

    rig.set ("lfosync", 1.0f);
    // The rebind is not checked at once: pumpUntil lets messages run until the LFO rate knob is
    // bound to the sync rate.
    EXPECT_TRUE (pumpUntil ([&] { return boundID (rig.front().lfoRateAttachment) == "LFOSYNCRATE"; }));
    EXPECT_EQ (boundID (rig.rear().lfoIntroAttachment), "LFOSYNCINTRO");

    // From another thread, as automation arrives.
    std::thread ([&] { rig.set ("VCO3LFOMODE", 2.0f); }).join();
    EXPECT_TRUE (pumpUntil ([&] { return boundID (rig.rear().vco3FrequencyAttachment) == "VCO3SYNCFREQ"; }));
    EXPECT_EQ (boundID (rig.rear().vco3IntroAttachment), "VCO3SYNCINTRO");
    EXPECT_FALSE (rig.rear().vco3FrequencyKnob.continuous);

    // A rebound knob drives its new parameter.
    auto& knob = rig.rear().vco3FrequencyKnob;
    // Drags 60 pixels vertically from a point 20 pixels right of the knob's centre.
    vym::test::dragVertically (knob, knob.getLocalBounds().getCentre().toFloat().translated (20.0f, 0.0f), { -60 });
    vym::test::pumpMessages();
    // A parameter moved away from its default shows that the drag reached the newly bound
    // parameter.
    EXPECT_NE (rig.parameter ("VCO3SYNCFREQ").getValue(), rig.parameter ("VCO3SYNCFREQ").getDefaultValue());
}

TEST (PanelBinding, VelocityAmountsShowOnTheFrontKnobs)
{
    ModuleRig rig;
    rig.bindAll();
    auto& f = rig.front();
    const std::pair<const char*, ZDJuce_Knob*> links[] = {
        { "vcfvelocity", &f.vcfCutoffKnob }, { "VCFMODEVEL", &f.vcfModeKnob }, { "VCFRESVEL", &f.vcfResonanceKnob },
        { "VCO1V", &f.vco1MixKnob },         { "VCO2V", &f.vco2MixKnob },      { "VCO3V", &f.vco3MixKnob },
        { "VCO1MODVEL", &f.vco1ModKnob },    { "VCO2MODVEL", &f.vco2ModKnob }, { "ENV1VEL", &f.env1AttackKnob },
        { "ENV2VEL", &f.env2AttackKnob },
    };

    // The rear panel is not shown; the changes come from another thread, as automation does.
    ASSERT_FALSE (rig.rear().isShowing());
    // The amount starts at -0.75 and rises by 0.15 per link, so the ten links get distinct values
    // up to 0.6.
    float amount = -0.75f;
    for (const auto& [id, knob] : links)
    {
        // The lambda captures amount by reference. This holds only because join finishes before
        // amount changes.
        std::thread ([&] { rig.set (id, amount); }).join();
        EXPECT_TRUE (pumpUntil ([&] { return knob->linkedArcVisible && std::abs (knob->linkedArcValue - amount) < 1e-4f; }))
            << id << ": " << knob->linkedArcValue;
        amount += 0.15f;
    }
}

TEST (PanelBinding, PressureTrimsShowOnTheFrontKnobs)
{
    ModuleRig rig;
    rig.bindAll();
    // Links the pressure knob to its target knobs before any trim is set.
    rig.module.linkPressureIndicators();
    auto& f = rig.front();
    const std::pair<const char*, ZDJuce_Knob*> targets[] = {
        { "PRESSUREAMOUNT", &f.vcfCutoffKnob }, { "LFORatePressureTrim", &f.lfoRateKnob },
        { "V1MPressureTrim", &f.vco1ModKnob },  { "V2MPressureTrim", &f.vco2ModKnob },
    };

    // Targets are numbered from 1 in table order. Number 5 is checked at the end and must give
    // nullptr.
    int number = 1;
    for (const auto& [id, knob] : targets)
    {
        EXPECT_EQ (rig.rear().pressureAmountKnob.getPressureTarget (number++), knob) << id;
        // Half of the range start plus 0.1. For example, a range starting at -1 gives -0.4.
        const auto trim = rig.parameter (id).getNormalisableRange().start * 0.5f + 0.1f;
        rig.set (id, trim);
        // The secondary arc must show the parameter's plain value, within 1e-5.
        EXPECT_TRUE (pumpUntil ([&] { return knob->secondaryArcVisible && std::abs (knob->secondaryArcValue - rig.raw (id)) < 1e-5f; }))
            << id;
    }
    EXPECT_EQ (rig.rear().pressureAmountKnob.getPressureTarget (5), nullptr); // the container's
}

TEST (PanelBinding, LearnModeMarksBothPanels)
{
    ModuleRig rig;
    for (const bool on : { true, false })
    {
        // Both learn lists are checked with the mode switched on and then off, so the flag must
        // clear as well as set.
        rig.module.setMidiLearnModeOnControls (on);
        for (const auto* list : { &rig.module.knobLearnList, &rig.module.switchLearnList })
            for (const auto* control : *list)
                EXPECT_EQ (control->midiLearnMode, on) << control->getParameterID();
    }

    // A marked knob on the hidden rear panel draws its learn veil.
    rig.module.setMidiLearnModeOnControls (true);
    // This knob is on the rear panel, which is not the current tab, and a snapshot still draws it.
    auto& knob = rig.rear().velocityCutoffKnob;
    const auto image = knob.createComponentSnapshot (knob.getLocalBounds());
    const auto centre = image.getPixelAt (knob.getWidth() / 2, knob.getHeight() / 2);
    // The veil darkens the knob's centre below half brightness.
    EXPECT_LT (centre.getBrightness(), 0.5f);
}

TEST (PanelBinding, TabsFlipAndTheModuleButtonsStart)
{
    ModuleRig rig;
    auto& m = rig.module;
    // The tab bar has no height, so the current panel fills the whole module.
    EXPECT_EQ (m.getTabbedButtonBar().getHeight(), 0);
    EXPECT_EQ (m.getCurrentTabIndex(), 0);
    EXPECT_TRUE (rig.front().isVisible());
    EXPECT_FALSE (rig.rear().isVisible());
    EXPECT_EQ (rig.front().getBounds(), m.getLocalBounds());
    EXPECT_FALSE (m.clearButton.isVisible());
    EXPECT_FALSE (m.clearLabel.isVisible());
    // Clear, undo and redo act only while pressed. The CC button is not momentary.
    EXPECT_TRUE (m.clearButton.momentary && m.undoButton.momentary && m.redoButton.momentary);
    EXPECT_FALSE (m.ccButton.momentary);

    // Switching to tab 1 shows the rear panel and hides the front one, and the rear panel also
    // fills the module.
    m.setCurrentTabIndex (1);
    EXPECT_TRUE (rig.rear().isVisible());
    EXPECT_FALSE (rig.front().isVisible());
    EXPECT_EQ (rig.rear().getBounds(), m.getLocalBounds());

    // The module's own items lie over the panel, the last one topmost.
    const auto& children = m.getChildren();
    // The redo button is the last child, drawn above everything. The flip button comes after the
    // rear panel, so it lies over it.
    EXPECT_EQ (children.getLast(), &m.redoButton);
    EXPECT_GT (children.indexOf (&m.flipButton), children.indexOf (&rig.rear()));

    // After a resize the tab bar stays at zero height and the rear panel still fills the new
    // bounds.
    m.setBounds (0, 0, 1304, 1228);
    EXPECT_EQ (m.getTabbedButtonBar().getHeight(), 0);
    EXPECT_EQ (rig.rear().getBounds(), m.getLocalBounds());
}

TEST (PanelBinding, TestNoteButtonReportsPressAndRelease)
{
    ModuleRig rig;
    auto& button = rig.front().testNoteButton;
    std::vector<float> calls;
    button.clickCallback = [&] (float v) { calls.push_back (v); };

    const auto centre = button.getLocalBounds().getCentre().toFloat();
    // mouseDown and mouseUp are called directly with an event at the centre, without going through
    // the desktop.
    button.mouseDown (vym::test::mouseEventAt (button, centre, centre));
    EXPECT_EQ (button.value, 1.0f);
    button.mouseUp (vym::test::mouseEventAt (button, centre, centre));
    EXPECT_EQ (button.value, 0.0f);
    // The callback fires once on press with 1 and once on release with 0, in that order.
    EXPECT_EQ (calls, (std::vector<float> { 1.0f, 0.0f }));
}

TEST (PanelBinding, ControlsStartWithTheirOwnRangesAndTakeTheParametersOnBinding)
{
    ModuleRig rig;
    auto& f = rig.front();
    auto& r = rig.rear();
    // The ranges and switch positions the controls hold before any binding. An empty value means
    // that only the range is checked.
    const struct { const char* name; const ZDJuce_View* control; float minimum, maximum; std::optional<float> value; } unbound[] = {
        { "vco1 frequency", &f.vco1FrequencyKnob, -24, 24, {} },
        { "vco1 mod source (middle)", &f.vco1ModSourceSwitch, 0, 2, 1 },
        { "vcf mod source (middle)", &f.vcfModSourceSwitch, 0, 2, 1 },
        { "bandpass (off)", &f.bandpassSwitch, 0, 1, 0 },
        { "env2 attack", &f.env2AttackKnob, 0, 2.2f, {} },
        { "env2 decay", &f.env2DecayKnob, 0, 4.5f, {} },
        { "vco3 wave shape", &r.vco3WaveShapeSwitch, 0, 2, 0 },
        { "vco3 intro", &r.vco3IntroKnob, 0, 10, {} },
        { "velocity amp (bipolar)", &r.velocityAmpKnob, -1, 1, {} },
        { "key centre", &r.filterTrackCentreKnob, 0, 127, {} },
        { "pressure amount", &r.pressureAmountKnob, -1, 1, {} },
        { "wave display", &r.lfoWaveDisplay, 0, 5, {} },
    };
    for (const auto& c : unbound)
    {
        EXPECT_EQ (c.control->minValue, c.minimum) << c.name;
        EXPECT_EQ (c.control->maxValue, c.maximum) << c.name;
        if (c.value.has_value()) // the switches' starting positions
        {
            EXPECT_EQ (c.control->value, *c.value) << c.name;
        }
    }
    // Default values set on the controls themselves, before any parameter is bound.
    EXPECT_EQ (r.filterTrackCentreKnob.defaultValue, 64.0f);
    EXPECT_EQ (r.vco3WaveShapeSwitch.defaultValue, 1.0f);
    EXPECT_TRUE (f.env1AttackKnob.skew && f.env2DecayKnob.skew && ! f.env1SustainKnob.skew);
    EXPECT_FALSE (r.lfoWaveKnob.continuous);

    // Bound, every listed control shows its parameter's value in the parameter's range.
    rig.bindAll();
    // After binding, each control's maximum must be its parameter's range end. Its shown value
    // must be the parameter's plain value.
    for (auto* control : rig.module.attachmentList)
    {
        auto& parameter = rig.parameter (control->getParameterID());
        EXPECT_EQ (control->maxValue, parameter.getNormalisableRange().end) << control->getParameterID();
        EXPECT_NEAR (control->getParameterValue(), rig.raw (control->getParameterID()), 1e-4f) << control->getParameterID();
    }
}
