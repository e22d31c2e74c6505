/*
 * Builds and lays out the module's front panel. It has five framed sections (VCO 1, VCO 2, VCF,
 * ENV1 and ENV2), free-standing sync switches, the LFO rate knob and a test-note lamp. The
 * constructor adds and configures every control, fills three pointer lists, then gives each bound
 * control a parameter ID by position. The module uses those lists for attachments and MIDI learn.
 * Layout runs in resized, section frames first, because each section lays out its controls inside
 * its own size. The LFO rate knob is the one control whose parameter changes at run time, through
 * rebindLfoRate.
 */
#include "ZDJuce_WYX_VYMFrontPanel.h"

#include "ControlRebinding.h"
#include "ModulePanelGrid.h"
#include "core/ParameterIDs.h"
#include "gui/components/EmbeddedPictures.h"
#include "gui/components/EmbeddedTypefaces.h"
#include "gui/components/ZDJuce_TextDisplay.h"

namespace
{
    constexpr auto pixels = &ModulePanelGrid::pixels;
    // Each text's index is the label slot it fills, and the layout functions address labels by
    // those indices. Reordering a list moves the text to another position on the panel.
    const char* const vco1Texts[] = { "VCO 1", "FREQUENCY", "MOD1", "FQ", "PW", "ENV\n1", "VCO3\n.", "LFO\n1",
                                      "PULSE WIDTH", "10%", "90%" };
    const char* const vco2Texts[] = { "VCO 2", "FREQUENCY", "MOD2", "FQ", "PW", "ENV\n2", "VCO3\n.", "LFO\n1",
                                      "PULSE WIDTH", "10%", "90%" };
    const char* const vcfTexts[] = { "VCF", "FREQUENCY", "MOD", "-", "+", "ENV\n2", "VCO3\n.", "LFO\n1",
                                     "RESONANCE", "NOTCH", "LP", "HP", "BP", "VCO1", "SAW", "PUL",
                                     "VCO2", "SAW", "PUL", "VCO3", "WAV", "NOI" };
    const char* const env1Texts[] = { "ENV1", "(VCA)", "ATTACK", "DECAY", "SUSTAIN" };
    const char* const env2Texts[] = { "ENV2", "ATTACK", "DECAY", "SUSTAIN" };

    constexpr float frequencyRange = 24.0f;
    constexpr float env2AttackMaximum = 2.2f;
    constexpr float env2DecayMaximum = 4.5f;
    constexpr double vcaFont = 0.026;
    constexpr double sectionTitleY = 0.055;
    constexpr double emblemFactor = 0.08;
    constexpr double emblemCentreY = 0.3;
    // The logo box is a fraction of the panel: from 0.275 to 0.725 across and from 0.9125 to
    // 0.9875 down.
    const juce::Rectangle<float> logoArea { 0.275f, 0.9125f, 0.45f, 0.075f };


    // The array size and the text count share n, so a mismatch fails to compile.
    template <size_t n>
    void addLabels (juce::Component& parent, std::array<juce::Label, n>& labels, const char* const (&texts)[n])
    {
        for (size_t i = 0; i < n; ++i)
        {
            ModulePanelGrid::styleLabel (labels[i], texts[i]);
            parent.addAndMakeVisible (labels[i]);
        }
    }

    void addSection (juce::Component& panel, ZDJuce_View& section)
    {
        panel.addAndMakeVisible (section);
        ModulePanelGrid::styleSection (section);
    }

    void makeThreePositions (ZDJuce_View& modSource)
    {
        // Maximum 2 with a start value of 1 gives three positions, starting in the middle one.
        modSource.setMaxValue (2.0f);
        modSource.setValue (1.0f);
    }

    void makeFrequencyKnob (ZDJuce_WYX_LargeKnob& knob)
    {
        // The frequency knobs span -24 to +24, snap to whole values and get a fine-control zone
        // around the centre.
        knob.setMinValue (-frequencyRange);
        knob.setMaxValue (frequencyRange);
        knob.enableIntegerSnap();
        knob.enableCentreFineZone();
    }

    /** The section title: 5u x 1.2a, centred across the section. */
    void placeSectionTitle (const ModulePanelGrid& grid, juce::Label& label, const juce::Component& section, double y)
    {
        // The title is 5 grid units wide and 1.2 high; it is centred across the section at
        // fraction y of the section's height.
        grid.sizeLabel (label, 5.0, 1.2, ModulePanelGrid::titleFont);
        ModulePanelGrid::centre (label, section.getWidth() / 2, pixels (y * section.getHeight()));
    }

    /** The three labels on the top edge of a three-position source switch. */
    void placeSourceLabels (const ModulePanelGrid& grid, juce::Label* labels, juce::Rectangle<int> switchBounds)
    {
        // The labels shrink from left to right (1.0, 0.9 and 0.8 units wide) and sit over the
        // switch's left, middle and right positions.
        grid.sizeLabel (labels[0], 1.0, 2.0, ModulePanelGrid::plainFont);
        ModulePanelGrid::centreAtSwitchLeft (labels[0], switchBounds);
        grid.sizeLabel (labels[1], 0.9, 2.0, ModulePanelGrid::plainFont);
        ModulePanelGrid::centreAtSwitchMiddle (labels[1], switchBounds);
        grid.sizeLabel (labels[2], 0.8, 2.0, ModulePanelGrid::plainFont);
        ModulePanelGrid::centreAtSwitchRight (labels[2], switchBounds);
    }

    /** A caption over a knob and its two end marks at (0.2 or 0.25, 0.85) and (0.8 or 0.75, 0.85). */
    void placeKnobCaptions (const ModulePanelGrid& grid, juce::Label* labels, juce::Rectangle<int> knob,
                            double captionUnits, double endUnits, double endFont, double endInset)
    {
        // labels[0] is the caption, centred at 0.05 of the knob's height; labels[1] and labels[2]
        // are the end marks.
        grid.sizeLabel (labels[0], captionUnits, 1.0, ModulePanelGrid::plainFont);
        ModulePanelGrid::centreAt (labels[0], knob, 0.5, 0.05);
        grid.sizeLabel (labels[1], endUnits, 1.0, endFont);
        ModulePanelGrid::centreAt (labels[1], knob, endInset, 0.85);
        grid.sizeLabel (labels[2], endUnits, 1.0, endFont);
        ModulePanelGrid::centreAt (labels[2], knob, 1.0 - endInset, 0.85);
    }
}

ZDJuce_WYX_VYMFrontPanel::ZDJuce_WYX_VYMFrontPanel (juce::AudioProcessorValueTreeState* state, juce::UndoManager* um)
    : separatorStroke (ModulePanelGrid::initialSeparatorStroke()),
      valueTreeState (state)
{
    // undoManager is assigned in the body rather than the initialiser list.
    undoManager = um;
    ModulePanelGrid::stylePanel (*this);
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (getPanelTypefaceName());

    ModulePanelGrid::styleLabel (titleLabel, "VYM");
    addAndMakeVisible (titleLabel);

    // Sections and free controls must exist before fillControlLists takes their addresses and
    // before assignParameterIDs walks boundControls.
    buildSections();
    buildPanelControls();

    filterEmblem = EmbeddedPictures::createFilterEmblem();
    if (filterEmblem != nullptr)
    {
        // The emblem ignores clicks, so the controls it overlaps still get them.
        filterEmblem->setInterceptsMouseClicks (false, false);
        vcfSection.addAndMakeVisible (*filterEmblem);
    }
    logo = EmbeddedPictures::createFrontPanelLogo();

    fillControlLists();
    assignParameterIDs();
}

ZDJuce_WYX_VYMFrontPanel::~ZDJuce_WYX_VYMFrontPanel()
{
    // This runs before any member is destroyed, so the attachment is gone before the knob it
    // drives.
    lfoRateAttachment.reset();
}

void ZDJuce_WYX_VYMFrontPanel::buildVcoSection (ZDJuce_View& section, std::array<juce::Label, 11>& labels,
                                                const char* const (&texts)[11], ZDJuce_WYX_LargeKnob& frequency,
                                                ZDJuce_WYX_SmallKnob& mod, ZDJuce_WYX_Switch& modSource,
                                                ZDJuce_WYX_SmallKnob& pulseWidth)
{
    addSection (*this, section);
    // Labels and controls are children of the section, so their positions are in the section's own
    // coordinates.
    addLabels (section, labels, texts);
    for (auto* c : std::initializer_list<juce::Component*> { &frequency, &mod, &modSource, &pulseWidth })
        section.addAndMakeVisible (c);
    makeFrequencyKnob (frequency);
    mod.showTurnArrows();
    makeThreePositions (modSource);
    pulseWidth.showTurnArrows();
}

void ZDJuce_WYX_VYMFrontPanel::buildSections()
{
    buildVcoSection (vco1Section, vco1Labels, vco1Texts, vco1FrequencyKnob, vco1ModKnob, vco1ModSourceSwitch,
                     vco1PulseWidthKnob);
    buildVcoSection (vco2Section, vco2Labels, vco2Texts, vco2FrequencyKnob, vco2ModKnob, vco2ModSourceSwitch,
                     vco2PulseWidthKnob);

    addSection (*this, vcfSection);
    addLabels (vcfSection, vcfLabels, vcfTexts);
    for (auto* c : std::initializer_list<juce::Component*> { &vcfCutoffKnob, &vcfResonanceKnob, &vcfModDepthKnob, &vcfModeKnob,
                                                            &vcfModSourceSwitch, &bandpassSwitch, &vco1MixKnob, &vco2MixKnob, &vco3MixKnob })
        vcfSection.addAndMakeVisible (c);
    for (auto* knob : { &vcfModDepthKnob, &vcfModeKnob, &vco1MixKnob, &vco2MixKnob, &vco3MixKnob })
        knob->showTurnArrows();
    makeThreePositions (vcfModSourceSwitch);
    // Maximum 1 with a start value of 0 makes the band-pass switch a two-position switch, starting
    // off.
    bandpassSwitch.setMaxValue (1.0f);
    bandpassSwitch.setValue (0.0f);

    addSection (*this, env1Section);
    addLabels (env1Section, env1Labels, env1Texts);
    for (auto* knob : { &env1AttackKnob, &env1DecayKnob, &env1SustainKnob })
        env1Section.addAndMakeVisible (knob);
    env1AttackKnob.setSkew();
    env1DecayKnob.setSkew();

    addSection (*this, env2Section);
    addLabels (env2Section, env2Labels, env2Texts);
    for (auto* knob : { &env2AttackKnob, &env2DecayKnob, &env2SustainKnob })
        env2Section.addAndMakeVisible (knob);
    env2AttackKnob.setSkew();
    // Only ENV2's attack and decay get a new maximum; ENV1 keeps the knob defaults after the skew.
    env2AttackKnob.setMaxValue (env2AttackMaximum);
    env2DecayKnob.setSkew();
    env2DecayKnob.setMaxValue (env2DecayMaximum);
}

void ZDJuce_WYX_VYMFrontPanel::buildPanelControls()
{
    ModulePanelGrid::styleLabel (oscSyncLabel, "SYNC");
    // Opaque, so it hides the section outlines that run behind the switch's caption.
    oscSyncLabel.setColour (juce::Label::backgroundColourId, juce::Colour (ModulePanelGrid::panelColour));
    ModulePanelGrid::styleLabel (oscSyncOnLabel, "ON");
    ModulePanelGrid::styleLabel (lfoSyncLabel, "SYNC");
    ModulePanelGrid::styleLabel (lfoRateLabel, "LFO1\nRATE");

    for (auto* c : std::initializer_list<juce::Component*> { &oscSyncLabel, &oscSyncOnLabel, &lfoSyncLabel, &lfoRateLabel,
                                                            &lfoRateKnob, &lfoSyncSwitch, &oscSyncSwitch })
        addAndMakeVisible (c);

    testNoteButton.momentary = true;
    addAndMakeVisible (testNoteButton);

    ModulePanelGrid::addScrews (*this, screws, panelImages.getImage (PanelImageSet::screwHead));
}

void ZDJuce_WYX_VYMFrontPanel::fillControlLists()
{
    // The panel has 20 knobs and 6 switches; the module appends the rear panel's lists after
    // these.
    knobs = { &vco1FrequencyKnob, &vco1ModKnob, &vco1PulseWidthKnob, &vco2FrequencyKnob, &vco2ModKnob,
              &vco2PulseWidthKnob, &vcfCutoffKnob, &vcfModDepthKnob, &vcfResonanceKnob, &vcfModeKnob,
              &vco1MixKnob, &vco2MixKnob, &vco3MixKnob, &env1AttackKnob, &env1DecayKnob, &env1SustainKnob,
              &env2AttackKnob, &env2DecayKnob, &env2SustainKnob, &lfoRateKnob };
    switches = { &vco1ModSourceSwitch, &vco2ModSourceSwitch, &vcfModSourceSwitch, &bandpassSwitch, &lfoSyncSwitch,
                 &oscSyncSwitch };
    // The order here pairs with the ID table in assignParameterIDs: entry i gets ids[i]. Moving an
    // entry in either list binds a control to another parameter.
    boundControls = { &vco1FrequencyKnob, &vco2FrequencyKnob, &vco1PulseWidthKnob, &vco2PulseWidthKnob, &vco1ModKnob,
                      &vco2ModKnob, &vco1ModSourceSwitch, &vco2ModSourceSwitch, &oscSyncSwitch, &vcfCutoffKnob,
                      &vcfResonanceKnob, &vcfModDepthKnob, &vcfModSourceSwitch, &vcfModeKnob, &bandpassSwitch,
                      &vco1MixKnob, &vco2MixKnob, &vco3MixKnob, &env1AttackKnob, &env1DecayKnob, &env1SustainKnob,
                      &env2AttackKnob, &env2DecayKnob, &env2SustainKnob, &lfoRateKnob, &lfoSyncSwitch };
}

void ZDJuce_WYX_VYMFrontPanel::assignParameterIDs()
{
    using namespace ParameterIDs;
    const juce::String* ids[] = { &vco1frequency, &vco2frequency, &vco1pulse, &vco2pulse, &vco1mod, &vco2mod,
                                  &vco1modsource, &vco2modsource, &oscsync, &vcfcutoff, &vcfresonance, &vcfmoddepth,
                                  &vcfmodsource, &vcfmode, &Bandpass, &vco1mix, &vco2mix, &VCO3MX, &env1attack,
                                  &env1decay, &env1sustain, &env2attack, &env2decay, &env2sustain, &lforate, &lfosync };
    // The assert pins the table at 26 entries, which is the number of entries in boundControls, so
    // the loop never indexes past the table.
    static_assert (std::size (ids) == 26);

    for (size_t i = 0; i < boundControls.size(); ++i)
        boundControls[i]->setParameterID (*ids[i]);
}

//==============================================================================
void ZDJuce_WYX_VYMFrontPanel::rebindLfoRate (float lfoSyncValue)
{
    const juce::String* ids[] = { &ParameterIDs::lforate, &ParameterIDs::LFOSYNCRATE };
    // ids[0] is "lforate" and ids[1] is "LFOSYNCRATE". The returned entry, if any, picks one of
    // them from the sync value and whether an attachment already exists.
    const auto entry = ControlRebinding::entryToBind (lfoSyncValue, 2, lfoRateAttachment != nullptr);

    // Binding is skipped when no entry is chosen or there is no state. The knob is continuous only
    // while it is bound to "lforate".
    if (entry.has_value() && valueTreeState != nullptr
        && ControlRebinding::bind (lfoRateAttachment, *valueTreeState, *ids[*entry], lfoRateKnob, undoManager, textDisplay))
        lfoRateKnob.setContinuous (*entry == 0);

    // The refresh runs even when nothing was rebound.
    ControlRebinding::refresh (lfoRateAttachment, lfoRateKnob);
}

//==============================================================================
void ZDJuce_WYX_VYMFrontPanel::paint (juce::Graphics& g)
{
    ZDJuce_View::paint (g);
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());

    // On a 1000x600 panel the logo is drawn within the box (275, 547.5, 450, 45).
    if (logo != nullptr)
        logo->drawWithin (g, { logoArea.getX() * w, logoArea.getY() * h, logoArea.getWidth() * w, logoArea.getHeight() * h },
                          juce::RectanglePlacement::centred, 1.0f);

    // The path is cleared on every paint and redrawn only in the extended view.
    separatorPath.clear();
    if (extendedView)
        ModulePanelGrid::paintSeparator (g, separatorPath, separatorStroke, w, h, outlineColour);
}

void ZDJuce_WYX_VYMFrontPanel::resized()
{
    const ModulePanelGrid grid (getWidth(), getHeight());
    grid.placeTitle (titleLabel);
    // Section frames are placed before the emblem and the section contents, since both read the
    // sections' sizes.
    layOutSections();
    grid.placeScrews (screws);
    // Screws 1 and 3 appear only in the extended view, like the separator.
    screws[1].setVisible (extendedView);
    screws[3].setVisible (extendedView);

    // On a 1000-pixel-wide panel the emblem fits an 80-pixel square centred at half the VCF
    // section's width and 0.3 of its height. A zero width skips the placement.
    const auto emblemSide = getWidth() * emblemFactor;
    if (filterEmblem != nullptr && emblemSide > 0.0)
    {
        const auto centre = juce::Point<double> (0.5 * vcfSection.getWidth(), emblemCentreY * vcfSection.getHeight());
        const auto square = juce::Rectangle<double> (emblemSide, emblemSide).withCentre (centre).toFloat();
        filterEmblem->setTransformToFit (square, juce::RectanglePlacement::centred);
    }

    layOutVcoSection (vco1Section, vco1Labels, vco1FrequencyKnob, vco1ModKnob, vco1ModSourceSwitch, vco1PulseWidthKnob);
    layOutVcoSection (vco2Section, vco2Labels, vco2FrequencyKnob, vco2ModKnob, vco2ModSourceSwitch, vco2PulseWidthKnob);
    layOutVcfSection();
    layOutEnvelopeSections();
    layOutPanelControls();
}

void ZDJuce_WYX_VYMFrontPanel::layOutSections()
{
    const ModulePanelGrid grid (getWidth(), getHeight());

    for (auto* section : { &vco1Section, &vco2Section, &vcfSection, &env1Section, &env2Section })
        grid.frameSection (*section);

    vco1Section.setBoundsRelative (0.04f, 0.08f, 0.2f, 0.61f);
    vco2Section.setBoundsRelative (0.28f, 0.08f, 0.2f, 0.61f);
    vcfSection.setBoundsRelative (0.52f, 0.08f, 0.44f, 0.61f);

    // The envelope sections share a top at 0.705 of the height. Each is then centred on 0.26 or
    // 0.74 of the width, which replaces the x from setBoundsRelative.
    const auto envelopeTop = 0.705 * getHeight();
    env1Section.setBoundsRelative (0.06f, 0.705f, 0.36f, 0.195f);
    ModulePanelGrid::centre (env1Section, pixels (0.26 * getWidth()), pixels (envelopeTop + env1Section.getHeight() / 2));
    env2Section.setBoundsRelative (0.54f, 0.705f, 0.36f, 0.195f);
    ModulePanelGrid::centre (env2Section, pixels (0.74 * getWidth()), pixels (envelopeTop + env2Section.getHeight() / 2));
}

void ZDJuce_WYX_VYMFrontPanel::layOutVcoSection (ZDJuce_View& section, std::array<juce::Label, 11>& labels,
                                                 juce::Component& frequency, juce::Component& mod,
                                                 juce::Component& modSource, juce::Component& pulseWidth)
{
    // Sizes come from the whole panel's grid, but positions are fractions of this section's width
    // and height.
    const ModulePanelGrid grid (getWidth(), getHeight());
    const auto w = section.getWidth(), h = section.getHeight();

    placeSectionTitle (grid, labels[0], section, sectionTitleY);

    grid.placeKnob (frequency, w, h, 0.5, 0.24);
    grid.sizeLabel (labels[1], 3.0, 1.0, ModulePanelGrid::plainFont);
    ModulePanelGrid::centreAbove (labels[1], frequency.getBounds(), 0.025);

    grid.placeKnob (mod, w, h, 0.5, 0.5);
    // labels[2..4] are MOD, FQ and PW; labels[5..7] are the three source marks; labels[8..10] are
    // PULSE WIDTH, 10% and 90%.
    placeKnobCaptions (grid, &labels[2], mod.getBounds(), 1.0, 1.0, ModulePanelGrid::plainFont, 0.2);

    grid.placeSwitch (modSource, false, w, h, 0.5, 0.7);
    placeSourceLabels (grid, &labels[5], modSource.getBounds());

    grid.placeKnob (pulseWidth, w, h, 0.5, 0.88);
    placeKnobCaptions (grid, &labels[8], pulseWidth.getBounds(), 2.0, 2.0, ModulePanelGrid::plainFont, 0.2);
}

void ZDJuce_WYX_VYMFrontPanel::layOutVcfSection()
{
    const ModulePanelGrid grid (getWidth(), getHeight());
    const auto w = vcfSection.getWidth(), h = vcfSection.getHeight();
    auto& labels = vcfLabels;

    grid.sizeLabel (labels[0], 5.0, 1.2, ModulePanelGrid::titleFont);
    ModulePanelGrid::centre (labels[0], pixels (0.5 * w), pixels (sectionTitleY * h));

    grid.placeKnob (vcfCutoffKnob, w, h, 0.225, 0.24);
    grid.sizeLabel (labels[1], 3.0, 1.0, ModulePanelGrid::plainFont);
    ModulePanelGrid::centreAbove (labels[1], vcfCutoffKnob.getBounds(), 0.025);

    grid.placeKnob (vcfModDepthKnob, w, h, 0.225, 0.5);
    placeKnobCaptions (grid, &labels[2], vcfModDepthKnob.getBounds(), 1.0, 1.0, ModulePanelGrid::endFont, 0.2);
    // After the shared placement, the "MOD" caption is moved to 0.49 across its knob.
    ModulePanelGrid::centreAt (labels[2], vcfModDepthKnob.getBounds(), 0.49, 0.05);

    grid.placeSwitch (vcfModSourceSwitch, false, w, h, 0.225, 0.7);
    placeSourceLabels (grid, &labels[5], vcfModSourceSwitch.getBounds());

    grid.placeKnob (vcfResonanceKnob, w, h, 0.775, 0.24);
    grid.sizeLabel (labels[8], 3.0, 1.0, ModulePanelGrid::plainFont);
    ModulePanelGrid::centreAbove (labels[8], vcfResonanceKnob.getBounds(), 0.025);

    grid.placeKnob (vcfModeKnob, w, h, 0.775, 0.5);
    // labels[9..11] are NOTCH, LP and HP around the mode knob.
    placeKnobCaptions (grid, &labels[9], vcfModeKnob.getBounds(), 1.0, 1.0, ModulePanelGrid::plainFont, 0.2);

    grid.placeSwitch (bandpassSwitch, true, w, h, 0.775, 0.7);
    grid.sizeLabel (labels[12], 1.0, 1.0, ModulePanelGrid::plainFont);
    // "BP" (label 12) sits at 1.15 of the switch's width, just past its right edge.
    ModulePanelGrid::centreAt (labels[12], bandpassSwitch.getBounds(), 1.15, 0.5);

    const double mixX[] = { 0.225, 0.5, 0.775 };
    juce::Component* mixKnobs[] = { &vco1MixKnob, &vco2MixKnob, &vco3MixKnob };
    for (size_t i = 0; i < 3; ++i)
    {
        grid.placeKnob (*mixKnobs[i], w, h, mixX[i], 0.88);
        // For i = 0, 1 and 2 the captions are labels 13, 16 and 19 (VCO1, VCO2, VCO3), each
        // followed by its two end marks.
        placeKnobCaptions (grid, &labels[13 + 3 * i], mixKnobs[i]->getBounds(), 1.0, 1.0, ModulePanelGrid::endFont, 0.25);
    }
}

void ZDJuce_WYX_VYMFrontPanel::layOutEnvelopeSections()
{
    const ModulePanelGrid grid (getWidth(), getHeight());
    constexpr double knobX[] = { 0.17, 0.5, 0.83 };
    constexpr double env1Y[] = { 0.68, 0.68, 0.68 };
    constexpr double env2Y[] = { 0.675, 0.675, 0.67 };
    constexpr double titleY = 0.15;

    const auto layOut = [&] (ZDJuce_View& section, juce::Label* knobLabels, juce::Component* const (&envelopeKnobs)[3],
                             const double (&knobY)[3])
    {
        for (size_t i = 0; i < 3; ++i)
        {
            grid.placeKnob (*envelopeKnobs[i], section.getWidth(), section.getHeight(), knobX[i], knobY[i]);
            grid.sizeLabel (knobLabels[i], 1.5, 1.0, ModulePanelGrid::plainFont);
            // Each knob's label is centred at 0.05 of the knob's height.
            ModulePanelGrid::centreAt (knobLabels[i], envelopeKnobs[i]->getBounds(), 0.5, 0.05);
        }
    };

    placeSectionTitle (grid, env1Labels[0], env1Section, titleY);
    grid.sizeLabel (env1Labels[1], 1.0, 1.0, vcaFont);
    // "(VCA)" sits at 0.71 of ENV1's width, near the title line.
    ModulePanelGrid::centre (env1Labels[1], pixels (0.71 * env1Section.getWidth()), pixels (0.155 * env1Section.getHeight()));
    juce::Component* const env1Knobs[] = { &env1AttackKnob, &env1DecayKnob, &env1SustainKnob };
    // ENV1's knob labels start at index 2, after the title and "(VCA)"; ENV2's start at index 1.
    layOut (env1Section, &env1Labels[2], env1Knobs, env1Y);

    placeSectionTitle (grid, env2Labels[0], env2Section, titleY);
    juce::Component* const env2Knobs[] = { &env2AttackKnob, &env2DecayKnob, &env2SustainKnob };
    layOut (env2Section, &env2Labels[1], env2Knobs, env2Y);
}

void ZDJuce_WYX_VYMFrontPanel::layOutPanelControls()
{
    const ModulePanelGrid grid (getWidth(), getHeight());
    const auto w = getWidth(), h = getHeight();

    grid.placeKnob (lfoRateKnob, w, h, 0.5, 0.78);
    lfoSyncSwitch.setBoundsRelative (0.47f, 0.855f, 0.06f, 0.04f);
    oscSyncSwitch.setBoundsRelative (0.2325f, 0.265f, 0.06f, 0.04f);

    grid.sizeLabel (oscSyncLabel, 0.8, 1.0, ModulePanelGrid::plainFont);
    // A y of -0.3 puts the caption above the switch, and 1.25 across puts "ON" to its right.
    ModulePanelGrid::centreAt (oscSyncLabel, oscSyncSwitch.getBounds(), 0.5, -0.3);
    grid.sizeLabel (oscSyncOnLabel, 1.0, 1.0, ModulePanelGrid::plainFont);
    ModulePanelGrid::centreAt (oscSyncOnLabel, oscSyncSwitch.getBounds(), 1.25, 0.5);

    const auto rate = lfoRateKnob.getBounds();
    grid.sizeLabel (lfoRateLabel, 1.5, 3.0, ModulePanelGrid::plainFont);
    ModulePanelGrid::centre (lfoRateLabel, rate.getX() + rate.getWidth() / 2,
                             pixels (rate.getY() + 0.05 * lfoSyncSwitch.getHeight()));
    grid.sizeLabel (lfoSyncLabel, 1.0, 1.0, ModulePanelGrid::plainFont);
    ModulePanelGrid::centreAt (lfoSyncLabel, lfoSyncSwitch.getBounds(), 0.5, -0.3);

    // For w 1000 the inner value is 55.52 before conversion and roughly 61 after the 1.1 factor.
    const auto lampSide = pixels (pixels (0.4 * w * 0.1388) * 1.1);
    testNoteButton.setSize (lampSide, lampSide);
    ModulePanelGrid::centre (testNoteButton, pixels (0.8 * w), pixels (0.95 * h));
}
