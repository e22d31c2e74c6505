/*
 * Builds and lays out the left side panel: keyboard, an arpeggiator with a sequencer extension,
 * portamento, vibrato, a control section of effect and volume knobs, and the note-assignment
 * switch. The constructor runs the build steps, then fillLists and setParameterIDs, then resized,
 * which sets both bounds and visibility. The extension is one flag, arpExtend, kept in the
 * plugin-properties child of the parameter state: toggleArpExtend writes it, followArpExtend reads
 * it back, and each layout step reads it. Messages from the extend button, the two MIDI drag
 * buttons and the assignment switch are passed on unchanged to this panel's own listeners.
 */
#include "ZDJuce_VYM_SidePanel_Left.h"

#include "SidePanelLayout.h"
#include "core/ColourStrings.h"
#include "core/GuiSettings.h"
#include "core/ParameterIDs.h"

using namespace SidePanelLayout;

namespace
{
    // Frame geometry as fractions of the panel. When extended, the arpeggiator frame takes 0.795
    // of the height, in place of the portamento, vibrato and assignment frames, which layOutFrames
    // then hides.
    constexpr double frameX = 0.02, frameWidth = 0.96, frameGap = 0.01;
    constexpr double keyboardY = 0.01, keyboardHeight = 0.175;
    constexpr double arpExtendedHeight = 0.795, arpWideViewHeight = 0.351, arpNormalHeight = 0.245;
    constexpr double portamentoHeight = 0.1375, vibratoHeight = 0.1375, controlHeight = 0.245, assignmentHeight = 0.14;

    // Columns are fractions of the arpeggiator frame's width. Rows are fractions of the whole
    // panel's height rather than of a frame's, and the same rows are reused in several frames.
    constexpr double leftColumn = 0.27, rightColumn = 0.73, middleColumn = 0.5;
    constexpr double labelRow1 = 0.045, knobRow1 = 0.095, labelRow2 = 0.15, knobRow2 = 0.2, labelRow3 = 0.255;
    constexpr float narrowLabel = 0.35f, controlLabel = 0.4f, wideLabel = 0.5f, labelHeight = 0.2f, shortLabel = 0.05f;
    constexpr double buttonSide = 0.15;
    constexpr double stateLabelFont = 0.7, signLabelFont = 1.5;

    // Pixel sizes for the control-mode switch, passed through scaled together with the panel
    // height.
    constexpr double switchWidthPixels = 50.0, switchHeightPixels = 20.0;
    constexpr double buttonRow = 0.29;
    // Row of the extend button for each layout, chosen the same way as the arpeggiator frame
    // height: extended, then wide view, then normal.
    constexpr double extendColumn = 0.92, extendRowExtended = 0.7735, extendRowWide = 0.328, extendRowNormal = 0.222;

    constexpr float bracketThickness = 1.0f;
    using Points = std::initializer_list<juce::Point<float>>;
    // One polyline per bracket, in fractions of the panel's width and height, drawn only while
    // extended. The last two go out to a spur and come back along the same points. bracketPaths is
    // indexed in step with this array, so it must hold no more than four paths.
    const std::array<Points, 4> bracketPoints {
        Points { { 0.16f, 0.635f }, { 0.05f, 0.635f }, { 0.05f, 0.805f }, { 0.11f, 0.805f } },
        Points { { 0.83f, 0.635f }, { 0.95f, 0.635f }, { 0.95f, 0.805f }, { 0.88f, 0.805f } },
        Points { { 0.31f, 0.745f }, { 0.33f, 0.745f }, { 0.33f, 0.776f }, { 0.45f, 0.776f }, { 0.33f, 0.776f }, { 0.33f, 0.805f }, { 0.31f, 0.805f } },
        Points { { 0.68f, 0.745f }, { 0.66f, 0.745f }, { 0.66f, 0.776f }, { 0.54f, 0.776f }, { 0.66f, 0.776f }, { 0.66f, 0.805f }, { 0.68f, 0.805f } },
    };

    // Upper end of the range of both sequence step displays.
    constexpr float maxSequenceSteps = 32.0f;
}

ZDJuce_VYM_SidePanel_Left::ZDJuce_VYM_SidePanel_Left (juce::AudioProcessorValueTreeState& s, juce::UndoManager* um)
    : state (s)
{
    undoManager = um;
    // Creates the properties child when it is absent, outside the undo manager, and restores the
    // extend flag, which defaults to false.
    const auto properties = state.state.getOrCreateChildWithName (GuiSettings::pluginPropertiesType, nullptr);
    arpExtend = static_cast<bool> (properties.getProperty (GuiSettings::Property::arpExtend, false));
    lineThickness = 0;
    backgroundColour = colourFromHexString ("EAE2D6");
    setOpaque (true); // filled edge to edge
    outlineColour = colourFromHexString ("31322D");

    // The lists and parameter IDs refer to controls made by these build steps, and resized then
    // applies arpExtend to the visibility of frames and sequencer controls.
    buildKeyboardAndArpeggiator();
    buildSequencer();
    buildLowerSections();
    fillLists();
    setParameterIDs();
    resized();
}

ZDJuce_VYM_SidePanel_Left::~ZDJuce_VYM_SidePanel_Left()
{
    // Detaches from the same four sources that the build steps attached this panel to.
    for (auto* source : std::initializer_list<juce::ActionBroadcaster*> { &arpExtendButton, &seq1DragButton, &seq2DragButton, &assignmentSwitch })
        source->removeActionListener (this);
}

void ZDJuce_VYM_SidePanel_Left::buildKeyboardAndArpeggiator()
{
    addSection (*this, keyboardSection, *this);
    addLabels (keyboardSection, { { &keyboardTitle, "KEYBOARD" }, { &transposeLabel, "TRANSPOSE" }, { &monoLabel, "MONO" }, { &legatoLabel, "LEGATO" } }, *this);
    addControls (keyboardSection, { &octaveSelector, &controlModeSwitch });

    addSection (*this, arpSection, *this);
    addLabels (arpSection, { { &arpTitle, "ARPEGGIATOR" }, { &stateLabel, "STATE" }, { &offLabel, "OFF" }, { &onLabel, "ON" },
                             { &holdLabel, "HOLD" }, { &dawStartLabel, "DAW\nSTART" }, { &rateLabel, "RATE" }, { &modeLabel, "MODE" },
                             { &octavesLabel, "OCTAVES" }, { &thirdLabel, "3RD" }, { &fifthLabel, "5TH" }, { &swingLabel, "SWING" } }, *this);
    for (auto* label : { &offLabel, &onLabel, &holdLabel })
        label->setJustificationType (juce::Justification::topLeft);

    addControls (arpSection, { &arpSwingKnob, &arpRateKnob, &arpOctavesKnob, &arpModeKnob, &arpStateKnob });
    // These knobs step between values, while the swing knob stays continuous.
    for (auto* knob : { &arpRateKnob, &arpOctavesKnob, &arpModeKnob, &arpStateKnob })
        knob->setContinuous (false);

    addControls (arpSection, { &arpThirdButton, &arpFifthButton });
    arpThirdButton.learnable = arpFifthButton.learnable = true;

    arpSection.addAndMakeVisible (arpExtendButton);
    arpExtendButton.shadowRadius = 3;
    arpExtendButton.lineThickness = 1;
    arpExtendButton.cornerSize = 4;
    arpExtendButton.backgroundColour = colourFromHexString ("2F2D2E");
    arpExtendButton.outlineColour = colourFromHexString ("C6C7C4");
    arpExtendButton.foregroundColour = colourFromHexString ("A2999E");
    arpExtendButton.onColour = colourFromHexString ("FEFCD7");
    arpExtendButton.setLowerRight (true);
    // Starts off; layOutArpeggiator then sets it from arpExtend on every layout.
    arpExtendButton.setValue (0.0f);
    arpExtendButton.addActionListener (this);
    // A click on the extend button toggles the flag, and its action messages are still forwarded
    // through actionListenerCallback.
    arpExtendButton.clickCallback = [this] (float) { toggleArpExtend(); };
}

void ZDJuce_VYM_SidePanel_Left::buildSequencer()
{
    addLabels (arpSection, { { &seq1Label, "SEQ 1" }, { &seq2Label, "SEQ 2" }, { &rec1Label, "REC" }, { &rec2Label, "REC" },
                             { &step1Label, "STEP" }, { &step2Label, "STEP" }, { &restLabel, "REST" }, { &tieLabel, "HOLD" },
                             { &midi1Label, "MIDI 1" }, { &midi2Label, "MIDI 2" }, { &arpLockLabel, "ARP LOCK" } }, *this);
    addControls (arpSection, { &seq1RecButton, &seq2RecButton, &seq1StepDisplay, &seq2StepDisplay, &restButton, &tieButton,
                               &seq1DragButton, &seq2DragButton, &arpLockButton });

    for (auto* display : { &seq1StepDisplay, &seq2StepDisplay })
    {
        // The step displays are locked read-outs with the range 0 to 32, starting at 0.
        display->setLocked (true);
        display->setMinValue (0.0f);
        display->setMaxValue (maxSequenceSteps);
        display->setValue (0.0f);
    }

    restButton.momentary = tieButton.momentary = true;

    // Drag buttons get sequence indexes 0 and 1 in list order, and this panel forwards their
    // messages.
    int sequence = 0;
    for (auto* drag : { &seq1DragButton, &seq2DragButton })
    {
        drag->momentary = true;
        drag->midiDragEnabled = true;
        drag->midiDragSequenceIndex = sequence++;
        drag->addActionListener (this);
    }
}

void ZDJuce_VYM_SidePanel_Left::buildLowerSections()
{
    addSection (*this, portamentoSection, *this);
    addLabels (portamentoSection, { { &portamentoTitle, "PORTAMENTO" }, { &globalLabel, "GLOBAL" }, { &vco2Label, "VCO2" },
                                    { &plusLabel, "+" }, { &minusLabel, "-" } }, *this);
    addControls (portamentoSection, { &portamentoGlobalKnob, &portamentoVco2Knob });
    portamentoGlobalKnob.setSkew();
    portamentoVco2Knob.showTurnArrows();

    addSection (*this, vibratoSection, *this);
    addLabels (vibratoSection, { { &vibratoTitle, "VIBRATO" }, { &vibratoRateLabel, "RATE" }, { &vibratoAmountLabel, "AMOUNT" } }, *this);
    addControls (vibratoSection, { &vibratoRateKnob, &vibratoAmountKnob });

    addSection (*this, fxSection, *this);
    addLabels (fxSection, { { &controlTitle, "CONTROL" }, { &delayMixLabel, "DELAY MIX" }, { &reverbMixLabel, "REVERB MIX" },
                            { &vymLabel, "VYM" }, { &masterLabel, "MASTER" } }, *this);
    addControls (fxSection, { &delayMixKnob, &reverbLevelKnob, &masterVolumeKnob, &vymOnlyKnob });

    addSection (*this, assignmentSection, *this);
    addLabels (assignmentSection, { { &assignmentTitle, "ASSIGNMENT" }, { &lowNoteLabel, "LOW\nNOTE" }, { &latestLabel, "LATEST" },
                                    { &highNoteLabel, "HIGH\nNOTE" } }, *this);
    addControls (assignmentSection, { &assignmentSwitch });
    // A maximum of 2 gives three positions, matching LOW NOTE, LATEST and HIGH NOTE.
    assignmentSwitch.setMaxValue (2.0f);
    assignmentSwitch.setValue (0.0f);
    assignmentSwitch.addActionListener (this);
}

void ZDJuce_VYM_SidePanel_Left::fillLists()
{
    // Eighteen controls bound to host parameters. The two learn lists below hold the same
    // eighteen, split into twelve knobs and six others, so the three lists have to be kept in step
    // when a control is added.
    attachmentControls = { &octaveSelector, &controlModeSwitch, &arpSwingKnob, &arpStateKnob, &arpRateKnob, &arpOctavesKnob,
                           &arpModeKnob, &arpThirdButton, &arpFifthButton, &portamentoGlobalKnob, &portamentoVco2Knob,
                           &vibratoRateKnob, &vibratoAmountKnob, &delayMixKnob, &reverbLevelKnob, &masterVolumeKnob,
                           &vymOnlyKnob, &assignmentSwitch };
    learnKnobs = { &arpRateKnob, &arpOctavesKnob, &arpModeKnob, &arpSwingKnob, &portamentoGlobalKnob, &portamentoVco2Knob,
                   &vibratoRateKnob, &vibratoAmountKnob, &delayMixKnob, &reverbLevelKnob, &vymOnlyKnob, &masterVolumeKnob };
    learnOthers = { &octaveSelector, &controlModeSwitch, &arpStateKnob, &arpThirdButton, &arpFifthButton, &assignmentSwitch };
}

void ZDJuce_VYM_SidePanel_Left::setParameterIDs()
{
    // The sequence record buttons and step displays get IDs here but are in none of the three
    // lists.
    octaveSelector.setParameterID (ParameterIDs::octaveSelect);
    controlModeSwitch.setParameterID (ParameterIDs::controlMode);
    arpStateKnob.setParameterID (ParameterIDs::arpState);
    arpRateKnob.setParameterID (ParameterIDs::arpSyncRate);
    arpOctavesKnob.setParameterID (ParameterIDs::arpOctaves);
    arpModeKnob.setParameterID (ParameterIDs::arpMode);
    arpThirdButton.setParameterID (ParameterIDs::arpThird);
    arpFifthButton.setParameterID (ParameterIDs::arpFifth);
    arpSwingKnob.setParameterID (ParameterIDs::arpSwing);
    seq1RecButton.setParameterID (ParameterIDs::arpSeq1Rec);
    seq1StepDisplay.setParameterID (ParameterIDs::arpSeq1Step);
    seq2RecButton.setParameterID (ParameterIDs::arpSeq2Rec);
    seq2StepDisplay.setParameterID (ParameterIDs::arpSeq2Step);
    portamentoGlobalKnob.setParameterID (ParameterIDs::portamentoGlobal);
    portamentoVco2Knob.setParameterID (ParameterIDs::portamentoVCO2);
    vibratoRateKnob.setParameterID (ParameterIDs::vibratoRate);
    vibratoAmountKnob.setParameterID (ParameterIDs::vibratoAmount);
    delayMixKnob.setParameterID (ParameterIDs::delayMix);
    reverbLevelKnob.setParameterID (ParameterIDs::reverbLevel);
    vymOnlyKnob.setParameterID (ParameterIDs::vymOnly);
    masterVolumeKnob.setParameterID (ParameterIDs::masterVolume);
    assignmentSwitch.setParameterID (ParameterIDs::assignmentMode);
}

//==============================================================================
void ZDJuce_VYM_SidePanel_Left::toggleArpExtend()
{
    // getOrCreateChildWithName makes the write work even when the child was never made, and the
    // change is kept out of undo.
    auto properties = state.state.getOrCreateChildWithName (GuiSettings::pluginPropertiesType, nullptr);
    arpExtend = ! arpExtend;
    properties.setProperty (GuiSettings::Property::arpExtend, arpExtend, nullptr);
    // resized re-applies visibility and layout for the new flag, and repaint draws or removes the
    // brackets.
    resized();
    repaint();
}

void ZDJuce_VYM_SidePanel_Left::followArpExtend()
{
    // getChildWithName does not create the child, so when it is absent the property reads as
    // false.
    const auto properties = state.state.getChildWithName (GuiSettings::pluginPropertiesType);
    const auto kept = static_cast<bool> (properties.getProperty (GuiSettings::Property::arpExtend, false));

    // Skips the relayout when the stored flag already matches the current one.
    if (kept == arpExtend)
        return;

    arpExtend = kept;
    resized();
    repaint();
}

void ZDJuce_VYM_SidePanel_Left::setFxLockMarks (bool on)
{
    setLockMarks ({ &delayMixKnob, &reverbLevelKnob }, on);
}

void ZDJuce_VYM_SidePanel_Left::setArpLockMarks (bool on)
{
    // Lock marks go on the arpeggiator controls and on the sequence record, rest and hold buttons.
    // The drag buttons, step displays and ARP LOCK button are left out.
    setLockMarks ({ &arpStateKnob, &arpRateKnob, &arpModeKnob, &arpOctavesKnob, &arpThirdButton, &arpFifthButton, &arpSwingKnob,
                    &seq1RecButton, &seq2RecButton, &restButton, &tieButton },
                  on);
}

void ZDJuce_VYM_SidePanel_Left::setMidiLearnModeOnControls (bool on)
{
    setLearnMode (learnKnobs, on);
    setLearnMode (learnOthers, on);
    // The selector also gets setMidiLearnMode directly and is repainted, because it locks its
    // lamps only while painting.
    octaveSelector.setMidiLearnMode (on);
    octaveSelector.repaint();
}

void ZDJuce_VYM_SidePanel_Left::showFxSection()
{
    // Shows the frame with the delay mix, reverb and master knobs and their labels. The VYM knob
    // and its label are not touched here.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &fxSection, &delayMixKnob, &reverbLevelKnob, &masterVolumeKnob,
                                                                        &delayMixLabel, &reverbMixLabel, &masterLabel })
        c->setVisible (true);
}

void ZDJuce_VYM_SidePanel_Left::hideFxFrame()
{
    // Hides only the frame itself.
    fxSection.setVisible (false);
}

void ZDJuce_VYM_SidePanel_Left::actionListenerCallback (const juce::String& message)
{
    // Every message from the four sources is forwarded unchanged.
    sendActionMessage (message);
}

//==============================================================================
void ZDJuce_VYM_SidePanel_Left::paint (juce::Graphics& g)
{
    ZDJuce_View::paint (g);
    strokeEdge (g, edgePath, *this, static_cast<float> (getWidth()));
    paintBrackets (g);
}

void ZDJuce_VYM_SidePanel_Left::paintBrackets (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.setColour (outlineColour);

    for (size_t i = 0; i < bracketPaths.size(); ++i)
    {
        auto& path = bracketPaths[i];
        // Each path is cleared on every paint, so while the flag is off nothing is drawn and no
        // old bracket is left.
        path.clear();

        if (! arpExtend)
            continue;

        // The first point starts the subpath and the rest are joined by lines. At 300 by 800
        // pixels, the first bracket starts at (48, 508).
        bool first = true;
        for (const auto& p : bracketPoints[i])
        {
            if (first)
                path.startNewSubPath (p.x * w, p.y * h);
            else
                path.lineTo (p.x * w, p.y * h);
            first = false;
        }

        g.strokePath (path, juce::PathStrokeType (bracketThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

void ZDJuce_VYM_SidePanel_Left::resized()
{
    // The frames are placed first because the later steps read the sections' sizes.
    layOutFrames();

    for (auto [title, frame] : { std::pair { &keyboardTitle, &keyboardSection }, std::pair { &arpTitle, &arpSection },
                                 std::pair { &portamentoTitle, &portamentoSection }, std::pair { &vibratoTitle, &vibratoSection },
                                 std::pair { &controlTitle, &fxSection }, std::pair { &assignmentTitle, &assignmentSection } })
        placeTitle (*title, *this, *frame, *this);

    layOutKeyboard();
    layOutArpeggiator();

    // The sequencer is laid out only while extended; otherwise layOutArpeggiator hides its
    // controls.
    if (arpExtend)
        layOutSequencer();

    layOutLowerSections();
    layOutAssignment();
}

void ZDJuce_VYM_SidePanel_Left::layOutFrames()
{
    // The portamento, vibrato and assignment frames are hidden while extended.
    for (auto* frame : { &assignmentSection, &portamentoSection, &vibratoSection })
        frame->setVisible (! arpExtend);

    // The assignment frame also stays hidden unless the panel is flipped or in the extended view.
    if (! flipped && ! extendedView)
        assignmentSection.setVisible (false);

    const auto h = getHeight();
    // Arpeggiator height is 0.795 when extended, else 0.351 in the extended view, else 0.245.
    const auto arpHeight = arpExtend ? arpExtendedHeight : (extendedView ? arpWideViewHeight : arpNormalHeight);
    keyboardSection.setBoundsRelative (frameX, keyboardY, frameWidth, keyboardHeight);
    // Frames stack downward, each placed below the previous one with the gap between them.
    arpSection.setBoundsRelative (frameX, relativeYBelow (keyboardSection, frameGap, h), frameWidth, arpHeight);
    portamentoSection.setBoundsRelative (frameX, relativeYBelow (arpSection, frameGap, h), frameWidth, portamentoHeight);
    vibratoSection.setBoundsRelative (frameX, relativeYBelow (portamentoSection, frameGap, h), frameWidth, vibratoHeight);
    const auto controlY = relativeYBelow (vibratoSection, frameGap, h);
    // The control and assignment frames get the same spot. Which one shows depends on the
    // visibility set above and by showFxSection and hideFxFrame.
    fxSection.setBoundsRelative (frameX, controlY, frameWidth, controlHeight);
    assignmentSection.setBoundsRelative (frameX, controlY, frameWidth, assignmentHeight);
}

void ZDJuce_VYM_SidePanel_Left::layOutKeyboard()
{
    const auto& k = keyboardSection;
    const auto font = static_cast<int> (scaled (labelFontPixels, getHeight()));
    setLabelFontAndBounds (transposeLabel, k, 0.5f, 0.29f, font, 0.5f, 0.2f);
    setLabelFontAndBounds (monoLabel, k, 0.2f, 0.875f, font, 0.35f, 0.2f);
    setLabelFontAndBounds (legatoLabel, k, 0.8f, 0.875f, font, 0.35f, 0.2f);

    const double w = k.getWidth(), h = k.getHeight();
    // The octave selector takes 0.95 of the keyboard frame's width and 0.42 of its height.
    placeCentred (octaveSelector, (int) (0.95 * w), (int) (0.42 * h), k.getWidth() / 2, (int) (0.55 * h));
    placeCentred (controlModeSwitch, (int) scaled (switchWidthPixels, getHeight()), (int) scaled (switchHeightPixels, getHeight()),
                  k.getWidth() / 2, (int) (0.875 * h));
}

void ZDJuce_VYM_SidePanel_Left::layOutArpeggiator()
{
    const auto H = getHeight();
    const double W = getWidth(), aw = arpSection.getWidth(), ah = arpSection.getHeight();
    const auto font = static_cast<int> (scaled (labelFontPixels, H));
    // Label x comes from the arpeggiator frame width and label y from the panel height.
    const auto label = [&] (juce::Label& l, double column, double row)
    { placeLabel (l, *this, narrowLabel, labelHeight, column * aw, row * H, font, *this); };

    label (stateLabel, leftColumn, labelRow1);
    label (rateLabel, rightColumn, labelRow1);
    label (octavesLabel, leftColumn, labelRow2);
    label (modeLabel, rightColumn, labelRow2);
    label (thirdLabel, leftColumn, labelRow3);
    label (fifthLabel, rightColumn, labelRow3);

    // The state labels use 0.7 of the label font height, cut to whole pixels.
    const auto smallFont = getPanelTypeface().withHeight ((float) (int) (scaled (labelFontPixels, H) * stateLabelFont));
    const auto smallLabel = [&] (juce::Label& l, double x, double y, double width, double height)
    {
        l.setFont (smallFont);
        l.setBounds ((int) x, (int) y, (int) width, (int) height);
    };
    smallLabel (offLabel, 0.05 * aw, 0.122 * H, 0.2 * aw, 0.1 * ah);
    smallLabel (onLabel, 0.05 * aw, 0.055 * H, 0.2 * aw, 0.1 * ah);
    smallLabel (holdLabel, 0.35 * aw, 0.055 * H, 0.2 * aw, 0.1 * ah);
    smallLabel (dawStartLabel, 0.32 * aw, 0.1 * H, 0.25 * aw, 0.05 * H);

    placeKnob (arpStateKnob, H, leftColumn * aw, knobRow1 * H);
    placeKnob (arpRateKnob, H, rightColumn * aw, knobRow1 * H);
    placeKnob (arpOctavesKnob, H, leftColumn * aw, knobRow2 * H);
    placeKnob (arpModeKnob, H, rightColumn * aw, knobRow2 * H);

    // The button side follows the panel width: at 300 pixels wide, each button is 45 pixels
    // square.
    const auto side = (int) (buttonSide * W);
    placeCentred (arpThirdButton, side, side, (int) (leftColumn * aw), (int) (buttonRow * H));
    placeCentred (arpFifthButton, side, side, (int) (rightColumn * aw), (int) (buttonRow * H));
    const auto extendRow = arpExtend ? extendRowExtended : (extendedView ? extendRowWide : extendRowNormal);
    placeCentred (arpExtendButton, side, side, (int) (extendColumn * aw), (int) (extendRow * H));

    // Keeps the extend button's lamp matched to the flag, including a flag restored by
    // followArpExtend.
    arpExtendButton.setValue (arpExtend ? 1.0f : 0.0f);

    // Any control placed by layOutSequencer must also be listed in extendedChildren, or it stays
    // visible in the collapsed layout.
    for (auto* child : extendedChildren())
        child->setVisible (arpExtend);
}

std::vector<juce::Component*> ZDJuce_VYM_SidePanel_Left::extendedChildren()
{
    // The MIDI drag and ARP LOCK rows are hidden too: the extended layout placed them for the
    // panel's size at that time, and after a resize they could land inside the shorter frame.
    return { &swingLabel, &arpSwingKnob, &restLabel, &restButton, &tieLabel, &tieButton, &seq1Label, &rec1Label, &seq1RecButton,
             &step1Label, &seq1StepDisplay, &seq2Label, &rec2Label, &seq2RecButton, &step2Label, &seq2StepDisplay,
             &midi1Label, &seq1DragButton, &midi2Label, &seq2DragButton, &arpLockLabel, &arpLockButton };
}

void ZDJuce_VYM_SidePanel_Left::layOutSequencer()
{
    const auto H = getHeight();
    const double W = getWidth(), aw = arpSection.getWidth();
    const auto font = static_cast<int> (scaled (labelFontPixels, H));
    const auto label = [&] (juce::Label& l, float width, float height, double column, double row)
    { placeLabel (l, *this, width, height, column * aw, row * H, font, *this); };
    const auto square = [&] (juce::Component& c, int side, double column, double row)
    { placeCentred (c, side, side, (int) (column * aw), (int) (row * H)); };
    const auto buttonSidePixels = (int) (buttonSide * W);

    label (swingLabel, wideLabel, shortLabel, middleColumn, 0.34);
    placeKnob (arpSwingKnob, H, middleColumn * aw, 0.3875 * H);

    label (seq1Label, wideLabel, shortLabel, leftColumn, 0.445);
    label (seq2Label, wideLabel, shortLabel, rightColumn, 0.445);
    label (rec1Label, wideLabel, shortLabel, leftColumn, 0.472);
    label (rec2Label, wideLabel, shortLabel, rightColumn, 0.472);
    square (seq1RecButton, buttonSidePixels, leftColumn, 0.505);
    square (seq2RecButton, buttonSidePixels, rightColumn, 0.505);

    label (step1Label, narrowLabel, labelHeight, 0.2, 0.545);
    label (step2Label, narrowLabel, labelHeight, 0.8, 0.545);
    // Each step display is a square of 0.2 of the frame width.
    square (seq1StepDisplay, (int) (0.2 * aw), 0.2, 0.58);
    square (seq2StepDisplay, (int) (0.2 * aw), 0.8, 0.58);

    // Rest and hold buttons are 0.0975 of the frame width, which is 28 pixels at a width of 288.
    const auto stepButtonSide = (int) (aw * 0.15 * 0.65);
    label (restLabel, narrowLabel, labelHeight, middleColumn, 0.545);
    square (restButton, stepButtonSide, middleColumn, 0.566);
    label (tieLabel, narrowLabel, labelHeight, middleColumn, 0.62);
    square (tieButton, stepButtonSide, middleColumn, 0.5979);

    label (midi1Label, narrowLabel, labelHeight, leftColumn, 0.65);
    label (midi2Label, narrowLabel, labelHeight, rightColumn, 0.65);
    square (seq1DragButton, buttonSidePixels, leftColumn, 0.685);
    square (seq2DragButton, buttonSidePixels, rightColumn, 0.685);

    label (arpLockLabel, wideLabel, shortLabel, middleColumn, 0.76);
    // The ARP LOCK button sits in the left column, on the same row as its label in the middle
    // column.
    square (arpLockButton, (int) (0.09 * W), leftColumn, 0.76);
}

void ZDJuce_VYM_SidePanel_Left::layOutLowerSections()
{
    const auto H = getHeight();
    // Columns in every lower section use the arpeggiator frame width, which matches theirs because
    // all frames share frameX and frameWidth.
    const double aw = arpSection.getWidth();
    const auto font = static_cast<int> (scaled (labelFontPixels, H));
    const auto label = [&] (juce::Label& l, float width, double column, double row, int fontHeight)
    { placeLabel (l, *this, width, labelHeight, column * aw, row * H, fontHeight, *this); };

    label (globalLabel, narrowLabel, leftColumn, labelRow1, font);
    label (vco2Label, narrowLabel, rightColumn, labelRow1, font);
    // The minus sign gets 1.5 times the label font height.
    label (minusLabel, narrowLabel, 0.63, 0.125, (int) (scaled (labelFontPixels, H) * signLabelFont));
    label (plusLabel, narrowLabel, 0.83, 0.125, font);
    placeKnob (portamentoGlobalKnob, H, leftColumn * aw, knobRow1 * H);
    placeKnob (portamentoVco2Knob, H, rightColumn * aw, knobRow1 * H);

    // Vibrato uses the same rows and columns as portamento.
    label (vibratoRateLabel, narrowLabel, leftColumn, labelRow1, font);
    label (vibratoAmountLabel, narrowLabel, rightColumn, labelRow1, font);
    placeKnob (vibratoRateKnob, H, leftColumn * aw, knobRow1 * H);
    placeKnob (vibratoAmountKnob, H, rightColumn * aw, knobRow1 * H);

    label (delayMixLabel, controlLabel, leftColumn, labelRow1, font);
    label (reverbMixLabel, controlLabel, rightColumn, labelRow1, font);
    label (vymLabel, controlLabel, leftColumn, labelRow2, font);
    label (masterLabel, controlLabel, rightColumn, labelRow2, font);
    placeKnob (delayMixKnob, H, leftColumn * aw, knobRow1 * H);
    placeKnob (reverbLevelKnob, H, rightColumn * aw, knobRow1 * H);
    placeKnob (vymOnlyKnob, H, leftColumn * aw, knobRow2 * H);
    placeKnob (masterVolumeKnob, H, rightColumn * aw, knobRow2 * H);
}

void ZDJuce_VYM_SidePanel_Left::layOutAssignment()
{
    const auto& g = assignmentSection;
    const auto font = static_cast<int> (scaled (labelFontPixels, getHeight()));
    setLabelFontAndBounds (lowNoteLabel, g, 0.15f, 0.76f, font, 0.35f, 0.4f);
    setLabelFontAndBounds (latestLabel, g, 0.5f, 0.45f, font, 0.35f, 0.2f);
    setLabelFontAndBounds (highNoteLabel, g, 0.85f, 0.76f, font, 0.35f, 0.4f);
    const double w = g.getWidth(), h = g.getHeight();
    // The switch is 0.42 by 0.3 of the assignment frame, centred at half its width and 0.73 of its
    // height.
    placeCentred (assignmentSwitch, (int) (0.42 * w), (int) (0.3 * h), (int) (0.5 * w), (int) (0.73 * h));
}
