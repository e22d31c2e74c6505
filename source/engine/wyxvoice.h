#pragma once

/*
    The instrument's one monophonic voice.

      key assignment --noteOn/noteOff--> wyxvoice --noteOn/noteOff--> env1, env2
      processor --process (per sample)--> wyxvoice:
          glides -> VCO3 intro, envelopes, LFO (intro, phase, wave), pitch wheel, vibrato
          -> VCO3 + noise -> VCO3 modulator ("EXT SRC") -> VCO1, VCO2 (sync, PWM, FM)
          -> mixer -> two filter instances (left, right) -> amplifier (env1) -> left, right

    Modulation is routed by pointers: each destination (VCO1 and VCO2 pitch and
    pulse width, the filter cutoff, the VCO3 modulator's level) points at the
    double it follows (an envelope level, lfoOutput, extSource or a constant 1),
    and a source selection only moves the pointer. Rates in time with the host
    tempo come from getSyncedCycleSamples(); setTempo() refreshes them.

    The voice creates its engine parameters, binds each to its host parameter ID
    with a value callback that sets voice fields, and links them to the
    processor's value-tree state. Parameter callbacks, note handling and the
    render all run on the audio thread; nothing of them allocates or locks.
*/

#include "core/LinearRampSmoother.h"
#include "engine/AnalogEnvelope.h"
#include "engine/NoiseSource.h"
#include "engine/RestLevel.h"
#include "engine/SimpleObject.h"
#include "engine/VoiceFilter.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class SimpleParam;
class WaveShapeBank;
class WyxAudioProcessor;

namespace juce { class AudioProcessorValueTreeState; class String; }

class wyxvoice final : public SimpleObject
{
public:
    static constexpr int32_t tableSize = 65536;
    static constexpr float maxOscillatorFrequency = 11500.0f;
    static constexpr int32_t initialGlideSteps = 150;

    /** processor may be null (headless use): the parameters are then neither queued nor linked. */
    wyxvoice (const WaveShapeBank& bank, int32_t voiceNumber, WyxAudioProcessor* owner);
    ~wyxvoice() override;

    //==============================================================================
    // Tree operations (audio thread; setSampleRate while audio is stopped).
    void setSampleRate (double rate) override;
    void setTempo (double bpm, double position) override;
    void noteOn (int32_t note, int32_t velocity, int32_t sampleOffset) override;
    /** Note -1 releases everything fast (all notes off). */
    void noteOff (int32_t note, int32_t velocity) override;
    void reset() override;
    /** Adds one sample of the voice to left and right. */
    void process (double* left, double* right) override;

    /** Amplitude, relative to full scale, below which a released note can no longer be heard. */
    static constexpr double restLevel = RestLevel::amplitude;
    /** True while a released note rests: everything it could still add lies below restLevel, so
        the processor calls rest() in place of process() until the next note or the voice goes idle.
        The note is judged at the amplifier level it is heard with now or is heading for, whichever
        is louder; a level of 0 counts as full (the tail is there to be heard when it comes up). */
    bool isResting() const noexcept { return resting; }
    /** One sample of a resting voice: only the envelopes and glides move on, as process() moves
        them, so that the voice goes idle, and the next note starts, as after the whole tail. A level
        turned up so far that the tail could be heard again wakes the voice: it renders on from
        where it came to rest. */
    void rest() noexcept;

    //==============================================================================
    // Entry points of the key assignment and the processor.
    void setLegato (bool on) noexcept;
    /** Recomputes the pressure terms from the next value of the smoothed channel pressure. */
    void updatePressureModulation() noexcept;
    /** Before the sound starts: the amplifier level and the smoothed cutoff stand at their targets. */
    void settleSmoothers() noexcept;
    /** The smoothers' shares per step for a rate, so that each takes the same time at every rate. */
    void setSmoothingRate (double rate) noexcept;
    void setNoiseReader (const NoiseReader& reader) noexcept { noise = reader; }

    bool notesReleased = true;
    bool legatoMode = false;
    bool sustainHold = false;
    float pitchWheelPosition = 0.0f;
    double pitchWheelRatio = 1.0;
    int32_t pitchWheelRange = 2;
    /** (value / 127)^2 of the latest channel-pressure message; input of the pressure smoother. */
    std::atomic<float> channelPressure { 0.0f };
    NoiseReader noise;

    //==============================================================================
    // Engine parameters (owned by the voice; the envelope ones by their envelope).
    SimpleParam* vco1FrequencyParam = nullptr;
    SimpleParam* vco1PulseWidthParam = nullptr;
    SimpleParam* vco1MixParam = nullptr;
    SimpleParam* vco1ModulationParam = nullptr;
    SimpleParam* vco1ModulationSourceParam = nullptr;
    SimpleParam* vco1AmplitudeVelocityParam = nullptr;
    SimpleParam* vco1ModulationVelocityParam = nullptr;
    SimpleParam* vco2FrequencyParam = nullptr;
    SimpleParam* vco2PulseWidthParam = nullptr;
    SimpleParam* vco2MixParam = nullptr;
    SimpleParam* vco2ModulationParam = nullptr;
    SimpleParam* vco2VelocityParam = nullptr;
    SimpleParam* vco2ModulationVelocityParam = nullptr;
    SimpleParam* vco2ModulationSourceParam = nullptr;
    SimpleParam* vco3FrequencyParam = nullptr;
    SimpleParam* vco3MixParam = nullptr;
    SimpleParam* vco3LfoRateParam = nullptr;
    SimpleParam* vco3VelocityParam = nullptr;
    SimpleParam* vco3ExternalSourceParam = nullptr;
    SimpleParam* vco3EnvSourceParam = nullptr;
    SimpleParam* vco3IntroParam = nullptr;
    SimpleParam* vco3RetriggerParam = nullptr;
    SimpleParam* vco3OutWaveParam = nullptr;
    SimpleParam* vcoSyncThresholdParam = nullptr;
    SimpleParam* vco3LfoModeParam = nullptr;
    SimpleParam* vco3SyncRateParam = nullptr;
    SimpleParam* vco3SyncIntroParam = nullptr;
    SimpleParam* vcoSyncParam = nullptr;
    SimpleParam* filterCutoffParam = nullptr;
    SimpleParam* filterResonanceParam = nullptr;
    SimpleParam* filterModeParam = nullptr;
    SimpleParam* filterModulationDepthParam = nullptr;
    SimpleParam* filterTypeParam = nullptr;
    SimpleParam* filterVelFncParam = nullptr;
    SimpleParam* filterModulationSourceParam = nullptr;
    SimpleParam* bandpassParam = nullptr;
    SimpleParam* filterVelocityParam = nullptr;
    SimpleParam* filterKeyscaleParam = nullptr;
    SimpleParam* filterKeyscaleCentreParam = nullptr;
    SimpleParam* filterResonanceVelocityParam = nullptr;
    SimpleParam* filterModeVelocityParam = nullptr;
    SimpleParam* env1AttackParam = nullptr;
    SimpleParam* env1DecayParam = nullptr;
    SimpleParam* env1SustainParam = nullptr;
    SimpleParam* env1ScaleParam = nullptr;
    SimpleParam* env2AttackParam = nullptr;
    SimpleParam* env2DecayParam = nullptr;
    SimpleParam* env2SustainParam = nullptr;
    SimpleParam* env2ScaleParam = nullptr;
    SimpleParam* globalTuneParam = nullptr;
    SimpleParam* octaveParam = nullptr;
    SimpleParam* vymOnlyVolumeParam = nullptr;
    SimpleParam* amplitudeVelocityParam = nullptr;
    SimpleParam* pressureAmountParam = nullptr;
    SimpleParam* pressureDestinationParam = nullptr;
    SimpleParam* vcfPressureTrimParam = nullptr;
    SimpleParam* ampPressureTrimParam = nullptr;
    SimpleParam* vco1ModPressureTrimParam = nullptr;
    SimpleParam* vco2ModPressureTrimParam = nullptr;
    SimpleParam* lfoRatePressureTrimParam = nullptr;
    SimpleParam* lfoRateParam = nullptr;
    SimpleParam* lfoDepthParam = nullptr;
    SimpleParam* lfoRetriggerParam = nullptr;
    SimpleParam* lfoIntroParam = nullptr;
    SimpleParam* lfoSyncParam = nullptr;
    SimpleParam* lfoWaveParam = nullptr;
    SimpleParam* lfoSyncRateParam = nullptr;
    SimpleParam* lfoSyncIntroParam = nullptr;
    SimpleParam* pitchbendAmountParam = nullptr;
    SimpleParam* globalPortamentoParam = nullptr;
    SimpleParam* vco2PortamentoParam = nullptr;
    SimpleParam* vibratoRateParam = nullptr;
    SimpleParam* vibratoAmountParam = nullptr;
    SimpleParam* fqScaleParam = nullptr;

    AnalogEnvelope* env1 = nullptr; // amplifier
    AnalogEnvelope* env2 = nullptr; // filter

    /** Length of a tempo-synchronised cycle in samples for a note-value index 0 (16 beats) ... 15 (1/32);
        indexes outside the list are held at its ends, and the length is at least 1 sample.
        A tempo of 0 (none given yet) counts as 120 BPM. */
    float getSyncedCycleSamples (float index) noexcept;

private:
    /** Test access to the working state. */
    friend struct VoiceProbe;

    //==============================================================================
    // Construction and binding (message thread).
    SimpleParam* makeParam (const char* paramName, float defaultValue, float minimum, float maximum, int32_t kind, bool smoothed);
    void createParameters();
    void createEnvelope (AnalogEnvelope*& envelope, double& level, const char* envelopeName);
    void fillFrequencyGainTable();
    void bindParameters();
    void bindOscillatorParameters();
    void bindVco3Parameters();
    void bindFilterParameters();
    void bindEnvelopeParameters();
    void bindGlobalVoiceParameters();
    void bindParam (SimpleParam* param, std::function<void (float)> callback, const juce::String& id);
    void refreshRateDependentValues();

    //==============================================================================
    // Notes, pitch and glide.
    void startNote (int32_t note, int32_t velocity);
    void resetVoiceState() noexcept;
    /** Every oscillator at its target at once. */
    void endGlides() noexcept;
    void applyTolerances (float amount);
    double computeTarget (float semitoneOffset, float highSemitones, float highScale, float pivotFrequency) noexcept;
    void updateVco1Target();
    void updateVco2Target();
    void updateVco1Pitch();
    void updateVco2Pitch();
    void updateVco3Pitch();
    void updateGlideLengths (float globalPortamento, float vco2Portamento, bool drawVco1);
    void setOctave (int32_t octave) noexcept;
    void setVco1PulseWidth (float x) noexcept;
    void setVco2PulseWidth (float x) noexcept;
    void updatePulseWidths();

    //==============================================================================
    // Modulation values: knobs, velocity, key tracking.
    void setMix (float x, double& sawLevel, double& pulseLevel) noexcept;
    void setModulationDepths (float x, double& fmDepth, double& pwmDepth) noexcept;
    void setVco3Mix (float x) noexcept;
    float velocityCurveValue() const noexcept;
    void setKeyIndex (float notePlusCentre) noexcept;
    void updateOscillatorVelocity (float amount, float& sawPart, float& pulsePart) noexcept;
    void updateModulationVelocity (float amount, float& pwmPart, float& fmPart) noexcept;
    void updateVco3Velocity (float amount) noexcept;
    void updateAmpVelocity() noexcept;
    void updateCutoffKeyVelocity() noexcept;
    void setKeyscaleCentre (float x) noexcept;
    void setResonance (float x) noexcept;
    void setResonanceVelocity (float x) noexcept;
    void setFilterMode (float x) noexcept;
    void updateFilterModeVelocity() noexcept;
    void updateEnvelopeVelocity (AnalogEnvelope& envelope) noexcept;
    void selectSource (float x, double*& source, double* first) noexcept;
    void selectVco3Wave (float x) noexcept;
    void updateVco3ModWave() noexcept;
    void setVco3EnvSource (float x) noexcept;

    //==============================================================================
    // LFO, VCO3 modulator and tempo sync: rates, intro fades, wave tables.
    void buildScaledLfoShapes();
    /** The free rate without the tolerance term (LFO Rate knob, sync switched off). */
    void updateFreeLfoRate (float rate) noexcept;
    /** The synchronised rate without the tolerance term (sync rate knob, tempo change). */
    void updateSyncedLfoRate() noexcept;
    /** The rate with the per-instance tolerance term (wave change, every tolerance step). */
    void updateLfo (float syncValue) noexcept;
    void setLfoWave (float x) noexcept;
    void updateLfoIntroIncrement() noexcept;
    void updateLfoSyncIntroIncrement (float introSetting) noexcept;
    void updateVco3IntroIncrement() noexcept;
    void updateVco3SyncIntroIncrement() noexcept;
    /** Intro step per sample for a fade of the given length in samples (whole samples, at least 1). */
    static float introIncrementFor (double lengthSamples) noexcept;
    float lfoPressureIncrementFor (float pressure, float trim) noexcept;

    //==============================================================================
    // Render steps.
    void advanceGlides() noexcept;
    void advanceModulators() noexcept;
    static void advanceIntro (float& position, float increment) noexcept;
    void advanceLfo() noexcept;
    void updateExtSource() noexcept;
    double renderVco3AndNoise() noexcept;
    double renderMainOscillators() noexcept;
    void renderSyncedVco2 (double e, double pw2, double f1, double f2, double dt2, double& saw, double& pulse) noexcept;
    void renderFilterAndAmp (double mix, double* left, double* right) noexcept;
    /** Keeps the note's largest filter output, and rests a released note once its amplifier
        envelope times the level it is judged at times that output (at least full scale) has fallen
        below restLevel. */
    void watchNote (double level, double outLeft, double outRight) noexcept;
    /** The amplifier level the knob, velocity and pressure ask for, before its smoothing. */
    double ampTarget() const noexcept;
    /** The cutoff the knob, key, velocity and pressure ask for, before its smoothing. */
    double cutoffTarget() const noexcept;
    /** The level a released note is judged at (see isResting()). */
    double levelAsHeard (double target) const noexcept;
    double filterCutoffControl() const noexcept;
    static double limitFrequency (double frequency) noexcept;
    double frequencyGain (double frequency) const noexcept;

    //==============================================================================
    WyxAudioProcessor* processor = nullptr;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    const WaveShapeBank* waveShapeBank = nullptr;
    std::vector<std::unique_ptr<SimpleParam>> ownedParams;

    // Modulation sources.
    double env1Level = 0.0;
    double env2Level = 0.0;
    double constantOne = 1.0;
    double lfoOutput = 0.0;
    double extSource = 0.0;
    double* vco1ModSource = &env1Level;
    double* vco2ModSource = &env2Level;
    double* filterModSource = &env2Level;
    double* vco3EnvSource = &constantOne;

    // Tables.
    const float* velocityCurve = nullptr;
    const float* keyscaleCurve = nullptr;
    std::unique_ptr<float[]> fqScaleTable;
    float fqScaleIndexScale = 0.0f;
    const float* cosineTable = nullptr;
    int32_t cosineTableSize = tableSize;
    /** The five table waves of the LFO times the LFO depth, one after the other; built once. */
    std::unique_ptr<float[]> scaledLfoShapes;
    const float* lfoWaveTable = nullptr; // the chosen one of scaledLfoShapes
    const float* lfoIntroCurve = nullptr;
    const float* vco3IntroCurve = nullptr;
    const float* vibratoWaveTable = nullptr;

    // Note state.
    int32_t pitchNote = -1; // the note the pitch follows; -1 when idle
    bool hasGlideOrigin = false; // a note has sounded since construction or the last reset
    int32_t noteStartCounter = 0;
    int32_t noteStartOffset = 0;
    int32_t pendingNote = 0;
    int32_t pendingVelocity = 0;
    int32_t velocityIndex = 0;
    int32_t keyIndex = 0;
    int32_t keyscaleCentre = 64;
    double smoothedPitchWheelRatio = 1.0;
    /** Share of the way to the wheel's ratio that smoothedPitchWheelRatio moves each sample. */
    double pitchWheelSmoothing = 0.001;
    /** Share of the way to their targets that the amplifier level and the smoothed cutoff move
        each step (the cutoff takes two steps a sample), and the share of their value they keep. */
    double levelSmoothing = 0.01;
    double levelSmoothingKeep = 0.99;

    // Pitch and glide.
    float tuningReference = 440.0f;
    float octaveFactor = 1.0f;
    double vco1Target = 0.0;
    double vco2Target = 0.0;
    float vco3Target = 0.0f;
    int32_t vco1GlideSteps = initialGlideSteps;
    int32_t vco2GlideSteps = initialGlideSteps;
    int32_t vco1GlideCount = 0;
    int32_t vco2GlideCount = 0;
    int32_t vco3GlideCount = 0;
    float vco1GlideIncrement = 0.0f;
    float vco2GlideIncrement = 0.0f;
    float vco3GlideIncrement = 0.0f;
    float vco1GlideFrequency = 0.0f;
    float vco2GlideFrequency = 0.0f;
    float vco3GlideFrequency = 0.0f;
    float vco1RandomOffset = 0.0f;
    float vco2RandomOffset = 0.0f;

    // Per-instance tolerances.
    float cutoffTolerance = 0.0f;
    float lfoRateTolerance = 0.0f;
    float vco1HighScale = 0.0f;
    float vco2HighScale = 0.0f;
    float vco1HighSemitones = 0.0f;
    float vco2HighSemitones = 0.0f;
    float env1AttackTolerance = 0.0f;
    float env1DecayTolerance = 0.0f;
    float env1LevelTolerance = 0.0f;
    float env2AttackTolerance = 0.0f;
    float env2DecayTolerance = 0.0f;
    float env2LevelTolerance = 0.0f;
    float vco1PulseWidthTolerance = 0.0f;
    float vco2PulseWidthTolerance = 0.0f;
    float resonanceTolerance = 0.0f;
    float modeTolerance = 0.0f;

    // Rates.
    float vibratoPhaseIncrement = 0.0f;
    double sampleRateReciprocal = 0.0;
    double doubleSampleRate = 0.0;
    double tempoBpm = 0.0;
    double songPosition = 0.0;
    float syncIndexTop = 15.0f;

    // Pressure.
    LinearRampSmoother pressureSmoother;
    float pressureCutoff = 0.0f;
    float ampPressure = 0.0f;
    float vco1PressurePwm = 0.0f;
    float vco1PressureFm = 0.0f;
    float vco2PressurePwm = 0.0f;
    float vco2PressureFm = 0.0f;

    // Oscillators.
    bool oscSync = false;
    double vco1Phase = 0.0;
    double vco2Phase = 0.0;
    double vco3Phase = 0.0;
    double vco1Frequency = 0.0;
    double vco2Frequency = 0.0;
    double vco3Frequency = 0.0;
    double vco1PulsePhase = 0.0;
    double vco2PulsePhase = 0.0;
    double vco3Saw = 0.0;
    double vco3Square = 0.0;
    double vco3Cosine = 0.0;
    double vco3HalfPhase = 0.0;
    double* vco3Wave = &vco3Cosine;
    double* vco3ModWave = &vco3Cosine;
    double noiseSample = 0.0;
    float vco1PulseWidth = 0.5f;
    float vco2PulseWidth = 0.5f;

    // Mixer and modulation depths.
    double vco1SawLevel = 0.0;
    double vco1PulseLevel = 0.0;
    double vco2SawLevel = 0.0;
    double vco2PulseLevel = 0.0;
    double vco1FmDepth = 0.0;
    double vco1PwmDepth = 0.0;
    double vco2FmDepth = 0.0;
    double vco2PwmDepth = 0.0;
    float vco3Level = 0.0f;
    float noiseLevel = 0.0f;
    float vco1VelocitySaw = 0.0f;
    float vco1VelocityPulse = 0.0f;
    float vco2VelocitySaw = 0.0f;
    float vco2VelocityPulse = 0.0f;
    float vco3VelocityLevel = 0.0f;
    float noiseVelocityLevel = 0.0f;
    float vco1VelocityPwm = 0.0f;
    float vco1VelocityFm = 0.0f;
    float vco2VelocityPwm = 0.0f;
    float vco2VelocityFm = 0.0f;
    float pressureAmount = 0.0f;
    int32_t pressureDestination = 0;

    // LFO, vibrato and VCO3 modulator.
    int32_t lfoWave = 0;
    float lfoRate = 0.0f; // Hz, the LFO Rate value the free rate was last computed from
    float lfoPhase = 0.0f;
    float lfoIncrement = 0.0f;
    float lfoPressureIncrement = 0.0f;
    bool lfoSynced = false;
    float lfoIntroPosition = 0.0f;
    float lfoIntroIncrement = 0.0f;
    float lfoSyncIntroIncrement = 0.0f;
    float lfoRetrigger = 0.0f;
    int32_t vco3Mode = 0;
    float vco3IntroPosition = 0.0f;
    float vco3IntroIncrement = 0.0f;
    float vco3SyncIntroIncrement = 0.0f;
    float vco3Retrigger = 0.0f;
    float vibratoPhase = 0.0f;
    float vibratoRate = 1.0f;
    float vibratoDepth = 0.0f;
    float vibratoRatio = 1.0f;

    // Filter.
    double smoothedCutoff = 0.0;
    float cutoffSquared = 0.0f;
    float cutoffModDepth = 0.5f;
    float cutoffKeyVelocity = 0.0f;
    float resonance = 0.0f;
    float resonanceCubed = 0.0f;
    float filterModeVelocity = 0.0f;
    float highPassMix = 0.0f;
    float lowPassMix = 1.0f;
    bool bandPass = false;
    VoiceFilter filterLeft;
    VoiceFilter filterRight;
    VoiceFilter::StereoCoefficients filterCoefficients;
    VoiceFilter::Outputs filterOutputs;

    // Amplifier.
    float ampLevel = 1.0f;
    float ampVelocity = 0.0f;

    // Resting of a released note.
    bool resting = false;
    double notePeak = 0.0;
    double restingLevel = 0.0; // the level the note was judged at when it came to rest
};
