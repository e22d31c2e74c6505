/*
    vym_make_factory_bank [factory patches folder]

    Writes the factory bank "Alpha Patches" and its tag list ".factory.txt" from the table
    below. Each patch starts from the values of "Initialise.xml", takes the settings of its
    row (host parameter ID and plain value) and, for sequence patches, the steps of its
    sequences; the processor's own patch writer then saves it. The master volume of every
    patch is not in the table: the tool plays each patch with the phrase of the bank test and
    sets it so that the bank sits at one level (it prints what it measured). Run it by hand
    after a change of the table, of the patch format, of a default or of the sound engine, and
    commit the files it writes; the noise source differs from run to run, so the volumes may
    move in their last digit.
    The folder defaults to resources/factory/Patches/Patches of the source tree.
*/

#include "FactoryPhrase.h"
#include "TestEnvironment.h"

#include "core/WyxAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

struct Setting
{
    const char* id;
    float value;
};

/** One step: a note in semitones from the key that starts the sequence, or a rest or a tie. */
struct Step
{
    int pitch;
    int type = ArpStep::note;
};

constexpr Step rest { -1, ArpStep::rest };
constexpr Step tie { -2, ArpStep::tie };

struct FactoryPatch
{
    const char* name;
    const char* tags;
    std::vector<Setting> settings;
    std::vector<Step> sequence1 {};
    std::vector<Step> sequence2 {};
};

// Reminders: the mixer knobs are balances, 0.5 is silent (vco1mix/vco2mix 0 = saw, 1 = square;
// VCO3MX 0 = VCO3 wave, 1 = noise); vco1mod/vco2mod 0 = frequency, 1 = pulse width, 0.5 = none;
// vcfmoddepth 0.5 = none; octaveSelect 2 = no shift.
const std::vector<FactoryPatch>& bank()
{
    static const std::vector<FactoryPatch> patches {
        // ---- the default patch -------------------------------------------------------------
        { "01 Big Saws", "Bass,Classic,Detuned,Fat,Lead,Warm,",
          { { "vco2mix", 0 }, { "vco2frequency", 0.119999f }, { "vcfcutoff", 0.55f }, { "vcfresonance", 0.2f },
            { "vcfmoddepth", 0.65f }, { "env1decay", 0.8f }, { "env1sustain", 0.9f }, { "env2attack", 0.01f },
            { "env2decay", 0.6f }, { "env2sustain", 0.3f }, { "reverbSize", 1.2f }, { "reverbDecay", 0.5f },
            { "reverbLevel", 0.18f }, { "delayTimeLeft", 0.3f }, { "delayTimeRight", 0.45f },
            { "delayFeedback", 0.35f }, { "delayMix", 0.2f } } },

        // ---- basses --------------------------------------------------------------------------
        { "02 Cellar Sub", "Bass,Deep,Simple,Mono,Warm,",
          { { "octaveSelect", 1 }, { "vco1mix", 1 }, { "vco2mix", 0.5f }, { "VCO3MX", 0 }, { "VCO3WAVEOUT", 1 },
            { "VCO3FQ", -12 }, { "vcfcutoff", 0.32f }, { "vcfresonance", 0.05f }, { "vcfkeyscale", 0.5f },
            { "env1decay", 0.35f }, { "env1sustain", 0.85f }, { "env2decay", 0.2f }, { "env2sustain", 0.6f },
            { "vcfmoddepth", 0.58f } } },
        { "03 Acid Worm", "Bass,Resonant,Snappy,Legato,",
          { { "octaveSelect", 1 }, { "controlMode", 1 }, { "portamentoGlobal", 0.06f }, { "vcfcutoff", 0.22f },
            { "vcfresonance", 0.82f }, { "vcfmoddepth", 0.88f }, { "env2decay", 0.18f }, { "env2sustain", 0 },
            { "env1decay", 0.35f }, { "env1sustain", 0.8f }, { "vcfvelocity", 0.5f }, { "VCFRESVEL", 0.2f },
            { "delayMix", 0.15f }, { "delaySyncToggle", 1 }, { "delaySyncTimeLeft", 6 }, { "delaySyncTimeRight", 8 },
            { "delayFeedback", 0.3f } } },
        { "04 Torn Sync Bass", "Bass,Sync,Aggressive,Edgy,",
          { { "octaveSelect", 1 }, { "oscsync", 1 }, { "vco1mix", 0.5f }, { "vco2mix", 0 }, { "vco2frequency", 5 },
            { "vco2modsource", 0 }, { "vco2mod", 0.15f }, { "vcfcutoff", 0.4f }, { "vcfresonance", 0.5f },
            { "env2decay", 0.35f }, { "env2sustain", 0 }, { "vcfmoddepth", 0.8f }, { "env1decay", 0.4f },
            { "env1sustain", 0.8f } } },
        { "05 Iron Growl", "Bass,Dirty,Metallic,Aggressive,Modulated,",
          { { "octaveSelect", 1 }, { "vco1modsource", 1 }, { "vco1mod", 0.12f }, { "VCO3FQ", -5 }, { "VCO3WAVEOUT", 1 },
            { "vco2mix", 0.8f }, { "vco2frequency", -12 }, { "vcfcutoff", 0.38f }, { "vcfresonance", 0.45f },
            { "vcfmodsource", 2 }, { "LFOWV", 1 }, { "lfosync", 1 }, { "LFOSYNCRATE", 12 }, { "vcfmoddepth", 0.72f } } },
        { "06 Rubber Pulse", "Bass,Funk,Modulated,Dynamic,",
          { { "octaveSelect", 1 }, { "vco1mix", 1 }, { "vco1pulse", 0.3f }, { "vco1modsource", 2 }, { "vco1mod", 0.85f },
            { "lforate", 0.7f }, { "LFOWV", 0 }, { "vcfcutoff", 0.35f }, { "vcfmoddepth", 0.7f }, { "env2decay", 0.25f },
            { "env2sustain", 0.2f }, { "ENV2VEL", 0.6f }, { "AmpVelocity", 0.5f }, { "vymOnly", 0.5f },
            { "env1decay", 0.3f }, { "env1sustain", 0.6f } } },

        // ---- leads ---------------------------------------------------------------------------
        { "07 Gliding Reed", "Lead,Legato,Mono,Smooth,",
          { { "controlMode", 1 }, { "portamentoGlobal", 0.18f }, { "vco1mix", 1 }, { "vco1pulse", 0.35f },
            { "vco2mix", 0.1f }, { "vco2frequency", 12.08f }, { "vcfcutoff", 0.6f }, { "vcfresonance", 0.15f },
            { "vcfkeyscale", 0.4f }, { "env1attack", 0.02f }, { "env2decay", 0.5f }, { "env2sustain", 0.5f },
            { "vcfmoddepth", 0.6f }, { "delayMix", 0.15f }, { "reverbLevel", 0.12f } } },
        { "08 Sync Blade", "Lead,Sync,Bright,Edgy,",
          { { "oscsync", 1 }, { "vco1mix", 0.5f }, { "vco2mix", 0 }, { "vco2frequency", 7 }, { "vco2modsource", 0 },
            { "vco2mod", 0.2f }, { "env2attack", 0.15f }, { "env2decay", 0.9f }, { "env2sustain", 0.4f },
            { "vcfcutoff", 0.9f }, { "vcfresonance", 0.3f }, { "delayMix", 0.22f }, { "delaySyncToggle", 1 },
            { "delaySyncTimeLeft", 5 }, { "delaySyncTimeRight", 8 } } },
        { "09 Singing Wire", "Lead,Classic,Smooth,Modulated,",
          { { "vibratoAmount", 0.3f }, { "vibratoRate", 5.6f }, { "vco2mix", 0.85f }, { "vco2frequency", -0.1f },
            { "vcfcutoff", 0.62f }, { "vcfresonance", 0.3f }, { "env1attack", 0.05f }, { "env2attack", 0.1f },
            { "env2decay", 0.7f }, { "env2sustain", 0.6f }, { "vcfmoddepth", 0.62f }, { "reverbLevel", 0.2f } } },
        { "10 Pressure Voice", "Lead,Dynamic,Warm,Modulated,",
          { { "vco2mix", 1 }, { "vco2frequency", 12 }, { "vcfcutoff", 0.38f }, { "vcfresonance", 0.35f },
            { "PRESSUREDEST", 0 }, { "PRESSUREAMOUNT", 0.8f }, { "AmpPressureTrim", 0.3f }, { "LFORatePressureTrim", 0.5f },
            { "vcfvelocity", 0.45f }, { "AmpVelocity", 0.4f }, { "vymOnly", 0.5f }, { "vibratoAmount", 0.08f }, { "env1attack", 0.03f },
            { "reverbLevel", 0.15f } } },
        { "11 Fifth Horn", "Lead,Fifths,Fat,Bright,",
          { { "vco2mix", 0 }, { "vco2frequency", 7.05f }, { "vcfcutoff", 0.4f }, { "vcfmoddepth", 0.78f },
            { "env2attack", 0.12f }, { "env2decay", 0.6f }, { "env2sustain", 0.45f }, { "env1attack", 0.04f },
            { "vcfresonance", 0.1f }, { "reverbLevel", 0.15f } } },

        // ---- plucks and keys -----------------------------------------------------------------
        { "12 Glass Pluck", "Pluck,Short,Bright,",
          { { "vco2mix", 1 }, { "vco2frequency", 12 }, { "vco2pulse", 0.25f }, { "env1decay", 0.35f }, { "env1sustain", 0 },
            { "vcfcutoff", 0.42f }, { "vcfresonance", 0.4f }, { "vcfmoddepth", 0.85f }, { "env2decay", 0.15f },
            { "env2sustain", 0 }, { "reverbLevel", 0.25f }, { "delayMix", 0.2f }, { "delayFeedback", 0.4f },
            { "delayTimeLeft", 0.25f }, { "delayTimeRight", 0.375f } } },
        { "13 Felt Keys", "Keys,Dynamic,Mellow,",
          { { "vco1mix", 1 }, { "vco2mix", 0.3f }, { "vco2frequency", -12 }, { "vcfcutoff", 0.3f },
            { "vcfvelocity", 0.6f }, { "AmpVelocity", 0.6f }, { "vymOnly", 0.4f }, { "ENV1VEL", 0.3f }, { "env1decay", 0.9f },
            { "env1sustain", 0.15f }, { "env2decay", 0.6f }, { "env2sustain", 0.1f }, { "vcfmoddepth", 0.7f },
            { "vcfkeyscale", 0.6f }, { "reverbLevel", 0.1f } } },
        { "14 Bell Hammer", "Bell,Metallic,Keys,",
          { { "vco1mix", 1 }, { "vco1modsource", 1 }, { "vco1mod", 0.28f }, { "VCO3FQ", 19.4f }, { "VCO3WAVEOUT", 1 },
            { "vco2mix", 0.5f }, { "env1decay", 1.8f }, { "env1sustain", 0 }, { "vcfcutoff", 0.7f }, { "vcfmoddepth", 0.7f },
            { "env2decay", 0.8f }, { "env2sustain", 0 }, { "reverbLevel", 0.3f }, { "reverbSize", 1.5f } } },
        { "15 Hollow Clav", "Keys,BandPass,Funk,Hollow,Snappy,",
          { { "Bandpass", 1 }, { "vco1mix", 1 }, { "vco1pulse", 0.2f }, { "vco2mix", 1 }, { "vco2frequency", 12 },
            { "vco2pulse", 0.3f }, { "vcfcutoff", 0.58f }, { "vcfresonance", 0.75f },
            { "env1decay", 0.45f }, { "env1sustain", 0.8f }, { "env2decay", 0.12f }, { "env2sustain", 0 },
            { "vcfmoddepth", 0.75f }, { "vcfvelocity", 0.3f } } },

        // ---- pads and drones -----------------------------------------------------------------
        { "16 Slow Dawn", "Pad,Slow,Swell,Warm,Lush,Detuned,",
          { { "vco2mix", 0 }, { "vco2frequency", 0.15f }, { "env1attack", 0.12f }, { "env1decay", 1.5f },
            { "env2attack", 0.5f }, { "env2decay", 1.5f }, { "env2sustain", 0.7f }, { "vcfcutoff", 0.45f },
            { "vcfmoddepth", 0.85f }, { "vcfresonance", 0.2f }, { "reverbLevel", 0.3f }, { "reverbDecay", 0.7f } } },
        { "17 Tidal Filter", "Pad,Sweep,LFO,Evolving,Resonant,",
          { { "vco2mix", 0.2f }, { "vco2frequency", -11.9f }, { "vcfmodsource", 2 }, { "LFOWV", 1 }, { "lforate", 0.25f },
            { "vcfmoddepth", 0.88f }, { "vcfcutoff", 0.55f }, { "vcfresonance", 0.6f }, { "env1attack", 0.1f },
            { "env1decay", 1.5f }, { "reverbLevel", 0.25f } } },
        { "18 Vaulted Haze", "Pad,Ambient,Lush,Shimmering,",
          { { "vco1mix", 1 }, { "vco1pulse", 0.4f }, { "vco2mix", 0 }, { "vco2frequency", 12.1f }, { "env1attack", 0.12f },
            { "env1decay", 2.0f }, { "vcfcutoff", 0.65f }, { "reverbLevel", 0.65f }, { "reverbSize", 1.9f },
            { "reverbDecay", 0.92f }, { "reverbDamping", 0.3f }, { "delayMix", 0.25f }, { "delayFeedback", 0.55f },
            { "delayHpf", 0.5f } } },
        { "19 Undertow Drone", "Pad,Dark,Deep,Evolving,Tension,",
          { { "octaveSelect", 1 }, { "vco2mix", 0 }, { "vco2frequency", 7.02f }, { "VCO3MX", 0.25f }, { "VCO3FQ", 12 },
            { "vco1modsource", 2 }, { "vco1mod", 0.65f }, { "vco1mix", 0.8f }, { "lfosync", 1 }, { "LFOSYNCRATE", 2 },
            { "LFOWV", 0 }, { "vcfcutoff", 0.42f }, { "vcfresonance", 0.4f }, { "env1attack", 0.15f },
            { "reverbLevel", 0.35f }, { "reverbDecay", 0.8f } } },
        { "20 Thin Mist", "Pad,HighPass,Thin,Ambient,Noise,",
          { { "vcfmode", 1 }, { "vcfcutoff", 0.35f }, { "vcfresonance", 0.5f }, { "VCO3MX", 0.85f }, { "vco2mix", 1 },
            { "vco2frequency", 19 }, { "env1attack", 0.15f }, { "env1decay", 1.5f }, { "reverbLevel", 0.45f },
            { "reverbSize", 1.6f } } },

        // ---- arpeggios and sequences ---------------------------------------------------------
        { "21 Climbing Arp", "Arpeggio,Pattern,Bright,Pluck,",
          { { "arpState", 1 }, { "arpMode", 1 }, { "arpSyncRate", 9 }, { "arpOctaves", 1 }, { "env1decay", 0.5f },
            { "env1sustain", 0.2f }, { "vcfcutoff", 0.45f }, { "vcfmoddepth", 0.8f }, { "env2decay", 0.2f },
            { "env2sustain", 0 }, { "vcfresonance", 0.35f }, { "delaySyncToggle", 1 }, { "delaySyncTimeLeft", 6 },
            { "delaySyncTimeRight", 9 }, { "delayMix", 0.25f }, { "delayFeedback", 0.4f } } },
        { "22 Swing Bounce Arp", "Arpeggio,Funk,Pattern,Bass,",
          { { "arpState", 1 }, { "arpMode", 3 }, { "arpSyncRate", 9 }, { "arpSwing", 0.35f }, { "octaveSelect", 1 },
            { "vco1mix", 1 }, { "vco1pulse", 0.3f }, { "vcfcutoff", 0.3f }, { "vcfresonance", 0.5f },
            { "vcfmoddepth", 0.8f }, { "env2decay", 0.15f }, { "env2sustain", 0 }, { "env1decay", 0.2f },
            { "env1sustain", 0.3f } } },
        { "23 Raindrop Arp", "Arpeggio,Ambient,Evolving,Shimmering,",
          { { "arpState", 1 }, { "arpMode", 5 }, { "arpOctaves", 2 }, { "arpSyncRate", 10 }, { "vco1mix", 0.5f },
            { "VCO3MX", 0 }, { "VCO3WAVEOUT", 1 }, { "vco2mix", 1 }, { "vco2frequency", 12 }, { "env1decay", 0.4f },
            { "env1sustain", 0 }, { "vcfcutoff", 0.65f }, { "reverbLevel", 0.45f }, { "reverbSize", 1.7f },
            { "delaySyncToggle", 1 }, { "delaySyncTimeLeft", 5 }, { "delaySyncTimeRight", 9 }, { "delayMix", 0.3f },
            { "delayFeedback", 0.5f } } },
        { "24 Step Walker", "Sequence,Pattern,Bass,Mono,",
          { { "arpState", 1 }, { "arpMode", 6 }, { "arpSyncRate", 9 }, { "octaveSelect", 1 }, { "vco2mix", 0 },
            { "vco2frequency", -0.08f }, { "vcfcutoff", 0.3f }, { "vcfresonance", 0.55f }, { "vcfmoddepth", 0.82f },
            { "env2decay", 0.2f }, { "env2sustain", 0 }, { "env1decay", 0.3f }, { "env1sustain", 0.5f } },
          { { 0 }, { 0 }, { 12 }, rest, { 3 }, { 0 }, tie, { 7 }, { 0 }, rest, { 10 }, { 0 }, { 5 }, tie, { 3 }, { -2 } } },
        { "25 Echo Stepper", "Sequence,Pattern,Modulated,Pluck,",
          { { "arpState", 1 }, { "arpMode", 7 }, { "arpSyncRate", 9 }, { "arpSwing", 0.2f }, { "vco1mix", 1 },
            { "vco1pulse", 0.4f }, { "vco1modsource", 2 }, { "vco1mod", 0.62f }, { "lforate", 0.4f },
            { "env1decay", 0.35f }, { "env1sustain", 0.2f }, { "vcfcutoff", 0.55f }, { "delaySyncToggle", 1 },
            { "delaySyncTimeLeft", 6 }, { "delaySyncTimeRight", 7 }, { "delayMix", 0.35f }, { "delayFeedback", 0.55f } },
          {},
          { { 0 }, { 7 }, { 12 }, { 3 }, rest, { 7 }, { 10 }, { 0 }, { 15 }, rest, { 12 }, { 7 } } },

        // ---- percussion ----------------------------------------------------------------------
        { "26 Round Kick", "Drums,Perc,Deep,Short,",
          { { "octaveSelect", 0 }, { "vco1mix", 0.5f }, { "vco2mix", 0.5f }, { "VCO3MX", 0 }, { "VCO3WAVEOUT", 1 },
            { "VCO3FQ", -12 }, { "VCO3ENVSOURCE", 0 }, { "env1decay", 0.5f }, { "env1sustain", 0 },
            { "vcfcutoff", 0.3f }, { "vcfmoddepth", 0.75f }, { "env2decay", 0.05f }, { "env2sustain", 0 },
            { "AmpVelocity", 0.3f }, { "vymOnly", 0.7f } } },
        { "27 Floor Tom", "Drums,Perc,Short,Resonant,",
          { { "octaveSelect", 1 }, { "vco1mix", 1 }, { "vcfcutoff", 0.3f }, { "vcfresonance", 0.65f },
            { "vcfmoddepth", 0.8f }, { "env2decay", 0.12f }, { "env2sustain", 0 }, { "env1decay", 0.45f },
            { "env1sustain", 0 }, { "vco1modsource", 0 }, { "vco1mod", 0.35f } } },
        { "28 Noise Snare", "Drums,Perc,Noise,Snappy,BandPass,",
          { { "VCO3MX", 1 }, { "VCO3V", 1 }, { "vco1mix", 1 }, { "vco2mix", 1 }, { "vco2frequency", 7 }, { "Bandpass", 1 },
            { "vcfcutoff", 0.55f }, { "vcfresonance", 0.7f },
            { "env1decay", 0.8f }, { "env1sustain", 0 }, { "env2decay", 0.08f }, { "env2sustain", 0 },
            { "vcfmoddepth", 0.7f }, { "AmpVelocity", 0.15f }, { "vymOnly", 0.85f } } },
        { "29 Tin Hats", "Drums,Perc,Noise,HighPass,Short,Metallic,",
          { { "octaveSelect", 4 }, { "vco1mix", 1 }, { "vco2mix", 1 }, { "vco2frequency", 7.3f }, { "VCO3MX", 1 },
            { "VCO3V", 1 }, { "vcfmode", 1 }, { "vcfcutoff", 0.8f }, { "vcfresonance", 0.75f }, { "env1decay", 0.5f }, { "env1sustain", 0 },
            { "AmpVelocity", 0.1f }, { "vymOnly", 0.9f } } },

        // ---- effects -------------------------------------------------------------------------
        { "30 Launch Riser", "FX,Sweep,Noise,Tension,Swell,",
          { { "VCO3MX", 0.8f }, { "vco2mix", 0 }, { "vco2frequency", 0.3f }, { "LFOWV", 2 }, { "lforate", 0.8f },
            { "LFORetrigger", 1 }, { "vcfmodsource", 2 }, { "vcfmoddepth", 0.9f }, { "vco1modsource", 2 },
            { "vco1mod", 0.3f }, { "vcfcutoff", 0.55f }, { "vcfresonance", 0.5f }, { "env1attack", 0.15f },
            { "reverbLevel", 0.35f } } },
        { "31 Robot Chatter", "FX,S&H,Resonant,Modulated,",
          { { "LFOWV", 5 }, { "lfosync", 1 }, { "LFOSYNCRATE", 14 }, { "vcfmodsource", 2 }, { "vcfmoddepth", 0.72f },
            { "vcfcutoff", 0.5f }, { "vcfresonance", 0.7f }, { "vco1mix", 1 }, { "delaySyncToggle", 1 },
            { "delaySyncTimeLeft", 4 }, { "delaySyncTimeRight", 6 }, { "delayMix", 0.25f } } },
        { "32 Surf Wash", "FX,Noise,Sweep,Ambient,",
          { { "vco1mix", 0.5f }, { "VCO3MX", 1 }, { "VCO3V", 1 }, { "Bandpass", 1 }, { "vcfmodsource", 2 }, { "LFOWV", 0 },
            { "lforate", 0.15f }, { "vcfmoddepth", 0.72f }, { "vcfcutoff", 0.55f }, { "vcfresonance", 0.9f },
            { "env1attack", 0.06f }, { "env1decay", 1.5f }, { "reverbLevel", 0.75f }, { "reverbSize", 1.8f } } },
        { "33 Hot Wire", "Lead,Distorted,Dirty,Aggressive,",
          { { "vco2mix", 1 }, { "vco2frequency", -12.05f }, { "vcfcutoff", 0.7f }, { "vcfresonance", 0.3f },
            { "vymOnly", 0.85f }, { "env2decay", 0.4f }, { "env2sustain", 0.5f },
            { "vcfmoddepth", 0.6f } } },
    };

    return patches;
}

void set (WyxAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.parameters.getParameter (id);

    if (parameter == nullptr)
    {
        std::fprintf (stderr, "unknown parameter %s\n", id);
        std::exit (1);
    }

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

juce::XmlElement sequenceElement (const std::vector<Step>& steps)
{
    juce::XmlElement element ("notes");

    for (const auto& step : steps)
    {
        const bool note = step.type == ArpStep::note;
        auto* child = element.createNewChildElement ("note" + juce::String (element.getNumChildElements()));
        child->setAttribute ("pitch", step.pitch);
        child->setAttribute ("velocity", note ? 100 : step.pitch);
        child->setAttribute ("channel", note ? 1 : step.pitch);
        child->setAttribute ("offset", note ? 0 : step.pitch);
        child->setAttribute ("type", step.type);
    }

    return element;
}

juce::File patchFile (const juce::File& folder, const FactoryPatch& patch)
{
    return folder.getChildFile (juce::String (patch.name) + ".xml");
}

bool writePatch (const FactoryPatch& patch, const juce::File& initialise, const juce::File& folder,
                 const std::vector<Setting>& levelSettings = {})
{
    WyxAudioProcessor processor { false };

    if (! processor.loadPatchFile (initialise))
        return false;

    // The amplifier plays at full level unless a patch leaves room for velocity or pressure;
    // the master volume then levels the bank.
    set (processor, "vymOnly", 1.0f);

    for (const auto& setting : patch.settings)
        set (processor, setting.id, setting.value);

    for (const auto& setting : levelSettings)
        set (processor, setting.id, setting.value);

    processor.sequenceStore.loadSequences (0, sequenceElement (patch.sequence1));
    processor.sequenceStore.loadSequences (1, sequenceElement (patch.sequence2));
    return processor.savePatchFile (patchFile (folder, patch));
}

struct Loudness
{
    double level; // dB RMS of the phrase
    double peak;  // dBFS
};

Loudness measure (const FactoryPatch& patch, const juce::File& folder)
{
    const auto heard = vym::test::renderPhrase (patchFile (folder, patch), std::nullopt, patch.tags);
    return { vym::test::decibels (vym::test::level (heard)), vym::test::decibels (vym::test::peak (heard)) };
}

/** Levels the bank by the master volume of each patch, heard with the phrase the bank test plays:
    every patch at one common level, except that none peaks above -3 dBFS and a patch that cannot
    reach the level at full volume stays at full volume. The common level is the highest at which
    no patch falls more than 2 dB short of it. Returns the master volumes, in bank order. */
std::vector<float> levelBank (const juce::File& initialise, const juce::File& folder)
{
    constexpr double peakLimit = -3.0;
    constexpr double shortfall = 2.0;
    std::vector<Loudness> full;

    for (const auto& patch : bank())
    {
        writePatch (patch, initialise, folder, { { "masterVolume", 1.0f } });
        full.push_back (measure (patch, folder));
    }

    const auto targetFor = [&full] (size_t i, double common) {
        return std::min ({ common, full[i].level, peakLimit - (full[i].peak - full[i].level) });
    };

    const auto fits = [&] (double common) {
        for (size_t i = 0; i < full.size(); ++i)
            if (targetFor (i, common) < common - shortfall)
                return false;

        return true;
    };

    double common = 0.0;

    while (! fits (common))
        common -= 0.1;

    std::vector<float> volumes;

    for (size_t i = 0; i < full.size(); ++i)
    {
        // The output is linear in the master volume, which comes after the saturator; the second
        // measurement takes in the ramp from the default volume at the start.
        const auto& patch = bank()[i];
        const double target = targetFor (i, common);
        double volume = std::min (1.0, juce::Decibels::decibelsToGain (target - full[i].level));

        for (int pass = 0; pass < 2; ++pass)
        {
            writePatch (patch, initialise, folder, { { "masterVolume", static_cast<float> (volume) } });
            volume = std::min (1.0, volume * juce::Decibels::decibelsToGain (target - measure (patch, folder).level));
        }

        volumes.push_back (static_cast<float> (std::round (volume * 1000.0) / 1000.0));
        std::printf ("%-24s level %6.1f dB, peak %6.1f dBFS at full volume; master volume %.3f\n", patch.name,
                     full[i].level, full[i].peak, static_cast<double> (volumes.back()));
    }

    std::printf ("common level %.1f dB\n", common);
    return volumes;
}

} // namespace

int main (int argc, char** argv)
{
    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? juce::String (argv[1]) : juce::String (VYM_FACTORY_PATCHES_DIR));
    const auto initialise = root.getChildFile ("Initialise.xml");
    const auto folder = root.getChildFile ("Alpha Patches");

    if (! initialise.existsAsFile() || ! folder.createDirectory())
    {
        std::fprintf (stderr, "usage: %s [factory patches folder holding Initialise.xml]\n", argv[0]);
        return 2;
    }

    const vym::test::TestEnvironment environment;
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::String list;

    const auto volumes = levelBank (initialise, folder);

    for (size_t i = 0; i < bank().size(); ++i)
    {
        const auto& patch = bank()[i];

        if (! writePatch (patch, initialise, folder, { { "masterVolume", volumes[i] } }))
        {
            std::fprintf (stderr, "could not write %s\n", patch.name);
            return 1;
        }

        list << patch.name << "," << patch.tags << "\n";
    }

    list << "Initialise,Simple,\n";

    if (! root.getChildFile (".factory.txt").replaceWithText (list, false, false, "\n"))
        return 1;

    std::printf ("%d patches written to %s\n", static_cast<int> (bank().size()), folder.getFullPathName().toRawUTF8());
    return 0;
}
