/*
 * Builds a panel of eleven framed sections, each with its title, labels and controls, and
 * positions every piece as fractions of the panel or of its frame. The constructor adds the
 * frames, fills the groups, builds three control lists and gives the controls their parameter IDs.
 * resized first places the frames and then reads their sizes to position titles, labels and
 * controls inside them. The panel listens for action messages from the two mode switches and the
 * two tune displays, and stops listening in its destructor.
 */
#include "ZDJuce_VYM_GlobalPanel.h"

#include "SidePanelLayout.h"
#include "core/ColourStrings.h"
#include "core/ParameterIDs.h"

using namespace SidePanelLayout;

namespace
{
    // Label font sizes, the knob side in pixels, and label width and height as fractions of the
    // enclosing frame.
    constexpr int panelLineThickness = 2;
    constexpr float titleFont = 23.0f;
    constexpr int labelFont = 16, tuneLabelFont = 13, knobSide = 88;
    constexpr float labelWidth = 0.35f, labelHeight = 0.2f;
    // Horizontal centres of the two tune displays, as fractions of the tune frame's width.
    constexpr double twoColumns[] = { 0.25, 0.75 };
    // Vertical centres of the knob row and the label row, as fractions of the frame's height.
    constexpr double knobRow = 0.7, labelRow = 0.26;

    // A frame's position and size as fractions of the panel's width and height.
    struct FrameBounds { double x, y, w, h; };
}

ZDJuce_VYM_GlobalPanel::ZDJuce_VYM_GlobalPanel (juce::AudioProcessorValueTreeState& s, juce::UndoManager* um)
    : state (s)
{
    undoManager = um;
    lineThickness = panelLineThickness;
    backgroundColour = colourFromHexString ("EAE2D6");
    outlineColour = colourFromHexString ("31322D");

    // Every frame is added here, before buildGroups adds any labels or controls to it.
    for (auto* frame : { &transposeFrame, &tuneFrame, &assignmentFrame, &controlModeFrame, &portamentoFrame, &vibratoFrame,
                         &arpFrame, &phaserFrame, &reverbFrame, &delayFrame, &volumeFrame })
        addSection (*this, *frame, *this);

    addAndMakeVisible (titleLabel);
    setLabelText (titleLabel, "GLOBAL PANEL");

    // The groups exist before fillLists and setParameterIDs refer to their controls.
    buildGroups();
    fillLists();
    setParameterIDs();
}

ZDJuce_VYM_GlobalPanel::~ZDJuce_VYM_GlobalPanel()
{
    // These are exactly the four broadcasters that buildGroups registered the panel with.
    for (auto* source : std::initializer_list<juce::ActionBroadcaster*> { &bendRangeDisplay, &globalTuneDisplay, &assignmentSwitch, &controlModeSwitch })
        source->removeActionListener (this);
}

void ZDJuce_VYM_GlobalPanel::buildGroups()
{
    addLabels (assignmentFrame, { { &assignmentTitle, "ASSIGNMENT MODE" }, { &lowNoteLabel, "LOW\nNOTE" }, { &latestLabel, "LATEST" },
                                  { &highNoteLabel, "HIGH\nNOTE" } }, *this);
    addControls (assignmentFrame, { &assignmentSwitch });
    addLabels (controlModeFrame, { { &controlModeTitle, "CONTROL MODE" }, { &monoLabel, "MONO" }, { &legatoLabel, "LEGATO" }, { &duoLabel, "DUO" } }, *this);
    addControls (controlModeFrame, { &controlModeSwitch });
    for (auto* s : { &assignmentSwitch, &controlModeSwitch })
    {
        // The top value is 2, one position for each of the three labels that layOutLabels arranges
        // around each switch.
        s->setMaxValue (2.0f);
        s->addActionListener (this);
    }

    // The octave selector is built and listed but never placed in its frame.
    addLabels (transposeFrame, { { &transposeTitle, "TRANSPOSE" } }, *this);

    addLabels (tuneFrame, { { &tuneTitle, "TUNE" }, { &bendRangeLabel, "BEND RANGE" }, { &globalTuneLabel, "GLOBAL" } }, *this);
    addControls (tuneFrame, { &bendRangeDisplay, &globalTuneDisplay });
    // The range runs from 430 to 450, and the starting value 440 sits at its middle.
    globalTuneDisplay.setMinValue (430.0f);
    globalTuneDisplay.setMaxValue (450.0f);
    globalTuneDisplay.setValue (440.0f);
    bendRangeDisplay.addActionListener (this);
    globalTuneDisplay.addActionListener (this);

    addLabels (portamentoFrame, { { &portamentoTitle, "PORTAMENTO" }, { &portamentoGlobalLabel, "GLOBAL" }, { &portamentoVco2Label, "VCO2" } }, *this);
    addControls (portamentoFrame, { &portamentoGlobalKnob, &portamentoVco2Knob });
    addLabels (vibratoFrame, { { &vibratoTitle, "VIBRATO" }, { &vibratoRateLabel, "RATE" }, { &vibratoAmountLabel, "AMOUNT" } }, *this);
    addControls (vibratoFrame, { &vibratoRateKnob, &vibratoAmountKnob });

    addLabels (arpFrame, { { &arpTitle, "ARPEGGIATOR" }, { &arpRateLabel, "RATE" }, { &arpPatternLabel, "PATTERN" }, { &arpSyncLabel, "SYNC" },
                           { &arpOctavesLabel, "OCTAVES" }, { &arpStepsLabel, "STEPS" } }, *this);
    addControls (arpFrame, { &arpRateKnob, &arpPatternKnob, &arpOctavesKnob, &arpStepsKnob, &arpSyncSwitch });
    addLabels (delayFrame, { { &delayTitle, "DELAY" }, { &delayTimeLabel, "TIME" }, { &delayHighpassLabel, "HIGHPASS" },
                             { &delaySyncLabel, "SYNC" }, { &delayFeedbackLabel, "FEEDBACK" }, { &delayMixLabel, "MIX" } }, *this);
    addControls (delayFrame, { &delayTimeKnob, &delayHighpassKnob, &delayFeedbackKnob, &delayMixKnob, &delaySyncSwitch });
    addLabels (reverbFrame, { { &reverbTitle, "REVERB" }, { &reverbSizeLabel, "SIZE" }, { &reverbDampingLabel, "DAMPING" },
                              { &reverbDecayLabel, "DECAY" }, { &reverbLevelLabel, "LEVEL" } }, *this);
    addControls (reverbFrame, { &reverbSizeKnob, &reverbDampingKnob, &reverbDecayKnob, &reverbLevelKnob });
    // Reverb size goes up to 2, and damping runs from -1 to 1, centred on zero.
    reverbSizeKnob.setMaxValue (2.0f);
    reverbDampingKnob.setMinValue (-1.0f);
    reverbDampingKnob.setMaxValue (1.0f);

    addLabels (phaserFrame, { { &phaserTitle, "PHASOR" }, { &phaserSpeedLabel, "SPEED" }, { &phaserDepthLabel, "DEPTH" } }, *this);
    addControls (phaserFrame, { &phaserSpeedKnob, &phaserDepthKnob });
    addLabels (volumeFrame, { { &volumeLabel, "VOLUME" }, { &panLabel, "PAN" } }, *this);
    addControls (volumeFrame, { &volumeKnob, &panKnob });
}

void ZDJuce_VYM_GlobalPanel::fillLists()
{
    // Controls without a host parameter (phaser speed and depth, arpeggiator rate, steps and
    // sync, pan) are kept out of the attachment list: a binding to them would find no parameter.
    attachmentControls = { &assignmentSwitch, &controlModeSwitch, &octaveSelector, &globalTuneDisplay, &bendRangeDisplay,
                           &vibratoRateKnob, &vibratoAmountKnob, &portamentoGlobalKnob, &portamentoVco2Knob, &arpPatternKnob,
                           &arpOctavesKnob, &delayTimeKnob, &delayHighpassKnob, &delayFeedbackKnob, &delayMixKnob,
                           &delaySyncSwitch, &reverbSizeKnob, &reverbDampingKnob, &reverbDecayKnob, &reverbLevelKnob, &volumeKnob };
    // The knob list includes the knobs left out of the attachment list; the two tune displays and
    // the octave selector appear in neither the knob nor the switch list.
    knobControls = { &portamentoGlobalKnob, &portamentoVco2Knob, &vibratoRateKnob, &vibratoAmountKnob, &arpRateKnob, &arpPatternKnob,
                     &arpOctavesKnob, &arpStepsKnob, &delayTimeKnob, &delayHighpassKnob, &delayFeedbackKnob, &delayMixKnob,
                     &reverbSizeKnob, &reverbDampingKnob, &reverbDecayKnob, &reverbLevelKnob, &phaserSpeedKnob, &phaserDepthKnob,
                     &volumeKnob, &panKnob };
    // Both sync switches are listed here, although only the delay one is bound.
    switchControls = { &assignmentSwitch, &controlModeSwitch, &arpSyncSwitch, &delaySyncSwitch };
}

void ZDJuce_VYM_GlobalPanel::setParameterIDs()
{
    assignmentSwitch.setParameterID (ParameterIDs::assignmentMode);
    controlModeSwitch.setParameterID (ParameterIDs::controlMode);
    octaveSelector.setParameterID (ParameterIDs::octaveSelect);
    globalTuneDisplay.setParameterID (ParameterIDs::globalTune);
    bendRangeDisplay.setParameterID (ParameterIDs::bendRange);
    portamentoGlobalKnob.setParameterID (ParameterIDs::portamentoGlobal);
    portamentoVco2Knob.setParameterID (ParameterIDs::portamentoVCO2);
    vibratoRateKnob.setParameterID (ParameterIDs::vibratoRate);
    vibratoAmountKnob.setParameterID (ParameterIDs::vibratoAmount);
    // The arpeggiator rate, steps and sync controls and the phaser controls get IDs even though
    // fillLists keeps them out of the attachment list. The pan knob gets none.
    arpRateKnob.setParameterID (ParameterIDs::arpRate);
    arpPatternKnob.setParameterID (ParameterIDs::arpMode);
    arpOctavesKnob.setParameterID (ParameterIDs::arpOctaves);
    arpStepsKnob.setParameterID (ParameterIDs::arpSteps);
    arpSyncSwitch.setParameterID (ParameterIDs::arpSync);
    // The global delay-time knob carries only the left delay time ID.
    delayTimeKnob.setParameterID (ParameterIDs::delayTimeLeft);
    delayHighpassKnob.setParameterID (ParameterIDs::delayHpf);
    delayFeedbackKnob.setParameterID (ParameterIDs::delayFeedback);
    delayMixKnob.setParameterID (ParameterIDs::delayMix);
    delaySyncSwitch.setParameterID (ParameterIDs::delaySyncToggle);
    reverbSizeKnob.setParameterID (ParameterIDs::reverbSize);
    reverbDampingKnob.setParameterID (ParameterIDs::reverbDamping);
    reverbDecayKnob.setParameterID (ParameterIDs::reverbDecay);
    reverbLevelKnob.setParameterID (ParameterIDs::reverbLevel);
    phaserSpeedKnob.setParameterID (ParameterIDs::phaserSpeed);
    phaserDepthKnob.setParameterID (ParameterIDs::phaserDepth);
    volumeKnob.setParameterID (ParameterIDs::masterVolume);
}

//==============================================================================
void ZDJuce_VYM_GlobalPanel::resized()
{
    // The title font is 4% of the panel height. For an 800 by 1000 panel that is 40, and the label
    // is 800 wide and 200 high, centred at (400, 36).
    titleLabel.setFont (getPanelTypeface().withHeight (static_cast<float> (0.04 * getHeight())));
    placeCentred (titleLabel, getWidth(), (int) (0.2 * getHeight()), (int) (0.5 * getWidth()), (int) (0.036 * getHeight()));
    // Frames go first because the next three steps position things from each frame's width and
    // height.
    layOutFrames();
    layOutTitles();
    layOutLabels();
    layOutControls();
}

void ZDJuce_VYM_GlobalPanel::layOutFrames()
{
    const std::pair<ZDJuce_View*, FrameBounds> frames[] = {
        { &assignmentFrame, { 0.065, 0.08, 0.24, 0.11 } },  { &controlModeFrame, { 0.065, 0.201, 0.24, 0.11 } },
        { &transposeFrame, { 0.065, 0.322, 0.24, 0.11 } },  { &tuneFrame, { 0.065, 0.443, 0.24, 0.11 } },
        { &portamentoFrame, { 0.065, 0.564, 0.24, 0.16 } }, { &vibratoFrame, { 0.065, 0.735, 0.24, 0.16 } },
        { &arpFrame, { 0.455, 0.08, 0.48, 0.16 } },         { &delayFrame, { 0.455, 0.298, 0.48, 0.16 } },
        { &reverbFrame, { 0.455, 0.516, 0.48, 0.16 } },     { &phaserFrame, { 0.455, 0.735, 0.2325, 0.16 } },
        { &volumeFrame, { 0.7025, 0.735, 0.2325, 0.16 } },
    };

    // The left column starts at x 0.065 and is 0.24 wide; the right column starts at 0.455 and is
    // 0.48 wide. The phaser and volume frames split the right column's bottom row: 0.455 + 0.2325
    // = 0.6875, a gap to 0.7025, and 0.7025 + 0.2325 = 0.935, the right column's edge.
    for (const auto& [frame, b] : frames)
        frame->setBoundsRelative ((float) b.x, (float) b.y, (float) b.w, (float) b.h);
}

void ZDJuce_VYM_GlobalPanel::layOutTitles()
{
    // The four short frames, 0.11 of the panel high, take 0.16 as their title fraction; the six
    // taller ones below take 0.12. The volume frame has no title and shows its "VOLUME" text as an
    // ordinary label instead.
    for (auto [title, frame] : { std::pair { &assignmentTitle, &assignmentFrame }, std::pair { &controlModeTitle, &controlModeFrame },
                                 std::pair { &transposeTitle, &transposeFrame }, std::pair { &tuneTitle, &tuneFrame } })
        setTitleLabelFontAndBounds (*title, *frame, 0.5f, 0.16f, titleFont);

    for (auto [title, frame] : { std::pair { &portamentoTitle, &portamentoFrame }, std::pair { &vibratoTitle, &vibratoFrame },
                                 std::pair { &arpTitle, &arpFrame }, std::pair { &delayTitle, &delayFrame },
                                 std::pair { &reverbTitle, &reverbFrame }, std::pair { &phaserTitle, &phaserFrame } })
        setTitleLabelFontAndBounds (*title, *frame, 0.5f, 0.12f, titleFont);
}

void ZDJuce_VYM_GlobalPanel::placeRow (ZDJuce_View& frame, std::initializer_list<juce::Component*> items,
                                       std::initializer_list<double> columns, double row, bool areLabels)
{
    // Each item takes the next value from columns, so columns must have at least as many entries
    // as items; extra column values go unused.
    auto column = columns.begin();
    for (auto* item : items)
    {
        const auto x = *column++;
        // With areLabels set, every item is treated as a juce::Label, so only labels may be passed
        // then.
        if (areLabels)
            setLabelFontAndBounds (*static_cast<juce::Label*> (item), frame, (float) x, (float) row, labelFont, labelWidth, labelHeight);
        else
            placeCentred (*item, knobSide, knobSide, (int) (x * frame.getWidth()), (int) (row * frame.getHeight()));
    }
}

void ZDJuce_VYM_GlobalPanel::layOutLabels()
{
    for (auto [frame, labels] : { std::pair { &assignmentFrame, std::array { &lowNoteLabel, &latestLabel, &highNoteLabel } },
                                  std::pair { &controlModeFrame, std::array { &monoLabel, &legatoLabel, &duoLabel } } })
    {
        // The outer two labels sit low at 0.15 and 0.85 across, and the middle one sits higher at
        // 0.45, so the three curve around the switch between them.
        setLabelFontAndBounds (*labels[0], *frame, 0.15f, 0.75f, labelFont, labelWidth, labelHeight);
        setLabelFontAndBounds (*labels[1], *frame, 0.5f, 0.45f, labelFont, labelWidth, labelHeight);
        setLabelFontAndBounds (*labels[2], *frame, 0.85f, 0.75f, labelFont, labelWidth, labelHeight);
    }

    // The tune labels use the smaller font and sit near the bottom of the tune frame, under their
    // displays.
    setLabelFontAndBounds (bendRangeLabel, tuneFrame, 0.25f, 0.87f, tuneLabelFont, labelWidth, labelHeight);
    setLabelFontAndBounds (globalTuneLabel, tuneFrame, 0.75f, 0.87f, tuneLabelFont, labelWidth, labelHeight);

    placeRow (portamentoFrame, { &portamentoGlobalLabel, &portamentoVco2Label }, { 0.25, 0.75 }, labelRow, true);
    placeRow (vibratoFrame, { &vibratoRateLabel, &vibratoAmountLabel }, { 0.25, 0.75 }, labelRow, true);
    placeRow (phaserFrame, { &phaserSpeedLabel, &phaserDepthLabel }, { 0.25, 0.75 }, labelRow, true);
    placeRow (volumeFrame, { &volumeLabel, &panLabel }, { 0.25, 0.75 }, labelRow, true);
    // The four columns mirror one another around the centre: 0.11 and 0.89, 0.34 and 0.66.
    placeRow (arpFrame, { &arpRateLabel, &arpPatternLabel, &arpOctavesLabel, &arpStepsLabel }, { 0.11, 0.34, 0.66, 0.89 }, labelRow, true);
    placeRow (delayFrame, { &delayTimeLabel, &delayHighpassLabel, &delayFeedbackLabel, &delayMixLabel }, { 0.11, 0.34, 0.66, 0.89 }, labelRow, true);
    placeRow (reverbFrame, { &reverbSizeLabel, &reverbDampingLabel, &reverbDecayLabel, &reverbLevelLabel }, { 0.11, 0.34, 0.66, 0.89 }, labelRow, true);
    // The sync labels go in the centre column, 0.5 across, between the two middle knobs.
    placeRow (arpFrame, { &arpSyncLabel }, { 0.5 }, 0.4, true);
    placeRow (delayFrame, { &delaySyncLabel }, { 0.5 }, 0.4, true);
}

void ZDJuce_VYM_GlobalPanel::layOutControls()
{
    placeCentredBelow (assignmentSwitch, assignmentFrame);
    placeCentredBelow (controlModeSwitch, controlModeFrame);
    placeCentred (octaveSelector, transposeFrame.getWidth(), transposeFrame.getHeight(), transposeFrame.getWidth() / 2,
                  transposeFrame.getHeight() / 2);

    const double tw = tuneFrame.getWidth(), th = tuneFrame.getHeight();
    // Each tune display is 30% of the tune frame's width and 45% of its height, centred at a
    // quarter or three quarters across and half way down.
    placeCentred (bendRangeDisplay, (int) (0.3 * tw), (int) (0.45 * th), (int) (twoColumns[0] * tw), (int) (0.5 * th));
    placeCentred (globalTuneDisplay, (int) (0.3 * tw), (int) (0.45 * th), (int) (twoColumns[1] * tw), (int) (0.5 * th));

    placeRow (portamentoFrame, { &portamentoGlobalKnob, &portamentoVco2Knob }, { 0.25, 0.75 }, knobRow, false);
    placeRow (vibratoFrame, { &vibratoRateKnob, &vibratoAmountKnob }, { 0.25, 0.75 }, knobRow, false);
    placeRow (phaserFrame, { &phaserSpeedKnob, &phaserDepthKnob }, { 0.25, 0.75 }, knobRow, false);
    placeRow (volumeFrame, { &volumeKnob, &panKnob }, { 0.25, 0.75 }, knobRow, false);
    placeRow (arpFrame, { &arpRateKnob, &arpPatternKnob, &arpOctavesKnob, &arpStepsKnob }, { 0.11, 0.34, 0.66, 0.89 }, knobRow, false);
    placeRow (delayFrame, { &delayTimeKnob, &delayHighpassKnob, &delayFeedbackKnob, &delayMixKnob }, { 0.11, 0.34, 0.66, 0.89 }, knobRow, false);
    placeRow (reverbFrame, { &reverbSizeKnob, &reverbDampingKnob, &reverbDecayKnob, &reverbLevelKnob }, { 0.11, 0.34, 0.66, 0.89 }, knobRow, false);

    // Each sync switch is an eighth of its frame's width and a fifth of its height, centred a
    // little below the middle. A 400 by 160 frame gives a 50 by 32 switch centred at (200, 88).
    for (auto [sw, frame] : { std::pair { &arpSyncSwitch, &arpFrame }, std::pair { &delaySyncSwitch, &delayFrame } })
        placeCentred (*sw, (int) (0.125 * frame->getWidth()), (int) (0.2 * frame->getHeight()), frame->getWidth() / 2,
                      (int) (0.55 * frame->getHeight()));
}
