/*
 * Holds the host parameters as one table of 91 rows, one per host index, which the host test
 * checks against each loaded plug-in format. Each row gives a plain range and default.
 * normalisedDefault maps the default into the 0 to 1 range a host sets. snapped rounds a 0 to 1
 * value to one the parameter can hold, according to its kind. The one-letter aliases for the kinds
 * keep each row short.
 */
#pragma once

/*
    The host parameters a plug-in build of VYM shows to its host, in the host's
    index order: name, kind, plain range and default, and the value texts at the
    default and at both ends of the range. The host test compares every loaded
    format against this table.

    Continuous parameters without a value format of their own show the framework's
    text with seven decimals; integer parameters without one show the number;
    switches show "Off" and "On".
*/

#include <array>
#include <cmath>

namespace vym::test
{

// Decides how snapped rounds a normalised value: continuous values pass through, integers go to
// the nearest whole step, and switches go to one end.
enum class ParameterKind
{
    continuous,
    integer,
    toggle
};

// One row of the table. Every field is plain data, so the whole array can be constexpr.
struct ExpectedHostParameter
{
    // Equals the row's position in the array, from 0 to 90, in each row as written.
    int index;
    // The parameter ID, kept exactly as written with its case: rows differ in case, as "vco1mix"
    // and "VCO3MX" do.
    const char* id;
    // Two rows share "VCO3 Intro" and two share "LFO Intro", so a name alone does not pick out a
    // row.
    const char* name;
    // Every switch row spans 0 to 1. delaySyncToggle is listed as an integer from 0 to 1, so its
    // texts are "0" and "1" rather than "Off" and "On".
    ParameterKind kind;
    // Minimum is below maximum in every row. This matters because normalisedDefault and the
    // integer case of snapped both divide by maximum - minimum.
    float minimum;
    float maximum;
    // Given in plain units within the range, not normalised.
    float defaultValue;
    // The exact texts expected at the default and at both ends. Several differ from the plain
    // numbers: a mix at 0.5 shows "Off", and Octave's plain 0 to 4 shows "-2" to "2".
    const char* defaultText;
    const char* minimumText;
    const char* maximumText;

    /** The default as a normalised value 0..1, as a host sets it. */
    constexpr float normalisedDefault() const noexcept
    {
        // VCO1 Frequency, from -24 to 24 with default 0, gives 24 / 48 = 0.5. LFO Rate, from 0.1
        // to 12 with default 2, gives 1.9 / 11.9, about 0.1597.
        return (defaultValue - minimum) / (maximum - minimum);
    }

    /** The normalised value nearest to `normalised` that the parameter can take. */
    float snapped (float normalised) const noexcept
    {
        switch (kind)
        {
            // Counts whole steps across the range, rounds to the nearest and scales back. Arp
            // Octaves spans 6 steps, so 0.3 becomes 1.8 steps, rounds to 2 and returns 2/6, about
            // 0.3333. A value exactly halfway between steps rounds away from zero.
            case ParameterKind::integer: return std::round (normalised * (maximum - minimum)) / (maximum - minimum);
            // A switch reads 0.5 and above as on.
            case ParameterKind::toggle:  return normalised >= 0.5f ? 1.0f : 0.0f;
            case ParameterKind::continuous: break;
        }
        // Continuous values come back unchanged, as does any kind value outside the three cases.
        return normalised;
    }
};

// One-letter aliases for the kinds keep each row of the table on one line and its columns aligned.
constexpr auto F = ParameterKind::continuous;
constexpr auto I = ParameterKind::integer;
constexpr auto B = ParameterKind::toggle;

// The count must match the rows. With more rows the array does not compile; with fewer, the
// missing rows are zero-filled, with index 0 and null texts. Rows are grouped by panel in host
// order. Each row gives index, ID, name, kind, minimum, maximum and default, then the texts at the
// default, minimum and maximum.
constexpr std::array<ExpectedHostParameter, 91> expectedHostParameters {{
    // Front Panel
    {  0, "vco1frequency",     "VCO1 Frequency",          F, -24, 24,   0,   "0.0000000", "-24.0000000", "24.0000000" },
    {  1, "vco2frequency",     "VCO2 Frequency",          F, -24, 24,   0,   "0.0000000", "-24.0000000", "24.0000000" },
    {  2, "vco1pulse",         "VCO1 Pulse Width",        F, 0, 1,      0.5f, "50 %",     "0 %",       "100 %" },
    {  3, "vco2pulse",         "VCO2 Pulse Width",        F, 0, 1,      0.5f, "50 %",     "0 %",       "100 %" },
    {  4, "vco1mix",           "VCO1 Mix",                F, 0, 1,      0.5f, "Off",      "100% Saw",  "100% Square" },
    {  5, "vco2mix",           "VCO2 Mix",                F, 0, 1,      0.5f, "Off",      "100% Saw",  "100% Square" },
    {  6, "VCO3MX",            "VCO3 Mix",                F, 0, 1,      0.5f, "Off",      "100% VCO3 Wave", "100% Noise" },
    {  7, "vco1mod",           "VCO1 Modulation",         F, 0, 1,      0.5f, "Off",      "100% Frequency", "100% Pulse Width" },
    {  8, "vco2mod",           "VCO2 Modulation",         F, 0, 1,      0.5f, "Off",      "100% Frequency", "100% Pulse Width" },
    {  9, "vco1modsource",     "VCO1 Modulation Source",  I, 0, 2,      0,   "Env 1",     "Env 1",     "LFO 1" },
    { 10, "vco2modsource",     "VCO2 Modulation Source",  I, 0, 2,      0,   "Env 2",     "Env 2",     "LFO 1" },
    { 11, "oscsync",           "VCO Sync",                B, 0, 1,      0,   "Off",       "Off",       "On" },
    { 12, "vcfcutoff",         "VCF Cutoff",              F, 0, 1,      0.7f, "5313Hz",   "40Hz",      "22000Hz" },
    { 13, "vcfresonance",      "VCF Resonance",           F, 0, 1,      0,   "0.0000000", "0.0000000", "1.0000000" },
    { 14, "vcfmode",           "VCF MODE",                F, 0, 1,      0,   "100/0",     "100/0",     "0/100" },
    { 15, "vcfmodsource",      "VCF Modulation Source",   I, 0, 2,      0,   "Env 2",     "Env 2",     "LFO 1" },
    { 16, "vcfmoddepth",       "VCF Modulation Depth",    F, 0, 1,      0.5f, "Off",      "100% Negative", "100% Positive" },
    { 17, "Bandpass",          "Bandpass",                B, 0, 1,      0,   "Off",       "Off",       "On" },
    { 18, "env1attack",        "ENV1 Attack",             F, 0, 2.2f,   0,   "0ms",       "0ms",       "6600ms" },
    { 19, "env1decay",         "ENV1 Decay",              F, 0, 4.5f,   0.1f, "300ms",    "0ms",       "13500ms" },
    { 20, "env1sustain",       "ENV1 Sustain",            F, 0, 1,      1,   "+0.00 dB",  "-INF dB",   "+0.00 dB" },
    { 21, "env2attack",        "ENV2 Attack",             F, 0, 2.2f,   0,   "0ms",       "0ms",       "6600ms" },
    { 22, "env2decay",         "ENV2 Decay",              F, 0, 4.5f,   0.1f, "300ms",    "0ms",       "13500ms" },
    { 23, "env2sustain",       "ENV2 Sustain",            F, 0, 1,      1,   "+0.00 dB",  "-INF dB",   "+0.00 dB" },
    { 24, "lforate",           "LFO Rate",                F, 0.1f, 12,  2,   "2Hz",       "0.1Hz",     "12Hz" },
    { 25, "lfosync",           "LFO Sync",                B, 0, 1,      0,   "Off",       "Off",       "On" },
    { 26, "LFOSYNCRATE",       "LFO Sync Rate",           I, 0, 15,     10,  "1/4",       "16/4",      "1/32" },

    // Rear Panel
    { 27, "VCO3FQ",            "VCO3 Frequency",          F, -24, 24,   0,   "0.0000000", "-24.0000000", "24.0000000" },
    { 28, "VCO3WAVEOUT",       "VCO3 Wave Shape",         I, 0, 2,      0,   "Saw",       "Saw",       "Square" },
    { 29, "VCO3EXT",           "VCO3 Modulation Source",  I, 0, 1,      0,   "Wave",      "Wave",      "Noise" },
    { 30, "VCO3ENVSOURCE",     "VCO3 Envelope Source",    I, 0, 2,      1,   "Nil",       "Env 1",     "Env 2" },
    { 31, "VCO3LFOMODE",       "VCO3 LFO Rate",           I, 0, 2,      0,   "Off",       "Off",       "Sync" },
    { 32, "VCO3Retrigger",     "VCO3 Retrigger",          B, 0, 1,      0,   "Off",       "Off",       "On" },
    { 33, "VCO3Intro",         "VCO3 Intro",              F, 0, 10,     0,   "0ms",       "0ms",       "10000ms" },
    { 34, "VCO3SYNCINTRO",     "VCO3 Intro",              I, 0, 15,     0,   "1/32",      "1/32",      "16/4" },
    { 35, "VCO3SYNCFREQ",      "LFO Sync Frequency",      I, 0, 15,     10,  "1/4",       "16/4",      "1/32" },
    { 36, "VCO3LFOFREQ",       "LFO Frequency",           F, 0.1f, 12,  2,   "2Hz",       "0.1Hz",     "12Hz" },
    { 37, "LFOWV",             "LFO Shape",               I, 0, 5,      0,   "Triangle",  "Triangle",  "Noise" },
    { 38, "LFORetrigger",      "LFO Retrigger",           B, 0, 1,      0,   "Off",       "Off",       "On" },
    { 39, "LFOINT",            "LFO Intro",               F, 0, 10,     0,   "0ms",       "0ms",       "10000ms" },
    { 40, "LFOSYNCINTRO",      "LFO Intro",               I, 0, 15,     0,   "1/32",      "1/32",      "16/4" },
    { 41, "vcfvelocity",       "Filter Cutoff Velocity",  F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 42, "VCFVELFUNC",        "Filter Cutoff Velocity Function", F, 0, 17, 9, "9.0000000", "0.0000000", "17.0000000" },
    { 43, "VCFMODEVEL",        "Filter Mode Velocity",    F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 44, "VCFRESVEL",         "Filter Resonance Velocity", F, -1, 1,   0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 45, "VCO1MODVEL",        "VCO1 Mod Velocity",       F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 46, "VCO2MODVEL",        "VCO2 Mod Velocity",       F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 47, "AmpVelocity",       "Amp Velocity",            F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 48, "ENV1VEL",           "Env 1 Velocity",          F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 49, "ENV2VEL",           "Env 2 Velocity",          F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 50, "VCO1V",             "VCO1 Velocity",           F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 51, "VCO2V",             "VCO2 Velocity",           F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 52, "VCO3V",             "VCO3 Velocity",           F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 53, "PRESSUREDEST",      "Aftertouch Destination",  I, 0, 4,      0,   "Filter",    "Filter",    "LFO" },
    { 54, "PRESSUREAMOUNT",    "VCF Aftertouch Amount",   F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 55, "AmpPressureTrim",   "Amp Aftertouch Amount",   F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 56, "V1MPressureTrim",   "VCO1 Mod Aftertouch Amount", F, -1, 1,  0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 57, "V2MPressureTrim",   "VCO2 Mod Aftertouch Amount", F, -1, 1,  0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 58, "LFORatePressureTrim", "LFO Rate Aftertouch Amount", F, -1, 1, 0,  "0.0000000", "-1.0000000", "1.0000000" },
    { 59, "vcfkeyscale",       "VCF Track Amount",        F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 60, "vcfkeyscalecentre", "VCF Filter Track Centre", I, 0, 127,    63,  "63",        "0",         "127" },

    // Left Side Panel
    { 61, "controlMode",       "Control Mode",            I, 0, 1,      0,   "Mono",      "Mono",      "Legato" },
    { 62, "assignmentMode",    "Key Assignment",          I, 0, 2,      1,   "Latest",    "Lowest",    "Highest" },
    { 63, "octaveSelect",      "Octave",                  I, 0, 4,      2,   "0",         "-2",        "2" },
    { 64, "portamentoGlobal",  "Global Portamento",       F, 0, 5,      0,   "0ms",       "0ms",       "5000ms" },
    { 65, "portamentoVCO2",    "VCO2 Portamento",         F, 0, 1,      0.5f, "0ms",      "-2500ms",   "+2500ms" },
    { 66, "vibratoRate",       "Vibrato Rate",            F, 0.1f, 12,  5,   "5Hz",       "0.1Hz",     "12Hz" },
    { 67, "vibratoAmount",     "Vibrato Amount",          F, 0, 1,      0,   "0.0000000", "0.0000000", "1.0000000" },
    { 68, "arpSyncRate",       "Arp Sync Rate",           I, 0, 13,     6,   "1/8",       "2/4",       "1/64" },
    { 69, "arpMode",           "Arp Mode",                I, 0, 7,      0,   "Play",      "Play",      "Sequence 2" },
    { 70, "arpOctaves",        "Arp Octaves",             I, -3, 3,     0,   "0",         "-3",        "+3" },
    { 71, "arpState",          "Arp State",               I, 0, 3,      0,   "Off",       "Off",       "DAW Start" },
    { 72, "arpThird",          "Arp Third",               B, 0, 1,      0,   "Off",       "Off",       "On" },
    { 73, "arpFifth",          "Arp Fifth",               B, 0, 1,      0,   "Off",       "Off",       "On" },
    { 74, "arpSwing",          "Arp Swing",               F, 0, 1,      0,   "0.0000000", "0.0000000", "1.0000000" },

    // Right Side Panel
    { 75, "bendRange",         "Bend Range",              I, 0, 48,     2,   "2",         "0",         "48" },
    { 76, "globalTune",        "Tune",                    I, 430, 450,  440, "440",       "430",       "450" },
    { 77, "reverbSize",        "Reverb Size",             F, 0, 2,      1,   "1.0000000", "0.0000000", "2.0000000" },
    { 78, "reverbDamping",     "Reverb Damping",          F, -1, 1,     0,   "0.0000000", "-1.0000000", "1.0000000" },
    { 79, "reverbDecay",       "Reverb Decay",            F, 0, 1,      0.4f, "0.4000000", "0.0000000", "1.0000000" },
    { 80, "delayTimeLeft",     "Delay Time Left",         F, 0, 1,      0.7f, "700ms",    "0ms",       "1000ms" },
    { 81, "delayTimeRight",    "Delay Time Right",        F, 0, 1,      0.7f, "700ms",    "0ms",       "1000ms" },
    { 82, "delaySyncTimeLeft", "Delay Sync Time Left",    I, 0, 13,     4,   "1/8T",      "1/32",      "4/4" },
    { 83, "delaySyncTimeRight", "Delay Sync Time Right",  I, 0, 13,     4,   "1/8T",      "1/32",      "4/4" },
    { 84, "delayHpf",          "Delay Highpass",          F, 0, 1,      0.2f, "0.2000000", "0.0000000", "1.0000000" },
    { 85, "delayFeedback",     "Delay Feedback",          F, 0, 1,      0.5f, "0.5000000", "0.0000000", "1.0000000" },
    { 86, "delaySyncToggle",   "Delay Sync",              I, 0, 1,      0,   "0",         "0",         "1" },

    // Control
    { 87, "masterVolume",      "Master Volume",           F, 0, 1,      0.5f, "-6.02 dB", "-INF dB",   "+0.00 dB" },
    { 88, "vymOnly",           "VYM Only Volume",         F, 0, 1,      0.5f, "-6.02 dB", "-INF dB",   "+0.00 dB" },
    { 89, "delayMix",          "Delay Mix",               F, 0, 1,      0,   "0 %",       "0 %",       "100 %" },
    { 90, "reverbLevel",       "Reverb Mix",              F, 0, 1,      0,   "0 %",       "0 %",       "100 %" },
}};

} // namespace vym::test
