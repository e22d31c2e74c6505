/*
 * Builds the module: a tab component with no visible tab bar that holds the front and rear panels,
 * plus its own overlaid buttons and labels. The constructor creates both panels first, because
 * fillLists copies their control lists and the listeners and velocity links reach into their
 * knobs. Asynchronous parameter listeners call back into the panels to rebind mode-dependent knobs
 * and refresh arc displays. The destructor detaches every listener before the panels go away.
 * resized lays out the overlays in proportion to the height and raises them above the panels.
 */
#include "ZDJuce_WYX_VYM.h"

#include "ModulePanelGrid.h"
#include "core/ColourStrings.h"
#include "core/ParameterIDs.h"
#include "gui/components/EmbeddedTypefaces.h"

namespace
{
    // The pixel constants are given for a 616-pixel-high module. At h 616, labels are 100x30 with
    // a 16-pixel font and buttons are 35 pixels; at h 308, every value halves.
    constexpr auto pixels = &ModulePanelGrid::pixels;
    constexpr double designHeight = 616.0;
    constexpr double labelWidthPixels = 100.0;
    constexpr double labelHeightPixels = 30.0;
    constexpr double labelFontPixels = 16.0;
    constexpr double buttonPixels = 35.0;
    constexpr float smallLabelFontFactor = 0.8f;
    constexpr float smallButtonFactor = 0.75f;
    constexpr int buttonShadowRadius = 3;
    constexpr int buttonCornerSize = 4;

    void styleLabel (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
        // The labels lie over the panels and the read-out; they must not take their clicks.
        label.setInterceptsMouseClicks (false, false);
    }

}

ZDJuce_WYX_VYM::ZDJuce_WYX_VYM (juce::AudioProcessorValueTreeState& s, juce::UndoManager* undoManager)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      state (s)
{
    // Zero indent, bar depth and outline let the current panel fill the whole component.
    setIndent (0);
    setTabBarDepth (0);
    setOutline (0);

    frontPanel = std::make_unique<ZDJuce_WYX_VYMFrontPanel> (&state, undoManager);
    rearPanel = std::make_unique<ZDJuce_WYX_VYMRearPanel> (&state, undoManager);
    // The false flag leaves ownership of the panels with the unique_ptrs here, not with the tab
    // component.
    addTab ("Front Panel", juce::Colour (0x00ffffff), frontPanel.get(), false);
    addTab ("Rear Panel", juce::Colour (0x00ffffff), rearPanel.get(), false);
    addAndMakeVisible (*frontPanel);
    addAndMakeVisible (*rearPanel);
    rearPanel->setBounds ({});
    frontPanel->setBounds (getBounds());

    // This changes the process-wide default look-and-feel, not just this component's.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (getPanelTypefaceName());
    buildButtons();
    // fillLists must follow construction of both panels, since it copies their knobs, switches and
    // bound controls.
    fillLists();

    lfoSyncListener.callback = [this] { onLfoSyncChanged(); };
    // Each listener is given its callback before it is attached to a parameter.
    lfoSyncListener.attachToParameter (state.getParameter (ParameterIDs::lfosync));
    vco3ModeListener.callback = [this] { onVco3LfoModeChanged(); };
    vco3ModeListener.attachToParameter (state.getParameter (ParameterIDs::VCO3LFOMODE));

    linkVelocityDisplays();
}

ZDJuce_WYX_VYM::~ZDJuce_WYX_VYM()
{
    vco3ModeListener.attachToParameter (nullptr);
    lfoSyncListener.attachToParameter (nullptr);
    for (auto& listener : pressureListeners)
        listener.attachToParameter (nullptr);
    for (auto& listener : velocityListeners)
        listener.attachToParameter (nullptr);

    flipButton.removeActionListener (this);
    extendButton.removeActionListener (this);
    // The tabs are cleared in the body, which runs before the owning unique_ptrs release the
    // panels.
    clearTabs();
}

void ZDJuce_WYX_VYM::buildButtons()
{
    styleLabel (flipLabel, "FLIP");
    styleLabel (extendLabel, "EXTEND");
    addAndMakeVisible (flipLabel);
    addAndMakeVisible (extendLabel);

    styleDiagonalButton (flipButton, true);
    styleDiagonalButton (extendButton, false);

    const std::pair<juce::Label*, const char*> smallLabels[] = {
        { &clearLabel, "CLEAR" }, { &ccLabel, "CC" }, { &undoLabel, "UNDO" }, { &redoLabel, "REDO" }
    };
    // The pairs are unpacked by structured binding; only the labels are styled here, and the
    // buttons are added in the next loop.
    for (const auto& [label, text] : smallLabels)
    {
        styleLabel (*label, text);
        addAndMakeVisible (*label);
    }
    for (auto* button : { &clearButton, &ccButton, &undoButton, &redoButton })
        addAndMakeVisible (button);

    clearButton.momentary = true;
    undoButton.momentary = true;
    redoButton.momentary = true;
    // CLEAR starts hidden together with its label.
    clearButton.setVisible (false);
    clearLabel.setVisible (false);
}

void ZDJuce_WYX_VYM::styleDiagonalButton (ZDJuce_DiagonalButton& button, bool lowerRight)
{
    button.setLineThickness (1);
    button.setShadowRadius (buttonShadowRadius);
    button.setCornerSize (buttonCornerSize);
    button.value = 0.0f;
    button.setBackgroundColour (colourFromHexString ("2F2D2E"));
    button.setOutlineColour (colourFromHexString ("C6C7C4"));
    button.setForegroundColour (colourFromHexString ("A2999E"));
    button.setOnColour (colourFromHexString ("FEFCD7"));
    // FLIP gets the lower-right shape and EXTEND the other one.
    button.setLowerRight (lowerRight);
    button.addActionListener (this);
    addAndMakeVisible (button);
}

void ZDJuce_WYX_VYM::fillLists()
{
    const auto append = [] (std::vector<ZDJuce_View*>& list, const std::vector<ZDJuce_View*>& front,
                            const std::vector<ZDJuce_View*>& rear)
    {
        // The front entries come first and the rear entries follow, so an index below the front
        // list's size always names a front-panel control.
        list = front;
        list.insert (list.end(), rear.begin(), rear.end());
    };
    append (attachmentList, frontPanel->boundControls, rearPanel->boundControls);
    append (knobLearnList, frontPanel->knobs, rearPanel->knobs);
    append (switchLearnList, frontPanel->switches, rearPanel->switches);
}

//==============================================================================
void ZDJuce_WYX_VYM::onLfoSyncChanged()
{
    const auto sync = lfoSyncListener.getValue();
    // A single "lfosync" value drives both panels' rebinding.
    frontPanel->rebindLfoRate (sync);
    rearPanel->rebindLfoIntro (sync);
}

void ZDJuce_WYX_VYM::onVco3LfoModeChanged()
{
    const auto mode = vco3ModeListener.getValue();
    rearPanel->rebindVco3Frequency (mode);
    rearPanel->rebindVco3Intro (mode);
}

void ZDJuce_WYX_VYM::linkVelocityDisplays()
{
    auto& r = *rearPanel;
    auto& f = *frontPanel;
    const std::pair<ZDJuce_WYX_SmallKnob*, ZDJuce_Knob*> links[] = {
        { &r.velocityCutoffKnob, &f.vcfCutoffKnob },   { &r.velocityModeKnob, &f.vcfModeKnob },
        { &r.velocityResonanceKnob, &f.vcfResonanceKnob }, { &r.velocityVco1Knob, &f.vco1MixKnob },
        { &r.velocityVco2Knob, &f.vco2MixKnob },       { &r.velocityVco3Knob, &f.vco3MixKnob },
        { &r.velocityMod1Knob, &f.vco1ModKnob },       { &r.velocityMod2Knob, &f.vco2ModKnob },
        { &r.velocityEnv1AttackKnob, &f.env1AttackKnob }, { &r.velocityEnv2AttackKnob, &f.env2AttackKnob },
    };
    // The assert keeps the table the same length as velocityListeners, so each slot has exactly
    // one listener.
    static_assert (std::size (links) == numVelocityLinks);

    for (size_t slot = 0; slot < std::size (links); ++slot)
        linkKnobDisplay (*links[slot].first, *links[slot].second, slot);
}

void ZDJuce_WYX_VYM::linkKnobDisplay (ZDJuce_WYX_SmallKnob& rearKnob, ZDJuce_Knob& frontKnob, size_t slot)
{
    rearKnob.firstLinkedKnob = &frontKnob;
    auto& listener = velocityListeners[slot];
    listener.attachToParameter (state.getParameter (rearKnob.getParameterID()));
    // The lambda captures references to a rear knob and to a listener. Both live in members of
    // this object, and the destructor detaches the listener first.
    listener.callback = [&rearKnob, &listener]
    {
        // A change from another thread can arrive here before the knob's own binding has moved
        // the knob, so the knob takes the parameter's value first.
        if (auto* parameter = listener.getParameter())
            rearKnob.setNormalisedValue (parameter->convertTo0to1 (listener.getValue()));
        rearKnob.refreshLinkedDisplays();
    };
}

void ZDJuce_WYX_VYM::linkPressureIndicators()
{
    auto& f = *frontPanel;
    const std::pair<ZDJuce_Knob*, const juce::String*> indicators[] = {
        { &f.vcfCutoffKnob, &ParameterIDs::PRESSUREAMOUNT },
        { &f.lfoRateKnob, &ParameterIDs::LFORatePressureTrim },
        { &f.vco1ModKnob, &ParameterIDs::V1MPressureTrim },
        { &f.vco2ModKnob, &ParameterIDs::V2MPressureTrim },
    };
    static_assert (std::size (indicators) == numPressureIndicators);

    for (size_t i = 0; i < std::size (indicators); ++i)
    {
        auto* target = indicators[i].first;
        // Targets are numbered from 1, so the cutoff knob is target 1 and the VCO 2 mod knob is
        // target 4.
        rearPanel->pressureAmountKnob.setPressureTarget (static_cast<int> (i) + 1, target);
        // The raw value pointer is looked up once. The callback checks it for null, which covers
        // an ID the state does not know.
        auto* raw = state.getRawParameterValue (*indicators[i].second);
        pressureListeners[i].attachToParameter (state.getParameter (*indicators[i].second));
        pressureListeners[i].callback = [target, raw]
        {
            if (raw != nullptr)
                target->setSecondaryArcValue (raw->load());
        };
    }
}

//==============================================================================
void ZDJuce_WYX_VYM::setMidiLearnModeOnControls (bool on)
{
    // Knobs are handled first and switches second; both lists hold front-panel entries before
    // rear-panel ones.
    for (const auto* list : { &knobLearnList, &switchLearnList })
        for (auto* control : *list)
        {
            control->setMidiLearnMode (on);
            control->repaint();
        }
}

void ZDJuce_WYX_VYM::selectBothTabs()
{
    // Ends on index 0, so the front panel is the tab that stays shown.
    getTabbedButtonBar().setCurrentTabIndex (1, true);
    getTabbedButtonBar().setCurrentTabIndex (0, true);
}

void ZDJuce_WYX_VYM::resized()
{
    // The base class lays out the tab content first; the overlays are then placed on top of it.
    juce::TabbedComponent::resized();

    const auto w = getWidth(), h = getHeight();
    // At h 924, lw is 150, lh is 45, f is 24 and s is 52.5 before pixel conversion.
    const auto lw = pixels (h * labelWidthPixels / designHeight), lh = pixels (h * labelHeightPixels / designHeight);
    const auto f = static_cast<float> (h * labelFontPixels / designHeight);
    const auto s = pixels (h * buttonPixels / designHeight);

    for (auto* label : { &flipLabel, &extendLabel })
        label->setFont (getPanelTypeface().withHeight (f));
    flipLabel.setBounds (pixels (0.86 * w), pixels (0.93 * h), lw, lh);
    extendLabel.setBounds (pixels (0.84 * w), pixels (0.02 * h), lw, lh);
    flipButton.setBounds (pixels (0.94 * w), pixels (0.939 * h), s, s);
    extendButton.setBounds (pixels (0.94 * w), pixels (0.061 * h), s, s);
    // A quarter turn clockwise about a point at 0.991 of the width and 0.061 of the height.
    extendButton.setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi,
                                                                static_cast<float> (0.991 * w),
                                                                static_cast<float> (0.061 * h)));

    for (auto* label : { &clearLabel, &ccLabel, &undoLabel, &redoLabel })
    {
        label->setFont (getPanelTypeface().withHeight (smallLabelFontFactor * f));
        label->setSize (lw, lh);
    }
    // The small buttons are three quarters of the diagonal buttons' size; at h 616 that is 26.25
    // before conversion.
    const auto small = pixels (smallButtonFactor * s);
    for (auto* button : { &clearButton, &ccButton, &undoButton, &redoButton })
        button->setSize (small, small);

    // Each overlay is raised above the panels without taking focus, so it is drawn over them and
    // gets the clicks where they overlap.
    for (auto* c : std::initializer_list<juce::Component*> { &flipLabel, &extendLabel, &flipButton, &extendButton,
                                                            &clearLabel, &ccLabel, &undoLabel, &redoLabel,
                                                            &clearButton, &ccButton, &undoButton, &redoButton })
        c->toFront (false);
}
