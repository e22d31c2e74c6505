/*
 * Assembles the host parameter tree. Each group builder creates one named group and fills it with
 * parameters made by continuous, integer and toggle, which attach a ParameterFormats text
 * conversion where a value needs one. createParameterLayout nests the five groups under one top
 * group in a fixed order, which fixes the host's parameter order, and moves the whole tree into
 * the returned layout. The note-value lists are globals built at load time, while the builders
 * read ParameterIDs only when they are called.
 */
#include "ParameterLayout.h"

#include "ParameterFormats.h"
#include "ParameterIDs.h"
#include "VymParameterFloat.h"
#include "VymParameterInt.h"

namespace
{
    // Takes the list by value, reverses that copy and returns it, so the argument is left
    // untouched.
    juce::StringArray reversed (juce::StringArray texts)
    {
        std::reverse (texts.begin(), texts.end());
        return texts;
    }
} // namespace

// These get external linkage only through the extern declarations in ParameterLayout.h; without
// them a namespace-scope const would be internal to this file. They are dynamically initialised
// globals, so a global initialiser in another file must not read them.
const juce::StringArray delaySyncRates { "1/32", "1/16T", "1/16", "1/16d", "1/8T", "1/8", "1/8d",
                                         "1/4T", "1/4", "1/4d", "2/4T", "2/4", "2/4d", "4/4" };
const juce::StringArray arpSyncRates { "2/4", "2/4t", "1/4d", "1/4", "1/4t", "1/8d", "1/8",
                                       "1/8t", "1/16d", "1/16", "1/16t", "1/32", "1/48", "1/64" };
// Index 10, "1/4", is the default of both parameters that use this list.
const juce::StringArray lfoSyncRates { "16/4", "12/4", "8/4", "7/4", "6/4", "5/4", "4/4", "3/4",
                                       "2/4", "3/8", "1/4", "3/16", "1/8", "1/8T", "1/16", "1/32" };
// Initialised after lfoSyncRates because the globals of one file are built in their order of
// definition. Index 0 is "1/32" and index 15 is "16/4".
const juce::StringArray introSyncRates = reversed (lfoSyncRates);

namespace
{
    using namespace ParameterFormats;
    using Group = juce::AudioProcessorParameterGroup;
    using Parameter = juce::RangedAudioParameter;

    // Every parameter carries this same version hint in its juce::ParameterID.
    constexpr int versionHint = 1;

    std::unique_ptr<Group> makeGroup (const juce::String& groupID, const juce::String& groupName)
    {
        // The third argument is the separator the framework places between group names when a
        // parameter's group path is shown.
        return std::make_unique<Group> (groupID, groupName, " ");
    }

    std::unique_ptr<Parameter> continuous (const juce::String& parameterID, const juce::String& name,
                                           float start, float end, float defaultValue,
                                           const FloatFormat& format = {})
    {
        // The range is linear with no step or skew, and defaultValue is in plain units (0.7 on a
        // 0..1 cutoff), not normalised. The default empty format leaves both attribute functions
        // empty.
        return std::make_unique<VymParameterFloat> (juce::ParameterID { parameterID, versionHint }, name,
                                                    juce::NormalisableRange<float> (start, end),
                                                    defaultValue, format.attributes());
    }

    std::unique_ptr<Parameter> integer (const juce::String& parameterID, const juce::String& name,
                                        int minimum, int maximum, int defaultValue,
                                        const IntFormat& format = {})
    {
        // The integer parameter gets only the format's value-to-text function through its
        // attributes.
        return std::make_unique<VymParameterInt> (juce::ParameterID { parameterID, versionHint }, name,
                                                  minimum, maximum, defaultValue, format.attributes());
    }

    std::unique_ptr<Parameter> toggle (const juce::String& parameterID, const juce::String& name)
    {
        // Every toggle starts off.
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameterID, versionHint }, name, false);
    }

    std::unique_ptr<Group> frontPanel()
    {
        namespace ID = ParameterIDs;
        // Shared by the VCO2 and VCF modulation sources, so both show the same three names, while
        // VCO1 lists "Env 1" first.
        const juce::StringArray envelope2Sources { "Env 2", "VCO3", "LFO 1" };

        // Holds 27 parameters, in the order added below.
        auto group = makeGroup ("Front Panel", "Front Panel");
        group->addChild (continuous (ID::vco1frequency, "VCO1 Frequency", -24.0f, 24.0f, 0.0f));
        group->addChild (continuous (ID::vco2frequency, "VCO2 Frequency", -24.0f, 24.0f, 0.0f));
        group->addChild (continuous (ID::vco1pulse, "VCO1 Pulse Width", 0.0f, 1.0f, 0.5f, percentFormat()));
        group->addChild (continuous (ID::vco2pulse, "VCO2 Pulse Width", 0.0f, 1.0f, 0.5f, percentFormat()));
        group->addChild (continuous (ID::vco1mix, "VCO1 Mix", 0.0f, 1.0f, 0.5f, balanceFormat ("Saw", "Square")));
        group->addChild (continuous (ID::vco2mix, "VCO2 Mix", 0.0f, 1.0f, 0.5f, balanceFormat ("Saw", "Square")));
        group->addChild (continuous (ID::VCO3MX, "VCO3 Mix", 0.0f, 1.0f, 0.5f, balanceFormat ("VCO3 Wave", "Noise")));
        group->addChild (continuous (ID::vco1mod, "VCO1 Modulation", 0.0f, 1.0f, 0.5f, balanceFormat ("Frequency", "Pulse Width")));
        group->addChild (continuous (ID::vco2mod, "VCO2 Modulation", 0.0f, 1.0f, 0.5f, balanceFormat ("Frequency", "Pulse Width")));
        group->addChild (integer (ID::vco1modsource, "VCO1 Modulation Source", 0, 2, 0, listFormat ({ "Env 1", "VCO3", "LFO 1" })));
        group->addChild (integer (ID::vco2modsource, "VCO2 Modulation Source", 0, 2, 0, listFormat (envelope2Sources)));
        group->addChild (toggle (ID::oscsync, "VCO Sync"));
        // The default 0.7 shows as "5313Hz".
        group->addChild (continuous (ID::vcfcutoff, "VCF Cutoff", 0.0f, 1.0f, 0.7f, cutoffFormat()));
        group->addChild (continuous (ID::vcfresonance, "VCF Resonance", 0.0f, 1.0f, 0.0f));
        // Shown as a split such as "75/25"; ratioFormat has no reading function, so typed text
        // keeps the framework's reading.
        group->addChild (continuous (ID::vcfmode, "VCF MODE", 0.0f, 1.0f, 0.0f, ratioFormat()));
        group->addChild (integer (ID::vcfmodsource, "VCF Modulation Source", 0, 2, 0, listFormat (envelope2Sources)));
        group->addChild (continuous (ID::vcfmoddepth, "VCF Modulation Depth", 0.0f, 1.0f, 0.5f, balanceFormat ("Negative", "Positive")));
        group->addChild (toggle (ID::Bandpass, "Bandpass"));
        // Seconds with a display multiplier of 3: the attack top of 2.2 shows as "6600ms", and the
        // decay default 0.1 as "300ms".
        group->addChild (continuous (ID::env1attack, "ENV1 Attack", 0.0f, 2.2f, 0.0f, millisecondsFormat (3)));
        group->addChild (continuous (ID::env1decay, "ENV1 Decay", 0.0f, 4.5f, 0.1f, millisecondsFormat (3)));
        // A full sustain of 1.0 shows as "+0.00 dB".
        group->addChild (continuous (ID::env1sustain, "ENV1 Sustain", 0.0f, 1.0f, 1.0f, decibelFormat()));
        group->addChild (continuous (ID::env2attack, "ENV2 Attack", 0.0f, 2.2f, 0.0f, millisecondsFormat (3)));
        group->addChild (continuous (ID::env2decay, "ENV2 Decay", 0.0f, 4.5f, 0.1f, millisecondsFormat (3)));
        group->addChild (continuous (ID::env2sustain, "ENV2 Sustain", 0.0f, 1.0f, 1.0f, decibelFormat()));
        group->addChild (continuous (ID::lforate, "LFO Rate", 0.1f, 12.0f, 2.0f, hertzFormat()));
        group->addChild (toggle (ID::lfosync, "LFO Sync"));
        // The default index 10 shows "1/4".
        group->addChild (integer (ID::LFOSYNCRATE, "LFO Sync Rate", 0, 15, 10, listFormat (lfoSyncRates)));
        return group;
    }

    std::unique_ptr<Group> rearPanelSources()
    {
        namespace ID = ParameterIDs;

        // Holds 14 source parameters; the 20 modulation parameters are appended to the same group
        // by addRearPanelModulation.
        auto group = makeGroup ("Rear Panel", "Rear Panel");
        group->addChild (continuous (ID::VCO3FQ, "VCO3 Frequency", -24.0f, 24.0f, 0.0f));
        group->addChild (integer (ID::VCO3WAVEOUT, "VCO3 Wave Shape", 0, 2, 0, listFormat ({ "Saw", "Sine", "Square" })));
        group->addChild (integer (ID::VCO3EXT, "VCO3 Modulation Source", 0, 1, 0, listFormat ({ "Wave", "Noise" })));
        // The default 1 is "Nil", the middle entry.
        group->addChild (integer (ID::VCO3ENVSOURCE, "VCO3 Envelope Source", 0, 2, 1, listFormat ({ "Env 1", "Nil", "Env 2" })));
        group->addChild (integer (ID::VCO3LFOMODE, "VCO3 LFO Rate", 0, 2, 0, listFormat ({ "Off", "On", "Sync" })));
        group->addChild (toggle (ID::VCO3Retrigger, "VCO3 Retrigger"));
        // Continuous 0..10 seconds, shown up to "10000ms". The integer VCO3SYNCINTRO below has the
        // same display name, and only the identifiers differ.
        group->addChild (continuous (ID::VCO3Intro, "VCO3 Intro", 0.0f, 10.0f, 0.0f, millisecondsFormat (1)));
        // The default 0 shows introSyncRates[0], "1/32"; LFOSYNCINTRO below works the same way.
        group->addChild (integer (ID::VCO3SYNCINTRO, "VCO3 Intro", 0, 15, 0, listFormat (introSyncRates)));
        group->addChild (integer (ID::VCO3SYNCFREQ, "LFO Sync Frequency", 0, 15, 10, listFormat (lfoSyncRates)));
        group->addChild (continuous (ID::VCO3LFOFREQ, "LFO Frequency", 0.1f, 12.0f, 2.0f, hertzFormat()));
        group->addChild (integer (ID::LFOWV, "LFO Shape", 0, 5, 0,
                                  listFormat ({ "Triangle", "Sine", "Ramp", "Half Square", "Square", "Noise" })));
        group->addChild (toggle (ID::LFORetrigger, "LFO Retrigger"));
        // Shares the display name "LFO Intro" with the integer LFOSYNCINTRO that follows.
        group->addChild (continuous (ID::LFOINT, "LFO Intro", 0.0f, 10.0f, 0.0f, millisecondsFormat (1)));
        group->addChild (integer (ID::LFOSYNCINTRO, "LFO Intro", 0, 15, 0, listFormat (introSyncRates)));
        return group;
    }

    void addRearPanelModulation (Group& group)
    {
        namespace ID = ParameterIDs;
        // A bipolar amount from -1 to 1 centred on 0, built with the empty format; most of this
        // group's entries are made this way.
        const auto amount = [] (const juce::String& parameterID, const juce::String& name)
        {
            return continuous (parameterID, name, -1.0f, 1.0f, 0.0f);
        };

        group.addChild (amount (ID::vcfvelocity, "Filter Cutoff Velocity"));
        // A continuous 0..17 value with default 9 and no format.
        group.addChild (continuous (ID::VCFVELFUNC, "Filter Cutoff Velocity Function", 0.0f, 17.0f, 9.0f));
        group.addChild (amount (ID::VCFMODEVEL, "Filter Mode Velocity"));
        group.addChild (amount (ID::VCFRESVEL, "Filter Resonance Velocity"));
        group.addChild (amount (ID::VCO1MODVEL, "VCO1 Mod Velocity"));
        group.addChild (amount (ID::VCO2MODVEL, "VCO2 Mod Velocity"));
        group.addChild (amount (ID::AmpVelocity, "Amp Velocity"));
        group.addChild (amount (ID::ENV1VEL, "Env 1 Velocity"));
        group.addChild (amount (ID::ENV2VEL, "Env 2 Velocity"));
        group.addChild (amount (ID::VCO1V, "VCO1 Velocity"));
        group.addChild (amount (ID::VCO2V, "VCO2 Velocity"));
        group.addChild (amount (ID::VCO3V, "VCO3 Velocity"));
        // The only integer list in this part; values 0..4 index the five destination names.
        group.addChild (integer (ID::PRESSUREDEST, "Aftertouch Destination", 0, 4, 0,
                                 listFormat ({ "Filter", "Amplitude", "Modulation 1", "Modulation 2", "LFO" })));
        group.addChild (amount (ID::PRESSUREAMOUNT, "VCF Aftertouch Amount"));
        group.addChild (amount (ID::AmpPressureTrim, "Amp Aftertouch Amount"));
        group.addChild (amount (ID::V1MPressureTrim, "VCO1 Mod Aftertouch Amount"));
        group.addChild (amount (ID::V2MPressureTrim, "VCO2 Mod Aftertouch Amount"));
        group.addChild (amount (ID::LFORatePressureTrim, "LFO Rate Aftertouch Amount"));
        group.addChild (amount (ID::vcfkeyscale, "VCF Track Amount"));
        // An integer with no list, 0..127 with default 63, added last in the rear group.
        group.addChild (integer (ID::vcfkeyscalecentre, "VCF Filter Track Centre", 0, 127, 63));
    }

    std::unique_ptr<Group> rearPanel()
    {
        // The sources come first and the modulation entries are appended after them, which fixes
        // the order of the rear group's children.
        auto group = rearPanelSources();
        addRearPanelModulation (*group);
        return group;
    }

    std::unique_ptr<Group> leftSidePanel()
    {
        namespace ID = ParameterIDs;

        // Holds 14 parameters.
        auto group = makeGroup ("Left Side Panel", "Left Side Panel");
        group->addChild (integer (ID::controlMode, "Control Mode", 0, 1, 0, listFormat ({ "Mono", "Legato" })));
        // The default 1 is "Latest".
        group->addChild (integer (ID::assignmentMode, "Key Assignment", 0, 2, 1, listFormat ({ "Lowest", "Latest", "Highest" })));
        // The default index 2 is "0", the middle of the five octave texts.
        group->addChild (integer (ID::octaveSelect, "Octave", 0, 4, 2, listFormat ({ "-2", "-1", "0", "1", "2" })));
        group->addChild (continuous (ID::portamentoGlobal, "Global Portamento", 0.0f, 5.0f, 0.0f, millisecondsFormat (1)));
        // The default 0.5 is the centre of the glide curve and shows "0ms".
        group->addChild (continuous (ID::portamentoVCO2, "VCO2 Portamento", 0.0f, 1.0f, 0.5f, glideOffsetFormat()));
        group->addChild (continuous (ID::vibratoRate, "Vibrato Rate", 0.1f, 12.0f, 5.0f, hertzFormat()));
        group->addChild (continuous (ID::vibratoAmount, "Vibrato Amount", 0.0f, 1.0f, 0.0f));
        // The default 6 shows "1/8".
        group->addChild (integer (ID::arpSyncRate, "Arp Sync Rate", 0, 13, 6, listFormat (arpSyncRates)));
        group->addChild (integer (ID::arpMode, "Arp Mode", 0, 7, 0,
                                  listFormat ({ "Play", "Up", "Down", "Up Down", "Up & Down", "Random", "Sequence 1", "Sequence 2" })));
        // The range starts at -3, which offsetListFormat maps to the first entry, so the default 0
        // shows "0".
        group->addChild (integer (ID::arpOctaves, "Arp Octaves", -3, 3, 0,
                                  offsetListFormat ({ "-3", "-2", "-1", "0", "+1", "+2", "+3" })));
        group->addChild (integer (ID::arpState, "Arp State", 0, 3, 0, listFormat ({ "Off", "On", "Hold", "DAW Start" })));
        group->addChild (toggle (ID::arpThird, "Arp Third"));
        group->addChild (toggle (ID::arpFifth, "Arp Fifth"));
        group->addChild (continuous (ID::arpSwing, "Arp Swing", 0.0f, 1.0f, 0.0f));
        return group;
    }

    std::unique_ptr<Group> rightSidePanel()
    {
        namespace ID = ParameterIDs;

        // Holds 12 parameters.
        auto group = makeGroup ("Right Side Panel", "Right Side Panel");
        // Integers without a format: bendRange is 0..48 with default 2, and globalTune is 430..450
        // with default 440.
        group->addChild (integer (ID::bendRange, "Bend Range", 0, 48, 2));
        group->addChild (integer (ID::globalTune, "Tune", 430, 450, 440));
        group->addChild (continuous (ID::reverbSize, "Reverb Size", 0.0f, 2.0f, 1.0f));
        group->addChild (continuous (ID::reverbDamping, "Reverb Damping", -1.0f, 1.0f, 0.0f));
        group->addChild (continuous (ID::reverbDecay, "Reverb Decay", 0.0f, 1.0f, 0.4f));
        // Seconds from 0 to 1 with multiplier 1, so the default 0.7 shows "700ms".
        group->addChild (continuous (ID::delayTimeLeft, "Delay Time Left", 0.0f, 1.0f, 0.7f, millisecondsFormat (1)));
        group->addChild (continuous (ID::delayTimeRight, "Delay Time Right", 0.0f, 1.0f, 0.7f, millisecondsFormat (1)));
        // The default 4 shows "1/8T".
        group->addChild (integer (ID::delaySyncTimeLeft, "Delay Sync Time Left", 0, 13, 4, listFormat (delaySyncRates)));
        group->addChild (integer (ID::delaySyncTimeRight, "Delay Sync Time Right", 0, 13, 4, listFormat (delaySyncRates)));
        group->addChild (continuous (ID::delayHpf, "Delay Highpass", 0.0f, 1.0f, 0.2f));
        group->addChild (continuous (ID::delayFeedback, "Delay Feedback", 0.0f, 1.0f, 0.5f));
        // Built as an integer 0..1, so it is a different parameter type from the bool toggles made
        // by toggle.
        group->addChild (integer (ID::delaySyncToggle, "Delay Sync", 0, 1, 0));
        return group;
    }

    std::unique_ptr<Group> controlGroup (bool standaloneMode)
    {
        namespace ID = ParameterIDs;

        // The group ID is "Control Group" and the shown name is "Control"; it holds four
        // parameters, plus bpm in standalone mode.
        auto group = makeGroup ("Control Group", "Control");
        // The default 0.5 shows as "-6.02 dB".
        group->addChild (continuous (ID::masterVolume, "Master Volume", 0.0f, 1.0f, 0.5f, decibelFormat()));
        group->addChild (continuous (ID::vymOnly, "VYM Only Volume", 0.0f, 1.0f, 0.5f, decibelFormat()));
        group->addChild (continuous (ID::delayMix, "Delay Mix", 0.0f, 1.0f, 0.0f, percentFormat()));
        group->addChild (continuous (ID::reverbLevel, "Reverb Mix", 0.0f, 1.0f, 0.0f, percentFormat()));

        // The standalone application has no host tempo, so it brings its own.
        if (standaloneMode)
            group->addChild (integer (ID::bpm, "BPM", 30, 360, 120));

        return group;
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (bool standaloneMode)
{
    // Both the ID and the name of the top group are "VYM". Its children are added in the order
    // that fixes the host's parameter indices: 27 front, 34 rear, 14 left, 12 right, then the
    // control group.
    auto top = makeGroup ("VYM", "VYM");
    top->addChild (frontPanel());
    top->addChild (rearPanel());
    top->addChild (leftSidePanel());
    top->addChild (rightSidePanel());
    top->addChild (controlGroup (standaloneMode));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The layout takes ownership of the whole group tree.
    layout.add (std::move (top));
    return layout;
}
