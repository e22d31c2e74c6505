// The voice's modulation: every voice parameter reaching the voice through the
// processor, the LFO (free and in time with the tempo, its waves, intro and
// sample and hold), the VCO3 modulator, vibrato, pitch-bend smoothing, velocity,
// key tracking and channel pressure, measured on the voice's state and output.

#include "VoiceRig.h"

#include "core/WyxAudioProcessor.h"
#include "engine/NoiseSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

using namespace vym::test;

/** Reads the voice's working state (a friend of wyxvoice). */
struct VoiceProbe
{
    using Reader = std::function<double (const wyxvoice&)>;

    /** What happens between the parameter change and the reading. */
    enum class Then { nothing, replay, release };

    // One row of the parameter table. The test sets the host parameter, runs the ramp, applies the
    // follow-up, and reads the voice. The reading must fall within tolerance of expected and must
    // also differ from the reading before the change.
    struct ParameterCase
    {
        // Host parameter ID. The same id may appear in several rows, as PRESSUREAMOUNT does, and
        // the coverage check counts it once.
        const char* id;
        // Converted to the 0..1 range through the parameter's own range before it is set.
        float value;      // plain host value
        double expected;  // of the reading after the change
        double tolerance;
        Reader read;
        // Set before the baseline reading and restored to defaults afterwards. For example,
        // VCO3LFOMODE 1 puts VCO3 in its free LFO mode, so the VCO3LFOFREQ row shows up in
        // vco3Target.
        std::vector<std::pair<const char*, float>> setup {}; // host values set before, restored after
        // Three follow-ups are possible. replay restarts the note so settings that act only at a
        // note start take effect. release ends the note for releaseBlocks. nothing reads the voice
        // straight after the ramp.
        Then then = Then::nothing;
        // Added to rampBlocks after the change. The sustain rows use 2000 blocks, which is 128000
        // samples, so the level can fall all the way to its sustain.
        int extraBlocks = 0;
    };

    // Built on each call because several expectations are computed from the curve helpers.
    static std::vector<ParameterCase> parameterCases();

    // The readers below give the test functions access to private voice state. They also fit
    // VoiceProbe::Reader, so a smoothing case can pass them as its reader.
    static double lfoOutput (const wyxvoice& v) { return v.lfoOutput; }
    static float lfoPhase (const wyxvoice& v) { return v.lfoPhase; }
    static double extSource (const wyxvoice& v) { return v.extSource; }
    static double tempoBpm (const wyxvoice& v) { return v.tempoBpm; }
    static const float* lfoWaveTable (const wyxvoice& v) { return v.lfoWaveTable; }
    static double vco1PressureFm (const wyxvoice& v) { return v.vco1PressureFm; }
    static double ampLevel (const wyxvoice& v) { return v.ampLevel; }
    static double smoothedCutoff (const wyxvoice& v) { return v.smoothedCutoff; }

    /** The LFO period in samples that the current increments give (infinite when it stands still). */
    static double lfoPeriod (const wyxvoice& v)
    {
        // The base and pressure increments add. A negative sum is clamped to 0, and the period
        // then becomes infinite. The phase runs over 0..65536, so an increment of 8.192 gives 8000
        // samples.
        const double step = std::max (0.0f, v.lfoIncrement + v.lfoPressureIncrement);
        return step > 0.0 ? 65536.0 / step : std::numeric_limits<double>::infinity();
    }

    /** Calls a selection callback with a value and tells whether the selected source is unchanged. */
    static bool selectionKept (wyxvoice& v, SimpleParam* param, float value)
    {
        // All five selections are captured, so a callback that disturbs any of them counts as a
        // change, not only its own selection. Tuple comparison checks every element.
        const auto sources = std::make_tuple (v.vco1ModSource, v.vco2ModSource, v.filterModSource, v.vco3EnvSource, v.vco3Wave);
        // The callback is called directly, bypassing host normalisation, so values outside the
        // choice range reach the voice unchanged.
        param->valueCallback (value);
        return sources == std::make_tuple (v.vco1ModSource, v.vco2ModSource, v.filterModSource, v.vco3EnvSource, v.vco3Wave);
    }
};

namespace
{
    /** The velocity curve (p^1.5) at velocity 127. */
    const double topVelocity = std::pow (65535.0 / 65536.0, 1.5);

    /** The key-tracking curve (q^1.5 of a quarter sine) at a key index. */
    double keyCurve (int index)
    {
        // The index is scaled to 0..π/2. Index 0 gives 0, and 65535 gives just under 1. For note
        // 105 at centre 64, the index is about 54182 and the curve is about 0.945.
        return std::pow (std::sin (index / 65536.0 * std::numbers::pi / 2.0), 1.5);
    }

    /** Index of a note on the key-tracking curve for a centre. */
    int keyIndexFor (int note, int centre)
    {
        // The note and centre are shifted by 64 and divided by 127, rounded through float, scaled
        // by 65535 and truncated. Note 57 at centre 127 gives 120 / 127 × 65535 ≈ 61922.
        return static_cast<int> (static_cast<float> ((note + centre - 64) / 127.0) * 65535.0f);
    }

    // Returns 1 only for pointer equality. A selection row therefore expects exactly 1 with zero
    // tolerance.
    double pointsAt (const void* pointer, const void* field) { return pointer == field ? 1.0 : 0.0; }
}

std::vector<VoiceProbe::ParameterCase> VoiceProbe::parameterCases()
{
    // The note 57 sounds at velocity 127 with channel pressure 127 throughout. Pitches
    // of VCO1 and VCO2 at note 69 carry their high-register tolerances.
    const double keyTerm = 2.0 * keyCurve (keyIndexFor (57, 63)) - 1.0;
    // The two scale factors multiply the expected envelope levels in the decay and sustain rows
    // below. The envelope test further down uses the same numbers as the level tolerance of
    // envelope 1 and envelope 2.
    const double env1Scale = 1.0005879;
    const double env2Scale = 1.019203;

    // Each row gives an id, a plain value, the expected reading and its tolerance, a reader, and
    // optionally setup values, what happens next, and extra blocks. Worked readings: vco1mod 0
    // gives 0.98^2.5 ≈ 0.9508. lforate 6 gives 65536 × 6 / 48000 = 8.192 per sample. LFOINT 2
    // gives 65536 / 96000, a two-second intro. A decay of 4.5 releases to exp(-4 × 0.5333 / 9.899)
    // ≈ 0.806. A sustain of 0.5 reads 0.5^4 = 0.0625.
    return {
        { "vco1frequency", 12.0f, 439.368, 0.011, [] (const wyxvoice& v) { return v.vco1Target; } },
        { "vco1pulse", 0.25f, 0.2507301, 1.0e-5, [] (const wyxvoice& v) { return v.vco1PulseWidth; } },
        { "vco1mix", 0.0f, 1.0, 1.0e-5, [] (const wyxvoice& v) { return v.vco1SawLevel; } },
        { "vco1mod", 0.0f, std::pow (0.98, 2.5), 1.0e-6, [] (const wyxvoice& v) { return v.vco1FmDepth; } },
        { "vco1modsource", 2.0f, 1.0, 0.0, [] (const wyxvoice& v) { return pointsAt (v.vco1ModSource, &v.lfoOutput); } },
        { "VCO1V", 1.0f, 1.3 * topVelocity, 1.0e-5, [] (const wyxvoice& v) { return v.vco1VelocityPulse; } },
        { "VCO1MODVEL", -1.0f, 0.5 * topVelocity, 1.0e-5, [] (const wyxvoice& v) { return v.vco1VelocityFm; } },
        { "vco2frequency", 12.0f, 439.942, 0.011, [] (const wyxvoice& v) { return v.vco2Target; } },
        { "vco2pulse", 0.25f, 0.2482354, 1.0e-5, [] (const wyxvoice& v) { return v.vco2PulseWidth; } },
        { "vco2mix", 1.0f, -1.0, 1.0e-5, [] (const wyxvoice& v) { return v.vco2PulseLevel; } },
        { "vco2mod", 1.0f, 0.49, 1.0e-6, [] (const wyxvoice& v) { return v.vco2PwmDepth; } },
        { "vco2modsource", 1.0f, 1.0, 0.0, [] (const wyxvoice& v) { return pointsAt (v.vco2ModSource, &v.extSource); } },
        { "VCO2V", -1.0f, 1.3 * topVelocity, 1.0e-5, [] (const wyxvoice& v) { return v.vco2VelocitySaw; } },
        { "VCO2MODVEL", 1.0f, 0.5 * topVelocity, 1.0e-5, [] (const wyxvoice& v) { return v.vco2VelocityPwm; } },
        { "VCO3FQ", 12.0f, 440.0, 1.0e-3, [] (const wyxvoice& v) { return v.vco3Target; } },
        { "VCO3MX", 0.0f, 1.0, 1.0e-6, [] (const wyxvoice& v) { return v.vco3Level; } },
        { "VCO3V", 1.0f, 1.3 * topVelocity, 1.0e-5, [] (const wyxvoice& v) { return v.noiseVelocityLevel; } },
        { "VCO3LFOMODE", 1.0f, 2.0, 1.0e-6, [] (const wyxvoice& v) { return v.vco3Target; } },
        { "VCO3LFOFREQ", 5.0f, 5.0, 1.0e-5, [] (const wyxvoice& v) { return v.vco3Target; }, { { "VCO3LFOMODE", 1.0f } } },
        { "VCO3SYNCFREQ", 14.0f, 8.0, 1.0e-5, [] (const wyxvoice& v) { return v.vco3Target; }, { { "VCO3LFOMODE", 2.0f } } },
        { "VCO3EXT", 1.0f, 1.0, 0.0, [] (const wyxvoice& v) { return pointsAt (v.vco3ModWave, &v.noiseSample); } },
        { "VCO3ENVSOURCE", 2.0f, 1.0, 0.0, [] (const wyxvoice& v) { return pointsAt (v.vco3EnvSource, &v.env2Level); } },
        { "VCO3Intro", 1.0f, 65536.0 / 48000.0, 1.0e-4, [] (const wyxvoice& v) { return v.vco3IntroIncrement; } },
        { "VCO3Retrigger", 1.0f, 1.0, 0.0, [] (const wyxvoice& v) { return v.vco3Retrigger; } },
        { "VCO3WAVEOUT", 2.0f, 1.0, 0.0, [] (const wyxvoice& v) { return pointsAt (v.vco3Wave, &v.vco3Square); } },
        { "VCO3SYNCINTRO", 5.0f, 65536.0 / 24000.0, 1.0e-5, [] (const wyxvoice& v) { return v.vco3SyncIntroIncrement; },
          { { "VCO3LFOMODE", 2.0f } } },
        { "oscsync", 1.0f, 1.0, 0.0, [] (const wyxvoice& v) { return v.oscSync ? 1.0 : 0.0; } },
        { "vcfcutoff", 0.5f, 0.25, 1.0e-5, [] (const wyxvoice& v) { return v.cutoffSquared; } },
        { "vcfresonance", 0.5f, 0.125, 1.0e-5, [] (const wyxvoice& v) { return v.resonanceCubed; } },
        { "vcfmode", 0.5f, 0.5, 1.0e-4, [] (const wyxvoice& v) { return v.highPassMix; } },
        { "vcfmoddepth", 1.0f, 1.0, 1.0e-5, [] (const wyxvoice& v) { return v.cutoffModDepth; } },
        { "vcfmodsource", 2.0f, 1.0, 0.0, [] (const wyxvoice& v) { return pointsAt (v.filterModSource, &v.lfoOutput); } },
        { "Bandpass", 1.0f, 1.0, 0.0, [] (const wyxvoice& v) { return v.bandPass ? 1.0 : 0.0; } },
        { "vcfvelocity", 1.0f, topVelocity * topVelocity, 1.0e-5, [] (const wyxvoice& v) { return v.cutoffKeyVelocity; } },
        { "VCFRESVEL", 0.5f, 0.125 * topVelocity, 1.0e-5, [] (const wyxvoice& v) { return v.resonance; } },
        { "VCFMODEVEL", 0.5f, std::pow (0.5, 2.5) * topVelocity, 1.0e-5, [] (const wyxvoice& v) { return v.filterModeVelocity; } },
        { "vcfkeyscale", 1.0f, keyTerm, 1.0e-4, [] (const wyxvoice& v) { return v.cutoffKeyVelocity; } },
        { "vcfkeyscalecentre", 127.0f, static_cast<double> (keyIndexFor (57, 127)), 0.0, [] (const wyxvoice& v) { return v.keyIndex; } },
        // Envelopes: an attack of 1 leaves the output near 0 for 53 ms after a note starts
        // from silence; a decay of 4.5 (9.9 s with its tolerance) releases the output, the
        // level to the fourth power, to exp(-4 t / 9.9 s) after t = 0.53 s.
        { "env1attack", 1.0f, 0.0, 0.01, [] (const wyxvoice& v) { return v.env1Level; }, {}, Then::replay },
        { "env1decay", 4.5f, std::exp (-4.0 * 25600.0 / 48000.0 / 9.89906) * env1Scale, 0.005, [] (const wyxvoice& v) { return v.env1Level; }, {}, Then::release },
        { "env1sustain", 0.5f, 0.0625 * env1Scale, 1.0e-4, [] (const wyxvoice& v) { return v.env1Level; }, {}, Then::nothing, 2000 },
        { "ENV1VEL", 1.0f, 0.0, 0.01, [] (const wyxvoice& v) { return v.env1Level; }, {}, Then::replay },
        { "env2attack", 1.0f, 0.0, 0.01, [] (const wyxvoice& v) { return v.env2Level; }, {}, Then::replay },
        { "env2decay", 4.5f, std::exp (-4.0 * 25600.0 / 48000.0 / 9.89312) * env2Scale, 0.005, [] (const wyxvoice& v) { return v.env2Level; }, {}, Then::release },
        { "env2sustain", 0.5f, 0.0625 * env2Scale, 1.0e-4, [] (const wyxvoice& v) { return v.env2Level; }, {}, Then::nothing, 2000 },
        { "ENV2VEL", 1.0f, 0.0, 0.01, [] (const wyxvoice& v) { return v.env2Level; }, {}, Then::replay },
        { "globalTune", 450.0f, 450.0, 1.0e-3, [] (const wyxvoice& v) { return v.tuningReference; } },
        { "octaveSelect", 3.0f, 2.0, 0.0, [] (const wyxvoice& v) { return v.octaveFactor; } },
        { "vymOnly", 0.2f, 0.2, 1.0e-5, [] (const wyxvoice& v) { return v.ampLevel; } },
        { "AmpVelocity", 0.5f, 0.65 * topVelocity, 1.0e-5, [] (const wyxvoice& v) { return v.ampVelocity; } },
        { "PRESSUREAMOUNT", 0.5f, 0.5, 1.0e-6, [] (const wyxvoice& v) { return v.pressureAmount; } },
        { "PRESSUREDEST", 3.0f, 3.0, 0.0, [] (const wyxvoice& v) { return v.pressureDestination; } },
        { "PRESSUREAMOUNT", -0.5f, -0.5, 1.0e-5, [] (const wyxvoice& v) { return v.pressureCutoff; } },
        { "LFORatePressureTrim", 1.0f, 65536.0 * 10.0 / 48000.0, 1.0e-4, [] (const wyxvoice& v) { return v.lfoPressureIncrement; } },
        { "V1MPressureTrim", -0.5f, 0.5, 1.0e-5, [] (const wyxvoice& v) { return v.vco1PressureFm; } },
        { "V2MPressureTrim", 0.5f, 0.5, 1.0e-5, [] (const wyxvoice& v) { return v.vco2PressurePwm; } },
        { "AmpPressureTrim", 0.5f, 0.5, 1.0e-5, [] (const wyxvoice& v) { return v.ampPressure; } },
        { "lfosync", 1.0f, 1.0, 0.0, [] (const wyxvoice& v) { return v.lfoSynced ? 1.0 : 0.0; } },
        { "lforate", 6.0f, 65536.0 * 6.0 / 48000.0, 1.0e-4, [] (const wyxvoice& v) { return v.lfoIncrement; } },
        { "LFOWV", 4.0f, 0.4, 1.0e-6, [] (const wyxvoice& v) { return v.lfoWaveTable[0]; } }, // square, not triangle
        { "LFORetrigger", 1.0f, 1.0, 0.0, [] (const wyxvoice& v) { return v.lfoRetrigger; } },
        { "LFOINT", 2.0f, 65536.0 / 96000.0, 1.0e-4, [] (const wyxvoice& v) { return v.lfoIntroIncrement; } },
        { "LFOSYNCRATE", 14.0f, 65536.0 / 6000.0, 1.0e-4, [] (const wyxvoice& v) { return v.lfoIncrement; }, { { "lfosync", 1.0f } } },
        { "LFOSYNCINTRO", 5.0f, 65536.0 / 24000.0, 1.0e-5, [] (const wyxvoice& v) { return v.lfoSyncIntroIncrement; },
          { { "lfosync", 1.0f } } },
        { "bendRange", 12.0f, 12.0, 0.0, [] (const wyxvoice& v) { return v.pitchWheelRange; } },
        // Glide lengths are drawn 1 to 1.36 times the glide time, plus one step.
        { "portamentoGlobal", 0.1f, 4800.0 * 1.18 + 1.0, 4800.0 * 0.18 + 1.0, [] (const wyxvoice& v) { return v.vco1GlideSteps; } },
        { "portamentoVCO2", 1.0f, 120000.0 * 1.18 + 1.0, 120000.0 * 0.18 + 1.0, [] (const wyxvoice& v) { return v.vco2GlideSteps; } },
        { "vibratoRate", 8.0f, 8.0, 1.0e-6, [] (const wyxvoice& v) { return v.vibratoRate; } },
        { "vibratoAmount", 0.5f, 0.05, 1.0e-6, [] (const wyxvoice& v) { return v.vibratoDepth; } },
    };
}

//==============================================================================
namespace
{
    /** A processor played block by block, with its host parameters set as a host sets them. */
    struct ProcessorRig
    {
        // Every block count below is in units of 64 samples. rampBlocks, for instance, is 48 × 64
        // = 3072 samples.
        static constexpr int blockSize = 64;

        ProcessorRig()
        {
            // The shared generator is seeded before the processor is built, so its draws, such as
            // the glide lengths the table expects, come out the same on every run.
            Rand15::shared().seed (99);
            processor = std::make_unique<WyxAudioProcessor> (false);
            // Must run before the first processBlock, so that the voice knows its rate and block
            // size.
            processor->prepareToPlay (defaultRate, blockSize);
        }

        void set (const juce::String& id, float plain)
        {
            // An unknown id has already failed the expectation in host and returns null, so it is
            // skipped here.
            if (auto* param = host (id))
                param->setValueNotifyingHost (param->convertTo0to1 (plain));
        }

        void restore (const juce::String& id)
        {
            // The default value is already normalised to 0..1, so no conversion is needed.
            if (auto* param = host (id))
                param->setValueNotifyingHost (param->getDefaultValue());
        }

        juce::RangedAudioParameter* host (const juce::String& id)
        {
            // Looked up by ID in the processor's parameter tree. A missing ID records a test
            // failure and returns null.
            auto* param = processor->parameters.getParameter (id);
            EXPECT_NE (param, nullptr) << id << " is no host parameter";
            return param;
        }

        /** Runs blocks; the first one carries the given events, every one channel pressure when it is on. */
        void run (int blocks, std::vector<juce::MidiMessage> events = {})
        {
            // Each pass builds a fresh MIDI buffer, sends it through processBlock and discards the
            // audio left in buffer.
            for (int b = 0; b < blocks; ++b)
            {
                juce::MidiBuffer midi;

                for (const auto& event : events)
                    midi.addEvent (event, 0);

                // Channel pressure is sent again every block, so the pressure rows keep seeing
                // pressure 127 for as long as the note lasts.
                if (pressure)
                    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 127), 0);

                // Clearing after the first pass means a note-on or note-off reaches the processor
                // exactly once, at sample 0 of the first block.
                events.clear();
                processor->processBlock (buffer, midi);
            }
        }

        // Dereferences the processor's voice, so it is only valid while processor exists.
        wyxvoice& voice() { return *processor->voice; }

        std::unique_ptr<WyxAudioProcessor> processor;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        bool pressure = false;
    };

    constexpr int tableNote = 57;
    /** Every smoothed parameter reaches its target within this many blocks. */
    constexpr int rampBlocks = 48;
    /** 2560 samples (53 ms) of a new note, and 25600 samples (0.53 s) of a release. */
    constexpr int attackBlocks = 40;
    constexpr int releaseBlocks = 400;
    /** 0.8 s: envelopes with the default decay settle. */
    constexpr int settleBlocks = 600;
}

TEST (VoiceModulationTest, EveryVoiceParameterIdReachesTheVoice)
{
    ProcessorRig rig;
    const auto noteOn = juce::MidiMessage::noteOn (1, tableNote, static_cast<juce::uint8> (127));
    const auto noteOff = juce::MidiMessage::noteOff (1, tableNote);
    // Turned on before the first block, so pressure 127 is in place for every row, including
    // PRESSUREAMOUNT and the trims.
    rig.pressure = true;
    // The note starts in the first block. The extra 12 blocks past the ramp let the default
    // values' ramps finish before the first baseline.
    rig.run (rampBlocks + 12, { noteOn });

    std::set<juce::String> covered;

    // Each row runs the same way: set its setup, ramp, take a baseline, set the value, ramp again,
    // apply the follow-up and read. Rows run one after another on one processor, so each must
    // leave the voice as it found it.
    for (const auto& c : VoiceProbe::parameterCases())
    {
        SCOPED_TRACE (testing::Message() << c.id << " = " << c.value);
        covered.insert (c.id);

        for (const auto& [id, value] : c.setup)
            rig.set (id, value);

        // Ramping after the setup puts the setup's own effect into the baseline, so the comparison
        // at the end sees only the row's change.
        rig.run (rampBlocks);
        const double before = c.read (rig.voice());

        rig.set (c.id, c.value);
        rig.run (rampBlocks + c.extraBlocks);

        // Attack and velocity settings act only when a note starts, so the note is released and
        // restarted. The wait is capped at 5000 blocks and ends once the voice reports it is
        // released. With an attack of 1, the level is still near 0 after 2560 samples.
        if (c.then == VoiceProbe::Then::replay)
        {
            rig.run (1, { noteOff });

            for (int guard = 0; guard < 5000 && ! rig.voice().isReleased(); ++guard)
                rig.run (1);

            rig.run (attackBlocks, { noteOn });
        }
        else if (c.then == VoiceProbe::Then::release)
        {
            // A single note-off in the first of 400 blocks. The decay row then reads the release
            // at 25600 samples.
            rig.run (releaseBlocks, { noteOff });
        }

        const double after = c.read (rig.voice());
        EXPECT_NEAR (after, c.expected, c.tolerance);
        // Requiring a change larger than the tolerance makes a row fail when its value equals the
        // current one, so each row proves that the parameter moved the reading.
        EXPECT_GT (std::abs (after - before), c.tolerance) << "no change from " << before;

        // Restores the defaults, leaving the next row with the same starting point.
        rig.restore (c.id);

        for (const auto& [id, value] : c.setup)
            rig.restore (id);

        // After an envelope case the level settles at its sustain again before the next case.
        const bool envelopeCase = c.then != VoiceProbe::Then::nothing || c.extraBlocks > 0;
        // Envelope rows get 38400 more samples to settle back to sustain. After a release row the
        // note is over, so a note-on is sent again in the first block.
        rig.run (rampBlocks + 12 + (envelopeCase ? settleBlocks : 0),
                 c.then == VoiceProbe::Then::release ? std::vector { noteOn } : std::vector<juce::MidiMessage> {});
    }

    // Every identifier the voice binds is in the table.
    for (auto* param : rig.voice().params)
    {
        if (param->parameterID.isNotEmpty())
        {
            // A set holds each ID at most once, so the count is 1 when the ID is covered and 0
            // when it is not.
            EXPECT_EQ (covered.count (param->parameterID), 1u) << param->parameterID << " is not in the table";
        }
    }
}

TEST (VoiceModulationTest, AnOutOfRangeSelectionKeepsThePreviousSource)
{
    VoiceRig rig;
    auto& v = *rig.voice;

    // Five selection parameters: both oscillators' modulation sources, the filter source, the VCO3
    // envelope source and the VCO3 output wave.
    for (auto* param : { v.vco1ModulationSourceParam, v.vco2ModulationSourceParam, v.filterModulationSourceParam,
                         v.vco3EnvSourceParam, v.vco3OutWaveParam })
    {
        SCOPED_TRACE (param->getName());
        // Selecting 2 first makes the following switch to 0 a real change. That change must alter
        // a source, which confirms 0 is valid and the check can detect a change.
        param->valueCallback (2.0f);
        EXPECT_FALSE (VoiceProbe::selectionKept (v, param, 0.0f));

        // After the valid 0, each of 3, -1 and 17 must leave all five selections as they were.
        for (const float outside : { 3.0f, -1.0f, 17.0f })
            EXPECT_TRUE (VoiceProbe::selectionKept (v, param, outside)) << outside;
    }
}

//==============================================================================
namespace
{
    /** The LFO output of each of the next samples. */
    Signal recordLfo (VoiceRig& rig, size_t count)
    {
        // One entry per sample. The voice processes into two throwaway outputs, and the LFO value
        // after that sample is stored.
        Signal out (count);

        for (auto& sample : out)
        {
            double left = 0.0, right = 0.0;
            rig.voice->process (&left, &right);
            sample = VoiceProbe::lfoOutput (*rig.voice);
        }

        return out;
    }

    /** Mean period in samples between the rising zero crossings of a bipolar wave. */
    double meanPeriod (const Signal& wave, double rate)
    {
        // Crossing times come back in seconds.
        const auto times = risingCrossings (wave, rate);

        if (times.size() < 2)
            return 0.0;

        // The span from the first to the last crossing is divided by the number of intervals and
        // converted back to samples. Crossings at 0.5, 1.0 and 1.5 s at 48 kHz give 24000. With
        // fewer than two crossings the result is 0, which fails every finite nonzero expectation.
        return (times.back() - times.front()) / static_cast<double> (times.size() - 1) * rate;
    }

    /** Starts a note and renders its first sample, which runs the note start. */
    void startNote (VoiceRig& rig, int note = 69, int velocity = 100)
    {
        rig.voice->noteOn (note, velocity, 0);
        // Rendering one sample carries out the note start, so a knob set afterwards acts on a
        // running note.
        rig.renderSamples (1);
    }
}

TEST (VoiceModulationTest, LfoPeriodFollowsRateAndTempoWithTheToleranceUntilTheNextUpdate)
{
    // What follows the note start before measuring: nothing, setting the active rate knob again,
    // or a tempo change.
    enum class After { noteStart, knob, tempo };

    struct Case
    {
        const char* name;
        double rate;
        bool synced;
        float lfoRate;
        float syncIndex;
        double bpm;
        After after;
        double newBpm;
        double expectedPeriod;
    };

    // A note start adds the per-instance tolerance (-567.7 samples free, -283.85 synced),
    // which stays until the rate is computed again from a knob or the tempo.
    const Case cases[] = {
        { "free 2 Hz, knob", 48000.0, false, 2.0f, 10.0f, 120.0, After::knob, 0.0, 24000.0 },
        { "free 2 Hz, note start", 48000.0, false, 2.0f, 10.0f, 120.0, After::noteStart, 0.0, 24000.0 - 567.7028 },
        { "free 12 Hz, knob", 48000.0, false, 12.0f, 10.0f, 120.0, After::knob, 0.0, 4000.0 },
        { "1/4 at 120 BPM, knob", 48000.0, true, 2.0f, 10.0f, 120.0, After::knob, 0.0, 24000.0 },
        { "1/4 at 120 BPM, note start", 48000.0, true, 2.0f, 10.0f, 120.0, After::noteStart, 0.0, 24000.0 - 283.8514 },
        { "1/4, tempo 120 -> 90 BPM", 48000.0, true, 2.0f, 10.0f, 120.0, After::tempo, 90.0, 32000.0 },
        { "1/8T at 120 BPM, knob", 48000.0, true, 2.0f, 13.0f, 120.0, After::knob, 0.0, 0.3333 * 24000.0 },
        { "1/16 at 100 BPM, 44.1 kHz, knob", 44100.0, true, 2.0f, 14.0f, 100.0, After::knob, 0.0, 0.25 * 26460.0 },
        { "1/32 at 300 BPM, 8 kHz, knob", 8000.0, true, 2.0f, 15.0f, 300.0, After::knob, 0.0, 200.0 },
        { "1/32, 0 BPM counts as 120", 48000.0, true, 2.0f, 15.0f, 0.0, After::knob, 0.0, 3000.0 },
    };

    // Worked periods: 1/8T at 120 BPM is 0.3333 × 24000 = 7999.2. 1/16 at 100 BPM and 44.1 kHz is
    // a quarter of 26460, which is 6615. 1/32 at 300 BPM and 8 kHz is an eighth of 1600, which is
    // 200. 0 BPM counts as 120, so 1/32 is 3000.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new rig per case gives each case its own rate, tempo and note-start tolerance.
        VoiceRig rig (c.rate);
        auto& v = *rig.voice;
        // Set before the rate parameters, so the synced rate is computed at the case's tempo.
        v.setTempo (c.bpm, 0.0);
        // Wave 0 is the triangle, a bipolar wave whose rising zero crossings mark one per cycle.
        rig.set (v.lfoWaveParam, 0.0f);
        rig.set (v.lfoRateParam, c.lfoRate);
        rig.set (v.lfoSyncRateParam, c.syncIndex);
        rig.set (v.lfoSyncParam, c.synced ? 1.0f : 0.0f);
        startNote (rig);

        // Setting the same value again recomputes the rate, which drops the tolerance the note
        // start added.
        if (c.after == After::knob)
            rig.set (c.synced ? v.lfoSyncRateParam : v.lfoRateParam, c.synced ? c.syncIndex : c.lfoRate);
        else if (c.after == After::tempo)
            v.setTempo (c.newBpm, 0.0);

        // 3.3 periods of samples guarantee at least three rising crossings, whatever the starting
        // phase.
        const auto wave = recordLfo (rig, static_cast<size_t> (c.expectedPeriod * 3.3));
        // The tolerance is 0.05% plus one sample, which is 13 samples at 24000. That is small
        // enough to tell the 567.7-sample note-start offset from its absence.
        EXPECT_NEAR (meanPeriod (wave, c.rate), c.expectedPeriod, c.expectedPeriod * 5.0e-4 + 1.0);
    }
}

namespace
{
    // A play head that reports only a tempo, which the test changes between measurements.
    struct HostTempo : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            return info;
        }

        // Read by getPosition on each call, so changing it takes effect at the next block.
        double bpm = 120.0;
    };
}

TEST (VoiceModulationTest, SyncedLfoFollowsTheHostTempo)
{
    ProcessorRig rig;
    HostTempo head;
    // Cleared again at the end because head is destroyed before rig.
    rig.processor->setPlayHead (&head);
    rig.set ("lfosync", 1.0f);
    // Index 10 is one beat: 24000 samples at 120 BPM, as the synced-length test confirms.
    rig.set ("LFOSYNCRATE", 10.0f); // 1/4
    // The first blocks end the ramps of the defaults, whose callbacks (like every note start)
    // add the per-instance tolerance to the LFO period.
    rig.run (rampBlocks + 12, { juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)) });

    // The LFO output at the end of each block: the triangle is a straight line through
    // its rising zero, so the crossings interpolate exactly.
    const auto measure = [&rig] (double seconds)
    {
        Signal out;

        // The number of whole blocks in the given time. At 150 BPM a beat is 19200 samples, and
        // 3.3 beats are 990 blocks.
        for (int b = 0; b < static_cast<int> (seconds * defaultRate / ProcessorRig::blockSize); ++b)
        {
            rig.run (1);
            out.push_back (VoiceProbe::lfoOutput (rig.voice()));
        }

        // Treated as a signal at the block rate, the crossings give a period in blocks, which is
        // multiplied back into samples.
        return meanPeriod (out, defaultRate / ProcessorRig::blockSize) * ProcessorRig::blockSize;
    };

    // Ending on 120 BPM checks a return to the tempo in force during the start-up blocks.
    for (const double bpm : { 150.0, 100.0, 120.0 })
    {
        SCOPED_TRACE (testing::Message() << bpm << " BPM");
        head.bpm = bpm;
        // One block lets the voice pick up the new tempo before the measurement starts.
        rig.run (1);
        const double beat = defaultRate * 60.0 / bpm;
        EXPECT_NEAR (measure (beat * 3.3 / defaultRate), beat, beat * 5.0e-4 + 1.0);
    }

    rig.processor->setPlayHead (nullptr);
}

TEST (VoiceModulationTest, LfoWavesHaveTheDepthAndSwitchWithoutNewTables)
{
    struct Case
    {
        int wave;
        double atCycleStart, minimum, maximum, rms;
    };

    // The LFO's output amplitude, used for every wave's expected extremes.
    const double depth = 0.4;
    // The RMS of a triangle or ramp of peak A is A/√3. A sine's is A/√2. A square's is A. A wave
    // at A for half the cycle and 0 for the other half also gives A/√2.
    const Case cases[] = {
        { 0, 0.0, -depth, depth, depth / std::sqrt (3.0) },       // triangle
        { 1, 0.0, -depth, depth, depth / std::sqrt (2.0) },       // sine
        { 2, -depth, -depth, depth, depth / std::sqrt (3.0) },    // ramp
        { 3, depth, 0.0, depth, depth / std::sqrt (2.0) },        // half square
        { 4, depth, -depth, depth, depth },                       // square
    };

    VoiceRig rig;
    auto& v = *rig.voice;
    // With retrigger on, each note start resets the phase, so the first sample shows the wave at
    // its cycle start.
    rig.set (v.lfoRetriggerParam, 1.0f);
    rig.set (v.lfoRateParam, 2.0f);
    std::vector<const float*> tables;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "wave " << c.wave);
        rig.set (v.lfoWaveParam, static_cast<float> (c.wave));
        // The cases run in wave order 0..4, so tables[wave] lines up with the wave index in the
        // loop below.
        tables.push_back (VoiceProbe::lfoWaveTable (v));
        startNote (rig);
        const double first = VoiceProbe::lfoOutput (v);
        // Setting the rate again clears the note-start tolerance, so the next 24000 samples are
        // exactly one 2 Hz cycle.
        rig.set (v.lfoRateParam, 2.0f); // exactly 24000 samples from here
        const auto cycle = recordLfo (rig, 24000);

        EXPECT_NEAR (first, c.atCycleStart, 0.001);
        EXPECT_NEAR (*std::min_element (cycle.begin(), cycle.end()), c.minimum, 0.001);
        EXPECT_NEAR (*std::max_element (cycle.begin(), cycle.end()), c.maximum, 0.001);
        EXPECT_NEAR (rms (cycle), c.rms, 0.002);
    }

    // Choosing a wave again points at the same table: a change allocates nothing.
    for (const auto& c : cases)
    {
        rig.set (v.lfoWaveParam, static_cast<float> (c.wave));
        EXPECT_EQ (VoiceProbe::lfoWaveTable (v), tables[static_cast<size_t> (c.wave)]);
    }

    rig.set (v.lfoWaveParam, 5.0f);
    // Wave 5 is the sample and hold of the next test. It leaves the pointer at the last table
    // chosen, the square's.
    EXPECT_EQ (VoiceProbe::lfoWaveTable (v), tables.back()); // the noise wave reads no table
}

TEST (VoiceModulationTest, SampleAndHoldChangesOnlyWhenThePhaseWraps)
{
    VoiceRig rig;
    // A seeded noise source, given to the voice, supplies the values the sample and hold takes.
    NoiseSource noise (7u);
    auto& v = *rig.voice;
    v.setNoiseReader (noise.makeReader());
    rig.set (v.lfoWaveParam, 5.0f);
    startNote (rig);
    // Set after the note start, so its tolerance is cleared: 48000 / 10 gives 4800 samples per
    // period.
    rig.set (v.lfoRateParam, 10.0f); // a period of 4800 samples

    // 48000 samples are ten periods, so there are nine or ten wraps depending on the phase at the
    // start. The first one falls within the first 4801 samples.
    const auto held = recordLfo (rig, 48000);
    std::vector<size_t> changes;

    for (size_t i = 1; i < held.size(); ++i)
        if (held[i] != held[i - 1])
            changes.push_back (i);

    ASSERT_GE (changes.size(), 9u);
    EXPECT_LE (changes.size(), 10u);
    EXPECT_LT (changes.front(), 4801u);

    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_NEAR (static_cast<double> (changes[i] - changes[i - 1]), 4800.0, 1.0);

    // The held values are white noise of deviation 0.1.
    double largest = 0.0;

    // Only the sample at each change is inspected. Between changes the value is held.
    for (const size_t i : changes)
        largest = std::max (largest, std::abs (held[i]));

    EXPECT_GT (largest, 0.06);
    EXPECT_LT (largest, 0.6);
}

TEST (VoiceModulationTest, IntroFadesTheLfoAndTheVco3ModulatorInAlongACubicCurve)
{
    enum class Target { lfo, vco3 };

    struct Case
    {
        const char* name;
        Target target;
        bool synced;
        float introSetting; // seconds, or the sync intro index
        double introSamples;
    };

    // The LFO (a 12 Hz square of depth 0.4, or 1/16 synced) and the VCO3 modulator (a 3 Hz
    // or 1/4-synced square, enveloped by the constant 1) grow as (t / intro)^3.
    const Case cases[] = {
        { "LFO, 1 s", Target::lfo, false, 1.0f, 48000.0 },
        { "LFO, synced 1/4", Target::lfo, true, 5.0f, 24000.0 },
        { "VCO3, 0.5 s", Target::vco3, false, 0.5f, 24000.0 },
        { "VCO3, synced 2/4", Target::vco3, true, 7.0f, 48000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceRig rig;
        auto& v = *rig.voice;
        // The LFO is a 12 Hz square, with 1/16 as its synced rate.
        rig.set (v.lfoWaveParam, 4.0f);
        rig.set (v.lfoRateParam, 12.0f);
        rig.set (v.lfoSyncRateParam, 14.0f);
        rig.set (v.lfoSyncParam, c.target == Target::lfo && c.synced ? 1.0f : 0.0f);
        rig.set (v.vco3OutWaveParam, 2.0f);
        rig.set (v.vco3RetriggerParam, 1.0f);
        rig.set (v.vco3LfoRateParam, 3.0f);
        // Mode 2 runs VCO3 in time with the tempo and mode 1 runs it free. Both settings are a 3
        // Hz square with retrigger on.
        rig.set (v.vco3LfoModeParam, c.target == Target::vco3 && c.synced ? 2.0f : 1.0f);

        if (c.target == Target::lfo)
            rig.set (c.synced ? v.lfoSyncIntroParam : v.lfoIntroParam, c.introSetting);
        else
            rig.set (c.synced ? v.vco3SyncIntroParam : v.vco3IntroParam, c.introSetting);

        startNote (rig);
        // startNote has already rendered one sample.
        size_t done = 1;

        // Points away from the square's edges (VCO3: 3 Hz free, 2 Hz synced).
        for (const double share : { 0.3, 0.55, 0.8, 1.3 })
        {
            const auto at = static_cast<size_t> (share * c.introSamples);
            // Renders just enough samples to land on the next point.
            rig.renderSamples (at - done);
            done = at;

            const double fade = std::pow (std::min (1.0, share), 3.0);
            // The LFO is normalised by its depth of 0.4. The VCO3 modulator is 1 + fade × (±1), so
            // its distance from 1 is the fade.
            const double level = c.target == Target::lfo ? std::abs (VoiceProbe::lfoOutput (v)) / 0.4
                                                         : std::abs (VoiceProbe::extSource (v) - 1.0);
            // A relative 1% plus 1e-4 keeps the small early fade, 0.027, measurable.
            EXPECT_NEAR (level, fade, fade * 0.01 + 1.0e-4) << "at " << share << " of the intro";
        }
    }
}

TEST (VoiceModulationTest, Vco3ModulatorIsItsEnvelopeTimesOnePlusTheWave)
{
    struct Case
    {
        float envelopeSource; // 0 envelope 1, 1 none (a constant 1), 2 envelope 2
        double envelope;      // the envelope's output at sustain 0.5, with its level tolerance
    };

    // Sustain 0.5 gives an envelope level of 0.5^4 = 0.0625, times each envelope's scale. Source 1
    // is the constant 1.
    const Case cases[] = { { 0.0f, 0.0625 * 1.0005879 }, { 1.0f, 1.0 }, { 2.0f, 0.0625 * 1.019203 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "envelope source " << c.envelopeSource);
        VoiceRig rig;
        auto& v = *rig.voice;
        rig.set (v.env1SustainParam, 0.5f);
        rig.set (v.env2SustainParam, 0.5f);
        rig.set (v.vco3OutWaveParam, 2.0f); // a square of +-1
        rig.set (v.vco3LfoRateParam, 3.0f);
        rig.set (v.vco3LfoModeParam, 1.0f);
        rig.set (v.vco3EnvSourceParam, c.envelopeSource);
        startNote (rig);
        // Lets the envelope settle at its sustain before the extremes are collected.
        rig.render (0.5);

        double lowest = 1.0e9, highest = -1.0e9;

        // 0.34 s is longer than one 3 Hz cycle (0.333 s), so both halves of the square are seen.
        for (size_t i = 0; i < rig.samples (0.34); ++i)
        {
            rig.renderSamples (1);
            lowest = std::min (lowest, VoiceProbe::extSource (v));
            highest = std::max (highest, VoiceProbe::extSource (v));
        }

        EXPECT_NEAR (lowest, 0.0, c.envelope * 0.01);
        // With a wave of ±1, the modulator swings between envelope × 0 and envelope × 2.
        EXPECT_NEAR (highest, 2.0 * c.envelope, c.envelope * 0.01);
    }
}

//==============================================================================
TEST (VoiceModulationTest, LfoModulatesThePitchOfVco1)
{
    // Full-left modulation: 0.98^2.5 octave per unit of the LFO (+-0.4 with the depth).
    VoiceRig rig;
    auto& v = *rig.voice;
    solo (rig, Source::vco1);
    // Source 2 is the LFO, as the table's vco1modsource row shows.
    rig.set (v.vco1ModulationSourceParam, 2.0f);
    // Full left gives a depth of 0.98^2.5 ≈ 0.9508 octave per unit of the LFO.
    rig.set (v.vco1ModulationParam, 0.0f);
    rig.set (v.lfoRateParam, 2.0f);
    startNote (rig, 57);
    // One second at 2 Hz covers two full cycles of the LFO.
    const auto track = frequencyTrack (rig.render (1.0), rig.rate);

    double lowest = 1.0e9, highest = 0.0;

    for (const auto& [t, f] : track)
        lowest = std::min (lowest, f), highest = std::max (highest, f);

    // 2^(0.4 × 0.9508) ≈ 1.302, so the pitch should swing from about 168.8 to 286.1 Hz around
    // 219.76 Hz.
    const double swing = std::pow (2.0, 0.4 * std::pow (0.98, 2.5));
    EXPECT_NEAR (highest, 219.76 * swing, 219.76 * swing * 0.005);
    EXPECT_NEAR (lowest, 219.76 / swing, 219.76 / swing * 0.005);
}

TEST (VoiceModulationTest, VibratoSwingsAllOscillatorsByItsDepthAtItsRate)
{
    VoiceRig rig;
    auto& v = *rig.voice;
    solo (rig, Source::vco3);
    rig.set (v.vibratoRateParam, 5.0f);
    // The table maps 0.5 to a depth of 0.05, so 1 gives 0.1 octave.
    rig.set (v.vibratoAmountParam, 1.0f); // 0.1 octave
    // Note 81 plays 880 Hz on VCO3.
    startNote (rig, 81);
    const auto track = frequencyTrack (rig.render (1.0), rig.rate);

    double lowest = 1.0e9, highest = 0.0;
    // The pitch rises through 880 Hz once per cycle, so at 5 Hz these times are 0.2 s apart.
    std::vector<double> upwards; // times the track rises through 880 Hz

    for (size_t i = 0; i < track.size(); ++i)
    {
        lowest = std::min (lowest, track[i].second);
        highest = std::max (highest, track[i].second);

        if (i > 0 && track[i - 1].second < 880.0 && track[i].second >= 880.0)
            upwards.push_back (track[i].first);
    }

    // The extremes are 880 × 2^±0.1, about 943.2 and 821.1 Hz.
    EXPECT_NEAR (highest, 880.0 * std::pow (2.0, 0.1), 880.0 * 0.003);
    EXPECT_NEAR (lowest, 880.0 * std::pow (2.0, -0.1), 880.0 * 0.003);
    ASSERT_GE (upwards.size(), 4u);
    // The mean spacing of the crossings is the vibrato period, within 2 ms.
    EXPECT_NEAR ((upwards.back() - upwards.front()) / static_cast<double> (upwards.size() - 1), 0.2, 0.002);
}

TEST (VoiceModulationTest, PitchBendGlidesWithATimeConstantOf1000SamplesAt48kHzAtEveryRate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        VoiceRig rig (rate);
        solo (rig, Source::vco3);
        startNote (rig, 81);
        rig.render (0.1);

        const double bend = std::pow (2.0, 2.0 / 12.0);
        // The bend ratio is written straight into the voice's field. 2^(2/12) ≈ 1.1225 takes 880
        // Hz to about 987.8 Hz.
        rig.voice->pitchWheelRatio = bend;
        const auto track = frequencyTrack (rig.render (0.2), rig.rate);

        // The time at which the pitch has gone 1 - 1/e of the way.
        const double mark = 880.0 * (1.0 + (bend - 1.0) * (1.0 - std::exp (-1.0)));
        double reached = -1.0;

        for (size_t i = 1; i < track.size() && reached < 0.0; ++i)
            if (track[i].second >= mark)
                reached = track[i - 1].first + (track[i].first - track[i - 1].first)
                                                   * (mark - track[i - 1].second) / (track[i].second - track[i - 1].second);

        // A per-sample factor of 0.999 at 48 kHz gives -1/ln(0.999) ≈ 999.5 samples, about 20.8
        // ms. The same time in seconds is expected at every rate.
        const double timeConstant = -1.0 / std::log (0.999) / 48000.0;
        EXPECT_NEAR (reached, timeConstant, timeConstant * 0.05);
        EXPECT_NEAR (track.back().second, 880.0 * bend, 880.0 * bend * 0.002);
    }
}

TEST (VoiceModulationTest, LevelAndCutoffSmoothingTakeTheSameTimeAtEveryRate)
{
    // At 48 kHz the level moves 1% of the way a sample, the cutoff 1% twice a sample: time
    // constants of 99.5 and 49.7 samples.
    const double levelTimeConstant = -1.0 / std::log (0.99) / 48000.0;
    const struct
    {
        const char* name;
        // A pointer to member lets one loop drive either parameter on each new rig.
        SimpleParam* wyxvoice::*param;
        float from, to;
        VoiceProbe::Reader read;
        double target;
        double timeConstant;
    } cases[] = {
        { "VYM level", &wyxvoice::vymOnlyVolumeParam, 0.5f, 0.0f, VoiceProbe::ampLevel, 0.0, levelTimeConstant },
        { "cutoff", &wyxvoice::filterCutoffParam, 1.0f, 0.5f, VoiceProbe::smoothedCutoff, 0.25, levelTimeConstant / 2.0 },
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << " at " << rate << " Hz");
            VoiceRig rig (rate);
            solo (rig, Source::vco3);
            rig.set (rig.voice.get()->*c.param, c.from);
            startNote (rig);
            rig.render (0.1);

            // The time at which the value has gone 1 - 1/e of the way.
            const double start = c.read (*rig.voice);
            rig.set (rig.voice.get()->*c.param, c.to);
            size_t samples = 0;

            // Counts samples until the distance to the target is at most 1/e of the starting
            // distance. The count is capped at 0.05 s so a value that never moves cannot hang the
            // test.
            while (samples < rig.samples (0.05) && std::abs (c.read (*rig.voice) - c.target) > std::abs (start - c.target) * std::exp (-1.0))
            {
                rig.renderSamples (1);
                ++samples;
            }

            // 2% plus one sample, since the count is a whole number of samples.
            EXPECT_NEAR (static_cast<double> (samples) / rate, c.timeConstant, c.timeConstant * 0.02 + 1.0 / rate);
        }
    }
}

//==============================================================================
TEST (VoiceModulationTest, VelocityRaisesTheAmplitudeAlongTheVelocityCurve)
{
    // Amplitude Velocity 0.3 adds 0.3 x 1.3 x velocity curve (p^1.5) to the level 0.5.
    const auto levelFor = [] (int velocity)
    {
        VoiceRig rig;
        solo (rig, Source::vco3);
        rig.set (rig.voice->amplitudeVelocityParam, 0.3f);
        startNote (rig, 69, velocity);
        rig.render (0.2);
        // The first 0.2 s let the level settle. The RMS comes from the 0.3 s after that.
        return rms (rig.render (0.3));
    };

    const auto expected = [] (int velocity)
    {
        // The same truncated index as the voice curve: 127 gives 65535, and 64 gives 33025.
        const int index = static_cast<int> (velocity / 127.0 * 65535.0);
        // Velocity 127 gives about 0.890 and velocity 64 about 0.640, a ratio near 1.39.
        return 0.5 + 0.3 * 1.3 * std::pow (index / 65536.0, 1.5);
    };

    const double loud = levelFor (127), soft = levelFor (64);
    // Dividing by √2 takes the RMS of a sinusoid with that peak.
    EXPECT_NEAR (loud, expected (127) * frequencyGain (440.0) / std::sqrt (2.0), 0.005);
    EXPECT_NEAR (loud / soft, expected (127) / expected (64), 0.01);
}

TEST (VoiceModulationTest, KeyTrackingMovesTheFilterCornerWithTheNote)
{
    struct Case
    {
        int note;
        float keyscale;
    };

    // VCO3 plays 880 Hz for every note (its offset makes up the difference) into the
    // low-pass, whose control is 0.1 + keyscale x (2 x key curve - 1).
    const Case cases[] = { { 57, 0.5f }, { 81, 0.5f }, { 105, 0.5f }, { 57, 0.0f }, { 105, 0.0f }, { 81, 0.25f }, { 57, -0.5f } };
    const double tone = 880.0;
    const double baseControl = 0.1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "note " << c.note << ", keyscale " << c.keyscale);
        VoiceRig rig;
        auto& v = *rig.voice;
        solo (rig, Source::vco3);
        // An offset of 81 − note semitones keeps VCO3 at 880 Hz, so only the filter corner differs
        // between cases.
        rig.set (v.vco3FrequencyParam, static_cast<float> (81 - c.note));
        // The cutoff reading is the knob squared, so the knob is the square root of the shifted
        // control.
        rig.set (v.filterCutoffParam, static_cast<float> (std::sqrt (baseControl + cutoffControlShift)));
        rig.set (v.filterKeyscaleParam, c.keyscale);
        startNote (rig, c.note);
        rig.render (0.3);
        // Gain relative to the unfiltered voice level at 880 Hz.
        const double gain = rms (rig.render (0.5)) / (voiceLevel * frequencyGain (tone) / std::sqrt (2.0));

        // For note 105 at keyscale 0.5: 0.1 + 0.5 × (2 × 0.945 − 1) ≈ 0.545. The result is clamped
        // to 0..1.
        const double control = std::clamp (baseControl + c.keyscale * (2.0 * keyCurve (keyIndexFor (c.note, 64)) - 1.0), 0.0, 1.0);
        // A control of 0.545 puts the corner near 0.297 × 21960 + 40 ≈ 6570 Hz.
        const double corner = control * control * 21960.0 + 40.0;
        const double r = tone / corner;
        const double damping = 1.0 / 0.45;
        // The magnitude of a two-pole low-pass with damping 1/0.45, at the ratio of the tone to
        // the corner.
        const double expected = 1.0 / std::sqrt ((1.0 - r * r) * (1.0 - r * r) + damping * damping * r * r);
        EXPECT_NEAR (gain, expected, expected * 0.08) << "corner " << corner << " Hz";
    }
}

TEST (VoiceModulationTest, PressureReachesItsFullEffectIn10MsAndEndsAtNoteOff)
{
    // VCO1 Mod Pressure Trim -1: full pressure raises VCO1 by one octave per unit of
    // envelope 1, which holds at 1.
    for (const double rate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        VoiceRig rig (rate);
        auto& v = *rig.voice;
        solo (rig, Source::vco1);
        // A trim of −1 gives the full upward pitch effect from pressure, per the comment above.
        rig.set (v.vco1ModPressureTrimParam, -1.0f);
        startNote (rig, 93);
        rig.render (0.3);
        // The base is measured rather than assumed, so the tuning tolerance does not enter the
        // ratios.
        const double base = crossingFrequency (rig.render (0.1), rig.rate);

        v.channelPressure.store (1.0f);
        // Stores pressure in the voice's atomic and then applies it. The ramp starts from here.
        v.updatePressureModulation();
        const auto track = frequencyTrack (rig.render (0.04), rig.rate);

        // Along the 10 ms ramp: under a fifth of an octave at 1 ms, half an octave (√2) at 5 ms,
        // and the full octave by 10.5 ms.
        EXPECT_LT (frequencyAt (track, 0.001), base * std::pow (2.0, 0.2));
        EXPECT_NEAR (frequencyAt (track, 0.005), base * std::sqrt (2.0), base * 0.03);
        EXPECT_NEAR (frequencyAt (track, 0.0105), 2.0 * base, base * 0.01);

        // Each period is measured within 0.3 % (crossings of a stepped ramp), their mean closer.
        double sum = 0.0, count = 0.0;

        for (const auto& [t, f] : track)
        {
            if (t > 0.012)
            {
                EXPECT_NEAR (f, 2.0 * base, 2.0 * base * 0.003) << "at " << t;
                sum += f, count += 1.0;
            }
        }

        EXPECT_NEAR (sum / count, 2.0 * base, 2.0 * base * 0.001);

        // A slow release keeps the tone audible, so its pitch after the note-off can be measured.
        rig.set (v.env1DecayParam, 1.0f); // a slow release to listen to
        v.noteOff (93, 0);
        // The note-off clears the pressure modulation at once, not along a ramp.
        EXPECT_EQ (VoiceProbe::vco1PressureFm (v), 0.0);
        const auto released = frequencyTrack (rig.render (0.01), rig.rate);

        ASSERT_GE (released.size(), 3u);

        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (released[i].second, base, base * 0.005) << "period " << i << " after the note-off";
    }
}

TEST (VoiceModulationTest, PressureChangesTheLfoRateFreeAndSynced)
{
    struct Case
    {
        const char* name;
        bool synced;
        float lfoRate;
        float syncIndex;
        float trim;
        float pressure;
        double expectedPeriod;
    };

    // 120 BPM at 48 kHz: a beat is 24000 samples.
    const Case cases[] = {
        { "free 2 Hz, trim 1: up to 12 Hz", false, 2.0f, 10.0f, 1.0f, 1.0f, 4000.0 },
        { "free 2 Hz, trim -0.1: down to 1 Hz", false, 2.0f, 10.0f, -0.1f, 1.0f, 48000.0 },
        { "free 2 Hz, trim 1, pressure 0.25", false, 2.0f, 10.0f, 1.0f, 0.25f, 48000.0 / 4.5 },
        { "free 12 Hz, trim 1: unchanged", false, 12.0f, 10.0f, 1.0f, 1.0f, 4000.0 },
        { "free 12 Hz, trim -1: unchanged", false, 12.0f, 10.0f, -1.0f, 1.0f, 4000.0 },
        { "free 0.1 Hz, trim -1: stands still", false, 0.1f, 10.0f, -1.0f, 1.0f, std::numeric_limits<double>::infinity() },
        { "1/4, trim 1: plus 1/32", true, 2.0f, 10.0f, 1.0f, 1.0f, 1.0 / (1.0 / 24000.0 + 1.0 / 3000.0) },
        { "1/4, trim 0.5, pressure 0.25: plus 12/4", true, 2.0f, 10.0f, 0.5f, 0.25f, 1.0 / (1.0 / 24000.0 + 1.0 / 288000.0) },
        { "1/4, trim -0.5: 5/4", true, 2.0f, 10.0f, -0.5f, 1.0f, 5.0 * 24000.0 },
        { "1/4, trim -1: 16/4", true, 2.0f, 10.0f, -1.0f, 1.0f, 16.0 * 24000.0 },
        { "1/32, trim 1: 1/32 twice", true, 2.0f, 15.0f, 1.0f, 1.0f, 1500.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceRig rig;
        auto& v = *rig.voice;
        rig.set (v.lfoWaveParam, 0.0f);
        rig.set (v.lfoSyncParam, c.synced ? 1.0f : 0.0f);
        rig.set (v.lfoRatePressureTrimParam, c.trim);
        startNote (rig);
        // Set after the note start so the rates are recomputed without the note-start tolerance.
        rig.set (v.lfoRateParam, c.lfoRate);
        rig.set (v.lfoSyncRateParam, c.syncIndex);

        v.channelPressure.store (c.pressure);
        v.updatePressureModulation();
        // 500 samples are 10.4 ms at 48 kHz, just past the ramp.
        rig.renderSamples (500); // the 10 ms pressure ramp

        const double period = VoiceProbe::lfoPeriod (v);

        // A clamped increment leaves the phase unchanged over 1000 samples.
        if (std::isinf (c.expectedPeriod))
        {
            EXPECT_TRUE (std::isinf (period));
            const float phase = VoiceProbe::lfoPhase (v);
            recordLfo (rig, 1000);
            EXPECT_EQ (VoiceProbe::lfoPhase (v), phase);
        }
        else
        {
            EXPECT_NEAR (period, c.expectedPeriod, c.expectedPeriod * 1.0e-4);

            // Only periods under 50000 samples are checked against the waveform as well. The slow
            // ones, such as 120000 samples, are checked from the increments alone.
            if (c.expectedPeriod < 50000.0)
            {
                EXPECT_NEAR (meanPeriod (recordLfo (rig, static_cast<size_t> (c.expectedPeriod * 3.3)), rig.rate),
                             c.expectedPeriod, c.expectedPeriod * 1.0e-3 + 1.0);
            }
        }
    }
}

//==============================================================================
TEST (VoiceModulationTest, SyncedLengthsStayInTheTableAndAtLeastOneSample)
{
    VoiceRig rig;
    auto& v = *rig.voice;

    // A tempo of 0 is stored as 120 BPM, so index 10 gives one beat, 24000 samples.
    v.setTempo (0.0, 0.0);
    EXPECT_FLOAT_EQ (v.getSyncedCycleSamples (10.0f), 24000.0f);
    EXPECT_EQ (VoiceProbe::tempoBpm (v), 120.0);

    // The index is clamped to 0..15, and fractions truncate down. NaN falls to index 0, which is
    // 16 beats (384000 samples). Index 13 gives 0.3333 × 24000 = 7999.2.
    const std::pair<float, float> cases[] = {
        { -3.0f, 384000.0f }, { -0.5f, 384000.0f }, { 0.0f, 384000.0f }, { 13.0f, 7999.2f },
        { 15.0f, 3000.0f },   { 15.9f, 3000.0f },   { 16.0f, 3000.0f },  { 100.0f, 3000.0f },
        { std::numeric_limits<float>::quiet_NaN(), 384000.0f },
    };

    for (const auto& [index, samples] : cases)
        EXPECT_FLOAT_EQ (v.getSyncedCycleSamples (index), samples) << "index " << index;

    // At 1e9 BPM the length would be far below a sample. It is held at 1.
    v.setTempo (1.0e9, 0.0);
    EXPECT_EQ (v.getSyncedCycleSamples (15.0f), 1.0f);
}

TEST (VoiceModulationTest, FastSyncedLfoWithItsToleranceKeepsRunning)
{
    // 1/32 at 300 BPM and 8 kHz lasts 200 samples; the note start's tolerance of
    // -283.85 samples would make the period negative: it is held at one sample.
    VoiceRig rig (8000.0);
    auto& v = *rig.voice;
    v.setTempo (300.0, 0.0);
    rig.set (v.lfoSyncRateParam, 15.0f);
    rig.set (v.lfoSyncParam, 1.0f);
    rig.set (v.lfoRatePressureTrimParam, 1.0f);
    startNote (rig);
    v.channelPressure.store (1.0f);
    v.updatePressureModulation();
    rig.renderSamples (100); // the 10 ms pressure ramp

    // The base increment is held at a one-sample period, and pressure adds the 200-sample rate.
    // The sum, 65536 × (1 + 1/200), gives 0.995 samples.
    EXPECT_NEAR (VoiceProbe::lfoPeriod (v), 1.0 / (1.0 + 1.0 / 200.0), 1.0e-6);

    for (const double sample : recordLfo (rig, 8000))
    {
        ASSERT_TRUE (std::isfinite (sample));
        ASSERT_LE (std::abs (sample), 0.4);
    }

    // The phase must stay within 0..65536 even when it advances more than a full cycle per sample.
    EXPECT_GE (VoiceProbe::lfoPhase (v), 0.0f);
    EXPECT_LT (VoiceProbe::lfoPhase (v), 65536.0f);
}

//==============================================================================
namespace
{
    /** Brightness in 20 ms windows: the RMS of the first difference against the RMS of the
        signal, which rises with the filter's corner for a ramp whose harmonics reach past it. */
    std::vector<double> brightness (const Signal& x)
    {
        // 960 samples are 20 ms at 48 kHz.
        constexpr size_t window = 960;
        std::vector<double> curve;

        // Windows start at 1 so x[i − 1] is always valid. A trailing part shorter than a window is
        // dropped.
        for (size_t begin = 1; begin + window <= x.size(); begin += window)
        {
            double change = 0.0, level = 0.0;

            for (size_t i = begin; i < begin + window; ++i)
            {
                change += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
                level += x[i] * x[i];
            }

            // The tiny term keeps a silent window from dividing 0 by 0.
            curve.push_back (std::sqrt (change / (level + 1.0e-30)));
        }

        return curve;
    }

    double meanOf (const std::vector<double>& x, size_t begin, size_t end)
    {
        double sum = 0.0;
        for (size_t i = begin; i < end; ++i)
            sum += x[i];
        return sum / static_cast<double> (end - begin);
    }

    double correlation (const std::vector<double>& a, const std::vector<double>& b, size_t begin)
    {
        // Pearson correlation of the two curves from begin on, each centred on its own mean.
        const double ma = meanOf (a, begin, a.size()), mb = meanOf (b, begin, b.size());
        double ab = 0.0, aa = 0.0, bb = 0.0;

        for (size_t i = begin; i < a.size(); ++i)
        {
            ab += (a[i] - ma) * (b[i] - mb);
            aa += (a[i] - ma) * (a[i] - ma);
            bb += (b[i] - mb) * (b[i] - mb);
        }

        // The tiny term returns 0, not NaN, when either curve is flat.
        return ab / std::sqrt (aa * bb + 1.0e-30);
    }

    /** A ramp at 880 Hz through the low-pass at 2 kHz, its corner moved by the given source
        (0 envelope 2, falling from 1 to 0 in 0.3 s; 1 EXT, VCO3 as a 3 Hz square with no
        envelope; 2 the LFO, a 4 Hz sine) at the given depth (0.5 none). */
    std::vector<double> modulatedBrightness (float source, float depth)
    {
        VoiceRig rig;
        auto& v = *rig.voice;
        solo (rig, Source::vco1);
        // The corner sits at 2 kHz so the 880 Hz ramp's harmonics reach past it.
        rig.set (v.filterCutoffParam, cutoffKnobFor (2000.0));
        rig.set (v.filterModulationSourceParam, source);
        // 0.5 is no modulation. 1 is full positive and 0 full negative, as the test shows.
        rig.set (v.filterModulationDepthParam, depth);
        rig.set (v.env2DecayParam, 0.3f);
        rig.set (v.env2SustainParam, 0.0f);
        rig.set (v.lfoRateParam, 4.0f);
        rig.set (v.vco3LfoModeParam, 1.0f);
        rig.set (v.vco3LfoRateParam, 3.0f);
        rig.set (v.vco3OutWaveParam, 2.0f);
        // No render before measuring, so the first windows catch envelope 2 at its peak.
        v.noteOn (81, 100, 0);
        return brightness (rig.render (1.0));
    }

    double swing (const std::vector<double>& curve, size_t begin)
    {
        const auto [low, high] = std::minmax_element (curve.begin() + static_cast<std::ptrdiff_t> (begin), curve.end());
        // The ratio of the brightest window to the dullest from begin on. With no modulation it
        // stays below 1.15.
        return *high / *low;
    }

    /** The period of the curve's modulation in windows (20 ms). */
    size_t modulationPeriod (std::vector<double> curve, size_t begin)
    {
        // Drops the settling windows and centres the rest, so the autocorrelation sees only the
        // swing.
        curve.erase (curve.begin(), curve.begin() + static_cast<std::ptrdiff_t> (begin));
        const double m = meanOf (curve, 0, curve.size());
        for (auto& x : curve)
            x -= m;
        // The arguments 8 and 25 bracket the expected periods: 3 Hz is 16.7 windows and 4 Hz is
        // 12.5 windows.
        return autocorrelationPeriod (curve, 8, 25);
    }
}

TEST (VoiceModulationTest, FilterCornerFollowsEnvelope2TheLfoAndExtWithASignedDepth)
{
    constexpr size_t settled = 10; // windows: the first 0.2 s
    const auto none = modulatedBrightness (0.0f, 0.5f);
    // Starts at window 2 to skip the note start.
    EXPECT_LT (swing (none, 2), 1.15) << "depth 0.5 moves nothing";

    // Envelope 2 opens the filter at the note start with a positive depth, closes it with a negative one.
    const auto opening = modulatedBrightness (0.0f, 1.0f);
    const auto closing = modulatedBrightness (0.0f, 0.0f);
    // Envelope 2 falls in 0.3 s, which is 15 windows. Windows 1–3 catch it near its top, and
    // windows 30–44 catch it at sustain 0.
    EXPECT_GT (meanOf (opening, 1, 4) / meanOf (opening, 30, 45), 1.5);
    EXPECT_LT (meanOf (closing, 1, 4) / meanOf (closing, 30, 45), 1.0 / 1.5);

    struct Case
    {
        const char* name;
        float source;
        size_t period; // windows
    };

    for (const auto& c : { Case { "EXT", 1.0f, 17 }, Case { "LFO", 2.0f, 12 } })
    {
        SCOPED_TRACE (c.name);
        const auto up = modulatedBrightness (c.source, 1.0f);
        const auto down = modulatedBrightness (c.source, 0.0f);
        EXPECT_GT (swing (up, settled), 1.5);
        EXPECT_GT (swing (down, settled), 1.5);
        EXPECT_NEAR (static_cast<double> (modulationPeriod (up, settled)), static_cast<double> (c.period), 1.5);
        // A negative depth moves the corner against the positive one, so the two curves must
        // correlate below −0.5.
        EXPECT_LT (correlation (up, down, settled), -0.5) << "a negative depth moves the corner the other way";
    }
}
