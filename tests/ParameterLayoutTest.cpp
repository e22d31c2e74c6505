/*
 * Checks the instrument's parameter layout through a small host processor, built in plugin mode
 * (false) or standalone mode (true). The host owns a value-tree state built from that layout. A
 * static table lists every host parameter in index order with its ID spelling, name, kind, plain
 * range and plain default. The tests walk that table against the host's parameter list, group tree
 * and text conversions. kindOf turns each parameter's dynamic type into a Kind so it can be
 * compared with the table. Standalone mode is expected to append one tempo parameter after the
 * plugin's 91 without moving any of them.
 */
#include "core/ParameterIDs.h"
#include "core/ParameterLayout.h"

#include "ParameterHostProcessor.h"

#include <gtest/gtest.h>

namespace
{
    /** The least processor that can own a value-tree state of the instrument's layout. */
    class ParameterHost : public vym::test::ParameterHostProcessor
    {
    public:
        // Each test builds its own host, so every parameter starts at its default; the flag is
        // passed straight to createParameterLayout.
        explicit ParameterHost (bool standaloneMode)
            : ParameterHostProcessor (createParameterLayout (standaloneMode))
        {
        }

        // Throws instead of returning null, so a missing ID fails only the current test with the
        // ID in the message rather than crashing on a dereference.
        juce::RangedAudioParameter& parameter (const juce::String& parameterID)
        {
            // Returns null for an unknown ID; the test for identifiers that are not host
            // parameters calls this directly because of that.
            auto* found = state.getParameter (parameterID);

            if (found == nullptr)
                throw std::runtime_error (("no parameter " + parameterID).toStdString());

            return *found;
        }
    };

    // kindOf maps AudioParameterFloat to continuous, AudioParameterInt to integer and
    // AudioParameterBool to toggle.
    enum class Kind { continuous, integer, toggle };

    // One expected host parameter; its position in the table is its expected parameter index.
    struct Row
    {
        // The ParameterIDs constant; it is compared with text so that a misspelt constant is
        // caught.
        juce::String parameterID;
        // The literal spelling of the ID, expected from getParameterID and used in failure
        // messages.
        const char* text;
        // The name expected from getName with a generous length, so nothing is cut.
        const char* name;
        Kind kind;
        // start and end are plain range bounds compared exactly, so they are written as the same
        // float literals the layout is expected to use, such as 2.2f.
        float start;
        float end;
        // In plain units: for lforate (0.1 to 12) the default of 2 is compared after converting
        // the normalised default back.
        float defaultValue;
    };

    // The blank lines in the table split it into runs of 27, 34, 14, 12 and 4 rows, matching the
    // five groups checked in GroupTreeNamesAndOrder.
    const std::vector<Row>& hostParameters()
    {
        namespace ID = ParameterIDs;
        using enum Kind;

        // Static, so the table is built once and the returned reference stays valid for all tests.
        static const std::vector<Row> rows {
            { ID::vco1frequency, "vco1frequency", "VCO1 Frequency", continuous, -24, 24, 0 },
            { ID::vco2frequency, "vco2frequency", "VCO2 Frequency", continuous, -24, 24, 0 },
            { ID::vco1pulse, "vco1pulse", "VCO1 Pulse Width", continuous, 0, 1, 0.5f },
            { ID::vco2pulse, "vco2pulse", "VCO2 Pulse Width", continuous, 0, 1, 0.5f },
            { ID::vco1mix, "vco1mix", "VCO1 Mix", continuous, 0, 1, 0.5f },
            { ID::vco2mix, "vco2mix", "VCO2 Mix", continuous, 0, 1, 0.5f },
            { ID::VCO3MX, "VCO3MX", "VCO3 Mix", continuous, 0, 1, 0.5f },
            { ID::vco1mod, "vco1mod", "VCO1 Modulation", continuous, 0, 1, 0.5f },
            { ID::vco2mod, "vco2mod", "VCO2 Modulation", continuous, 0, 1, 0.5f },
            { ID::vco1modsource, "vco1modsource", "VCO1 Modulation Source", integer, 0, 2, 0 },
            { ID::vco2modsource, "vco2modsource", "VCO2 Modulation Source", integer, 0, 2, 0 },
            { ID::oscsync, "oscsync", "VCO Sync", toggle, 0, 1, 0 },
            { ID::vcfcutoff, "vcfcutoff", "VCF Cutoff", continuous, 0, 1, 0.7f },
            { ID::vcfresonance, "vcfresonance", "VCF Resonance", continuous, 0, 1, 0 },
            { ID::vcfmode, "vcfmode", "VCF MODE", continuous, 0, 1, 0 },
            { ID::vcfmodsource, "vcfmodsource", "VCF Modulation Source", integer, 0, 2, 0 },
            { ID::vcfmoddepth, "vcfmoddepth", "VCF Modulation Depth", continuous, 0, 1, 0.5f },
            { ID::Bandpass, "Bandpass", "Bandpass", toggle, 0, 1, 0 },
            { ID::env1attack, "env1attack", "ENV1 Attack", continuous, 0, 2.2f, 0 },
            { ID::env1decay, "env1decay", "ENV1 Decay", continuous, 0, 4.5f, 0.1f },
            { ID::env1sustain, "env1sustain", "ENV1 Sustain", continuous, 0, 1, 1 },
            { ID::env2attack, "env2attack", "ENV2 Attack", continuous, 0, 2.2f, 0 },
            { ID::env2decay, "env2decay", "ENV2 Decay", continuous, 0, 4.5f, 0.1f },
            { ID::env2sustain, "env2sustain", "ENV2 Sustain", continuous, 0, 1, 1 },
            { ID::lforate, "lforate", "LFO Rate", continuous, 0.1f, 12, 2 },
            { ID::lfosync, "lfosync", "LFO Sync", toggle, 0, 1, 0 },
            { ID::LFOSYNCRATE, "LFOSYNCRATE", "LFO Sync Rate", integer, 0, 15, 10 },

            { ID::VCO3FQ, "VCO3FQ", "VCO3 Frequency", continuous, -24, 24, 0 },
            { ID::VCO3WAVEOUT, "VCO3WAVEOUT", "VCO3 Wave Shape", integer, 0, 2, 0 },
            { ID::VCO3EXT, "VCO3EXT", "VCO3 Modulation Source", integer, 0, 1, 0 },
            { ID::VCO3ENVSOURCE, "VCO3ENVSOURCE", "VCO3 Envelope Source", integer, 0, 2, 1 },
            { ID::VCO3LFOMODE, "VCO3LFOMODE", "VCO3 LFO Rate", integer, 0, 2, 0 },
            { ID::VCO3Retrigger, "VCO3Retrigger", "VCO3 Retrigger", toggle, 0, 1, 0 },
            { ID::VCO3Intro, "VCO3Intro", "VCO3 Intro", continuous, 0, 10, 0 },
            { ID::VCO3SYNCINTRO, "VCO3SYNCINTRO", "VCO3 Intro", integer, 0, 15, 0 },
            { ID::VCO3SYNCFREQ, "VCO3SYNCFREQ", "LFO Sync Frequency", integer, 0, 15, 10 },
            { ID::VCO3LFOFREQ, "VCO3LFOFREQ", "LFO Frequency", continuous, 0.1f, 12, 2 },
            { ID::LFOWV, "LFOWV", "LFO Shape", integer, 0, 5, 0 },
            { ID::LFORetrigger, "LFORetrigger", "LFO Retrigger", toggle, 0, 1, 0 },
            { ID::LFOINT, "LFOINT", "LFO Intro", continuous, 0, 10, 0 },
            { ID::LFOSYNCINTRO, "LFOSYNCINTRO", "LFO Intro", integer, 0, 15, 0 },
            { ID::vcfvelocity, "vcfvelocity", "Filter Cutoff Velocity", continuous, -1, 1, 0 },
            { ID::VCFVELFUNC, "VCFVELFUNC", "Filter Cutoff Velocity Function", continuous, 0, 17, 9 },
            { ID::VCFMODEVEL, "VCFMODEVEL", "Filter Mode Velocity", continuous, -1, 1, 0 },
            { ID::VCFRESVEL, "VCFRESVEL", "Filter Resonance Velocity", continuous, -1, 1, 0 },
            { ID::VCO1MODVEL, "VCO1MODVEL", "VCO1 Mod Velocity", continuous, -1, 1, 0 },
            { ID::VCO2MODVEL, "VCO2MODVEL", "VCO2 Mod Velocity", continuous, -1, 1, 0 },
            { ID::AmpVelocity, "AmpVelocity", "Amp Velocity", continuous, -1, 1, 0 },
            { ID::ENV1VEL, "ENV1VEL", "Env 1 Velocity", continuous, -1, 1, 0 },
            { ID::ENV2VEL, "ENV2VEL", "Env 2 Velocity", continuous, -1, 1, 0 },
            { ID::VCO1V, "VCO1V", "VCO1 Velocity", continuous, -1, 1, 0 },
            { ID::VCO2V, "VCO2V", "VCO2 Velocity", continuous, -1, 1, 0 },
            { ID::VCO3V, "VCO3V", "VCO3 Velocity", continuous, -1, 1, 0 },
            { ID::PRESSUREDEST, "PRESSUREDEST", "Aftertouch Destination", integer, 0, 4, 0 },
            { ID::PRESSUREAMOUNT, "PRESSUREAMOUNT", "VCF Aftertouch Amount", continuous, -1, 1, 0 },
            { ID::AmpPressureTrim, "AmpPressureTrim", "Amp Aftertouch Amount", continuous, -1, 1, 0 },
            { ID::V1MPressureTrim, "V1MPressureTrim", "VCO1 Mod Aftertouch Amount", continuous, -1, 1, 0 },
            { ID::V2MPressureTrim, "V2MPressureTrim", "VCO2 Mod Aftertouch Amount", continuous, -1, 1, 0 },
            { ID::LFORatePressureTrim, "LFORatePressureTrim", "LFO Rate Aftertouch Amount", continuous, -1, 1, 0 },
            { ID::vcfkeyscale, "vcfkeyscale", "VCF Track Amount", continuous, -1, 1, 0 },
            { ID::vcfkeyscalecentre, "vcfkeyscalecentre", "VCF Filter Track Centre", integer, 0, 127, 63 },

            { ID::controlMode, "controlMode", "Control Mode", integer, 0, 1, 0 },
            { ID::assignmentMode, "assignmentMode", "Key Assignment", integer, 0, 2, 1 },
            { ID::octaveSelect, "octaveSelect", "Octave", integer, 0, 4, 2 },
            { ID::portamentoGlobal, "portamentoGlobal", "Global Portamento", continuous, 0, 5, 0 },
            { ID::portamentoVCO2, "portamentoVCO2", "VCO2 Portamento", continuous, 0, 1, 0.5f },
            { ID::vibratoRate, "vibratoRate", "Vibrato Rate", continuous, 0.1f, 12, 5 },
            { ID::vibratoAmount, "vibratoAmount", "Vibrato Amount", continuous, 0, 1, 0 },
            { ID::arpSyncRate, "arpSyncRate", "Arp Sync Rate", integer, 0, 13, 6 },
            { ID::arpMode, "arpMode", "Arp Mode", integer, 0, 7, 0 },
            { ID::arpOctaves, "arpOctaves", "Arp Octaves", integer, -3, 3, 0 },
            { ID::arpState, "arpState", "Arp State", integer, 0, 3, 0 },
            { ID::arpThird, "arpThird", "Arp Third", toggle, 0, 1, 0 },
            { ID::arpFifth, "arpFifth", "Arp Fifth", toggle, 0, 1, 0 },
            { ID::arpSwing, "arpSwing", "Arp Swing", continuous, 0, 1, 0 },

            { ID::bendRange, "bendRange", "Bend Range", integer, 0, 48, 2 },
            { ID::globalTune, "globalTune", "Tune", integer, 430, 450, 440 },
            { ID::reverbSize, "reverbSize", "Reverb Size", continuous, 0, 2, 1 },
            { ID::reverbDamping, "reverbDamping", "Reverb Damping", continuous, -1, 1, 0 },
            { ID::reverbDecay, "reverbDecay", "Reverb Decay", continuous, 0, 1, 0.4f },
            { ID::delayTimeLeft, "delayTimeLeft", "Delay Time Left", continuous, 0, 1, 0.7f },
            { ID::delayTimeRight, "delayTimeRight", "Delay Time Right", continuous, 0, 1, 0.7f },
            { ID::delaySyncTimeLeft, "delaySyncTimeLeft", "Delay Sync Time Left", integer, 0, 13, 4 },
            { ID::delaySyncTimeRight, "delaySyncTimeRight", "Delay Sync Time Right", integer, 0, 13, 4 },
            { ID::delayHpf, "delayHpf", "Delay Highpass", continuous, 0, 1, 0.2f },
            { ID::delayFeedback, "delayFeedback", "Delay Feedback", continuous, 0, 1, 0.5f },
            { ID::delaySyncToggle, "delaySyncToggle", "Delay Sync", integer, 0, 1, 0 },

            { ID::masterVolume, "masterVolume", "Master Volume", continuous, 0, 1, 0.5f },
            { ID::vymOnly, "vymOnly", "VYM Only Volume", continuous, 0, 1, 0.5f },
            { ID::delayMix, "delayMix", "Delay Mix", continuous, 0, 1, 0 },
            { ID::reverbLevel, "reverbLevel", "Reverb Mix", continuous, 0, 1, 0 },
        };

        return rows;
    }

    // Float is tried before int. Anything that is neither records a failure unless it is a bool,
    // and is still reported as toggle.
    Kind kindOf (juce::AudioProcessorParameter* parameter)
    {
        if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
            return Kind::continuous;

        if (dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr)
            return Kind::integer;

        EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
        return Kind::toggle;
    }

    juce::String currentText (juce::RangedAudioParameter& parameter)
    {
        // JUCE's parameter classes cut the text only for a length above zero, so 0 returns the
        // whole text for the current normalised value.
        return parameter.getText (parameter.getValue(), 0);
    }
} // namespace

// Compares each host parameter with the table row at the same index.
TEST (ParameterLayout, PluginBuildHasTheParametersInHostOrder)
{
    ParameterHost host (false);
    const auto& parameters = host.getParameters();
    const auto& rows = hostParameters();
    // Both sizes are asserted first, so the loop can index rows without running past either list.
    ASSERT_EQ (parameters.size(), 91);
    ASSERT_EQ (rows.size(), 91u);

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& row = rows[(size_t) index];
        // getParameters yields the base parameter type; the ranged type is needed for the ID,
        // range and default.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);
        // Adds the row's ID to every failure reported in this iteration.
        SCOPED_TRACE (row.text);

        EXPECT_EQ (row.parameterID, row.text);
        EXPECT_EQ (parameter->getParameterIndex(), index);
        EXPECT_EQ (parameter->getParameterID(), row.text);
        // Every parameter is expected to carry version hint 1.
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (kindOf (parameter), row.kind);
        EXPECT_EQ (parameter->getNormalisableRange().start, row.start);
        EXPECT_EQ (parameter->getNormalisableRange().end, row.end);
        // Compared with a tolerance because normalising and then denormalising can drift in the
        // last bits. For lforate, 2 normalises to 1.9/11.9, about 0.1597, and back.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue, 1.0e-6f);
        // A fresh host has moved no parameter, so the current value still equals the default.
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue());
        // Lookup by ID must reach the same object as lookup by index.
        EXPECT_EQ (&host.parameter (row.parameterID), parameter);
    }
}

// Continuous parameters must have no step interval, a skew of 1 (linear) and no symmetric skew;
// integer and toggle rows are skipped.
TEST (ParameterLayout, ContinuousRangesAreLinearWithoutSteps)
{
    ParameterHost host (false);

    for (const auto& row : hostParameters())
    {
        if (row.kind != Kind::continuous)
            continue;

        const auto& range = host.parameter (row.parameterID).getNormalisableRange();
        EXPECT_EQ (range.interval, 0.0f) << row.text;
        EXPECT_EQ (range.skew, 1.0f) << row.text;
        EXPECT_FALSE (range.symmetricSkew) << row.text;
    }
}

TEST (ParameterLayout, GroupTreeNamesAndOrder)
{
    ParameterHost host (false);
    const auto& tree = host.getParameterTree();
    // false asks for direct children only. The tree must hold exactly one top group, with every
    // parameter inside its subgroups.
    const auto topGroups = tree.getSubgroups (false);
    ASSERT_EQ (topGroups.size(), 1);

    const auto* top = topGroups.getFirst();
    EXPECT_EQ (top->getID(), "VYM");
    EXPECT_EQ (top->getName(), "VYM");
    EXPECT_EQ (top->getSeparator(), " ");
    EXPECT_TRUE (top->getParameters (false).isEmpty());

    // The runs abut: 0+27=27, 27+34=61, 61+14=75, 75+12=87, and 87+4=91 is the plugin's parameter
    // count. The last index is firstIndex+count-1, for example 27+34-1=60 for the Rear Panel.
    struct Expected { const char* groupID; const char* name; int firstIndex; int count; };
    const Expected expected[] {
        { "Front Panel", "Front Panel", 0, 27 },
        { "Rear Panel", "Rear Panel", 27, 34 },
        { "Left Side Panel", "Left Side Panel", 61, 14 },
        { "Right Side Panel", "Right Side Panel", 75, 12 },
        { "Control Group", "Control", 87, 4 },
    };

    const auto groups = top->getSubgroups (false);
    // std::size gives an unsigned count, cast here to match the array's int size.
    ASSERT_EQ (groups.size(), (int) std::size (expected));

    for (int g = 0; g < groups.size(); ++g)
    {
        const auto& want = expected[g];
        const auto* group = groups[g];
        EXPECT_EQ (group->getID(), want.groupID);
        EXPECT_EQ (group->getName(), want.name);
        EXPECT_EQ (group->getSeparator(), " ");
        // The group tree is two levels deep: no group below the top one has subgroups.
        EXPECT_TRUE (group->getSubgroups (false).isEmpty());

        const auto parameters = group->getParameters (false);
        ASSERT_EQ (parameters.size(), want.count) << want.groupID;
        EXPECT_EQ (parameters.getFirst()->getParameterIndex(), want.firstIndex) << want.groupID;
        EXPECT_EQ (parameters.getLast()->getParameterIndex(), want.firstIndex + want.count - 1) << want.groupID;
    }
}

TEST (ParameterLayout, StandaloneAddsBpmLastInTheControlGroup)
{
    // Standalone mode adds one parameter, bpm, at index 91 as an integer from 30 to 360 showing
    // 120 by default.
    ParameterHost host (true);
    ASSERT_EQ (host.getParameters().size(), 92);

    auto& bpm = host.parameter (ParameterIDs::bpm);
    EXPECT_EQ (bpm.getParameterIndex(), 91);
    EXPECT_EQ (bpm.getName (100), "BPM");
    EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (&bpm), nullptr);
    EXPECT_EQ (bpm.getNormalisableRange().start, 30.0f);
    EXPECT_EQ (bpm.getNormalisableRange().end, 360.0f);
    EXPECT_EQ (currentText (bpm), "120");
    // The last group returned for bpm is expected to be the Control Group.
    EXPECT_EQ (host.getParameterTree().getGroupsForParameter (&bpm).getLast()->getID(), "Control Group");

    // Every whole tempo shows itself (the framework's truncation would show 116 for 117).
    for (int tempo = 30; tempo <= 360; ++tempo)
    {
        // For example, 117 normalises to 87/330 and must read back as exactly "117".
        bpm.setValueNotifyingHost (bpm.convertTo0to1 (static_cast<float> (tempo)));
        // ASSERT stops at the first tempo whose text differs, instead of reporting every later
        // one.
        ASSERT_EQ (currentText (bpm), juce::String (tempo));
    }

    // Every parameter shared by both modes must keep the same index, so standalone mode only
    // appends.
    ParameterHost plugin (false);

    for (const auto& row : hostParameters())
        EXPECT_EQ (host.parameter (row.parameterID).getParameterIndex(), plugin.parameter (row.parameterID).getParameterIndex());
}

// Covers IDs that exist in ParameterIDs but are not host parameters, plus "VCO3fq" and "BANDPASS",
// which differ from real IDs only in letter case. The test expects lookup to match case exactly.
TEST (ParameterLayout, IdentifiersThatAreNotHostParametersFindNothing)
{
    ParameterHost plugin (false);
    ParameterHost standalone (true);

    for (const auto& parameterID : { ParameterIDs::arpSeq1Midi, ParameterIDs::arpSeq2Midi, ParameterIDs::arpSeq1Notes,
                                     ParameterIDs::arpSeq2Notes, ParameterIDs::deactivated, ParameterIDs::vintage,
                                     ParameterIDs::reverbPreset, ParameterIDs::arpRate, ParameterIDs::VCFKEYFUNC,
                                     juce::String ("VCO3fq"), juce::String ("BANDPASS") })
    {
        // Queries the state directly because host.parameter would throw for these IDs.
        EXPECT_EQ (plugin.state.getParameter (parameterID), nullptr) << parameterID;
        EXPECT_EQ (standalone.state.getParameter (parameterID), nullptr) << parameterID;
    }

    // bpm exists only in the standalone layout.
    EXPECT_EQ (plugin.state.getParameter (ParameterIDs::bpm), nullptr);
}

// Text of each listed parameter at its default. For example, masterVolume's 0.5 is 20·log10(0.5) ≈
// -6.02 dB, env1sustain's 1 is +0.00 dB and vco1pulse's 0.5 is 50 %.
TEST (ParameterLayout, DefaultsShowAsText)
{
    ParameterHost host (false);

    struct Case { const char* parameterID; const char* text; };
    const Case cases[] {
        { "vcfcutoff", "5313Hz" },
        { "masterVolume", "-6.02 dB" },
        { "vymOnly", "-6.02 dB" },
        { "env1sustain", "+0.00 dB" },
        { "vco1mix", "Off" },
        { "portamentoVCO2", "0ms" },
        { "vcfmode", "100/0" },
        { "env1decay", "300ms" },
        { "env1attack", "0ms" },
        { "delayTimeLeft", "700ms" },
        { "delayMix", "0 %" },
        { "vco1pulse", "50 %" },
        { "lforate", "2Hz" },
        { "vibratoRate", "5Hz" },
        { "assignmentMode", "Latest" },
        { "VCO3ENVSOURCE", "Nil" },
        { "arpSyncRate", "1/8" },
        { "delaySyncTimeLeft", "1/8T" },
        { "LFOSYNCRATE", "1/4" },
        { "VCO3SYNCFREQ", "1/4" },
        { "VCO3SYNCINTRO", "1/32" },
        { "LFOSYNCINTRO", "1/32" },
        { "octaveSelect", "0" },
        { "arpOctaves", "0" },
        { "arpMode", "Play" },
        { "vcfkeyscalecentre", "63" },
        { "globalTune", "440" },
        { "bendRange", "2" },
        { "delaySyncToggle", "0" },
        { "oscsync", "Off" },
    };

    // Each lookup reads the fresh host's default value.
    for (const auto& c : cases)
        EXPECT_EQ (currentText (host.parameter (c.parameterID)), c.text) << c.parameterID;
}

// Checks chosen values against exact texts, then requires non-empty text for every whole value of
// every integer parameter.
TEST (ParameterLayout, EveryIntegerValueHasItsText)
{
    ParameterHost host (false);

    struct Case { const char* parameterID; int value; const char* text; };
    const Case cases[] {
        { "arpOctaves", -3, "-3" },
        { "arpOctaves", 1, "+1" },
        { "arpOctaves", 3, "+3" },
        { "arpMode", 4, "Up & Down" },
        { "arpMode", 7, "Sequence 2" },
        { "LFOWV", 5, "Noise" },
        { "PRESSUREDEST", 4, "LFO" },
        { "vco1modsource", 0, "Env 1" },
        { "vco2modsource", 0, "Env 2" },
        { "vcfmodsource", 2, "LFO 1" },
        { "VCO3LFOMODE", 2, "Sync" },
        { "arpState", 3, "DAW Start" },
        { "delaySyncTimeRight", 13, "4/4" },
        { "arpSyncRate", 13, "1/64" },
        { "VCO3SYNCFREQ", 15, "1/32" },
        { "LFOSYNCINTRO", 15, "16/4" },
        { "delaySyncToggle", 1, "1" },
        { "globalTune", 430, "430" },
    };

    for (const auto& c : cases)
    {
        auto& parameter = host.parameter (c.parameterID);
        // The plain value is normalised before getText. For arpOctaves (-3 to 3), 1 becomes 4/6
        // and must show "+1".
        EXPECT_EQ (parameter.getText (parameter.convertTo0to1 ((float) c.value), 0), c.text) << c.parameterID;
    }

    for (const auto& row : hostParameters())
    {
        if (row.kind != Kind::integer)
            continue;

        auto& parameter = host.parameter (row.parameterID);

        // Both bounds are included, so vcfkeyscalecentre checks 128 values and globalTune checks
        // 21.
        for (auto value = (int) row.start; value <= (int) row.end; ++value)
            EXPECT_FALSE (parameter.getText (parameter.convertTo0to1 ((float) value), 0).isEmpty()) << row.text << " " << value;
    }
}

// The list sizes fit the integer ranges that show them: 14 for 0 to 13 and 16 for 0 to 15. Texts
// elsewhere in this file match these lists by index. arpSyncRate's default 6 gives "1/8",
// delaySyncTimeLeft's 4 gives "1/8T", LFOSYNCRATE's 10 gives "1/4", and LFOSYNCINTRO at 15 gives
// "16/4".
TEST (ParameterLayout, NoteValueLists)
{
    EXPECT_EQ (delaySyncRates.size(), 14);
    EXPECT_EQ (arpSyncRates.size(), 14);
    EXPECT_EQ (lfoSyncRates.size(), 16);
    ASSERT_EQ (introSyncRates.size(), 16);

    EXPECT_EQ (delaySyncRates.joinIntoString (" "), "1/32 1/16T 1/16 1/16d 1/8T 1/8 1/8d 1/4T 1/4 1/4d 2/4T 2/4 2/4d 4/4");
    EXPECT_EQ (arpSyncRates.joinIntoString (" "), "2/4 2/4t 1/4d 1/4 1/4t 1/8d 1/8 1/8t 1/16d 1/16 1/16t 1/32 1/48 1/64");
    EXPECT_EQ (lfoSyncRates.joinIntoString (" "), "16/4 12/4 8/4 7/4 6/4 5/4 4/4 3/4 2/4 3/8 1/4 3/16 1/8 1/8T 1/16 1/32");
    EXPECT_EQ (introSyncRates.joinIntoString (" "), "1/32 1/16 1/8T 1/8 3/16 1/4 3/8 2/4 3/4 4/4 5/4 6/4 7/4 8/4 12/4 16/4");
}

// Typed text must give a normalised value within 0 to 1, and out-of-range numbers clamp to the
// range ends. For example, "99" on VCO3FQ gives 24 and "-7" on arpOctaves gives -3.
TEST (ParameterLayout, TypedTextReachesTheValueSafely)
{
    ParameterHost host (false);

    auto& cutoff = host.parameter ("vcfcutoff");
    // Cutoff's range is 0 to 1 and linear, so plain 0.3. The nan and inf cases for vcfcutoff
    // expect this current value back.
    cutoff.setValueNotifyingHost (0.3f);
    auto& tune = host.parameter ("VCO3FQ");
    // VCO3FQ spans -24 to 24, so 0.75 is -24+0.75×48 = 12. Its NaN, -INF and 1e999 cases expect
    // 12.
    tune.setValueNotifyingHost (0.75f);

    struct Case { const char* parameterID; const char* text; float plainValue; };
    const Case cases[] {
        { "masterVolume", "-6 dB", 0.501187f },
        { "masterVolume", "-INF dB", 0.0f },
        { "masterVolume", "+6 dB", 1.0f },
        { "vco1mix", "50% Saw", 1.0f },
        { "vco1pulse", "25 %", 0.25f },
        { "vco1pulse", "-300", 0.0f },
        { "vcfcutoff", "22000Hz", 1.0f },
        { "vcfcutoff", "40", 0.0f },
        { "vcfcutoff", "10Hz", 0.0f },
        { "vcfcutoff", "closed", 0.0f },
        { "vcfcutoff", "nan", 0.3f },
        { "vcfcutoff", "inf", 0.3f },
        { "vcfcutoff", "-inf", 0.3f },
        { "VCO3FQ", "7 semitones", 7.0f },
        { "VCO3FQ", "99", 24.0f },
        { "VCO3FQ", "NaN", 12.0f },
        { "VCO3FQ", "-INF", 12.0f },
        { "VCO3FQ", "1e999", 12.0f },
        { "env1decay", "300ms", 0.1f },
        { "env1decay", "1e30ms", 4.5f },
        { "portamentoVCO2", "+313ms", 0.313f },
        { "vcfmode", "25/75", 1.0f },
        { "LFOSYNCRATE", "1/4", 1.0f },
        { "arpOctaves", "2", 2.0f },
        { "arpOctaves", "-7", -3.0f },
        { "globalTune", "nan", 430.0f },
        { "globalTune", "99999", 450.0f },
        { "oscsync", "On", 1.0f },
    };

    for (const auto& c : cases)
    {
        auto& parameter = host.parameter (c.parameterID);
        // getValueForText returns a normalised value, not a plain one.
        const auto normalised = parameter.getValueForText (c.text);
        EXPECT_TRUE (normalised >= 0.0f && normalised <= 1.0f) << c.parameterID << " " << c.text;
        // Compared in plain units. "-6 dB" on masterVolume is expected as 10^(-6/20) ≈ 0.501187,
        // within 1e-5.
        EXPECT_NEAR (parameter.convertFrom0to1 (normalised), c.plainValue, 1.0e-5f) << c.parameterID << " " << c.text;
    }
}
