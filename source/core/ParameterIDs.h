/*
 * Declares, without defining them, the shared identifier strings as read-only juce::String
 * objects, so every file that includes this header refers to the same object for each identifier.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The identifiers that tie a host parameter, its engine parameter, its patch-file element,
    its MIDI controller-map entry and its editor control together.

    Each constant's C++ name is its text. The texts are keys of patch files, host state and
    "cc.xml" and are compared character for character, so they must never change.
    The constants are built when the code is loaded and are read-only afterwards. Being
    dynamically initialised globals, they must not be read by the initialiser of a global
    in another file (the order between files is unspecified); read them at run time.
*/
namespace ParameterIDs
{
    // The capitalisation of these names varies (vco1mix beside VCO3MX, lfosync beside LFOSYNCRATE)
    // and is used as it stands; renaming a constant breaks every file that refers to it.
    extern const juce::String deactivated;
    // createParameterLayout gives vco1frequency, vco2frequency and VCO3FQ the same continuous
    // range of -24 to 24 with default 0.
    extern const juce::String vco1frequency;
    extern const juce::String vco2frequency;
    extern const juce::String vco1pulse;
    extern const juce::String vco2pulse;
    extern const juce::String vco1mix;
    extern const juce::String vco2mix;
    extern const juce::String vco1mod;
    extern const juce::String vco2mod;
    // createParameterLayout makes vco1modsource, vco2modsource and vcfmodsource integer lists
    // 0..2; the last two share one source list whose first entry is "Env 2".
    extern const juce::String vco1modsource;
    extern const juce::String vco2modsource;
    extern const juce::String oscsync;
    // A continuous 0..1 value shown through cutoffFormat, with default 0.7.
    extern const juce::String vcfcutoff;
    extern const juce::String vcfresonance;
    extern const juce::String vcfvelocity;
    extern const juce::String vcfkeyscale;
    // An integer 0..127 with default 63 in createParameterLayout.
    extern const juce::String vcfkeyscalecentre;
    extern const juce::String vcfmode;
    extern const juce::String vcfmodsource;
    extern const juce::String vcfmoddepth;
    extern const juce::String env1attack;
    extern const juce::String env1decay;
    extern const juce::String env1sustain;
    extern const juce::String env2attack;
    extern const juce::String env2decay;
    extern const juce::String env2sustain;
    extern const juce::String lforate;
    extern const juce::String vcavelocity;
    extern const juce::String Bandpass;
    extern const juce::String VCFType;
    // VCO1V, VCO2V and VCO3V are bipolar -1..1 amounts in the rear panel's modulation part, like
    // the other velocity and aftertouch amounts there.
    extern const juce::String VCO1V;
    extern const juce::String VCO2V;
    extern const juce::String VCO3MX;
    extern const juce::String VCO3V;
    extern const juce::String VCO3FQ;
    extern const juce::String VCO3EXT;
    extern const juce::String lfosync;
    extern const juce::String LFOWV;
    // LFOINT and VCO3Intro are continuous intros of 0..10 seconds.
    extern const juce::String LFOINT;
    extern const juce::String LFORetrigger;
    extern const juce::String VCO3LFOMODE;
    extern const juce::String VCO3ENVSOURCE;
    extern const juce::String VCO3WAVEOUT;
    extern const juce::String VCFVELFUNC;
    extern const juce::String VCFKEYFUNC;
    extern const juce::String PRESSUREAMOUNT;
    extern const juce::String PRESSUREDEST;
    extern const juce::String VCFRESVEL;
    extern const juce::String VCFMODEVEL;
    extern const juce::String VCO1MODVEL;
    extern const juce::String VCO2MODVEL;
    extern const juce::String ENV1VEL;
    extern const juce::String ENV2VEL;
    extern const juce::String VCO3Intro;
    extern const juce::String VCO3Retrigger;
    extern const juce::String AmpVelocity;
    extern const juce::String AmpPressureTrim;
    extern const juce::String V1MPressureTrim;
    extern const juce::String V2MPressureTrim;
    extern const juce::String LFORatePressureTrim;
    // LFOSYNCRATE and VCO3SYNCFREQ are both integers 0..15 over lfoSyncRates, with default 10.
    extern const juce::String LFOSYNCRATE;
    // LFOSYNCINTRO and VCO3SYNCINTRO are the 0..15 integer counterparts of LFOINT and VCO3Intro
    // over introSyncRates. createParameterLayout gives each pair one shared display name, so only
    // the identifier tells them apart.
    extern const juce::String LFOSYNCINTRO;
    extern const juce::String VCO3SYNCFREQ;
    extern const juce::String VCO3SYNCINTRO;
    extern const juce::String VCO3LFOFREQ;
    extern const juce::String bendRange;
    // An integer 430..450 with default 440 in createParameterLayout.
    extern const juce::String globalTune;
    extern const juce::String controlMode;
    extern const juce::String assignmentMode;
    extern const juce::String octaveSelect;
    extern const juce::String phaserSpeed;
    extern const juce::String phaserDepth;
    extern const juce::String reverbSize;
    extern const juce::String reverbDamping;
    extern const juce::String reverbPreset;
    extern const juce::String reverbDecay;
    extern const juce::String reverbLevel;
    extern const juce::String portamentoGlobal;
    extern const juce::String portamentoVCO2;
    extern const juce::String vibratoRate;
    extern const juce::String vibratoAmount;
    extern const juce::String vintage;
    extern const juce::String arpRate;
    extern const juce::String arpSyncRate;
    extern const juce::String arpMode;
    // arpOctaves is the only host parameter whose range starts below zero (-3..3); it is shown
    // through offsetListFormat.
    extern const juce::String arpOctaves;
    extern const juce::String arpSteps;
    extern const juce::String arpState;
    extern const juce::String arpSync;
    extern const juce::String arpThird;
    extern const juce::String arpFifth;
    extern const juce::String arpSwing;
    extern const juce::String arpSeq1Rec;
    extern const juce::String arpSeq1Step;
    extern const juce::String arpSeq1Notes;
    extern const juce::String arpSeq1Midi;
    extern const juce::String arpSeq2Rec;
    extern const juce::String arpSeq2Step;
    extern const juce::String arpSeq2Notes;
    extern const juce::String arpSeq2Midi;
    extern const juce::String arpSeqRest;
    extern const juce::String arpSeqHold;
    extern const juce::String arpLock;
    extern const juce::String delayTimeLeft;
    extern const juce::String delayTimeRight;
    extern const juce::String delaySyncTimeLeft;
    extern const juce::String delaySyncTimeRight;
    extern const juce::String delayHpf;
    extern const juce::String delayFeedback;
    extern const juce::String delayMix;
    // delaySyncToggle is built as an integer 0..1 parameter, not as a bool toggle like oscsync or
    // arpThird.
    extern const juce::String delaySyncToggle;
    extern const juce::String masterVolume;
    // Like masterVolume, a 0..1 gain shown in decibels, with default 0.5.
    extern const juce::String vymOnly;
    extern const juce::String mute;
    extern const juce::String undo;
    extern const juce::String redo;
    extern const juce::String clear;
    extern const juce::String cc;
    extern const juce::String pluginWidth;
    extern const juce::String pluginHeight;
    extern const juce::String currentTab;
    extern const juce::String isExtend;
    extern const juce::String isFlip;
    extern const juce::String noteOn;
    // createParameterLayout adds a bpm parameter only in standalone mode, and then as the last
    // host parameter.
    extern const juce::String bpm;
    extern const juce::String dawSync;
} // namespace ParameterIDs
