// The user manual in docs/manual: every page, link and picture it names exists, pictures have alt
// text and their stated size, nothing is fetched from elsewhere; and it describes the editor that
// is built: every keyboard command and every control of the panels (the tables below must match
// the editor, so a new or renamed control or command fails here until the manual follows).

#include "GuiTestSupport.h"
#include "core/WyxAudioProcessor.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace vym::test;

namespace
{
// VYM_MANUAL_DIR is a macro given at build time that names the manual folder. Every check below
// reads pages, style sheets and pictures from this folder.
const juce::File manualFolder { VYM_MANUAL_DIR };

juce::String readPage (const juce::String& name)
{
    // The name is taken relative to the manual folder. A page that cannot be read comes back as an
    // empty string, so the later contains checks fail instead of crashing.
    return manualFolder.getChildFile (name).loadFileAsString();
}

/** The values of every attribute of that name in the text, in order. */
juce::StringArray attributeValues (const juce::String& text, const juce::String& attribute)
{
    juce::StringArray values;
    // The leading space and the opening double quote keep the match exact: " id=\"" does not match
    // inside data-id. Single-quoted or unquoted values are not collected.
    const auto opening = " " + attribute + "=\"";

    // Each search restarts one character past the last match, so every occurrence is visited in
    // order. For <a href="x.html#s"> and the attribute href, the value read up to the next double
    // quote is x.html#s.
    for (auto at = text.indexOf (opening); at >= 0; at = text.indexOf (at + 1, opening))
    {
        const auto start = at + opening.length();
        values.add (text.substring (start, text.indexOfChar (start, '"')));
    }

    return values;
}

/** Every tag of that name, from '<' to '>'. */
juce::StringArray tags (const juce::String& text, const juce::String& name)
{
    // Each entry later feeds attribute(), so one picture's attributes are read only from its own
    // tag.
    juce::StringArray found;

    // The name is matched as a prefix of the tag, and each entry runs from its '<' up to and
    // including the first '>' after it.
    for (auto at = text.indexOf ("<" + name); at >= 0; at = text.indexOf (at + 1, "<" + name))
        found.add (text.substring (at, text.indexOfChar (at, '>') + 1));

    return found;
}

juce::String attribute (const juce::String& tag, const juce::String& name)
{
    // Returns the first value found in the tag. StringArray's operator[] gives an empty string
    // when out of range, so a missing attribute reads as empty, or as 0 through getIntValue.
    return attributeValues (tag, name)[0];
}

juce::Array<juce::File> pages()
{
    // Only the top level of the folder is searched (false), so only pages directly in the manual
    // folder are checked.
    return manualFolder.findChildFiles (juce::File::findFiles, false, "*.html");
}
} // namespace

TEST (Manual, PagesLinksAndPicturesAreThereAndNothingIsFetched)
{
    // Both required pages are asserted first, so the test stops at once if either is missing.
    ASSERT_TRUE (manualFolder.getChildFile ("index.html").existsAsFile());
    ASSERT_TRUE (manualFolder.getChildFile ("about.html").existsAsFile());   // the info view's "Website"
    // Pictures are gathered across all pages by file name only, so the last check can report any
    // picture in images that no page shows.
    std::set<juce::String> usedPictures;

    for (const auto& page : pages())
    {
        const auto text = page.loadFileAsString();
        const auto name = page.getFileName();

        // The search ignores case, so "<SCRIPT" is caught too. These are the constructs through
        // which a page could run code or load content from elsewhere.
        for (const auto* banned : { "<script", "@import", "@font-face", "url(", "<iframe", "<object" })
            EXPECT_FALSE (text.containsIgnoreCase (banned)) << name << ": " << banned;

        const auto ids = attributeValues (text, "id");
        // A set drops repeats, so a set smaller than the list means some id appears twice on the
        // page and an anchor to it would be ambiguous.
        EXPECT_EQ (std::set<juce::String> (ids.begin(), ids.end()).size(), static_cast<size_t> (ids.size())) << name << ": ids repeat";

        auto links = attributeValues (text, "href");
        // src values are checked like href values, so every picture or other referenced file must
        // exist as well.
        links.addArray (attributeValues (text, "src"));

        for (const auto& link : links)
        {
            // The link "panels.html#ctl-top-load" splits into the path "panels.html" and the
            // fragment "ctl-top-load". A link without '#' has an empty fragment.
            const auto path = link.upToFirstOccurrenceOf ("#", false, false);
            const auto fragment = link.fromFirstOccurrenceOf ("#", false, false);
            // A colon marks a scheme such as http: or mailto:, and a leading slash marks an
            // absolute path. Either one would point outside the manual folder.
            EXPECT_FALSE (path.containsChar (':') || path.startsWithChar ('/')) << name << ": " << link << " leaves the manual";

            // An empty path, as in "#keys", means a link within the same page, so the page itself
            // is the target.
            const auto target = path.isEmpty() ? page : page.getParentDirectory().getChildFile (path);
            // ASSERT ends the test at the first broken link, because the fragment check would
            // otherwise read a file that is not there.
            ASSERT_TRUE (target.existsAsFile()) << name << ": " << link;

            if (fragment.isNotEmpty())
            {
                // The fragment must name an id on the target page, found with the same scanner
                // used for the id check above.
                EXPECT_TRUE (attributeValues (target.loadFileAsString(), "id").contains (fragment)) << name << ": " << link;
            }
        }

        for (const auto& img : tags (text, "img"))
        {
            // The alt text must have more than 20 characters after trimming, so a single
            // placeholder word fails.
            EXPECT_TRUE (attribute (img, "alt").trim().length() > 20) << name << ": " << img;
            const auto file = page.getParentDirectory().getChildFile (attribute (img, "src"));
            const auto image = juce::ImageFileFormat::loadFrom (file);
            ASSERT_TRUE (image.isValid()) << file.getFullPathName();
            // The declared width and height must equal the decoded picture's pixel size, so a
            // picture replaced at a new size fails until its page is updated.
            EXPECT_EQ (attribute (img, "width").getIntValue(), image.getWidth()) << name << ": " << img;
            EXPECT_EQ (attribute (img, "height").getIntValue(), image.getHeight()) << name << ": " << img;
            usedPictures.insert (file.getFileName());
        }
    }

    // Style sheets are checked apart from the pages and only against the constructs that load
    // content; the search is top-level only, like pages().
    for (const auto& css : manualFolder.findChildFiles (juce::File::findFiles, false, "*.css"))
        for (const auto* banned : { "@import", "@font-face", "url(" })
            EXPECT_FALSE (css.loadFileAsString().containsIgnoreCase (banned)) << css.getFileName() << ": " << banned;

    // Every committed picture is shown somewhere: none is left behind by a renamed view.
    for (const auto& picture : manualFolder.getChildFile ("images").findChildFiles (juce::File::findFiles, false))
        EXPECT_EQ (usedPictures.count (picture.getFileName()), 1u) << picture.getFileName() << " is not shown";
}

//==============================================================================
namespace
{
/** The keyboard commands: the key typed with Alt, as the manual writes it. */
const std::set<juce::String> keyboardCommands { "Alt+x", "Alt+f", "Alt+m", "Alt+.", "Alt+," };

// Writes each key bound to each registered command the way the manual writes it: modifier prefixes
// in the order Alt, Ctrl, Shift, then the key in lower case. A command with two bindings adds two
// strings.
std::set<juce::String> registeredCommands (juce::ApplicationCommandManager& commands)
{
    std::set<juce::String> found;

    for (int i = 0; i < commands.getNumCommands(); ++i)
    {
        // Commands are taken by index from the manager, and their bindings are then looked up by
        // ID in its key mappings.
        const auto id = commands.getCommandForIndex (i)->commandID;

        for (const auto& key : commands.getKeyMappings()->getKeyPressesAssignedToCommand (id))
        {
            // Other modifiers add nothing, so two bindings that differ only in them produce the
            // same string.
            auto text = juce::String (key.getModifiers().isAltDown() ? "Alt+" : "")
                      + juce::String (key.getModifiers().isCtrlDown() ? "Ctrl+" : "")
                      + juce::String (key.getModifiers().isShiftDown() ? "Shift+" : "");
            // The key code is lower-cased as a character, so Alt with the key code 'X' becomes
            // "Alt+x", while '.' stays "Alt+.".
            text << juce::String::charToString (static_cast<juce::juce_wchar> (juce::CharacterFunctions::toLowerCase (
                static_cast<juce::juce_wchar> (key.getKeyCode()))));
            // Because the result is a set, duplicate bindings collapse, and comparing it with
            // keyboardCommands checks content only, not order or count.
            found.insert (text);
        }
    }

    return found;
}

using Editor = WyxAudioProcessorEditor;
using Getter = std::function<std::vector<juce::Component*> (Editor&)>;

/** One control as the manual names it: the panel, the id of its row ("ctl-<panel>-<key>") and the
    lettering on the panel that the row must show (empty for unlettered controls). */
struct ControlRow
{
    // The panel name, used both as the key of the surveyed panels and as the middle part of the
    // row id.
    const char* panel;
    // The last part of the row id. The same key may appear on several panels, like delayMix on the
    // left and right panels, because the id also carries the panel.
    const char* key;
    // Must be found among the lettering surveyed on the panel and inside the manual's row. An
    // empty caption skips the lettering check.
    const char* caption;
    // Returns the row's components in a built editor. A row may name several, such as the LFO wave
    // display together with its knob.
    Getter components;
};

// Builds a lambda without captures that returns the listed component pointers of editor e. The
// variadic form lets one row list several components separated by commas.
#define VYM_CONTROLS(...) [] (Editor& e) { return std::vector<juce::Component*> { __VA_ARGS__ }; }

const std::vector<ControlRow>& controlRows()
{
    // A function-local static, built on first use and then shared by every test in the process.
    static const std::vector<ControlRow> rows {
        { "top", "load", "LOAD", VYM_CONTROLS (&e.topPanel.loadButton) },
        { "top", "save", "SAVE", VYM_CONTROLS (&e.topPanel.saveButton) },
        { "top", "display", "", VYM_CONTROLS (&e.topPanel.patchNameDisplay) },
        { "top", "prev", "PREV", VYM_CONTROLS (&e.topPanel.prevButton) },
        { "top", "next", "NEXT", VYM_CONTROLS (&e.topPanel.nextButton) },
        { "top", "init", "INIT", VYM_CONTROLS (&e.topPanel.initButton) },
        { "top", "info", "?", VYM_CONTROLS (&e.topPanel.infoButton) },
        { "top", "settings", "s", VYM_CONTROLS (&e.topPanel.settingsButton) },
        { "top", "bpm", "", VYM_CONTROLS (&e.topPanel.tempoDisplay) },

        { "module", "flip", "FLIP", VYM_CONTROLS (&e.moduleView.flipButton) },
        { "module", "extend", "EXTEND", VYM_CONTROLS (&e.moduleView.extendButton) },
        { "module", "undo", "UNDO", VYM_CONTROLS (&e.moduleView.undoButton) },
        { "module", "redo", "REDO", VYM_CONTROLS (&e.moduleView.redoButton) },
        { "module", "cc", "CC", VYM_CONTROLS (&e.moduleView.ccButton) },
        { "module", "clear", "CLEAR", VYM_CONTROLS (&e.moduleView.clearButton) },

        { "front", "vco1frequency", "FREQUENCY", VYM_CONTROLS (&e.moduleView.frontPanel->vco1FrequencyKnob) },
        { "front", "vco1mod", "MOD1", VYM_CONTROLS (&e.moduleView.frontPanel->vco1ModKnob) },
        { "front", "vco1modsource", "ENV 1", VYM_CONTROLS (&e.moduleView.frontPanel->vco1ModSourceSwitch) },
        { "front", "vco1pulse", "PULSE WIDTH", VYM_CONTROLS (&e.moduleView.frontPanel->vco1PulseWidthKnob) },
        { "front", "oscsync", "SYNC", VYM_CONTROLS (&e.moduleView.frontPanel->oscSyncSwitch) },
        { "front", "vco2frequency", "FREQUENCY", VYM_CONTROLS (&e.moduleView.frontPanel->vco2FrequencyKnob) },
        { "front", "vco2mod", "MOD2", VYM_CONTROLS (&e.moduleView.frontPanel->vco2ModKnob) },
        { "front", "vco2modsource", "ENV 2", VYM_CONTROLS (&e.moduleView.frontPanel->vco2ModSourceSwitch) },
        { "front", "vco2pulse", "PULSE WIDTH", VYM_CONTROLS (&e.moduleView.frontPanel->vco2PulseWidthKnob) },
        { "front", "vcfcutoff", "FREQUENCY", VYM_CONTROLS (&e.moduleView.frontPanel->vcfCutoffKnob) },
        { "front", "vcfresonance", "RESONANCE", VYM_CONTROLS (&e.moduleView.frontPanel->vcfResonanceKnob) },
        { "front", "vcfmoddepth", "MOD", VYM_CONTROLS (&e.moduleView.frontPanel->vcfModDepthKnob) },
        { "front", "vcfmodsource", "ENV 2", VYM_CONTROLS (&e.moduleView.frontPanel->vcfModSourceSwitch) },
        { "front", "vcfmode", "NOTCH", VYM_CONTROLS (&e.moduleView.frontPanel->vcfModeKnob) },
        { "front", "Bandpass", "BP", VYM_CONTROLS (&e.moduleView.frontPanel->bandpassSwitch) },
        { "front", "vco1mix", "VCO1", VYM_CONTROLS (&e.moduleView.frontPanel->vco1MixKnob) },
        { "front", "vco2mix", "VCO2", VYM_CONTROLS (&e.moduleView.frontPanel->vco2MixKnob) },
        { "front", "VCO3MX", "VCO3", VYM_CONTROLS (&e.moduleView.frontPanel->vco3MixKnob) },
        { "front", "env1attack", "ATTACK", VYM_CONTROLS (&e.moduleView.frontPanel->env1AttackKnob) },
        { "front", "env1decay", "DECAY", VYM_CONTROLS (&e.moduleView.frontPanel->env1DecayKnob) },
        { "front", "env1sustain", "SUSTAIN", VYM_CONTROLS (&e.moduleView.frontPanel->env1SustainKnob) },
        { "front", "env2attack", "ATTACK", VYM_CONTROLS (&e.moduleView.frontPanel->env2AttackKnob) },
        { "front", "env2decay", "DECAY", VYM_CONTROLS (&e.moduleView.frontPanel->env2DecayKnob) },
        { "front", "env2sustain", "SUSTAIN", VYM_CONTROLS (&e.moduleView.frontPanel->env2SustainKnob) },
        { "front", "lforate", "LFO1 RATE", VYM_CONTROLS (&e.moduleView.frontPanel->lfoRateKnob) },
        { "front", "lfosync", "SYNC", VYM_CONTROLS (&e.moduleView.frontPanel->lfoSyncSwitch) },
        { "front", "testnote", "", VYM_CONTROLS (&e.moduleView.frontPanel->testNoteButton) },

        { "rear", "VCO3FQ", "FREQUENCY", VYM_CONTROLS (&e.moduleView.rearPanel->vco3FrequencyKnob) },
        { "rear", "VCO3WAVEOUT", "WAVE SHAPE", VYM_CONTROLS (&e.moduleView.rearPanel->vco3WaveShapeSwitch) },
        { "rear", "VCO3EXT", "MOD SOURCE", VYM_CONTROLS (&e.moduleView.rearPanel->vco3ModSourceSwitch) },
        { "rear", "VCO3ENVSOURCE", "MOD ENV", VYM_CONTROLS (&e.moduleView.rearPanel->vco3ModEnvSwitch) },
        { "rear", "VCO3LFOMODE", "LFO RATE", VYM_CONTROLS (&e.moduleView.rearPanel->vco3LfoModeSwitch) },
        { "rear", "VCO3Retrigger", "RETRIGGER", VYM_CONTROLS (&e.moduleView.rearPanel->vco3RetriggerSwitch) },
        { "rear", "VCO3Intro", "INTRO", VYM_CONTROLS (&e.moduleView.rearPanel->vco3IntroKnob) },
        { "rear", "LFOWV", "WAVE", VYM_CONTROLS (&e.moduleView.rearPanel->lfoWaveDisplay, &e.moduleView.rearPanel->lfoWaveKnob) },
        { "rear", "LFORetrigger", "RETRIGGER", VYM_CONTROLS (&e.moduleView.rearPanel->lfoRetriggerSwitch) },
        { "rear", "LFOINT", "INTRO", VYM_CONTROLS (&e.moduleView.rearPanel->lfoIntroKnob) },
        { "rear", "vcfvelocity", "CUTOFF", VYM_CONTROLS (&e.moduleView.rearPanel->velocityCutoffKnob) },
        { "rear", "VCFMODEVEL", "MODE", VYM_CONTROLS (&e.moduleView.rearPanel->velocityModeKnob) },
        { "rear", "VCFRESVEL", "RES", VYM_CONTROLS (&e.moduleView.rearPanel->velocityResonanceKnob) },
        { "rear", "VCO1MODVEL", "MOD1", VYM_CONTROLS (&e.moduleView.rearPanel->velocityMod1Knob) },
        { "rear", "VCO2MODVEL", "MOD2", VYM_CONTROLS (&e.moduleView.rearPanel->velocityMod2Knob) },
        { "rear", "AmpVelocity", "AMP", VYM_CONTROLS (&e.moduleView.rearPanel->velocityAmpKnob) },
        { "rear", "ENV1VEL", "ENV1 AT", VYM_CONTROLS (&e.moduleView.rearPanel->velocityEnv1AttackKnob) },
        { "rear", "ENV2VEL", "ENV2 AT", VYM_CONTROLS (&e.moduleView.rearPanel->velocityEnv2AttackKnob) },
        { "rear", "VCO1V", "VCO1", VYM_CONTROLS (&e.moduleView.rearPanel->velocityVco1Knob) },
        { "rear", "VCO2V", "VCO2", VYM_CONTROLS (&e.moduleView.rearPanel->velocityVco2Knob) },
        { "rear", "VCO3V", "VCO3", VYM_CONTROLS (&e.moduleView.rearPanel->velocityVco3Knob) },
        { "rear", "vcfkeyscale", "AMOUNT", VYM_CONTROLS (&e.moduleView.rearPanel->filterTrackAmountKnob) },
        { "rear", "vcfkeyscalecentre", "CENTRE", VYM_CONTROLS (&e.moduleView.rearPanel->filterTrackCentreKnob) },
        { "rear", "PRESSUREDEST", "DEST", VYM_CONTROLS (&e.moduleView.rearPanel->pressureDestDisplay) },
        { "rear", "PRESSUREAMOUNT", "AMOUNT", VYM_CONTROLS (&e.moduleView.rearPanel->pressureAmountKnob) },

        { "left", "octaveSelect", "TRANSPOSE", VYM_CONTROLS (&e.container.leftSidePanel.octaveSelector) },
        { "left", "controlMode", "MONO", VYM_CONTROLS (&e.container.leftSidePanel.controlModeSwitch) },
        { "left", "assignmentMode", "LATEST", VYM_CONTROLS (&e.container.leftSidePanel.assignmentSwitch) },
        { "left", "arpState", "STATE", VYM_CONTROLS (&e.container.leftSidePanel.arpStateKnob) },
        { "left", "arpSyncRate", "RATE", VYM_CONTROLS (&e.container.leftSidePanel.arpRateKnob) },
        { "left", "arpMode", "MODE", VYM_CONTROLS (&e.container.leftSidePanel.arpModeKnob) },
        { "left", "arpOctaves", "OCTAVES", VYM_CONTROLS (&e.container.leftSidePanel.arpOctavesKnob) },
        { "left", "arpThird", "3RD", VYM_CONTROLS (&e.container.leftSidePanel.arpThirdButton) },
        { "left", "arpFifth", "5TH", VYM_CONTROLS (&e.container.leftSidePanel.arpFifthButton) },
        { "left", "arpSwing", "SWING", VYM_CONTROLS (&e.container.leftSidePanel.arpSwingKnob) },
        { "left", "arpextend", "", VYM_CONTROLS (&e.container.leftSidePanel.arpExtendButton) },
        { "left", "arpSeq1Rec", "REC", VYM_CONTROLS (&e.container.leftSidePanel.seq1RecButton) },
        { "left", "arpSeq1Step", "STEP", VYM_CONTROLS (&e.container.leftSidePanel.seq1StepDisplay) },
        { "left", "arpSeq2Rec", "REC", VYM_CONTROLS (&e.container.leftSidePanel.seq2RecButton) },
        { "left", "arpSeq2Step", "STEP", VYM_CONTROLS (&e.container.leftSidePanel.seq2StepDisplay) },
        { "left", "rest", "REST", VYM_CONTROLS (&e.container.leftSidePanel.restButton) },
        { "left", "tie", "HOLD", VYM_CONTROLS (&e.container.leftSidePanel.tieButton) },
        { "left", "midi1", "MIDI 1", VYM_CONTROLS (&e.container.leftSidePanel.seq1DragButton) },
        { "left", "midi2", "MIDI 2", VYM_CONTROLS (&e.container.leftSidePanel.seq2DragButton) },
        { "left", "arplock", "ARP LOCK", VYM_CONTROLS (&e.container.leftSidePanel.arpLockButton) },
        { "left", "portamentoGlobal", "GLOBAL", VYM_CONTROLS (&e.container.leftSidePanel.portamentoGlobalKnob) },
        { "left", "portamentoVCO2", "VCO2", VYM_CONTROLS (&e.container.leftSidePanel.portamentoVco2Knob) },
        { "left", "vibratoRate", "RATE", VYM_CONTROLS (&e.container.leftSidePanel.vibratoRateKnob) },
        { "left", "vibratoAmount", "AMOUNT", VYM_CONTROLS (&e.container.leftSidePanel.vibratoAmountKnob) },
        { "left", "delayMix", "DELAY MIX", VYM_CONTROLS (&e.container.leftSidePanel.delayMixKnob) },
        { "left", "reverbLevel", "REVERB MIX", VYM_CONTROLS (&e.container.leftSidePanel.reverbLevelKnob) },
        { "left", "vymOnly", "VYM", VYM_CONTROLS (&e.container.leftSidePanel.vymOnlyKnob) },
        { "left", "masterVolume", "MASTER", VYM_CONTROLS (&e.container.leftSidePanel.masterVolumeKnob) },

        { "right", "bendRange", "BEND RANGE", VYM_CONTROLS (&e.container.rightSidePanel.bendRangeDisplay) },
        { "right", "globalTune", "GLOBAL", VYM_CONTROLS (&e.container.rightSidePanel.globalTuneDisplay) },
        { "right", "delayTimeLeft", "LEFT", VYM_CONTROLS (&e.container.rightSidePanel.delayTimeLeftKnob) },
        { "right", "delayTimeRight", "RIGHT", VYM_CONTROLS (&e.container.rightSidePanel.delayTimeRightKnob) },
        { "right", "delayHpf", "HPF", VYM_CONTROLS (&e.container.rightSidePanel.delayHpfKnob) },
        { "right", "delayFeedback", "FEEDBACK", VYM_CONTROLS (&e.container.rightSidePanel.delayFeedbackKnob) },
        { "right", "delayMix", "MIX", VYM_CONTROLS (&e.container.rightSidePanel.delayMixKnob) },
        { "right", "delaySyncToggle", "SYNC", VYM_CONTROLS (&e.container.rightSidePanel.delaySyncButton) },
        { "right", "reverbSize", "SIZE", VYM_CONTROLS (&e.container.rightSidePanel.reverbSizeKnob) },
        { "right", "reverbDecay", "DECAY", VYM_CONTROLS (&e.container.rightSidePanel.reverbDecayKnob) },
        { "right", "reverbDamping", "FILTER", VYM_CONTROLS (&e.container.rightSidePanel.reverbDampingKnob) },
        { "right", "reverbLevel", "MIX", VYM_CONTROLS (&e.container.rightSidePanel.reverbLevelKnob) },
        { "right", "masterVolume", "MASTER", VYM_CONTROLS (&e.container.rightSidePanel.masterVolumeKnob) },
        { "right", "vymOnly", "VYM", VYM_CONTROLS (&e.container.rightSidePanel.vymOnlyKnob) },
        { "right", "fxlock", "FX LOCK", VYM_CONTROLS (&e.container.rightSidePanel.fxLockButton) },
    };
    return rows;
}

#undef VYM_CONTROLS

// The component classes that count as controls. Anything else, labels and plain containers
// included, is searched for lettering and for controls nested inside.
bool isControl (juce::Component& c)
{
    // The casts are tried one after another and the first match decides; a component that matches
    // none is treated as a container.
    return dynamic_cast<ZDJuce_Knob*> (&c) != nullptr || dynamic_cast<ZDJuce_Slider*> (&c) != nullptr
        || dynamic_cast<ZDJuce_Button*> (&c) != nullptr || dynamic_cast<ZDJuce_Display*> (&c) != nullptr
        || dynamic_cast<ZDJuce_ImageBPMDisplay*> (&c) != nullptr || dynamic_cast<ZDJuce_TextDisplay*> (&c) != nullptr
        || dynamic_cast<ZDJuce_VYM_LEDArray*> (&c) != nullptr;
}

/** The controls below a panel (a control's own parts are not counted) and the lettering on it:
    label texts with line breaks as spaces, and the captions of buttons. */
void survey (juce::Component& root, const std::set<juce::Component*>& skip, std::set<juce::Component*>& controls,
             std::set<juce::String>& lettering)
{
    // Walks only the direct children here; deeper levels are reached through the recursion at the
    // end of the loop.
    for (auto* child : root.getChildren())
    {
        // Skipped children are not searched at all, so a nested panel that is surveyed on its own
        // is not counted again under its parent.
        if (skip.count (child) != 0)
            continue;

        // Line breaks become spaces and the text is trimmed, so a two-line label "LFO1\nRATE"
        // matches the caption "LFO1 RATE".
        if (auto* label = dynamic_cast<juce::Label*> (child))
            lettering.insert (label->getText().replace ("\n", " ").trim());

        // Controls are recorded but never searched into, so a control's own parts and labels count
        // neither as controls nor as lettering.
        if (isControl (*child))
        {
            controls.insert (child);
            // A control's non-empty caption text counts as lettering on the panel too.
            if (auto* view = dynamic_cast<ZDJuce_View*> (child); view != nullptr && view->captionText.isNotEmpty())
                lettering.insert (view->captionText);
            continue;
        }

        // Any other component is treated as a container, and the recursion finds controls at any
        // depth below the panel.
        survey (*child, skip, controls, lettering);
    }
}

/** The text of the manual's table row with that id. */
juce::String rowText (const juce::String& page, const juce::String& id)
{
    // The id must appear exactly as id="..." in double quotes. If it is not found, the result is
    // an empty string, which the test reports as a missing row.
    const auto start = page.indexOf ("id=\"" + id + "\"");
    if (start < 0)
        return {};
    // The text runs from the id to the next "</tr>", so a caption counts only if it appears inside
    // that row, not elsewhere on the page.
    return page.substring (start, page.indexOf (start, "</tr>"));
}

struct StandaloneEditor
{
    // The standalone instrument's editor has every control: the tempo display and the settings
    // button besides those of the plug-ins. Extended, so all four panels are laid out.
    StandaloneEditor()
    {
        // This runs in the constructor body, after both members below have been built, because
        // members are initialised before the body runs.
        setDefaultView (processor.parameters.state, true, true);
    }

    // Declared before the editor, so it is built first and destroyed last; the editor is
    // constructed from it.
    WyxAudioProcessor processor { true };
    std::unique_ptr<WyxAudioProcessorEditor> editor = std::make_unique<WyxAudioProcessorEditor> (processor);
};
} // namespace

TEST (Manual, NamesEveryKeyboardCommand)
{
    StandaloneEditor rig;
    // Compares both ways at once: a binding missing from keyboardCommands fails here, and so does
    // a listed command that has no binding.
    EXPECT_EQ (registeredCommands (rig.editor->getCommandManager()), keyboardCommands);

    const auto start = readPage ("index.html");
    // Each command must appear on the start page inside a kbd element, written exactly as in
    // keyboardCommands.
    for (const auto& command : keyboardCommands)
        EXPECT_TRUE (start.contains ("<kbd>" + command + "</kbd>")) << command;
}

TEST (Manual, DescribesEveryControlOfThePanelsByItsLettering)
{
    StandaloneEditor rig;
    auto& e = *rig.editor;
    auto& module = e.moduleView;
    // Maps each panel name to its root component and the children to skip. The module view skips
    // the front and rear panels, which are surveyed as panels of their own.
    const std::map<juce::String, std::pair<juce::Component*, std::set<juce::Component*>>> panels {
        { "top", { &e.topPanel, {} } },
        { "module", { &module, { module.frontPanel.get(), module.rearPanel.get() } } },
        { "front", { module.frontPanel.get(), {} } },
        { "rear", { module.rearPanel.get(), {} } },
        { "left", { &e.container.leftSidePanel, {} } },
        { "right", { &e.container.rightSidePanel, {} } },
    };

    // built holds the controls found in the editor and listed holds those the table names, both
    // grouped by panel name.
    std::map<juce::String, std::set<juce::Component*>> built, listed;
    std::map<juce::String, std::set<juce::String>> lettering;

    // operator[] creates the entries, so every surveyed panel gets a built set even if it turns
    // out empty.
    for (const auto& [name, panel] : panels)
        survey (*panel.first, panel.second, built[name], lettering[name]);

    // Every table row is looked up in panels.html, so each id must be unique across that page.
    const auto tour = readPage ("panels.html");

    for (const auto& row : controlRows())
    {
        // Inserting into a set means that a component named by two rows is counted once.
        for (auto* c : row.components (e))
            listed[row.panel].insert (c);

        // Unlettered controls, such as the patch name display, have an empty caption and skip the
        // lettering check.
        if (juce::String (row.caption).isNotEmpty())
        {
            // count on a set returns 0 or 1, so this only asks that the caption appear somewhere
            // on the row's panel. A panel that shows FREQUENCY several times still passes.
            EXPECT_EQ (lettering[row.panel].count (row.caption), 1u) << row.panel << ": no lettering " << row.caption;
        }

        // For example, the top panel's row with the key "load" must carry the id ctl-top-load in
        // panels.html.
        const auto text = rowText (tour, juce::String ("ctl-") + row.panel + "-" + row.key);
        EXPECT_TRUE (text.isNotEmpty()) << "the manual has no row for " << row.panel << " " << row.key;
        // The caption is searched with '&' written as &amp;, the way it appears in the page's HTML
        // source.
        EXPECT_TRUE (text.contains (juce::String (row.caption).replace ("&", "&amp;"))) << row.key << ": " << row.caption;
    }

    // Only panels that were surveyed are compared; listed[name] creates an empty set for a panel
    // with no table rows.
    for (const auto& [name, controls] : built)
    {
        // Set equality catches both a built control missing from the table and a table entry the
        // survey no longer finds.
        EXPECT_EQ (controls, listed[name]) << name << ": a control of the editor is not in the table, or gone from it";
        // Requiring more than five controls per panel keeps the equality above from passing
        // trivially when both the survey and the table are nearly empty.
        EXPECT_GT (controls.size(), 5u) << name;
    }
}
