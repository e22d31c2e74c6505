/*
    VST2 interface types for JUCE's VST2 plug-in client and VST2 host code.

    The types, constants and opcodes come from Debian's free "fst" headers
    (package fst-dev, /usr/include/pluginterfaces/fst). Three of fst's structures
    do not have the memory layout that JUCE and VST2 hosts use:

    - VstSpeakerArrangement: fst ends it with a flexible array of speakers, so its
      size is 8 bytes. JUCE allocates arrangements as if eight speakers were held
      inline and writes the speakers of a stereo bus past fst's end. Hosts pass
      arrangements with eight inline speakers too.
    - VstPinProperties: fst leaves out the 48 reserved bytes at the end (80 bytes
      instead of 128), while hosts hand the plug-in a 128-byte block and JUCE's
      host side declares one on its stack for the plug-in to fill.
    - VstTimeInfo: fst places two made-up fields before the SMPTE offset and frame
      rate, which moves those two past the end of the 88-byte block that hosts
      return for audioMasterGetTime.

    While fst.h is read, its names for these three are renamed by macros; after it
    they are defined here with the usual layout. Everything else is fst's.

    JUCE includes this file (and aeffectx.h) inside its own `namespace Vst2 {}`,
    so nothing here may include a standard library header.
*/

#pragma once

// fst marks the identifiers whose values it had to guess as deprecated; JUCE uses
// many of them, which would fill every build log with deprecation warnings.
#ifndef FST_DONT_DEPRECATE_UNKNOWN
 #define FST_DONT_DEPRECATE_UNKNOWN 1
#endif

#define VstSpeakerArrangement fstVstSpeakerArrangement
#define VstPinProperties      fstVstPinProperties
#define VstTimeInfo           fstVstTimeInfo

// fst.h marks its open questions with #warning when it sees a GNU-like compiler;
// g++ cannot silence those by pragma, so fst is read without those markers.
#pragma push_macro ("__GNUC__")
#pragma push_macro ("__clang__")
#undef __GNUC__
#undef __clang__
#include <pluginterfaces/fst/aeffectx.h>
#pragma pop_macro ("__clang__")
#pragma pop_macro ("__GNUC__")

#undef VstSpeakerArrangement
#undef VstPinProperties
#undef VstTimeInfo

/** Speaker layout of one bus: its type, its channel count and the properties of
    up to eight speakers, inline. Blocks for more than eight channels are allocated
    larger by the caller. */
struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

/** Description of one input or output pin, filled by the plug-in. */
struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char reserved[48];
};

/** Transport and timing information returned by the host for audioMasterGetTime. */
struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};

static_assert (sizeof (VstSpeakerProperties) == 112, "speaker properties: 4 floats, 64-byte name, type, 28 reserved bytes");
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * sizeof (VstSpeakerProperties), "speaker arrangement: 8 speakers inline");
static_assert (sizeof (VstPinProperties) == 64 + 4 + 4 + 8 + 48, "pin properties: fields and 48 reserved bytes");
static_assert (sizeof (VstTimeInfo) == 8 * 8 + 6 * 4, "time info: 8 doubles and 6 integers");

#if defined(__GNUC__)
// The fields that fst places correctly must stay where fst has them.
static_assert (__builtin_offsetof (VstSpeakerArrangement, speakers) == __builtin_offsetof (t_fstSpeakerArrangement, speakers));
static_assert (__builtin_offsetof (VstPinProperties, flags) == __builtin_offsetof (t_fstPinProperties, flags));
static_assert (__builtin_offsetof (VstPinProperties, arrangementType) == __builtin_offsetof (t_fstPinProperties, arrangementType));
static_assert (__builtin_offsetof (VstPinProperties, shortLabel) == __builtin_offsetof (t_fstPinProperties, shortLabel));
static_assert (__builtin_offsetof (VstTimeInfo, timeSigDenominator) == __builtin_offsetof (t_fstTimeInfo, timeSigDenominator));
static_assert (__builtin_offsetof (VstTimeInfo, samplesToNextClock) == __builtin_offsetof (t_fstTimeInfo, samplesToNextClock));
static_assert (__builtin_offsetof (VstTimeInfo, flags) == __builtin_offsetof (t_fstTimeInfo, flags));
static_assert (__builtin_offsetof (VstTimeInfo, smpteOffset) == 72 && __builtin_offsetof (VstTimeInfo, smpteFrameRate) == 76);
#endif
