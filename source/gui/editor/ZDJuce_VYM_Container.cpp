/*
 * Builds the instrument area from the four panels and wires what runs between them: listeners on
 * the two mode parameters that trigger panel rebinds, listener pairs that feed the "vymOnly" arcs,
 * and a vector of bindings filled by buildAttachments. The constructor only links displays and
 * listeners. Bindings and pressure indicators wait for the caller to run setTextDisplay,
 * buildAttachments, linkAmpPressureIndicators and initPressureIndicators, in that order. Every
 * listener callback captures `this`, a panel control or a listener element, so each is detached in
 * the destructor before the members it touches go away.
 */
#include "ZDJuce_VYM_Container.h"

#include "core/ParameterIDs.h"

#include <algorithm>
#include <cmath>

ZDJuce_VYM_Container::ZDJuce_VYM_Container (juce::AudioProcessorValueTreeState& s, juce::UndoManager* um)
    : leftSidePanel (s, um),
      moduleView (s, um),
      globalPanel (s, um),
      rightSidePanel (s, um),
      state (s)
{
    // Kept in the ZDJuce_View member so that attach can pass it to every binding it creates.
    undoManager = um;
    // The panels are built before this body runs, so their controls already exist when the
    // listeners and links below refer to them; the global panel is not added as a child.
    addChildren();
    followModeParameters();
    linkAmpVelocityDisplays();
    linkTwinControls();
}

ZDJuce_VYM_Container::~ZDJuce_VYM_Container()
{
    // Removes the container from the left panel's listener list, so no forwarded message can
    // arrive while the container is being torn down.
    leftSidePanel.removeActionListener (this);

    // Members go in reverse order: the mode listeners, the bindings, the arc listeners and only
    // then the panels with their controls. The listeners are detached here already, so that no
    // change from another thread can reach a callback while the rest is taken down.
    delaySyncListener.attachToParameter (nullptr);
    pressureDestListener.attachToParameter (nullptr);
    attachments.clear();
    for (auto* listeners : { &ampVelocityListeners, &ampPressureListeners })
        for (auto& listener : *listeners)
            listener.attachToParameter (nullptr);
}

void ZDJuce_VYM_Container::addChildren()
{
    addAndMakeVisible (leftSidePanel);
    leftSidePanel.addActionListener (this);
    addAndMakeVisible (moduleView);
    addAndMakeVisible (rightSidePanel);
}

void ZDJuce_VYM_Container::actionListenerCallback (const juce::String& message)
{
    sendActionMessage (message);
}

void ZDJuce_VYM_Container::setTextDisplay (ZDJuce_TextDisplay* display)
{
    textDisplay = display;
    leftSidePanel.textDisplay = display;
    rightSidePanel.textDisplay = display;
    // frontPanel and rearPanel are dereferenced as pointers, so the module view must have created
    // both panels before this call.
    moduleView.frontPanel->textDisplay = display;
    moduleView.rearPanel->textDisplay = display;
}

int ZDJuce_VYM_Container::tableIndex (float value, int tableSize) noexcept
{
    // std::clamp needs its lower bound to be no greater than its upper one; an empty or negative
    // table would make `last` negative, so that case returns 0 first.
    if (std::isnan (value) || tableSize <= 0)
        return 0;

    const auto last = static_cast<float> (tableSize - 1);
    // With tableSize 5: 2.7 truncates to 2 and gives 2, -0.4 truncates to -0 and gives 0, and 9.0
    // is clamped to 4.
    return static_cast<int> (std::clamp (std::trunc (value), 0.0f, last));
}

float ZDJuce_VYM_Container::rawValue (const juce::String& id) const
{
    const auto* raw = state.getRawParameterValue (id);
    // An id the state does not know reads as 0, so the rebinds then fall back to their first mode.
    return raw != nullptr ? raw->load() : 0.0f;
}

//==============================================================================
void ZDJuce_VYM_Container::followModeParameters()
{
    // Each listener calls its handler whenever its mode parameter changes, so the affected knob
    // moves to the parameter that fits the new mode.
    pressureDestListener.attachToParameter (state.getParameter (ParameterIDs::PRESSUREDEST));
    pressureDestListener.callback = [this] { onPressureDestChanged(); };
    delaySyncListener.attachToParameter (state.getParameter (ParameterIDs::delaySyncToggle));
    delaySyncListener.callback = [this] { onDelaySyncChanged(); };
}

void ZDJuce_VYM_Container::onPressureDestChanged()
{
    // A pressure destination value of 3.0 rebinds the pressure-amount knob to destination 3;
    // anything above 4 is clamped to destination 4.
    moduleView.rearPanel->rebindPressureAmount (tableIndex (pressureDestListener.getValue(), numPressureDestinations));
}

void ZDJuce_VYM_Container::onDelaySyncChanged()
{
    rightSidePanel.rebindDelayTime (tableIndex (delaySyncListener.getValue(), numDelaySyncStates));
}

void ZDJuce_VYM_Container::linkAmpVelocityDisplays()
{
    // Both side panels' "vymOnly" knobs show the rear panel's amp velocity amount: the left one as
    // the first linked knob through listener 0, the right one as the second through listener 1.
    auto& ampVelocityKnob = moduleView.rearPanel->velocityAmpKnob;
    linkKnobDisplay (ampVelocityKnob, leftSidePanel.vymOnlyKnob, 0, true);
    linkKnobDisplay (ampVelocityKnob, rightSidePanel.vymOnlyKnob, 1, false);
}

void ZDJuce_VYM_Container::linkKnobDisplay (ZDJuce_WYX_SmallKnob& knob, ZDJuce_WYX_SmallKnob& target, size_t listenerIndex,
                                            bool firstLink)
{
    (firstLink ? knob.firstLinkedKnob : knob.secondLinkedKnob) = &target;

    // The callback keeps references to the knob and to this array element, both of which live as
    // long as the container. Both listeners follow the same parameter, the knob's own ID.
    auto& listener = ampVelocityListeners[listenerIndex];
    listener.attachToParameter (state.getParameter (knob.getParameterID()));
    listener.callback = [&knob, &listener]
    {
        // The change can arrive before the knob's own binding has moved the knob.
        if (auto* parameter = listener.getParameter())
            knob.setNormalisedValue (parameter->convertTo0to1 (listener.getValue()));
        // Runs even when the parameter is missing, so the linked displays still show the knob's
        // current value.
        knob.refreshLinkedDisplays();
    };
}

void ZDJuce_VYM_Container::linkTwinControls()
{
    auto& l = leftSidePanel;
    auto& r = rightSidePanel;
    const std::pair<ZDJuce_View*, ZDJuce_View*> twins[] = {
        { &l.delayMixKnob, &r.delayMixKnob },
        { &l.reverbLevelKnob, &r.reverbLevelKnob },
        { &l.vymOnlyKnob, &r.vymOnlyKnob },
        { &l.masterVolumeKnob, &r.masterVolumeKnob },
    };

    // Each pair is linked in both directions, so either copy can reach the other.
    for (auto [left, right] : twins)
    {
        left->hasLinkedView = right->hasLinkedView = true;
        left->linkedView = right;
        right->linkedView = left;
    }
}

//==============================================================================
void ZDJuce_VYM_Container::attach (const juce::String& id, ZDJuce_View& control)
{
    // Some listed controls stand for settings that are not host parameters; they stay unbound.
    if (auto* parameter = state.getParameter (id))
        attachments.push_back (std::make_unique<GUIAttachment> (*parameter, control, undoManager, textDisplay));
}

void ZDJuce_VYM_Container::buildAttachments()
{
    // Clearing first means a second call cannot leave duplicate bindings; getAttachments keeps the
    // order left panel, module view, right panel.
    attachments.clear();

    for (auto* control : leftSidePanel.attachmentControls)
        attach (control->getParameterID(), *control);

    for (auto* control : moduleView.attachmentList)
        bindModuleControl (*control);

    for (auto* control : rightSidePanel.attachmentControls)
        bindRightPanelControl (*control);
}

void ZDJuce_VYM_Container::bindModuleControl (ZDJuce_View& control)
{
    using namespace ParameterIDs;
    auto& front = *moduleView.frontPanel;
    auto& rear = *moduleView.rearPanel;
    const auto id = control.getParameterID();

    // The mode-dependent controls are not bound directly. Each is handed to its rebind with the
    // current value of the mode parameter it depends on. The VCO3 and LFO modes are passed as raw
    // values, while the pressure destination is turned into a table index first.
    if (id == VCO3FQ)
        rear.rebindVco3Frequency (rawValue (VCO3LFOMODE));
    else if (id == PRESSUREAMOUNT)
        rear.rebindPressureAmount (tableIndex (rawValue (PRESSUREDEST), numPressureDestinations));
    else if (id == lforate)
        front.rebindLfoRate (rawValue (lfosync));
    else if (id == LFOINT)
        rear.rebindLfoIntro (rawValue (lfosync));
    else if (id == VCO3Intro)
        rear.rebindVco3Intro (rawValue (VCO3LFOMODE));
    else
        attach (id, control);

    // The rear panel's wave display shows the LFO wave too.
    if (id == LFOWV)
        attach (id, rear.lfoWaveDisplay);
}

void ZDJuce_VYM_Container::bindRightPanelControl (ZDJuce_View& control)
{
    const auto id = control.getParameterID();

    // The panel binds both delay-time knobs itself, to the free or the synced times.
    if (id == ParameterIDs::delayTimeLeft)
        rightSidePanel.rebindDelayTime (tableIndex (rawValue (ParameterIDs::delaySyncToggle), numDelaySyncStates));
    else if (id != ParameterIDs::delayTimeRight)
        attach (id, control);
}

//==============================================================================
void ZDJuce_VYM_Container::linkAmpPressureIndicators()
{
    auto& pressureKnob = moduleView.rearPanel->pressureAmountKnob;
    ZDJuce_Knob* const targets[] = { &leftSidePanel.vymOnlyKnob, &rightSidePanel.vymOnlyKnob };
    // Every callback reads this one pointer; if the state has no such parameter the pointer is
    // null and the callbacks do nothing.
    auto* raw = state.getRawParameterValue (ParameterIDs::AmpPressureTrim);

    for (size_t i = 0; i < std::size (targets); ++i)
    {
        auto* target = targets[i];
        // With i = 0 the left knob becomes target 5, and with i = 1 the right knob becomes target
        // 6. initPressureIndicators skips targets that are not set, so this call must come first
        // for these two knobs to get a starting value.
        pressureKnob.setPressureTarget (static_cast<int> (i) + 5, target);
        ampPressureListeners[i].attachToParameter (state.getParameter (ParameterIDs::AmpPressureTrim));
        ampPressureListeners[i].callback = [target, raw]
        {
            if (raw != nullptr)
                target->setSecondaryArcValue (raw->load());
        };
    }
}

void ZDJuce_VYM_Container::initPressureIndicators()
{
    using namespace ParameterIDs;
    const juce::String* const followed[] = { &PRESSUREAMOUNT, &LFORatePressureTrim, &V1MPressureTrim, &V2MPressureTrim,
                                             &AmpPressureTrim, &AmpPressureTrim };
    // Entry n-1 of the table is the parameter for target n; the assert stops the build if the
    // knob's target count and the table fall out of step.
    static_assert (std::size (followed) == ZDJuce_WYX_SmallKnob::numPressureTargets);
    const auto& pressureKnob = moduleView.rearPanel->pressureAmountKnob;

    for (int number = 1; number <= ZDJuce_WYX_SmallKnob::numPressureTargets; ++number)
        if (auto* target = pressureKnob.getPressureTarget (number))
            target->setSecondaryArcValue (rawValue (*followed[static_cast<size_t> (number - 1)]));
}

void ZDJuce_VYM_Container::refreshVelocityDisplays()
{
    auto& r = *moduleView.rearPanel;

    // Each of these velocity knobs pushes its current value to the knobs linked to it.
    for (auto* knob : { &r.velocityCutoffKnob, &r.velocityModeKnob, &r.velocityResonanceKnob, &r.velocityVco1Knob,
                        &r.velocityVco2Knob, &r.velocityVco3Knob, &r.velocityMod1Knob, &r.velocityMod2Knob,
                        &r.velocityEnv1AttackKnob, &r.velocityEnv2AttackKnob, &r.velocityAmpKnob })
        knob->refreshLinkedDisplays();
}

//==============================================================================
void ZDJuce_VYM_Container::setFxLockMarks (bool on)
{
    leftSidePanel.setFxLockMarks (on);
    rightSidePanel.setFxLockMarks (on);
}

void ZDJuce_VYM_Container::setArpLockMarks (bool on)
{
    leftSidePanel.setArpLockMarks (on);
}

void ZDJuce_VYM_Container::setMidiLearnModeOnControls (bool on)
{
    moduleView.setMidiLearnModeOnControls (on);
    leftSidePanel.setMidiLearnModeOnControls (on);
    rightSidePanel.setMidiLearnModeOnControls (on);
}

std::vector<ZDJuce_View*> ZDJuce_VYM_Container::getLearnableControls() const
{
    const auto& front = *moduleView.frontPanel;
    const auto& rear = *moduleView.rearPanel;
    std::vector<ZDJuce_View*> controls;

    for (const auto* list : { &leftSidePanel.learnKnobs, &leftSidePanel.learnOthers, &front.knobs, &front.switches, &rear.knobs,
                              &rear.switches, &rightSidePanel.learnKnobs, &rightSidePanel.learnOthers })
        controls.insert (controls.end(), list->begin(), list->end());

    return controls;
}
