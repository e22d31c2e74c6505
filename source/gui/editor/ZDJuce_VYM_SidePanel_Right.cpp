/*
 * Builds the right column's four framed sections (tune, delay, reverb, level) plus a free-standing
 * FX LOCK label and button, fills the binding and MIDI-learn lists, and lays everything out from
 * fractions of the panel's size. The constructor runs buildSections, then fillLists, then
 * setParameterIDs, so every listed control exists before it gets an ID. The two delay-time knobs
 * are the only controls the panel binds itself: rebindDelayTime owns their attachments, replaces
 * them whenever it is called, and the destructor drops them. Messages from the two tune displays
 * come in through actionListenerCallback and leave unchanged on the panel's own broadcaster.
 */
#include "ZDJuce_VYM_SidePanel_Right.h"

#include "SidePanelLayout.h"
#include "core/ColourStrings.h"
#include "core/ParameterIDs.h"

using namespace SidePanelLayout;

namespace
{
    // Frames start at 2% of the width and span 96% of it. Y positions, gaps and heights are
    // fractions of the panel height, and each gap goes to relativeYBelow with the frame above. The
    // heights sum to 0.9125, and tuneY plus the three gaps add 0.079, about 0.99 of the height in
    // all.
    constexpr double frameX = 0.02, frameWidth = 0.96;
    constexpr double tuneY = 0.01, tuneHeight = 0.13;
    constexpr double delayGap = 0.01, delayHeight = 0.3475;
    constexpr double reverbGap = 0.049, reverbHeight = 0.255;
    constexpr double levelGap = 0.01, levelHeight = 0.18;

    // Two columns of knobs and labels; rows as fractions of the panel's height.
    constexpr double leftColumn = 0.27, rightColumn = 0.73;
    // Rows are fractions of the whole panel height, not of the section height. Columns are
    // fractions of the section width, so the left and right columns sit symmetrically about the
    // middle at 0.27 and 0.73.
    constexpr double labelRow1 = 0.045, knobRow1 = 0.095, labelRow2 = 0.15, knobRow2 = 0.2, labelRow3 = 0.255, knobRow3 = 0.305;
    // Label width and height fractions, handed to placeLabel as they stand.
    constexpr float narrowLabel = 0.35f, wideLabel = 0.55f, labelHeight = 0.2f;
    // The sync button's side is a fraction of the panel width, not the height, unlike the knobs
    // placed by placeKnob.
    constexpr double buttonSide = 0.15;

    // The level section sizes its knobs and font directly from the panel height instead of going
    // through scaled and labelFontPixels.
    constexpr double levelKnobSide = 0.1388, levelKnobRow = 0.125, levelFont = 0.025;
    // The LPF and HPF sub-labels sit on row 0.24, under FILTER (row 0.15), at columns 0.13 and
    // 0.37, one on each side of the left column at 0.27.
    constexpr double filterLabelRow = 0.24, lpfColumn = 0.13, hpfColumn = 0.37;

    constexpr float fxLockLabelWidth = 0.36f, fxLockLabelHeight = 0.025f;
    // The label and the button share row 0.52, and all columns here are fractions of the full
    // panel width.
    constexpr double fxLockRow = 0.52, fxLockLabelColumn = 0.5, fxLockButtonColumn = 0.715, fxLockButtonSide = 0.09;
}

// The FX LOCK label and button go straight onto the panel rather than into a section frame.
ZDJuce_VYM_SidePanel_Right::ZDJuce_VYM_SidePanel_Right (juce::AudioProcessorValueTreeState& s, juce::UndoManager* um)
    : state (s)
{
    undoManager = um;
    lineThickness = 0;
    backgroundColour = colourFromHexString ("EAE2D6");
    setOpaque (true); // filled edge to edge
    outlineColour = colourFromHexString ("31322D");

    buildSections();
    fillLists();

    addAndMakeVisible (fxLockButton);
    addAndMakeVisible (fxLockLabel);
    setLabelText (fxLockLabel, "FX LOCK");
    fxLockLabel.setJustificationType (juce::Justification::topLeft);

    // This runs last so that every control already exists. The delay-time knobs get the free-time
    // IDs here; only rebindDelayTime moves them to the synced ones.
    setParameterIDs();
}

ZDJuce_VYM_SidePanel_Right::~ZDJuce_VYM_SidePanel_Right()
{
    // The delay-time bindings end here, before any knob they refer to is destroyed.
    rightDelayAttachment.reset();
    leftDelayAttachment.reset();
    // This undoes the two registrations made in buildSections.
    bendRangeDisplay.removeActionListener (this);
    globalTuneDisplay.removeActionListener (this);
}

// Each section is added to the panel before its own labels and controls are added to it. Only the
// two tune displays get this panel as an action listener.
void ZDJuce_VYM_SidePanel_Right::buildSections()
{
    addSection (*this, tuneSection, *this);
    addLabels (tuneSection, { { &tuneTitle, "TUNE" }, { &bendRangeLabel, "BEND RANGE" }, { &globalLabel, "GLOBAL" } }, *this);
    addControls (tuneSection, { &bendRangeDisplay, &globalTuneDisplay });
    bendRangeDisplay.addActionListener (this);
    globalTuneDisplay.addActionListener (this);

    addSection (*this, delaySection, *this);
    addLabels (delaySection, { { &delayTitle, "DELAY" }, { &leftLabel, "LEFT" }, { &rightLabel, "RIGHT" }, { &hpfLabel, "HPF" },
                               { &feedbackLabel, "FEEDBACK" }, { &delayMixLabel, "MIX" }, { &syncLabel, "SYNC" } }, *this);
    addControls (delaySection, { &delayTimeLeftKnob, &delayTimeRightKnob, &delayHpfKnob, &delayFeedbackKnob, &delayMixKnob,
                                 &delaySyncButton });
    // The sync button is the only control in learnOthers, and it is flagged learnable here.
    delaySyncButton.learnable = true;

    addSection (*this, reverbSection, *this);
    addLabels (reverbSection, { { &reverbTitle, "REVERB" }, { &sizeLabel, "SIZE" }, { &decayLabel, "DECAY" }, { &filterLabel, "FILTER" },
                                { &lpfLabel, "LPF" }, { &reverbHpfLabel, "HPF" }, { &reverbMixLabel, "MIX" } }, *this);
    addControls (reverbSection, { &reverbSizeKnob, &reverbDecayKnob, &reverbDampingKnob, &reverbLevelKnob });
    // The damping knob is the one under the FILTER label, so it shows turn arrows.
    reverbDampingKnob.showTurnArrows();

    addSection (*this, levelSection, *this);
    addLabels (levelSection, { { &levelTitle, "LEVEL" }, { &masterLabel, "MASTER" }, { &vymLabel, "VYM" } }, *this);
    addControls (levelSection, { &vymOnlyKnob, &masterVolumeKnob });
}

// attachmentControls has 14 entries, including both delay-time knobs. The learn lists leave out
// the two tune displays, so 11 knobs plus the sync button respond to MIDI learn.
void ZDJuce_VYM_SidePanel_Right::fillLists()
{
    attachmentControls = { &bendRangeDisplay, &globalTuneDisplay, &delayTimeLeftKnob, &delayTimeRightKnob, &delayHpfKnob,
                           &delayFeedbackKnob, &delayMixKnob, &delaySyncButton, &reverbSizeKnob, &reverbDampingKnob,
                           &reverbDecayKnob, &reverbLevelKnob, &masterVolumeKnob, &vymOnlyKnob };
    learnKnobs = { &delayTimeLeftKnob, &delayTimeRightKnob, &delayHpfKnob, &delayFeedbackKnob, &delayMixKnob, &reverbSizeKnob,
                   &reverbDampingKnob, &reverbDecayKnob, &reverbLevelKnob, &vymOnlyKnob, &masterVolumeKnob };
    learnOthers = { &delaySyncButton };
}

void ZDJuce_VYM_SidePanel_Right::setParameterIDs()
{
    bendRangeDisplay.setParameterID (ParameterIDs::bendRange);
    globalTuneDisplay.setParameterID (ParameterIDs::globalTune);
    delayTimeLeftKnob.setParameterID (ParameterIDs::delayTimeLeft);
    delayTimeRightKnob.setParameterID (ParameterIDs::delayTimeRight);
    delayHpfKnob.setParameterID (ParameterIDs::delayHpf);
    delaySyncButton.setParameterID (ParameterIDs::delaySyncToggle);
    delayFeedbackKnob.setParameterID (ParameterIDs::delayFeedback);
    delayMixKnob.setParameterID (ParameterIDs::delayMix);
    reverbSizeKnob.setParameterID (ParameterIDs::reverbSize);
    reverbDecayKnob.setParameterID (ParameterIDs::reverbDecay);
    reverbDampingKnob.setParameterID (ParameterIDs::reverbDamping);
    reverbLevelKnob.setParameterID (ParameterIDs::reverbLevel);
    vymOnlyKnob.setParameterID (ParameterIDs::vymOnly);
    masterVolumeKnob.setParameterID (ParameterIDs::masterVolume);
}

// Returns an empty pointer when the state has no parameter with this ID. Otherwise the binding
// uses the panel's undo manager and whatever textDisplay holds at the moment of the call.
std::unique_ptr<GUIAttachment> ZDJuce_VYM_SidePanel_Right::bindDelayKnob (const juce::String& id, ZDJuce_WYX_SmallKnob& knob)
{
    auto* parameter = state.getParameter (id);

    if (parameter == nullptr)
        return {};

    return std::make_unique<GUIAttachment> (*parameter, knob, undoManager, textDisplay);
}

// Only sync == 1 selects the synced times; any other value selects the free times. For example,
// sync 1 binds the knobs to delaySyncTimeLeft and delaySyncTimeRight and makes them stepped.
void ZDJuce_VYM_SidePanel_Right::rebindDelayTime (int sync)
{
    const bool synced = sync == 1;
    const auto& leftID = synced ? ParameterIDs::delaySyncTimeLeft : ParameterIDs::delayTimeLeft;
    const auto& rightID = synced ? ParameterIDs::delaySyncTimeRight : ParameterIDs::delayTimeRight;

    // The old binding goes first, so that the knob is never listened to by two of them.
    leftDelayAttachment.reset();
    leftDelayAttachment = bindDelayKnob (leftID, delayTimeLeftKnob);
    rightDelayAttachment.reset();
    rightDelayAttachment = bindDelayKnob (rightID, delayTimeRightKnob);

    // The knobs turn continuously only for the free times.
    delayTimeLeftKnob.setContinuous (! synced);
    delayTimeRightKnob.setContinuous (! synced);

    // Each knob jumps to its new parameter's current normalised value at once, so it never shows
    // the old parameter's position. A missing binding leaves its knob where it was.
    for (auto [binding, knob] : { std::pair { leftDelayAttachment.get(), &delayTimeLeftKnob },
                                  std::pair { rightDelayAttachment.get(), &delayTimeRightKnob } })
        if (binding != nullptr)
            knob->setNormalisedValue (binding->getParameter().getValue());
}

// The tune displays and the two volume knobs are left out, so the FX lock marks exactly ten
// controls.
void ZDJuce_VYM_SidePanel_Right::setFxLockMarks (bool on)
{
    setLockMarks ({ &delayTimeLeftKnob, &delayTimeRightKnob, &delayFeedbackKnob, &delayHpfKnob, &delayMixKnob, &delaySyncButton,
                    &reverbSizeKnob, &reverbDampingKnob, &reverbDecayKnob, &reverbLevelKnob },
                  on);
}

void ZDJuce_VYM_SidePanel_Right::setMidiLearnModeOnControls (bool on)
{
    setLearnMode (learnKnobs, on);
    setLearnMode (learnOthers, on);
}

void ZDJuce_VYM_SidePanel_Right::actionListenerCallback (const juce::String& message)
{
    sendActionMessage (message);
}

// The edge paths are cleared on every paint so that strokeEdge builds them fresh. The extended
// view strokes the left edge at x 0; otherwise the right edge is stroked at the panel's width.
void ZDJuce_VYM_SidePanel_Right::paint (juce::Graphics& g)
{
    ZDJuce_View::paint (g);
    leftEdgePath.clear();
    rightEdgePath.clear();

    if (extendedView)
        strokeEdge (g, leftEdgePath, *this, 0.0f);
    else
        strokeEdge (g, rightEdgePath, *this, static_cast<float> (getWidth()));
}

//==============================================================================
void ZDJuce_VYM_SidePanel_Right::resized()
{
    // Frames must be placed first, because the titles and every layOut method below read the
    // section bounds or widths.
    layOutFrames();

    for (auto [title, frame] : { std::pair { &tuneTitle, &tuneSection }, std::pair { &delayTitle, &delaySection },
                                 std::pair { &reverbTitle, &reverbSection }, std::pair { &levelTitle, &levelSection } })
        placeTitle (*title, *this, *frame, *this);

    layOutTune();
    layOutDelay();
    layOutReverb();
    layOutLevel();
    layOutFxLock();
}

void ZDJuce_VYM_SidePanel_Right::layOutFrames()
{
    const auto h = getHeight();
    tuneSection.setBoundsRelative (frameX, tuneY, frameWidth, tuneHeight);
    delaySection.setBoundsRelative (frameX, relativeYBelow (tuneSection, delayGap, h), frameWidth, delayHeight);
    reverbSection.setBoundsRelative (frameX, relativeYBelow (delaySection, reverbGap, h), frameWidth, reverbHeight);
    levelSection.setBoundsRelative (frameX, relativeYBelow (reverbSection, levelGap, h), frameWidth, levelHeight);
}

void ZDJuce_VYM_SidePanel_Right::layOutTune()
{
    const auto& t = tuneSection;
    const auto font = static_cast<int> (scaled (labelFontPixels, getHeight()));
    setLabelFontAndBounds (bendRangeLabel, t, 0.27f, 0.83f, font, 0.55f, 0.2f);
    setLabelFontAndBounds (globalLabel, t, 0.75f, 0.83f, font, 0.35f, 0.2f);

    const auto w = static_cast<double> (t.getWidth()), h = static_cast<double> (t.getHeight());
    placeCentred (bendRangeDisplay, (int) (0.3 * w), (int) (0.39 * h), (int) (0.25 * w), (int) (0.5 * h));
    placeCentred (globalTuneDisplay, (int) (0.3 * w), (int) (0.39 * h), (int) (0.75 * w), (int) (0.5 * h));
}

// Columns scale with the delay section width dw, and rows scale with the panel height H. For a
// panel 300 wide, dw is 288, the left column sits at about 77.8, and the sync button is 45 pixels
// square.
void ZDJuce_VYM_SidePanel_Right::layOutDelay()
{
    const auto H = getHeight();
    const double W = getWidth(), dw = delaySection.getWidth();
    const auto font = static_cast<int> (scaled (labelFontPixels, H));
    const auto label = [&] (juce::Label& l, float width, double column, double row)
    { placeLabel (l, *this, width, labelHeight, column * dw, row * H, font, *this); };

    label (leftLabel, narrowLabel, leftColumn, labelRow1);
    label (rightLabel, narrowLabel, rightColumn, labelRow1);
    label (feedbackLabel, wideLabel, leftColumn, labelRow2);
    label (hpfLabel, narrowLabel, rightColumn, labelRow2);
    label (syncLabel, narrowLabel, leftColumn, labelRow3);
    label (delayMixLabel, narrowLabel, rightColumn, labelRow3);

    placeKnob (delayTimeLeftKnob, H, leftColumn * dw, knobRow1 * H);
    placeKnob (delayTimeRightKnob, H, rightColumn * dw, knobRow1 * H);
    placeKnob (delayFeedbackKnob, H, leftColumn * dw, knobRow2 * H);
    placeKnob (delayHpfKnob, H, rightColumn * dw, knobRow2 * H);
    const auto side = static_cast<int> (buttonSide * W);
    placeCentred (delaySyncButton, side, side, (int) (leftColumn * dw), (int) (knobRow3 * H));
    placeKnob (delayMixKnob, H, rightColumn * dw, knobRow3 * H);
}

// Every reverb label uses the narrow width. LPF and HPF sit on their own row below FILTER, above
// the damping knob.
void ZDJuce_VYM_SidePanel_Right::layOutReverb()
{
    const auto H = getHeight();
    const double rw = reverbSection.getWidth();
    const auto font = static_cast<int> (scaled (labelFontPixels, H));
    const auto label = [&] (juce::Label& l, double column, double row)
    { placeLabel (l, *this, narrowLabel, labelHeight, column * rw, row * H, font, *this); };

    label (sizeLabel, leftColumn, labelRow1);
    label (decayLabel, rightColumn, labelRow1);
    label (filterLabel, leftColumn, labelRow2);
    label (lpfLabel, lpfColumn, filterLabelRow);
    label (reverbHpfLabel, hpfColumn, filterLabelRow);
    label (reverbMixLabel, rightColumn, labelRow2);

    placeKnob (reverbSizeKnob, H, leftColumn * rw, knobRow1 * H);
    placeKnob (reverbDecayKnob, H, rightColumn * rw, knobRow1 * H);
    placeKnob (reverbDampingKnob, H, leftColumn * rw, knobRow2 * H);
    placeKnob (reverbLevelKnob, H, rightColumn * rw, knobRow2 * H);
}

// With H 800, the font is 20 pixels and each knob is 111 pixels square (111.04 truncated).
void ZDJuce_VYM_SidePanel_Right::layOutLevel()
{
    const auto H = getHeight();
    const double lw = levelSection.getWidth();
    const auto font = static_cast<int> (levelFont * H);
    placeLabel (vymLabel, *this, wideLabel, labelHeight, leftColumn * lw, labelRow1 * H, font, *this);
    placeLabel (masterLabel, *this, wideLabel, labelHeight, rightColumn * lw, labelRow1 * H, font, *this);

    const auto side = static_cast<int> (levelKnobSide * H);
    placeCentred (vymOnlyKnob, side, side, (int) (leftColumn * lw), (int) (levelKnobRow * H));
    placeCentred (masterVolumeKnob, side, side, (int) (rightColumn * lw), (int) (levelKnobRow * H));
}

// With W 300, the button is 27 pixels square and centred at x 214 (214.5 truncated).
void ZDJuce_VYM_SidePanel_Right::layOutFxLock()
{
    const double W = getWidth(), H = getHeight();
    const auto font = static_cast<int> (scaled (labelFontPixels, getHeight()));
    setLabelFontAndBounds (fxLockLabel, *this, static_cast<float> (fxLockLabelColumn), static_cast<float> (fxLockRow), font,
                           fxLockLabelWidth, fxLockLabelHeight);
    const auto side = static_cast<int> (fxLockButtonSide * W);
    placeCentred (fxLockButton, side, side, (int) (fxLockButtonColumn * W), (int) (fxLockRow * H));
}
