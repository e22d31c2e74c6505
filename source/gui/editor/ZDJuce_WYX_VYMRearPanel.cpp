/*
 * Builds and lays out the rear face of the instrument module: VCO 3, the LFO wave, retrigger and
 * intro controls, the velocity amounts, filter key tracking and aftertouch. The constructor fills
 * each section with labels and controls and appends every parameter-bound control to
 * boundControls. It then sets parameter IDs from a fixed table in that same order, so build order
 * and table order must stay in step. resized frames the sections first and then places each
 * control from its section's size on ModulePanelGrid. Four rebind methods move a knob between
 * parameters by a mode value through ControlRebinding and keep the attachments that the destructor
 * releases.
 */
#include "ZDJuce_WYX_VYMRearPanel.h"

#include "ControlRebinding.h"
#include "ModulePanelGrid.h"
#include "core/ParameterIDs.h"
#include "gui/components/ZDJuce_TextDisplay.h"

namespace
{
    // A pointer to the static grid function, so pixels (x) below is a plain call.
    constexpr auto pixels = &ModulePanelGrid::pixels;
    // Caption tables: each array's length fixes the size of the label array it fills through
    // buildSection, and the layout code picks captions by index.
    const char* const vco3Texts[] = { "VCO 3", "FREQUENCY", "WAVE SHAPE", "SAW", "SIN", "SQR", "MOD SOURCE", "WAV", "NOI",
                                      "MOD ENV", "ENV\n1", "NIL", "ENV\n2", "LFO RATE", "OFF", "ON", "SYNC", "RETRIGGER",
                                      "ON", "INTRO" };
    const char* const lfoTexts[] = { "LFO 1", "WAVE", "RETRIGGER", "ON", "INTRO" };
    const char* const velocityTexts[] = { "VELOCITY", "CUTOFF", "MODE", "RES", "MOD1", "FQ", "PW", "MOD2", "FQ", "PW",
                                          "AMP", "ENV1 AT", "ENV2 AT", "VCO1", "VCO2", "VCO3", "SAW", "PUL", "SAW", "PUL",
                                          "WAV", "NOI" };
    const char* const filterTrackTexts[] = { "FILTER TRACK", "AMOUNT", "CENTRE" };
    const char* const aftertouchTexts[] = { "AFTERTOUCH", "AMOUNT", "DEST" };

    // introMaximum is the top of the VCO 3 intro knob's range; the wave display's maximum is
    // lastWave.
    constexpr float introMaximum = 10.0f;
    constexpr float waveDisplayGlow = 2.0f;
    constexpr float lastWave = 5.0f;
    constexpr float keyCentreMaximum = 127.0f;
    constexpr float keyCentreDefault = 64.0f;
    // glowFactor scales the display glow with panel width. The display factors size both displays
    // from panel width, not section width, so they keep one shape: at width 1000 they are about
    // 111 by 83.
    constexpr double glowFactor = 0.005;
    constexpr double displayWidthFactor = 0.8 * 0.1388;
    constexpr double displayHeightFactor = 0.6 * 0.1388;
    constexpr double sectionTitleY = 0.055;


    // n is deduced from both the label array and the text array, so a caption table of the wrong
    // length does not compile. Labels are added before controls, so the controls sit in front of
    // them.
    template <size_t n>
    void buildSection (juce::Component& panel, ZDJuce_View& section, std::array<juce::Label, n>& labels,
                       const char* const (&texts)[n], std::initializer_list<juce::Component*> controls)
    {
        panel.addAndMakeVisible (section);
        ModulePanelGrid::styleSection (section);

        for (size_t i = 0; i < n; ++i)
        {
            ModulePanelGrid::styleLabel (labels[i], texts[i]);
            section.addAndMakeVisible (labels[i]);
        }

        for (auto* c : controls)
            section.addAndMakeVisible (c);
    }

    // Sets only the range and default; the control's current value is left as it is.
    void setRange (ZDJuce_View& control, float minimum, float maximum, float defaultValue)
    {
        control.setMinValue (minimum);
        control.setMaxValue (maximum);
        control.setDefaultValue (defaultValue);
    }

    /** A label of widthUnits x heightUnits at a control (fx, fy). */
    void labelAt (const ModulePanelGrid& grid, juce::Label& label, const juce::Component& control, double fx, double fy,
                  double widthUnits = 2.0, double heightUnits = 1.0, double font = ModulePanelGrid::plainFont)
    {
        grid.sizeLabel (label, widthUnits, heightUnits, font);
        ModulePanelGrid::centreAt (label, control.getBounds(), fx, fy);
    }

    /** A label of widthUnits x heightUnits above a control by f of its height. */
    void labelAbove (const ModulePanelGrid& grid, juce::Label& label, const juce::Component& control, double f,
                     double widthUnits = 2.0, double heightUnits = 1.0)
    {
        grid.sizeLabel (label, widthUnits, heightUnits, ModulePanelGrid::plainFont);
        ModulePanelGrid::centreAbove (label, control.getBounds(), f);
    }

    /** "RETRIGGER" over a retrigger switch and "ON" right of it. */
    void labelRetrigger (const ModulePanelGrid& grid, juce::Label& caption, juce::Label& on, const juce::Component& s)
    {
        // The caption sits above the switch by 0.3 of its height, and "ON" sits to its right at
        // 1.25 of its width.
        labelAbove (grid, caption, s, 0.3);
        labelAt (grid, on, s, 1.25, 0.475);
    }

    /** A section title centred across a section, at titleY of the given height. */
    void sectionTitle (const ModulePanelGrid& grid, juce::Label& label, const juce::Component& section, int heightForY,
                       double heightUnits = 1.2)
    {
        // Five grid units wide, centred on the section's middle. The y comes from the height
        // passed in, so callers that pass the LFO section's height get the same title offset in
        // every section.
        grid.sizeLabel (label, 5.0, heightUnits, ModulePanelGrid::titleFont);
        ModulePanelGrid::centre (label, section.getWidth() / 2, pixels (sectionTitleY * heightForY));
    }
}

ZDJuce_WYX_VYMRearPanel::ZDJuce_WYX_VYMRearPanel (juce::AudioProcessorValueTreeState* state, juce::UndoManager* um)
    : separatorStroke (ModulePanelGrid::initialSeparatorStroke()),
      valueTreeState (state)
{
    undoManager = um;
    ModulePanelGrid::stylePanel (*this);

    ModulePanelGrid::styleLabel (titleLabel, "REAR PANEL - VYM");
    addAndMakeVisible (titleLabel);

    // buildVco3Section assigns the three lists and the later builders append to them, so it must
    // run first. The call order fixes the order that assignParameterIDs relies on.
    buildVco3Section();
    buildLfoSection();
    buildVelocitySection();
    buildTrackAndPressureSections();

    ModulePanelGrid::addScrews (*this, screws, panelImages.getImage (PanelImageSet::screwHead));

    // Runs after all builders, when boundControls holds all 25 controls.
    assignParameterIDs();
}

ZDJuce_WYX_VYMRearPanel::~ZDJuce_WYX_VYMRearPanel()
{
    // Unregisters first, so the wave knob cannot call back into a panel being destroyed.
    lfoWaveKnob.removeActionListener (this);
    // The attachments are released here, while the controls they were made for still exist, rather
    // than in member destruction order.
    lfoIntroAttachment.reset();
    pressureAmountAttachment.reset();
    vco3IntroAttachment.reset();
    vco3FrequencyAttachment.reset();
}

void ZDJuce_WYX_VYMRearPanel::buildVco3Section()
{
    buildSection (*this, vco3Section, vco3Labels, vco3Texts,
                  { &vco3FrequencyKnob, &vco3WaveShapeSwitch, &vco3ModSourceSwitch, &vco3ModEnvSwitch, &vco3LfoModeSwitch,
                    &vco3RetriggerSwitch, &vco3IntroKnob });
    // The frequency knob snaps to integers and has a fine zone at its centre; it can be rebound
    // later by rebindVco3Frequency.
    vco3FrequencyKnob.enableIntegerSnap();
    vco3FrequencyKnob.enableCentreFineZone();
    // The three-position switches run from 0 to 2. Wave shape and mod envelope default to the
    // middle position; LFO mode defaults to 0.
    setRange (vco3WaveShapeSwitch, 0.0f, 2.0f, 1.0f);
    setRange (vco3ModEnvSwitch, 0.0f, 2.0f, 1.0f);
    setRange (vco3LfoModeSwitch, 0.0f, 2.0f, 0.0f);
    vco3RetriggerSwitch.setDefaultValue (0.0f);
    setRange (vco3IntroKnob, 0.0f, introMaximum, 0.0f);

    // Parameter order: frequency, wave shape, mod source, mod envelope, LFO mode, retrigger,
    // intro.
    boundControls = { &vco3FrequencyKnob, &vco3WaveShapeSwitch, &vco3ModSourceSwitch, &vco3ModEnvSwitch,
                      &vco3LfoModeSwitch, &vco3RetriggerSwitch, &vco3IntroKnob };
    knobs = { &vco3FrequencyKnob, &vco3IntroKnob };
    switches = { &vco3WaveShapeSwitch, &vco3ModSourceSwitch, &vco3ModEnvSwitch, &vco3LfoModeSwitch, &vco3RetriggerSwitch };
}

void ZDJuce_WYX_VYMRearPanel::buildLfoSection()
{
    buildSection (*this, lfoSection, lfoLabels, lfoTexts, { &lfoWaveDisplay, &lfoWaveKnob, &lfoRetriggerSwitch, &lfoIntroKnob });
    // This glow is replaced by the width-scaled value on each resized.
    lfoWaveDisplay.glowRadius = waveDisplayGlow;
    lfoWaveDisplay.setMaxValue (lastWave);
    // The wave knob is stepped, not continuous. The wave display is not bound and is not in any
    // list.
    lfoWaveKnob.setContinuous (false);
    // The panel listens to the wave knob's actions; the destructor removes it.
    lfoWaveKnob.addActionListener (this);

    // The wave knob, retrigger switch and intro knob go next in boundControls, matching LFOWV,
    // LFORetrigger and LFOINT.
    boundControls.insert (boundControls.end(), { &lfoWaveKnob, &lfoRetriggerSwitch, &lfoIntroKnob });
    knobs.insert (knobs.end(), { &lfoWaveKnob, &lfoIntroKnob });
    switches.push_back (&lfoRetriggerSwitch);
}

void ZDJuce_WYX_VYMRearPanel::buildVelocitySection()
{
    // The order of this list is the order of their velocity IDs in assignParameterIDs, from cutoff
    // to VCO 3.
    const std::initializer_list<ZDJuce_WYX_SmallKnob*> velocityKnobs = {
        &velocityCutoffKnob, &velocityModeKnob, &velocityResonanceKnob, &velocityMod1Knob, &velocityMod2Knob,
        &velocityAmpKnob, &velocityEnv1AttackKnob, &velocityEnv2AttackKnob, &velocityVco1Knob, &velocityVco2Knob,
        &velocityVco3Knob
    };
    // No controls are passed here; the loop below adds the knobs after the labels.
    buildSection (*this, velocitySection, velocityLabels, velocityTexts, {});

    for (auto* knob : velocityKnobs)
    {
        velocitySection.addAndMakeVisible (knob);
        knob->showTurnArrows();
        // Each velocity knob gets a minimum of -1 and a default of 0, with turn arrows shown; its
        // maximum is not set here.
        knob->setMinValue (-1.0f);
        knob->setDefaultValue (0.0f);
        boundControls.push_back (knob);
        knobs.push_back (knob);
    }
}

void ZDJuce_WYX_VYMRearPanel::buildTrackAndPressureSections()
{
    buildSection (*this, filterTrackSection, filterTrackLabels, filterTrackTexts,
                  { &filterTrackAmountKnob, &filterTrackCentreKnob });
    filterTrackAmountKnob.showTurnArrows();
    // The key-centre knob runs from 0 to 127 with 64 as default.
    setRange (filterTrackCentreKnob, 0.0f, keyCentreMaximum, keyCentreDefault);

    buildSection (*this, aftertouchSection, aftertouchLabels, aftertouchTexts, { &pressureAmountKnob, &pressureDestDisplay });
    pressureAmountKnob.showTurnArrows();
    pressureAmountKnob.setMinValue (-1.0f);
    pressureAmountKnob.setDefaultValue (0.0f);

    // The destination display is bound, so it counts in boundControls, but it is in neither
    // MIDI-learn list.
    boundControls.insert (boundControls.end(),
                          { &filterTrackAmountKnob, &filterTrackCentreKnob, &pressureAmountKnob, &pressureDestDisplay });
    knobs.insert (knobs.end(), { &filterTrackAmountKnob, &filterTrackCentreKnob, &pressureAmountKnob });
}

void ZDJuce_WYX_VYMRearPanel::assignParameterIDs()
{
    using namespace ParameterIDs;
    // Must list IDs in exactly the order the builders appended controls: 7 for VCO 3, 3 for the
    // LFO, 11 velocity, then 4 for tracking and aftertouch.
    const juce::String* ids[] = { &VCO3FQ, &VCO3WAVEOUT, &VCO3EXT, &VCO3ENVSOURCE, &VCO3LFOMODE, &VCO3Retrigger,
                                  &VCO3Intro, &LFOWV, &LFORetrigger, &LFOINT, &vcfvelocity, &VCFMODEVEL, &VCFRESVEL,
                                  &VCO1MODVEL, &VCO2MODVEL, &AmpVelocity, &ENV1VEL, &ENV2VEL, &VCO1V, &VCO2V, &VCO3V,
                                  &vcfkeyscale, &vcfkeyscalecentre, &PRESSUREAMOUNT, &PRESSUREDEST };
    // The static_assert checks the table length at compile time; the jassert checks in debug
    // builds that the builders produced just as many controls.
    static_assert (std::size (ids) == 25);
    jassert (boundControls.size() == std::size (ids));

    for (size_t i = 0; i < boundControls.size(); ++i)
        boundControls[i]->setParameterID (*ids[i]);
}

//==============================================================================
void ZDJuce_WYX_VYMRearPanel::rebind (std::unique_ptr<GUIAttachment>& attachment, ZDJuce_View& control,
                                      std::initializer_list<const juce::String*> table, float mode,
                                      std::initializer_list<bool> continuousEntries)
{
    const auto size = static_cast<int> (table.size());
    // ControlRebinding chooses the table index from the mode, the table size and whether the
    // control is already bound; no value means the binding stays.
    const auto entry = ControlRebinding::entryToBind (mode, size, attachment != nullptr);

    // Continuity is set only when the bind succeeds and a continuity flag exists for each table
    // entry. An empty flag list, as rebindPressureAmount passes, leaves the knob's continuity
    // unchanged.
    if (entry.has_value() && valueTreeState != nullptr
        && ControlRebinding::bind (attachment, *valueTreeState, *table.begin()[*entry], control, undoManager, textDisplay)
        && static_cast<int> (continuousEntries.size()) == size)
        control.setContinuous (continuousEntries.begin()[*entry]);

    // Runs even when nothing was rebound, so the control still shows the bound parameter's value.
    ControlRebinding::refresh (attachment, control);
}

void ZDJuce_WYX_VYMRearPanel::rebindVco3Frequency (float mode)
{
    using namespace ParameterIDs;
    // Entries: free frequency, LFO frequency, sync frequency; only the sync entry makes the knob
    // stepped.
    rebind (vco3FrequencyAttachment, vco3FrequencyKnob, { &VCO3FQ, &VCO3LFOFREQ, &VCO3SYNCFREQ }, mode, { true, true, false });
}

void ZDJuce_WYX_VYMRearPanel::rebindVco3Intro (float mode)
{
    using namespace ParameterIDs;
    // Maps the three-entry frequency mode onto the two intro entries: only entry 2 (the sync
    // frequency) selects VCO3SYNCINTRO, and entries 0 and 1 both give 0.0f and so VCO3Intro.
    const auto synced = ControlRebinding::tableEntry (mode, 3) == 2;
    rebind (vco3IntroAttachment, vco3IntroKnob, { &VCO3Intro, &VCO3SYNCINTRO }, synced ? 1.0f : 0.0f, { true, false });
}

void ZDJuce_WYX_VYMRearPanel::rebindLfoIntro (float sync)
{
    using namespace ParameterIDs;
    rebind (lfoIntroAttachment, lfoIntroKnob, { &LFOINT, &LFOSYNCINTRO }, sync, { true, false });
}

void ZDJuce_WYX_VYMRearPanel::rebindPressureAmount (int destination)
{
    using namespace ParameterIDs;
    // The destination index picks one of five amount parameters; index 0 is the plain aftertouch
    // amount.
    rebind (pressureAmountAttachment, pressureAmountKnob,
            { &PRESSUREAMOUNT, &AmpPressureTrim, &V1MPressureTrim, &V2MPressureTrim, &LFORatePressureTrim },
            static_cast<float> (destination), {});
}

//==============================================================================
void ZDJuce_WYX_VYMRearPanel::paint (juce::Graphics& g)
{
    ZDJuce_View::paint (g);
    // The path is cleared on each paint, so a separator is only present while extendedView is
    // true.
    separatorPath.clear();

    if (extendedView)
        ModulePanelGrid::paintSeparator (g, separatorPath, separatorStroke, 0.0f, static_cast<float> (getHeight()),
                                         outlineColour);
}

void ZDJuce_WYX_VYMRearPanel::resized()
{
    const ModulePanelGrid grid (getWidth(), getHeight());
    grid.placeTitle (titleLabel);

    // Glow grows with panel width: a width of 800 gives a radius of 4.0 for both displays.
    const auto glow = static_cast<float> (getWidth() * glowFactor);
    lfoWaveDisplay.glowRadius = glow;
    pressureDestDisplay.glowRadius = glow;

    // Sections are framed and sized first, since every per-section layout below reads section
    // widths and heights.
    layOutSections();
    grid.placeScrews (screws);
    // Screw 0 shows only in the single view; screws 1 and 3 show only in the extended view; screw
    // 2 is not changed here.
    screws[0].setVisible (! extendedView);
    screws[1].setVisible (extendedView);
    screws[3].setVisible (extendedView);

    // The LFO layout must run before the tracking and aftertouch layout, which copies the wave
    // display's size.
    layOutVco3Section();
    layOutLfoSection();
    layOutVelocitySection();
    layOutTrackAndPressureSections();
}

void ZDJuce_WYX_VYMRearPanel::layOutSections()
{
    const ModulePanelGrid grid (getWidth(), getHeight());

    // Each section is framed from the panel grid, then given relative bounds. The bottom row
    // starts at 0.705 and ends at 0.9, near VCO 3's bottom at 0.905.
    for (auto* section : { &vco3Section, &lfoSection, &velocitySection, &filterTrackSection, &aftertouchSection })
        grid.frameSection (*section);

    vco3Section.setBoundsRelative (0.04f, 0.08f, 0.2f, 0.825f);
    lfoSection.setBoundsRelative (0.28f, 0.08f, 0.2f, 0.61f);
    velocitySection.setBoundsRelative (0.52f, 0.08f, 0.44f, 0.61f);
    filterTrackSection.setBoundsRelative (0.28f, 0.705f, 0.32f, 0.195f);
    aftertouchSection.setBoundsRelative (0.64f, 0.705f, 0.32f, 0.195f);
}

void ZDJuce_WYX_VYMRearPanel::layOutVco3Section()
{
    // Placed on the LFO section's grid: both are as wide, and VCO 3 runs on below it.
    const ModulePanelGrid grid (getWidth(), getHeight());
    // VCO 3 is 0.825 of panel height against the LFO's 0.61, so y fractions above 1 such as 1.24
    // (about 0.76 of panel height) still fall inside it.
    const auto wL = lfoSection.getWidth(), hL = lfoSection.getHeight();
    auto& l = vco3Labels;

    sectionTitle (grid, l[0], lfoSection, hL);

    grid.placeKnob (vco3FrequencyKnob, wL, hL, 0.5, 0.24);
    labelAbove (grid, l[1], vco3FrequencyKnob, 0.025, 3.0);

    // For each three-way switch, captions 3 to 5 sit at the left end, above the centre and at the
    // right end, matching positions 0, 1 and 2.
    grid.placeSwitch (vco3WaveShapeSwitch, false, wL, hL, 0.5, 0.47);
    labelAbove (grid, l[2], vco3WaveShapeSwitch, 0.8, 2.0, 1.1);
    labelAt (grid, l[3], vco3WaveShapeSwitch, 0.0, -0.2, 1.0);
    labelAbove (grid, l[4], vco3WaveShapeSwitch, 0.2, 1.0);
    labelAt (grid, l[5], vco3WaveShapeSwitch, 1.0, -0.2, 1.0);

    grid.placeSwitch (vco3ModSourceSwitch, true, wL, hL, 0.5, 0.6);
    labelAbove (grid, l[6], vco3ModSourceSwitch, 0.3);
    labelAt (grid, l[7], vco3ModSourceSwitch, -0.325, 0.5);
    labelAt (grid, l[8], vco3ModSourceSwitch, 1.3, 0.5);

    grid.placeSwitch (vco3ModEnvSwitch, false, wL, hL, 0.5, 0.77);
    labelAbove (grid, l[9], vco3ModEnvSwitch, 0.8);
    labelAt (grid, l[10], vco3ModEnvSwitch, 0.0, 0.1, 1.0, 2.0);
    labelAbove (grid, l[11], vco3ModEnvSwitch, 0.2, 1.0, 2.0);
    labelAt (grid, l[12], vco3ModEnvSwitch, 1.0, 0.1, 1.0, 2.0);

    grid.placeSwitch (vco3LfoModeSwitch, false, wL, hL, 0.5, 0.945);
    labelAbove (grid, l[13], vco3LfoModeSwitch, 0.8);
    labelAt (grid, l[14], vco3LfoModeSwitch, 0.0, -0.2, 1.0);
    labelAbove (grid, l[15], vco3LfoModeSwitch, 0.2, 1.0);
    labelAt (grid, l[16], vco3LfoModeSwitch, 1.0, -0.2, 1.0);

    // The captions for this switch are l[17] and l[18], which labelRetrigger places.
    grid.placeSwitch (vco3RetriggerSwitch, true, wL, hL, 0.5, 1.08);
    labelRetrigger (grid, l[17], l[18], vco3RetriggerSwitch);

    grid.placeKnob (vco3IntroKnob, wL, hL, 0.5, 1.24);
    labelAt (grid, l[19], vco3IntroKnob, 0.5, 0.075);
}

void ZDJuce_WYX_VYMRearPanel::layOutLfoSection()
{
    const ModulePanelGrid grid (getWidth(), getHeight());
    const auto w = lfoSection.getWidth(), h = lfoSection.getHeight();
    auto& l = lfoLabels;

    sectionTitle (grid, l[0], lfoSection, h, 1.0);

    // The display is sized from panel width and centred at half the section's width and 0.24 of
    // its height.
    lfoWaveDisplay.setSize (pixels (displayWidthFactor * getWidth()), pixels (displayHeightFactor * getWidth()));
    ModulePanelGrid::centre (lfoWaveDisplay, pixels (0.5 * w), pixels (0.24 * h));

    grid.placeKnob (lfoWaveKnob, w, h, 0.5, 0.5);
    labelAt (grid, l[1], lfoWaveKnob, 0.5, 0.05);

    grid.placeSwitch (lfoRetriggerSwitch, true, w, h, 0.5, 0.67);
    labelRetrigger (grid, l[2], l[3], lfoRetriggerSwitch);

    grid.placeKnob (lfoIntroKnob, w, h, 0.5, 0.88);
    labelAt (grid, l[4], lfoIntroKnob, 0.5, 0.05);
}

void ZDJuce_WYX_VYMRearPanel::layOutVelocitySection()
{
    const ModulePanelGrid grid (getWidth(), getHeight());
    const auto w = velocitySection.getWidth(), h = velocitySection.getHeight();
    auto& l = velocityLabels;

    sectionTitle (grid, l[0], velocitySection, h);

    // Each entry gives a knob's grid position in the section and the index of its caption in
    // velocityTexts. The grid has three columns at 0.225, 0.5 and 0.775, and the second row has
    // only Mod1 and Mod2.
    const struct { ZDJuce_WYX_SmallKnob* knob; double x, y; int caption; } places[] = {
        { &velocityCutoffKnob, 0.225, 0.24, 1 },    { &velocityModeKnob, 0.5, 0.24, 2 },
        { &velocityResonanceKnob, 0.775, 0.24, 3 }, { &velocityMod1Knob, 0.225, 0.4325, 4 },
        { &velocityMod2Knob, 0.5, 0.4325, 7 },      { &velocityEnv1AttackKnob, 0.225, 0.675, 11 },
        { &velocityEnv2AttackKnob, 0.5, 0.675, 12 }, { &velocityAmpKnob, 0.775, 0.675, 10 },
        { &velocityVco1Knob, 0.225, 0.88, 13 },     { &velocityVco2Knob, 0.5, 0.88, 14 },
        { &velocityVco3Knob, 0.775, 0.88, 15 },
    };
    for (const auto& p : places)
    {
        grid.placeKnob (*p.knob, w, h, p.x, p.y);
        labelAt (grid, l[static_cast<size_t> (p.caption)], *p.knob, 0.5, 0.05);
    }

    // Knobs with two end captions: first and first + 1 index in velocityTexts, for example 16 and
    // 17 give "SAW" and "PUL" for VCO1.
    const struct { ZDJuce_WYX_SmallKnob* knob; size_t first; } ends[] = {
        { &velocityMod1Knob, 5 }, { &velocityMod2Knob, 8 }, { &velocityVco1Knob, 16 }, { &velocityVco2Knob, 18 },
        { &velocityVco3Knob, 20 },
    };
    for (const auto& e : ends)
    {
        // The end captions go at a quarter and three quarters of the knob's width, near its
        // bottom, in the smaller end font.
        labelAt (grid, l[e.first], *e.knob, 0.25, 0.85, 1.0, 1.0, ModulePanelGrid::endFont);
        labelAt (grid, l[e.first + 1], *e.knob, 0.75, 0.85, 1.0, 1.0, ModulePanelGrid::endFont);
    }
}

void ZDJuce_WYX_VYMRearPanel::layOutTrackAndPressureSections()
{
    const ModulePanelGrid grid (getWidth(), getHeight());
    // The titles of both sections use the LFO section's height, so their offset matches the other
    // section titles.
    const auto hL = lfoSection.getHeight();

    {
        const auto w = filterTrackSection.getWidth(), h = filterTrackSection.getHeight();
        sectionTitle (grid, filterTrackLabels[0], filterTrackSection, hL);
        grid.placeKnob (filterTrackAmountKnob, w, h, 0.315, 0.68);
        labelAt (grid, filterTrackLabels[1], filterTrackAmountKnob, 0.5, 0.05);
        grid.placeKnob (filterTrackCentreKnob, w, h, 0.705, 0.68);
        labelAt (grid, filterTrackLabels[2], filterTrackCentreKnob, 0.5, 0.05);
    }

    const auto w = aftertouchSection.getWidth(), h = aftertouchSection.getHeight();
    sectionTitle (grid, aftertouchLabels[0], aftertouchSection, hL);
    grid.placeKnob (pressureAmountKnob, w, h, 0.315, 0.68);
    labelAt (grid, aftertouchLabels[1], pressureAmountKnob, 0.5, 0.05);

    // The destination display copies the LFO wave display's size, so it must follow
    // layOutLfoSection.
    pressureDestDisplay.setSize (lfoWaveDisplay.getWidth(), lfoWaveDisplay.getHeight());
    ModulePanelGrid::centre (pressureDestDisplay, pixels (0.705 * w), pixels (0.68 * h));

    const auto display = pressureDestDisplay.getBounds();
    const auto amount = pressureAmountKnob.getBounds();
    // "DEST" is centred over the display but at the height the AMOUNT caption takes, 0.05 of the
    // amount knob's height below its top, so the two captions line up.
    grid.sizeLabel (aftertouchLabels[2], 2.0, 1.0, ModulePanelGrid::plainFont);
    ModulePanelGrid::centre (aftertouchLabels[2], display.getX() + display.getWidth() / 2,
                             pixels (amount.getY() + 0.05 * amount.getHeight()));
}
