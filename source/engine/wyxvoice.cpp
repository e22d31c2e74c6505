// The voice's construction, note handling, pitch, glide and tolerances.

#include "wyxvoice.h"

#include "core/SimpleParam.h"
#include "core/WyxAudioProcessor.h"
#include "engine/Rand15.h"
#include "engine/WaveShapeBank.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Per-instance tolerance constants of the analogue model (only these entries are used).
    constexpr float cutoffAndLfoTolerance = -0.281041f;
    // Semitone and scale pairs reach computeTarget through applyTolerances, which multiplies each
    // by a linear function of the tolerance amount before the high-register terms use it.
    constexpr float vco1HighSemitoneTolerance = 0.330965f;
    constexpr float vco1HighScaleTolerance = -0.365428f;
    constexpr float vco2HighSemitoneTolerance = -0.152514f;
    constexpr float vco2HighScaleTolerance = 0.098773f;
    // Frequency in Hz about which computeTarget stretches a high note by its scale tolerance; a
    // target at the pivot is left where it is by the scale term.
    constexpr float vco1HighPivotFrequency = 50.0f;
    constexpr float vco2HighPivotFrequency = 212.35194f;
    // The envelope bases become attack, decay and level tolerances in applyTolerances and are
    // handed to each AnalogEnvelope through setTolerances.
    constexpr float env1AttackToleranceBase = -0.427314f;
    constexpr float env1DecayToleranceBase = -0.225093f;
    constexpr float env1LevelToleranceBase = 0.004523f;
    constexpr float env2AttackToleranceBase = -0.426251f;
    constexpr float env2DecayToleranceBase = -0.449916f;
    constexpr float env2LevelToleranceBase = 0.029543f;
    constexpr float vco1PulseWidthToleranceBase = 0.013274f;
    constexpr float vco2PulseWidthToleranceBase = -0.032083f;
    // Shared by resonanceTolerance and modeTolerance, each with its own factor in applyTolerances.
    constexpr float resonanceAndModeTolerance = -0.00152f;

    // The amount a handed to applyTolerances by the constructor and on every updateVco1Pitch;
    // every tolerance is linear in it.
    constexpr float toleranceAmount = 1.0f;

    // Key region in which the high-register tolerances fade in (semitones).
    constexpr float keyRegionStart = 24.0f;
    // With the slope of 1/16 the weight climbs linearly across the 16 semitones from
    // keyRegionStart: 32 semitones gives (32 - 24) * 0.0625 = 0.5.
    constexpr float keyRegionEnd = 40.0f;
    constexpr float keyRegionSlope = 0.0625f;

    // The note at which computeTarget's exponent is zero, so before the high-register terms and
    // the octave factor it yields tuningReference.
    constexpr double referenceNote = 69.0;
    constexpr double semitonesPerOctave = 12.0;
    // The VCO1 and VCO2 random offsets are randomUnit() times this, in Hz, drawn once per voice in
    // the constructor.
    constexpr float randomOffsetRange = 0.01f;
    constexpr float randomScale = 32768.0f;
    // Glide lengths are multiplied by 1 + randomUnit() * glideSpread, so a draw of 0.5 lengthens a
    // glide by 18 %.
    constexpr float glideSpread = 0.36f;
    // The VCO2 glide adds (portamento - 0.5)^3 * 20 seconds: 2.5 gives 8 * 20 = 160 s, clamped to
    // 5 s plus the margin; -2.5 gives -540 s, clamped to 0 extra.
    constexpr double vco2GlideCentre = 0.5;
    constexpr double vco2GlideSeconds = 20.0;
    constexpr float maximumVco2GlideSeconds = 5.0f;
    constexpr float vco2GlideMargin = 150.0f;
    // Pulse widths are held in this range after the tolerance is added: a knob at 0.95 plays at
    // 0.9.
    constexpr float minimumPulseWidth = 0.02f;
    constexpr float maximumPulseWidth = 0.9f;
    // Velocity 127 maps to the last velocity table index, tableSize - 1.
    constexpr double maximumVelocity = 127.0;
    constexpr float pressureRampSeconds = 0.01f;
    /** The pitch wheel's smoothing moves this share of the way each sample at the reference rate. */
    constexpr double pitchWheelSmoothingAtReference = 0.001;
    /** The amplifier level's and the cutoff's smoothing move this share of the way each step at the reference rate. */
    constexpr double levelSmoothingAtReference = 0.01;
    /** The rate at which the smoothers move the shares above; at any other rate they take as long. */
    constexpr double smoothingReferenceRate = 48000.0;

    // Curve indexes passed to WaveShapeBank::getCurve.
    constexpr int32_t keyscaleCurveType = 8;
    constexpr int32_t introCurveType = 13;

    /** What the voice reads until it is given the processor's noise rings; never written
        (not const, so that it takes no room in the binary). */
    std::array<double, NoiseSource::ringSize> silentRing {};

    // Indexed by the Octave parameter 0 to 4; its default 2 picks the factor 1.
    constexpr std::array<float, 5> octaveFactors { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };

    // 0 below keyRegionStart, 1 above keyRegionEnd, linear in between.
    float keyRegionWeight (float semitones) noexcept
    {
        if (semitones < keyRegionStart)
            return 0.0f;

        if (semitones > keyRegionEnd)
            return 1.0f;

        return (semitones - keyRegionStart) * keyRegionSlope;
    }

    // The shared generator's draw scaled by 1/32768.
    float randomUnit() noexcept
    {
        return static_cast<float> (Rand15::shared().next()) / randomScale;
    }

    /** The share per step at which a smoother that moves `shareAtReference` per step at the
        reference rate takes as long at this rate. */
    double smoothingShareFor (double shareAtReference, double rate) noexcept
    {
        // Compounds the share so the kept part over one reference step matches: at 96 kHz a share
        // of 0.01 becomes 1 - 0.99^0.5 ≈ 0.005013, and two such steps keep 0.99, as one step at 48
        // kHz does.
        return 1.0 - std::pow (1.0 - shareAtReference, smoothingReferenceRate / rate);
    }
}

//==============================================================================
wyxvoice::wyxvoice (const WaveShapeBank& bank, int32_t voiceNumber, WyxAudioProcessor* owner)
    : processor (owner),
      valueTreeState (owner != nullptr ? &owner->parameters : nullptr),
      pressureSmoother (0.0f, pressureRampSeconds)
{
    setName ("VYM" + std::to_string (voiceNumber) + "/");
    // Both noise reads point at the zero ring until setNoiseReader replaces the reader, so
    // rendering before then adds silence.
    noise.whiteRing = silentRing.data();
    noise.pinkRing = silentRing.data();
    // The bank must be stored before fillFrequencyGainTable below, which reads it through
    // waveShapeBank.
    waveShapeBank = &bank;
    createParameters();

    // Needs createParameters first: the velocity curve is the bank curve whose index is the Filter
    // Vel Fnc value, 9 by default.
    velocityCurve = bank.getCurve (static_cast<int32_t> (filterVelFncParam->getValue()));
    keyscaleCurve = bank.getCurve (keyscaleCurveType);

    // VCO1 adds its offset to its target and VCO2 subtracts its own, so the two are drawn apart.
    vco1RandomOffset = randomUnit() * randomOffsetRange;
    vco2RandomOffset = randomUnit() * randomOffsetRange;

    // The FQ Scale parameter exists before the table is filled, because the table is built from
    // the curve its value (6 by default) selects.
    fqScaleParam = makeParam ("FQ Scale", 6.0f, 0.0f, 17.0f, SimpleParam::integer, false);
    addParam (fqScaleParam);
    fillFrequencyGainTable();

    addParam (vco1AmplitudeVelocityParam);
    addParam (vcoSyncThresholdParam);
    vco3IntroCurve = bank.getCurve (introCurveType);

    const auto cosine = bank.getDefaultShape();
    cosineTable = cosine.table;
    cosineTableSize = cosine.length;

    addParam (filterTypeParam);

    buildScaledLfoShapes();
    lfoIntroCurve = bank.getCurve (introCurveType);
    vibratoWaveTable = bank.getLfoShape (WaveShapeBank::triangle);

    // The same rate-derived values setSampleRate computes, here for the rate the node starts with.
    sampleRateReciprocal = 1.0 / sampleRate;
    doubleSampleRate = 2.0 * sampleRate;
    vibratoPhaseIncrement = static_cast<float> (tableSize / sampleRate);
    setSmoothingRate (sampleRate);
    pressureSmoother.setSampleRate (static_cast<float> (sampleRate));

    // Bound before the tolerances are applied, since applyTolerances reads parameter values and
    // fires the envelope and LFO updates.
    bindParameters();

    // Without a processor there is no value-tree state, and the parameters stay unlinked.
    if (valueTreeState != nullptr)
        linkParametersToState (*valueTreeState);

    // Last step: it needs both envelopes, the LFO state and the bound parameters to compute
    // targets, envelope coefficients, pulse widths and the filter terms.
    applyTolerances (toleranceAmount);
}

wyxvoice::~wyxvoice() = default;

SimpleParam* wyxvoice::makeParam (const char* paramName, float defaultValue, float minimum, float maximum,
                                  int32_t kind, bool smoothed)
{
    // The vector owns each parameter through a unique_ptr, so the returned raw pointer keeps its
    // address when the vector grows.
    return ownedParams.emplace_back (std::make_unique<SimpleParam> (paramName, defaultValue, minimum, maximum, kind, smoothed)).get();
}

void wyxvoice::createEnvelope (AnalogEnvelope*& envelope, double& level, const char* envelopeName)
{
    // The envelope is built with its name, then given an empty one.
    auto owned = std::make_unique<AnalogEnvelope> (envelopeName);
    owned->setName ({});
    envelope = owned.get();

    // When addChild takes the envelope, the unique_ptr lets go of it so it is not deleted at the
    // end of this call.
    if (addChild (owned.get()))
        owned.release();

    // The level the envelope's output is read into starts at 0.
    level = 0.0;
}

void wyxvoice::createParameters()
{
    constexpr auto continuous = SimpleParam::continuous;
    constexpr auto integer = SimpleParam::integer;
    constexpr auto toggle = SimpleParam::toggle;

    // Arguments are name, default, minimum, maximum, kind and whether the value is smoothed.
    vco1FrequencyParam = makeParam ("VCO1 Frequency", 0.0f, -24.0f, 24.0f, continuous, true);
    vco1PulseWidthParam = makeParam ("VCO1 Pulse Width", 0.5f, 0.0f, 1.0f, continuous, true);
    vco1MixParam = makeParam ("VCO1 Mix", 0.0f, 0.0f, 1.0f, continuous, true);
    vco1ModulationParam = makeParam ("VCO1 Modulation", 0.5f, 0.0f, 1.0f, continuous, true);
    vco1ModulationSourceParam = makeParam ("VCO1 Modulation Source", 0.0f, 0.0f, 2.0f, integer, false);
    vco1AmplitudeVelocityParam = makeParam ("VCO1 Amplitude Velocity", 0.0f, -1.0f, 1.0f, continuous, false);
    vco1ModulationVelocityParam = makeParam ("VCO1 Modulation Velocity", 0.0f, -1.0f, 1.0f, continuous, false);
    vco2FrequencyParam = makeParam ("VCO2 Frequency", 0.0f, -24.0f, 24.0f, continuous, true);
    vco2PulseWidthParam = makeParam ("VCO2 Pulse Width", 0.5f, 0.0f, 1.0f, continuous, true);
    vco2MixParam = makeParam ("VCO2 Mix", 0.5f, 0.0f, 1.0f, continuous, true);
    vco2ModulationParam = makeParam ("VCO2 Modulation", 0.5f, 0.0f, 1.0f, continuous, true);
    vco2VelocityParam = makeParam ("VCO2 Velocity", 0.0f, -1.0f, 1.0f, continuous, false);
    vco2ModulationVelocityParam = makeParam ("VCO2 Modulation Velocity", 0.0f, -1.0f, 1.0f, continuous, false);
    vco2ModulationSourceParam = makeParam ("VCO2 Modulation Source", 0.0f, 0.0f, 2.0f, integer, false);
    vco3FrequencyParam = makeParam ("VCO3 Frequency", 0.0f, -24.0f, 24.0f, continuous, false);
    vco3MixParam = makeParam ("VCO3 Mix", 0.5f, 0.0f, 1.0f, continuous, true);
    vco3LfoRateParam = makeParam ("VCO3 Lfo Rate", 2.0f, 0.1f, 12.0f, continuous, true);
    vco3VelocityParam = makeParam ("VCO3 Velocity", 0.0f, -1.0f, 1.0f, continuous, false);
    vco3ExternalSourceParam = makeParam ("VCO3 External Source", 0.0f, 0.0f, 1.0f, toggle, false);
    vco3EnvSourceParam = makeParam ("VCO3 Env Source", 1.0f, 0.0f, 2.0f, integer, false);
    vco3IntroParam = makeParam ("VCO3 Intro", 0.0f, 0.0f, 10.0f, continuous, true);
    vco3RetriggerParam = makeParam ("VCO3 Retrigger", 0.0f, 0.0f, 1.0f, toggle, false);
    vco3OutWaveParam = makeParam ("VCO3 Out Wave", 1.0f, 0.0f, 2.0f, integer, false);
    vcoSyncThresholdParam = makeParam ("VCOsyncthres", -0.044f, -0.9f, 0.9f, continuous, false);
    vco3LfoModeParam = makeParam ("VCO3 Lfo Mode", 0.0f, 0.0f, 2.0f, integer, false);
    vco3SyncRateParam = makeParam ("VCO3 Sync Rate", 10.0f, 0.0f, 15.0f, integer, false);
    vco3SyncIntroParam = makeParam ("VCO3 Sync Intro", 0.0f, 0.0f, 15.0f, integer, false);
    vcoSyncParam = makeParam ("VCO Sync", 0.0f, 0.0f, 1.0f, toggle, false);
    filterCutoffParam = makeParam ("Filter Cutoff", 0.7f, 0.0f, 1.0f, continuous, true);
    filterResonanceParam = makeParam ("Filter Resonance", 0.0f, 0.0f, 1.0f, continuous, false);
    filterModeParam = makeParam ("Filter Mode", 0.0f, 0.0f, 1.0f, continuous, true);
    filterModulationDepthParam = makeParam ("Filter Modulation Depth", 0.5f, 0.0f, 1.0f, continuous, true);
    filterTypeParam = makeParam ("Filter Type", 9.0f, 0.0f, 17.0f, continuous, false);
    filterVelFncParam = makeParam ("Filter Vel Fnc", 9.0f, 0.0f, 17.0f, integer, false);
    filterModulationSourceParam = makeParam ("Filter Modulation Source", 0.0f, 0.0f, 2.0f, integer, false);
    bandpassParam = makeParam ("Bandpass", 0.0f, 0.0f, 1.0f, toggle, false);
    filterVelocityParam = makeParam ("Filter Velocity", 0.0f, -1.0f, 1.0f, continuous, false);
    filterKeyscaleParam = makeParam ("Filter Keyscale", 0.0f, -1.0f, 1.0f, continuous, false);
    filterKeyscaleCentreParam = makeParam ("Filter Keyscale Centre", 64.0f, 0.0f, 127.0f, integer, false);
    filterResonanceVelocityParam = makeParam ("Filter Resonance Velocity", 0.0f, -1.0f, 1.0f, continuous, false);
    filterModeVelocityParam = makeParam ("Filter Mode Velocity", 0.0f, -1.0f, 1.0f, continuous, false);

    // env1 drives the amplifier, env2 the filter; their parameters below are members of the
    // envelopes, not of ownedParams.
    createEnvelope (env1, env1Level, "1");
    createEnvelope (env2, env2Level, "2");
    env1AttackParam = &env1->attackParam;
    env1DecayParam = &env1->decayParam;
    env1SustainParam = &env1->sustainParam;
    env1ScaleParam = &env1->scaleParam;
    env2AttackParam = &env2->attackParam;
    env2DecayParam = &env2->decayParam;
    env2SustainParam = &env2->sustainParam;
    env2ScaleParam = &env2->scaleParam;

    globalTuneParam = makeParam ("Global Tune", 440.0f, 430.0f, 450.0f, integer, true);
    octaveParam = makeParam ("Octave", 2.0f, 0.0f, 4.0f, integer, false);
    vymOnlyVolumeParam = makeParam ("VYM Only Volume", 0.5f, 0.0f, 0.1f, continuous, false);
    amplitudeVelocityParam = makeParam ("Amplitude Velocity", 0.0f, -1.0f, 1.0f, continuous, false);
    pressureAmountParam = makeParam ("Pressure Amount", 0.0f, -1.0f, 1.0f, continuous, false);
    pressureDestinationParam = makeParam ("Pressure Destination", 0.0f, 0.0f, 4.0f, integer, false);
    vcfPressureTrimParam = makeParam ("VCF Pressure Trim", 0.0f, -1.0f, 1.0f, continuous, false);
    ampPressureTrimParam = makeParam ("Amp Pressure Trim", 0.0f, -1.0f, 1.0f, continuous, false);
    vco1ModPressureTrimParam = makeParam ("VCO1 Mod Pressure Trim", 0.0f, -1.0f, 1.0f, continuous, false);
    vco2ModPressureTrimParam = makeParam ("VCO2 Mod Pressure Trim", 0.0f, -1.0f, 1.0f, continuous, false);
    lfoRatePressureTrimParam = makeParam ("LFO Rate Pressure Trim", 0.0f, -1.0f, 1.0f, continuous, false);
    lfoRateParam = makeParam ("LFO Rate", 0.1f, 0.1f, 12.0f, continuous, true);
    lfoDepthParam = makeParam ("LFO Depth", 0.4f, 0.0f, 1.0f, continuous, false);
    lfoRetriggerParam = makeParam ("LFO Retrigger", 0.0f, 0.0f, 1.0f, toggle, false);
    lfoIntroParam = makeParam ("LFO Intro", 0.0f, 0.0f, 10.0f, continuous, true);
    lfoSyncParam = makeParam ("LFO Sync", 0.0f, 0.0f, 1.0f, toggle, false);
    lfoWaveParam = makeParam ("LFO Wave", 0.0f, 0.0f, 5.0f, integer, false);
    lfoSyncRateParam = makeParam ("LFO Sync Rate", 0.0f, 0.0f, 15.0f, continuous, false);
    lfoSyncIntroParam = makeParam ("LFO Sync Intro", 0.0f, 0.0f, 15.0f, integer, false);
    pitchbendAmountParam = makeParam ("Pitchbend Amount", 2.0f, 0.0f, 48.0f, integer, false);
    globalPortamentoParam = makeParam ("Global Portamento", 0.0f, 0.0f, 1.0f, continuous, true);
    vco2PortamentoParam = makeParam ("VCO2 Portamento", 0.0f, -2.5f, 2.5f, continuous, true);
    vibratoRateParam = makeParam ("Vibrato Rate", 1.0f, 0.1f, 12.0f, continuous, false);
    vibratoAmountParam = makeParam ("Vibrato Amount", 0.0f, 0.0f, 1.0f, continuous, false);
}

void wyxvoice::fillFrequencyGainTable()
{
    const float* curve = waveShapeBank->getCurve (static_cast<int32_t> (fqScaleParam->getValue()));
    // One entry per table position: each gain is 1 minus the curve value, so the chosen curve must
    // hold tableSize values.
    fqScaleTable = std::make_unique<float[]> (static_cast<size_t> (tableSize));

    for (size_t i = 0; i < static_cast<size_t> (tableSize); ++i)
        fqScaleTable[i] = static_cast<float> (1.0 - static_cast<double> (curve[i]));

    // Maps 0 to maxOscillatorFrequency Hz onto indexes 0 to tableSize - 1: 5750 Hz lands at
    // 32767.5.
    fqScaleIndexScale = static_cast<float> (tableSize - 1) / maxOscillatorFrequency;
}

//==============================================================================
void wyxvoice::setSampleRate (double rate)
{
    vibratoPhaseIncrement = static_cast<float> (tableSize / rate);
    setSmoothingRate (rate);
    pressureSmoother.setSampleRate (static_cast<float> (rate));
    sampleRateReciprocal = 1.0 / rate;
    doubleSampleRate = 2.0 * rate;
    // Refreshing the rate-dependent values comes after this call, because the envelope
    // coefficients are recomputed for the rate it gives both envelopes.
    SimpleObject::setSampleRate (rate); // the rate of this node and of both envelopes

    refreshRateDependentValues();
}

void wyxvoice::setSmoothingRate (double rate) noexcept
{
    pitchWheelSmoothing = smoothingShareFor (pitchWheelSmoothingAtReference, rate);
    levelSmoothing = smoothingShareFor (levelSmoothingAtReference, rate);
    // The kept share is cached so the smoothing step needs no subtraction.
    levelSmoothingKeep = 1.0 - levelSmoothing;
}

void wyxvoice::settleSmoothers() noexcept
{
    smoothedCutoff = cutoffTarget();
    // The amplifier level starts within 0 to 1 even when velocity and pressure push its target
    // outside.
    ampLevel = std::clamp (static_cast<float> (ampTarget()), 0.0f, 1.0f);
}

void wyxvoice::refreshRateDependentValues()
{
    // Everything computed from the sample rate follows the new one: envelope poles,
    // glide lengths, the VCO3 target and intro, the LFO rates.
    for (auto* envelope : { env1, env2 })
    {
        envelope->updateAttackCoefficient();
        envelope->updateDecayCoefficient (envelope->decayParam.getValue());
    }

    // Replaying each parameter's own callback with its current value recomputes what it derives
    // from the rate; a parameter with no callback is skipped.
    for (auto* param : { globalPortamentoParam, vco3LfoModeParam, vco3IntroParam, lfoSyncParam, lfoIntroParam })
        if (param->valueCallback)
            param->valueCallback (param->getValue());
}

void wyxvoice::setLegato (bool on) noexcept
{
    // Both envelopes follow the voice's legato state.
    legatoMode = on;
    env1->legato = on;
    env2->legato = on;
}

//==============================================================================
void wyxvoice::noteOn (int32_t note, int32_t velocity, int32_t sampleOffset)
{
    // Only the note's arrival is recorded here; pitchNote and the velocity terms are set by
    // startNote from the note and velocity it is given.
    noteStartCounter = 0;
    noteStartOffset = sampleOffset;
    pendingNote = note;
    pendingVelocity = velocity;
    released = false;
    resting = false;
    // A new note restarts the rest watch: peak cleared and not resting.
    notePeak = 0.0;
    currentNote = note;
    currentVelocity = velocity;

    env1->noteOn (note, velocity, sampleOffset);
    env2->noteOn (note, velocity, sampleOffset);
}

void wyxvoice::startNote (int32_t note, int32_t velocity)
{
    // Set first: computeTarget and updateVco3Pitch read pitchNote.
    pitchNote = note;

    // In legato with a key still held the intro fades go on; otherwise they restart from 0.
    if (! legatoMode || notesReleased)
    {
        lfoIntroPosition = 0.0f;
        vco3IntroPosition = 0.0f;
    }

    lfoOutput = 0.0;

    if (vco3Retrigger == 1.0f)
        vco3Phase = 0.0;

    // Velocity 64 gives 64 / 127 * 65535 ≈ 33025.5, truncated to 33025; the clamp keeps velocities
    // outside 0 to 127 inside the table.
    const auto velocityPosition = static_cast<int32_t> (static_cast<double> (velocity) / maximumVelocity * (tableSize - 1));
    velocityIndex = std::clamp (velocityPosition, 0, tableSize - 1);
    setKeyIndex (static_cast<float> (note + keyscaleCentre));

    // The first note after construction or a reset has no pitch to glide from.
    if (hasGlideOrigin)
    {
        updateVco1Pitch();
        updateVco2Pitch();
        updateVco3Pitch();
    }
    else
    {
        // endGlides puts every oscillator straight at the new target, so the first note does not
        // sweep up from 0 Hz.
        endGlides();
        hasGlideOrigin = true;
    }

    updateOscillatorVelocity (vco1AmplitudeVelocityParam->getValue(), vco1VelocitySaw, vco1VelocityPulse);
    updateOscillatorVelocity (vco2VelocityParam->getValue(), vco2VelocitySaw, vco2VelocityPulse);
    updateVco3Velocity (vco3VelocityParam->getValue());
    updateAmpVelocity();

    if (lfoRetrigger == 1.0f)
        lfoPhase = 0.0f;

    updateCutoffKeyVelocity();
    const float r = filterResonanceVelocityParam->getValue();
    // Cubing keeps the sign of the velocity amount: -0.5 takes 0.125 times the curve value off the
    // resonance, +0.5 adds it; the sum is held to 0 to 1.
    resonance = std::clamp (resonanceTolerance + resonanceCubed + r * r * r * velocityCurveValue(), 0.0f, 1.0f);
    updateFilterModeVelocity();
    updateModulationVelocity (vco1ModulationVelocityParam->getValue(), vco1VelocityPwm, vco1VelocityFm);
    updateModulationVelocity (vco2ModulationVelocityParam->getValue(), vco2VelocityPwm, vco2VelocityFm);
    updateEnvelopeVelocity (*env1);
    updateEnvelopeVelocity (*env2);
}

void wyxvoice::noteOff (int32_t note, int32_t velocity)
{
    // A note-off while no note is on (a stray key, a stopping arpeggio in a tail) changes nothing:
    // the pitch comes only from a note that sounds.
    if (currentNote == -1 && note != -1)
        return;

    currentVelocity = 0;

    // With the sustain pedal down the note keeps sounding and its envelopes are not released; only
    // its velocity is cleared.
    if (sustainHold)
        return;

    currentNote = -1;
    channelPressure.store (0.0f);
    // Pressure drops to 0 at once, not over the ramp, and the pressure terms are recomputed from
    // it.
    pressureSmoother.snapTo (0.0f);
    updatePressureModulation();

    env1->noteOff (note, velocity);
    env2->noteOff (note, velocity);

    lfoIntroPosition = 0.0f;
    vco3IntroPosition = 0.0f;
    notesReleased = true;
}

void wyxvoice::endGlides() noexcept
{
    updateVco1Pitch();
    vco1GlideIncrement = 0.0f;
    // VCO1 and VCO2 targets are doubles and their glide frequencies floats; VCO3 is float
    // throughout.
    vco1GlideFrequency = static_cast<float> (vco1Target);

    updateVco2Pitch();
    vco2GlideIncrement = 0.0f;
    vco2GlideFrequency = static_cast<float> (vco2Target);

    updateVco3Pitch();
    vco3GlideIncrement = 0.0f;
    vco3GlideFrequency = vco3Target;
}

void wyxvoice::resetVoiceState() noexcept
{
    // Glides end at the last note's pitch before pitchNote is cleared.
    endGlides();
    pitchNote = -1;
    released = true;
    resting = false;
}

void wyxvoice::reset()
{
    env1->reset();
    env2->reset();
    // Envelopes are reset first; a pedal still down makes this noteOff return early, which is why
    // the intro fades and pressure are cleared again below.
    noteOff (-1, 0);
    resetVoiceState();
    // The next note jumps to its pitch instead of gliding.
    hasGlideOrigin = false;

    sustainHold = false;
    vco1Phase = 0.0;
    vco2Phase = 0.0;
    vco3Phase = 0.0;
    lfoPhase = 0.0f;
    lfoIntroPosition = 0.0f; // also when the pedal kept the note-off above from clearing them
    vco3IntroPosition = 0.0f;
    filterLeft.clearState();
    filterRight.clearState();
    filterOutputs = {};
    channelPressure.store (0.0f);
    pressureSmoother.snapTo (0.0f);
}

//==============================================================================
void wyxvoice::updatePressureModulation() noexcept
{
    pressureSmoother.setTarget (channelPressure.load());
    // Each call moves the smoother one step toward the latest channel pressure.
    const float p = pressureSmoother.getNextValue();

    pressureCutoff = p * vcfPressureTrimParam->getValue();
    ampPressure = p * ampPressureTrimParam->getValue();

    // A positive trim sends pressure to PWM, a negative one to FM as a magnitude: trim -0.5 at
    // pressure 0.8 gives PWM 0 and FM 0.4; trim 0.5 gives PWM 0.4 and FM 0.
    const auto split = [p] (float trim, float& pwm, float& fm)
    {
        const float q = trim * p;
        pwm = trim < 0.0f ? 0.0f : q;
        fm = trim < 0.0f ? std::abs (q) : 0.0f;
    };

    split (vco1ModPressureTrimParam->getValue(), vco1PressurePwm, vco1PressureFm);
    split (vco2ModPressureTrimParam->getValue(), vco2PressurePwm, vco2PressureFm);
    lfoPressureIncrement = lfoPressureIncrementFor (p, lfoRatePressureTrimParam->getValue());
}

//==============================================================================
void wyxvoice::applyTolerances (float a)
{
    const float t0 = cutoffAndLfoTolerance;
    // At the amount 1 this is 0.02 * -0.281041 ≈ -0.00562.
    cutoffTolerance = (0.01f * a + 0.01f) * t0;
    lfoRateTolerance = (a + 0.01f) * t0;

    vco1HighScale = vco1HighScaleTolerance * 0.008f * a;
    vco2HighScale = vco2HighScaleTolerance * 0.008f * a;
    vco1HighSemitones = vco1HighSemitoneTolerance * (0.05f * a + 0.01f);
    vco2HighSemitones = vco2HighSemitoneTolerance * (0.05f * a + 0.01f);

    env1AttackTolerance = env1AttackToleranceBase * (0.01f * a + 0.001f);
    env1DecayTolerance = env1DecayToleranceBase * (0.01f * a + 0.002f);
    env1LevelTolerance = (0.11f * a + 0.02f) * env1LevelToleranceBase;

    env2AttackTolerance = env2AttackToleranceBase * (0.011f * a + 0.001f);
    env2DecayTolerance = env2DecayToleranceBase * (0.011f * a + 0.001f);
    env2LevelTolerance = (0.6f * a + 0.05f) * env2LevelToleranceBase;

    vco1PulseWidthTolerance = vco1PulseWidthToleranceBase * (0.05f * a + 0.005f);
    vco2PulseWidthTolerance = vco2PulseWidthToleranceBase * (0.05f * a + 0.005f);

    resonanceTolerance = (0.065f * a + 0.007f) * resonanceAndModeTolerance;
    modeTolerance = (0.02f * a + 0.009f) * resonanceAndModeTolerance;

    // Everything the tolerances feed is recomputed: oscillator targets, LFO rate, envelope
    // tolerances and attack coefficients, pulse widths, resonance and filter mode.
    updateVco1Target();
    updateVco2Target();
    updateLfo (lfoSyncParam->getValue());

    env1->setTolerances (env1LevelTolerance, env1AttackTolerance, env1DecayTolerance);
    env1->updateAttackCoefficient();
    env2->setTolerances (env2LevelTolerance, env2AttackTolerance, env2DecayTolerance);
    env2->updateAttackCoefficient();

    updatePulseWidths();
    setResonance (filterResonanceParam->getValue());
    setFilterMode (filterModeParam->getValue());
}

void wyxvoice::setVco1PulseWidth (float x) noexcept
{
    vco1PulseWidth = std::clamp (x + vco1PulseWidthTolerance, minimumPulseWidth, maximumPulseWidth);
}

void wyxvoice::setVco2PulseWidth (float x) noexcept
{
    vco2PulseWidth = std::clamp (x + vco2PulseWidthTolerance, minimumPulseWidth, maximumPulseWidth);
}

void wyxvoice::updatePulseWidths()
{
    setVco1PulseWidth (vco1PulseWidthParam->getValue());
    setVco2PulseWidth (vco2PulseWidthParam->getValue());
}

double wyxvoice::computeTarget (float semitoneOffset, float highSemitones, float highScale, float pivotFrequency) noexcept
{
    const float b = static_cast<float> (pitchNote) + semitoneOffset;
    const float w = keyRegionWeight (b);
    const double e = std::pow (2.0, (static_cast<double> (w) * highSemitones + b - referenceNote) / semitonesPerOctave);
    // Equal to e·T + w·highScale·(e·T - pivot): the frequency is stretched away from the pivot by
    // w·highScale. With w = 0, note 21 gives 2^((21 - 69) / 12) * 440 = 27.5 Hz before the octave
    // factor.
    float f = static_cast<float> (e * tuningReference) * (w * highScale + 1.0f) - w * highScale * pivotFrequency;
    f = f * octaveFactor;
    return static_cast<double> (f);
}

void wyxvoice::updateVco1Target()
{
    const double f = computeTarget (vco1FrequencyParam->getValue(), vco1HighSemitones, vco1HighScale, vco1HighPivotFrequency);
    // The offset is added after the float conversion, so the target carries float precision.
    vco1Target = static_cast<double> (static_cast<float> (f) + vco1RandomOffset);
}

void wyxvoice::updateVco2Target()
{
    const double f = computeTarget (vco2FrequencyParam->getValue(), vco2HighSemitones, vco2HighScale, vco2HighPivotFrequency);
    vco2Target = static_cast<double> (static_cast<float> (f) - vco2RandomOffset);
}

void wyxvoice::updateVco1Pitch()
{
    // Every VCO1 pitch update reapplies all tolerances, which also recomputes both oscillator
    // targets, the LFO and envelope coefficients.
    applyTolerances (toleranceAmount);
    updateVco1Target();
    vco1GlideCount = 0;
    // The glide restarts from the current glide frequency: 220 Hz toward 440 Hz over 150 steps
    // moves about 1.467 Hz a step.
    vco1GlideIncrement = static_cast<float> ((vco1Target - vco1GlideFrequency) * (1.0 / vco1GlideSteps));
}

void wyxvoice::updateVco2Pitch()
{
    updateVco2Target();
    vco2GlideCount = 0;
    vco2GlideIncrement = static_cast<float> ((vco2Target - vco2GlideFrequency) * (1.0 / vco2GlideSteps));
}

void wyxvoice::updateVco3Pitch()
{
    double g = 0.0;

    // Mode 1 follows the VCO3 LFO rate knob in Hz, mode 2 the tempo-synchronised cycle, any other
    // mode the note.
    if (vco3Mode == 1)
    {
        g = vco3LfoRateParam->getValue();
    }
    else if (vco3Mode == 2)
    {
        // Cycles per second from the cycle length: a 24000-sample cycle at 48 kHz gives 2 Hz.
        g = sampleRate / getSyncedCycleSamples (std::trunc (vco3SyncRateParam->getValue()));
    }
    else
    {
        const double semitones = pitchNote + static_cast<double> (vco3FrequencyParam->getValue()) - referenceNote;
        // The note path uses the Global Tune value directly, without tuningReference, tolerances
        // or the high-register terms.
        g = std::pow (2.0, semitones / semitonesPerOctave) * globalTuneParam->getValue();
    }

    vco3GlideCount = 0;
    vco3Target = static_cast<float> (g * octaveFactor);
    // VCO3 glides over VCO1's step count.
    vco3GlideIncrement = static_cast<float> ((vco3Target - vco3GlideFrequency) * (1.0 / vco1GlideSteps));
}

void wyxvoice::updateGlideLengths (float globalPortamento, float vco2Portamento, bool drawVco1)
{
    const auto fs = static_cast<float> (sampleRate);
    // Portamento is in seconds of glide: 0.1 at 48 kHz gives 4800 samples.
    const auto glideSamples = static_cast<float> (static_cast<double> (globalPortamento) * sampleRate);

    // Only when asked does VCO1 draw a new random length; VCO2 draws one on every call. At 4800
    // samples VCO1 gets between 4801 and about 6529 steps.
    if (drawVco1)
        vco1GlideSteps = static_cast<int32_t> ((randomUnit() * glideSpread + 1.0f) * glideSamples + 1.0f);

    const double offset = vco2Portamento - vco2GlideCentre;
    float length = glideSamples + static_cast<float> (offset * offset * offset * vco2GlideSeconds) * fs;
    length = std::clamp (length, 0.0f, maximumVco2GlideSeconds * fs + vco2GlideMargin);
    vco2GlideSteps = static_cast<int32_t> ((randomUnit() * glideSpread + 1.0f) * length + 1.0f);

    // Running glides restart from their present frequencies with the new lengths.
    updateVco1Pitch();
    updateVco2Pitch();
    updateVco3Pitch();
}

void wyxvoice::setOctave (int32_t octave) noexcept
{
    // An index outside 0 to 4 leaves the current factor in place.
    if (octave >= 0 && octave < static_cast<int32_t> (octaveFactors.size()))
        octaveFactor = octaveFactors[static_cast<size_t> (octave)];
}
