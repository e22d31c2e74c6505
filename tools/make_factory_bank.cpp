/*
    vym_make_factory_bank [factory patches folder] [loudness table]

    Writes the factory bank "Alpha Patches" and its tag list ".factory.txt" from the table
    below. Each patch starts from the values of "Initialise.xml", takes the settings of its
    row (host parameter ID and plain value) and, for sequence patches, the steps of its
    sequences; the processor's own patch writer then saves it. The master volume of every
    patch is not in the table: the tool plays each patch with the loudness phrase
    (tests/FactoryLoudness.h), measures its integrated loudness and true peak with libebur128
    and sets the volume so that the drums sit at one loudness and every other patch at another,
    with every true peak below -1 dBTP. It prints what it measured and writes the loudness table
    that the bank test checks the shipped patches against. Run it by hand after a change of the
    table, of the patch format, of a default or of the sound engine, and commit the files it
    writes. Each render's randomness (the noise, the per-instance tolerances) is seeded, so a run
    on an unchanged engine writes the same volumes and figures again.
    The folder defaults to resources/factory/Patches/Patches of the source tree, the loudness
    table to tests/FactoryLoudness.txt.
*/

#include "FactoryLoudness.h"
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

/** The bank is levelled in two groups, each to a loudness of its own: the drums, heard as short
    hits, and everything else. */
enum class Group { melodic, drums };

const char* groupName (Group group)
{
    return group == Group::drums ? "drums" : "melodic";
}

Group groupOf (const FactoryPatch& patch)
{
    return juce::String (patch.tags).startsWith ("Drums,") ? Group::drums : Group::melodic;
}

/** How far a patch may lie from the loudness of its group, in LU. */
double toleranceOf (Group group)
{
    return group == Group::drums ? 3.0 : 2.0;
}

/** The highest true peak a patch may reach, in dBTP. */
constexpr double peakCeiling = -1.0;
/** What the levelling keeps clear of the ceiling and of the edge of each tolerance, so that a small
    change of the sound does not take a patch past them. */
constexpr double margin = 0.5;

struct Level
{
    double loudness; // LUFS
    double peak;     // dBTP
};

Level measure (const FactoryPatch& patch, const juce::File& folder)
{
    const auto heard = vym::test::measureLoudness (patchFile (folder, patch));
    return { heard.integrated, heard.truePeak };
}

/** The loudest a patch can play at full master volume with its peaks clear of the ceiling. */
double reach (const Level& full)
{
    return std::min (full.loudness, full.loudness + (peakCeiling - margin - full.peak));
}

/** The group's loudness: the highest (in steps of 0.1 LU) that every patch of the group can reach
    or come close to, within its tolerance less the margin. */
double groupTarget (Group group, const std::vector<Level>& full)
{
    const auto fits = [&] (double target) {
        for (size_t i = 0; i < full.size(); ++i)
            if (groupOf (bank()[i]) == group && reach (full[i]) < target - (toleranceOf (group) - margin))
                return false;

        return true;
    };

    double target = 0.0;

    while (! fits (target))
        target -= 0.1;

    return std::round (target * 10.0) / 10.0;
}

struct LevelledBank
{
    std::vector<float> volumes; // master volume of each patch, in bank order
    double targets[2] {};       // LUFS, by Group
};

/** Levels the bank by the master volume of each patch, which acts after the saturator and so
    scales the output without changing the sound: each patch plays the loudness phrase at the
    target of its group, or as close to it as its peaks and full volume allow. */
LevelledBank levelBank (const juce::File& initialise, const juce::File& folder)
{
    std::vector<Level> full;

    for (const auto& patch : bank())
    {
        writePatch (patch, initialise, folder, { { "masterVolume", 1.0f } });
        full.push_back (measure (patch, folder));
    }

    LevelledBank levelled;

    for (const auto group : { Group::melodic, Group::drums })
        levelled.targets[static_cast<int> (group)] = groupTarget (group, full);

    for (size_t i = 0; i < full.size(); ++i)
    {
        // The second measurement takes in the ramp from the default volume at the start.
        const auto& patch = bank()[i];
        const double target = std::min (levelled.targets[static_cast<int> (groupOf (patch))], reach (full[i]));
        double volume = std::min (1.0, juce::Decibels::decibelsToGain (target - full[i].loudness));

        for (int pass = 0; pass < 2; ++pass)
        {
            writePatch (patch, initialise, folder, { { "masterVolume", static_cast<float> (volume) } });
            volume = std::min (1.0, volume * juce::Decibels::decibelsToGain (target - measure (patch, folder).loudness));
        }

        levelled.volumes.push_back (static_cast<float> (std::round (volume * 1000.0) / 1000.0));
        std::printf ("%-24s %-7s %6.1f LUFS, true peak %5.1f dBTP at full volume; master volume %.3f\n", patch.name,
                     groupName (groupOf (patch)), full[i].loudness, full[i].peak, static_cast<double> (levelled.volumes.back()));
    }

    for (const auto group : { Group::melodic, Group::drums })
        std::printf ("%s at %.1f LUFS\n", groupName (group), levelled.targets[static_cast<int> (group)]);

    return levelled;
}

/** The loudness table of the written bank: the targets, then each patch as measured. */
juce::String loudnessTable (const LevelledBank& levelled, const juce::File& folder)
{
    juce::String table;
    table << "# The loudness of the factory patches playing the loudness phrase (tests/FactoryLoudness.h), written\n"
             "# by vym_make_factory_bank and checked by the bank test. Targets: group, LUFS. Patches: name,\n"
             "# group, integrated loudness in LUFS, true peak in dBTP.\n";

    for (const auto group : { Group::melodic, Group::drums })
        table << "target," << groupName (group) << "," << juce::String (levelled.targets[static_cast<int> (group)], 1) << "\n";

    for (const auto& patch : bank())
    {
        const auto level = measure (patch, folder);
        table << patch.name << "," << groupName (groupOf (patch)) << "," << juce::String (level.loudness, 2) << ","
              << juce::String (level.peak, 2) << "\n";
    }

    return table;
}

} // namespace

int main (int argc, char** argv)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto root = cwd.getChildFile (argc > 1 ? juce::String (argv[1]) : juce::String (VYM_FACTORY_PATCHES_DIR));
    const auto tableFile = cwd.getChildFile (argc > 2 ? juce::String (argv[2]) : juce::String (VYM_FACTORY_LOUDNESS_TABLE));
    const auto initialise = root.getChildFile ("Initialise.xml");
    const auto folder = root.getChildFile ("Alpha Patches");

    if (argc > 3 || ! initialise.existsAsFile() || ! folder.createDirectory())
    {
        std::fprintf (stderr, "usage: %s [factory patches folder holding Initialise.xml] [loudness table]\n", argv[0]);
        return 2;
    }

    const vym::test::TestEnvironment environment;
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::String list;

    const auto levelled = levelBank (initialise, folder);

    for (size_t i = 0; i < bank().size(); ++i)
    {
        const auto& patch = bank()[i];

        if (! writePatch (patch, initialise, folder, { { "masterVolume", levelled.volumes[i] } }))
        {
            std::fprintf (stderr, "could not write %s\n", patch.name);
            return 1;
        }

        list << patch.name << "," << patch.tags << "\n";
    }

    list << "Initialise,Simple,\n";

    if (! root.getChildFile (".factory.txt").replaceWithText (list, false, false, "\n"))
        return 1;

    if (! tableFile.replaceWithText (loudnessTable (levelled, folder), false, false, "\n"))
    {
        std::fprintf (stderr, "could not write %s\n", tableFile.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("%d patches written to %s, their loudness to %s\n", static_cast<int> (bank().size()),
                 folder.getFullPathName().toRawUTF8(), tableFile.getFullPathName().toRawUTF8());
    return 0;
}
