// The voice's parameter binding and the values its callbacks derive: mix and
// modulation knobs, velocity and key tracking, filter settings, LFO settings.

#include "wyxvoice.h"

#include "core/ParameterIDs.h"
#include "core/SimpleParam.h"
#include "core/WyxAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Midpoint of a 0..1 knob; the mix and VCO3/noise crossfades split their range here.
    constexpr float knobCentre = 0.5f;
    // FM depth runs only up to 0.49 and PWM depth only from 0.51, so a knob between them sets both
    // to zero.
    constexpr double fmDeadBandStart = 0.49;
    constexpr double pwmDeadBandEnd = 0.51;
    // Exponent that shapes FM depth, negative modulation velocity and filter-mode velocity, giving
    // finer control near zero: 0.5 becomes about 0.177.
    constexpr double fmDepthPower = 2.5;
    // Gain on the velocity curve for level destinations (oscillators, VCO3/noise, amplitude);
    // modulation destinations use 0.5 instead.
    constexpr float levelVelocityScale = 1.3f;
    constexpr float modulationVelocityScale = 0.5f;
    constexpr float vibratoDepthScale = 0.1f;
    // Key tracking maps notePlusCentre from 64 to 191 onto the key-scale table; values outside
    // that span clamp to its ends.
    constexpr double keyCentreNote = 64.0;
    constexpr double keyRange = 127.0;

    // Converts to an integer by dropping the fraction toward zero, so 2.9 gives 2 and -0.5 gives
    // 0; every choice parameter is read this way.
    int32_t truncated (float x) noexcept
    {
        return static_cast<int32_t> (x);
    }

    /** sign(v) |v|^power, with 0 counted as positive. */
    float signedPower (float v, double power) noexcept
    {
        // The magnitude is raised in double and the sign restored with copysign, so -0.5 with
        // power 2.5 gives about -0.177.
        return std::copysign (static_cast<float> (std::pow (std::abs (static_cast<double> (v)), power)), v);
    }

    float cubed (float x) noexcept
    {
        return x * x * x;
    }
}

//==============================================================================
void wyxvoice::bindParam (SimpleParam* param, std::function<void (float)> callback, const juce::String& id)
{
    // A ramp can end on a value short of its target: its last step carries float rounding,
    // which an integer parameter truncates to the value below, and a callback that reads
    // its own parameter again (Global Tune through the VCO3 pitch) takes the last step
    // itself. Once the ramp is over, the target is handed over once more.
    param->attach ([param, apply = std::move (callback)] (float x)
    {
        // The callback always runs with the value the smoother delivered; the retry below only
        // adds a second call.
        apply (x);

        const auto& smoother = param->smoother;

        // With no smoothing steps, or while the ramp is still moving, there is no final value to
        // correct yet.
        if (smoother.steps == 0 || smoother.isRamping())
            return;

        // Integer-kind parameters are compared against the truncated target, so a target of 3
        // reached as 2 after truncation triggers apply (3).
        const float target = param->kind == SimpleParam::continuous ? smoother.target : std::trunc (smoother.target);

        if (x != target)
            apply (target);
    }, id);

    // The queue hook is installed only when the voice has a processor; without one, changes are
    // not forwarded to queueParameter.
    if (processor != nullptr)
        param->queueCallback = [owner = processor, param] { owner->queueParameter (param); };

    // Runs the value callback once with the current value, so every derived field is set before
    // any change arrives.
    param->valueCallback (param->getValue());

    if (param->queueCallback)
        param->queueCallback();

    // Registered last, once the callback has already run and the parameter has been queued.
    addParam (param);
}

// Binding order matters because each bindParam fires its callback immediately: filter-mode
// velocity, for example, recomputes the high-pass mix that the mode callback set just before it.
void wyxvoice::bindParameters()
{
    bindOscillatorParameters();
    bindVco3Parameters();
    bindFilterParameters();
    bindEnvelopeParameters();
    bindGlobalVoiceParameters();
}

void wyxvoice::bindOscillatorParameters()
{
    using namespace ParameterIDs;

    bindParam (vco1FrequencyParam, [this] (float) { updateVco1Target(); }, vco1frequency);
    bindParam (vco1PulseWidthParam, [this] (float x) { setVco1PulseWidth (x); }, vco1pulse);
    bindParam (vco1MixParam, [this] (float x) { setMix (x, vco1SawLevel, vco1PulseLevel); }, vco1mix);
    bindParam (vco1ModulationParam, [this] (float x) { setModulationDepths (x, vco1FmDepth, vco1PwmDepth); }, vco1mod);
    // Choice 0 routes VCO1 modulation from envelope 1; VCO2 and the filter default to envelope 2
    // instead.
    bindParam (vco1ModulationSourceParam, [this] (float x) { selectSource (x, vco1ModSource, &env1Level); }, vco1modsource);
    bindParam (vco1AmplitudeVelocityParam, [this] (float x) { updateOscillatorVelocity (x, vco1VelocitySaw, vco1VelocityPulse); }, VCO1V);
    bindParam (vco1ModulationVelocityParam, [this] (float x) { updateModulationVelocity (x, vco1VelocityPwm, vco1VelocityFm); }, VCO1MODVEL);

    bindParam (vco2FrequencyParam, [this] (float) { updateVco2Target(); }, vco2frequency);
    bindParam (vco2PulseWidthParam, [this] (float x) { setVco2PulseWidth (x); }, vco2pulse);
    bindParam (vco2MixParam, [this] (float x) { setMix (x, vco2SawLevel, vco2PulseLevel); }, vco2mix);
    bindParam (vco2ModulationParam, [this] (float x) { setModulationDepths (x, vco2FmDepth, vco2PwmDepth); }, vco2mod);
    bindParam (vco2ModulationSourceParam, [this] (float x) { selectSource (x, vco2ModSource, &env2Level); }, vco2modsource);
    bindParam (vco2VelocityParam, [this] (float x) { updateOscillatorVelocity (x, vco2VelocitySaw, vco2VelocityPulse); }, VCO2V);
    bindParam (vco2ModulationVelocityParam, [this] (float x) { updateModulationVelocity (x, vco2VelocityPwm, vco2VelocityFm); }, VCO2MODVEL);
}

void wyxvoice::bindVco3Parameters()
{
    using namespace ParameterIDs;

    bindParam (vco3FrequencyParam, [this] (float) { updateVco3Pitch(); }, VCO3FQ);
    bindParam (vco3MixParam, [this] (float x) { setVco3Mix (x); }, VCO3MX);
    bindParam (vco3VelocityParam, [this] (float x) { updateVco3Velocity (x); }, VCO3V);
    // The mode is stored before the pitch update so updateVco3Pitch sees the new mode; mode 2 then
    // takes the synced intro increment and every other mode takes the free one.
    bindParam (vco3LfoModeParam, [this] (float x) {
        vco3Mode = truncated (x);
        updateVco3Pitch();

        if (vco3Mode == 2)
            updateVco3SyncIntroIncrement();
        else
            updateVco3IntroIncrement();
    }, VCO3LFOMODE);
    // Rate changes only re-pitch VCO3 in the mode that uses them (1 free, 2 synced), so turning an
    // unused knob leaves the pitch alone.
    bindParam (vco3LfoRateParam, [this] (float) { if (vco3Mode == 1) updateVco3Pitch(); }, VCO3LFOFREQ);
    bindParam (vco3SyncRateParam, [this] (float) { if (vco3Mode == 2) updateVco3Pitch(); }, VCO3SYNCFREQ);
    bindParam (vco3ExternalSourceParam, [this] (float) { updateVco3ModWave(); }, VCO3EXT);
    bindParam (vco3EnvSourceParam, [this] (float x) { setVco3EnvSource (x); }, VCO3ENVSOURCE);
    bindParam (vco3IntroParam, [this] (float) { updateVco3IntroIncrement(); }, VCO3Intro);
    bindParam (vco3RetriggerParam, [this] (float x) { vco3Retrigger = x; }, VCO3Retrigger);
    bindParam (vco3OutWaveParam, [this] (float x) { selectVco3Wave (x); }, VCO3WAVEOUT);
    bindParam (vco3SyncIntroParam, [this] (float) { if (vco3Mode == 2) updateVco3SyncIntroIncrement(); }, VCO3SYNCINTRO);
    bindParam (vcoSyncParam, [this] (float x) { oscSync = x != 0.0f; }, oscsync);
}

void wyxvoice::bindFilterParameters()
{
    using namespace ParameterIDs;

    // Cutoff is stored squared, so 0.5 gives 0.25, spreading the low end of the knob.
    bindParam (filterCutoffParam, [this] (float x) { cutoffSquared = x * x; }, vcfcutoff);
    bindParam (filterResonanceParam, [this] (float x) { setResonance (x); }, vcfresonance);
    bindParam (filterModeParam, [this] (float x) { setFilterMode (x); }, vcfmode);
    // Maps the 0..1 knob to a bipolar depth: 0 gives -1, 0.5 gives 0, 1 gives +1.
    bindParam (filterModulationDepthParam, [this] (float x) { cutoffModDepth = 2.0f * x - 1.0f; }, vcfmoddepth);
    bindParam (filterModulationSourceParam, [this] (float x) { selectSource (x, filterModSource, &env2Level); }, vcfmodsource);
    bindParam (bandpassParam, [this] (float x) { bandPass = x != 0.0f; }, Bandpass);
    // Filter velocity and key scale both feed cutoffKeyVelocity, so either change recomputes the
    // same combined term.
    bindParam (filterVelocityParam, [this] (float) { updateCutoffKeyVelocity(); }, vcfvelocity);
    bindParam (filterResonanceVelocityParam, [this] (float x) { setResonanceVelocity (x); }, VCFRESVEL);
    bindParam (filterModeVelocityParam, [this] (float) { updateFilterModeVelocity(); }, VCFMODEVEL);
    bindParam (filterKeyscaleParam, [this] (float) { updateCutoffKeyVelocity(); }, vcfkeyscale);
    bindParam (filterKeyscaleCentreParam, [this] (float x) { setKeyscaleCentre (x); }, vcfkeyscalecentre);
}

void wyxvoice::bindEnvelopeParameters()
{
    using namespace ParameterIDs;

    bindParam (env1AttackParam, [this] (float) { env1->updateAttackCoefficient(); }, env1attack);
    bindParam (env1DecayParam, [this] (float x) { env1->updateDecayCoefficient (x); }, env1decay);
    bindParam (env1SustainParam, [this] (float) { env1->updateSustainLevel(); }, env1sustain);
    // The velocity-scale knob never reads its own value here; updateEnvelopeVelocity uses the
    // velocity curve and refreshes the attack coefficient.
    bindParam (env1ScaleParam, [this] (float) { updateEnvelopeVelocity (*env1); }, ENV1VEL);
    bindParam (env2AttackParam, [this] (float) { env2->updateAttackCoefficient(); }, env2attack);
    bindParam (env2DecayParam, [this] (float x) { env2->updateDecayCoefficient (x); }, env2decay);
    bindParam (env2SustainParam, [this] (float) { env2->updateSustainLevel(); }, env2sustain);
    bindParam (env2ScaleParam, [this] (float) { updateEnvelopeVelocity (*env2); }, ENV2VEL);
}

void wyxvoice::bindGlobalVoiceParameters()
{
    using namespace ParameterIDs;
    // No-op callback for parameters that still need queueing and registration but have no derived
    // value of their own.
    const auto none = [] (float) {};

    // Tune and octave feed all three oscillators, so each change re-pitches VCO1, VCO2 and VCO3 in
    // turn.
    bindParam (globalTuneParam, [this] (float x) {
        tuningReference = x;
        updateVco1Pitch();
        updateVco2Pitch();
        updateVco3Pitch();
    }, globalTune);
    bindParam (octaveParam, [this] (float x) {
        setOctave (truncated (x));
        updateVco1Pitch();
        updateVco2Pitch();
        updateVco3Pitch();
    }, octaveSelect);
    bindParam (vymOnlyVolumeParam, [this] (float) { updateAmpVelocity(); }, vymOnly);
    bindParam (amplitudeVelocityParam, [this] (float) { updateAmpVelocity(); }, AmpVelocity);
    bindParam (pressureAmountParam, [this] (float x) { pressureAmount = x; }, PRESSUREAMOUNT);
    bindParam (pressureDestinationParam, [this] (float x) { pressureDestination = truncated (x); }, PRESSUREDEST);

    // The trims act through updatePressureModulation(); the filter trim shares its ID with the amount.
    bindParam (vcfPressureTrimParam, none, PRESSUREAMOUNT);
    bindParam (lfoRatePressureTrimParam, none, LFORatePressureTrim);
    bindParam (vco1ModPressureTrimParam, none, V1MPressureTrim);
    bindParam (vco2ModPressureTrimParam, none, V2MPressureTrim);
    bindParam (ampPressureTrimParam, none, AmpPressureTrim);

    // Turning sync off re-reads the free rate knob, so the free rate is restored without waiting
    // for that knob to move.
    bindParam (lfoSyncParam, [this] (float x) {
        lfoSynced = x != 0.0f;

        if (lfoSynced)
            updateSyncedLfoRate();
        else
            updateFreeLfoRate (lfoRateParam->getValue());
    }, lfosync);
    bindParam (lfoRateParam, [this] (float x) { if (! lfoSynced) updateFreeLfoRate (x); }, lforate);
    bindParam (lfoWaveParam, [this] (float x) { setLfoWave (x); }, LFOWV);
    bindParam (lfoRetriggerParam, [this] (float x) { lfoRetrigger = x; }, LFORetrigger);
    // The intro knob is multiplied by sampleRate before introIncrementFor, so a change of sample
    // rate needs this callback to run again.
    bindParam (lfoIntroParam, [this] (float x) { lfoIntroIncrement = introIncrementFor (x * sampleRate); }, LFOINT);
    bindParam (lfoSyncRateParam, [this] (float) { if (lfoSynced) updateSyncedLfoRate(); }, LFOSYNCRATE);
    bindParam (lfoSyncIntroParam, [this] (float x) { if (lfoSynced) updateLfoSyncIntroIncrement (x); }, LFOSYNCINTRO);
    bindParam (pitchbendAmountParam, [this] (float x) { pitchWheelRange = truncated (x); }, bendRange);
    // Each portamento callback passes the other knob's current value, so both glide lengths stay
    // consistent; the flag is true only for the global knob.
    bindParam (globalPortamentoParam, [this] (float x) {
        updateGlideLengths (x, vco2PortamentoParam->getValue(), true); }, portamentoGlobal);
    bindParam (vco2PortamentoParam, [this] (float x) {
        updateGlideLengths (globalPortamentoParam->getValue(), x, false); }, portamentoVCO2);
    bindParam (vibratoRateParam, [this] (float x) { vibratoRate = x; }, ParameterIDs::vibratoRate);
    // Depth is scaled by 0.1, so a full knob gives 0.1.
    bindParam (vibratoAmountParam, [this] (float x) { vibratoDepth = x * vibratoDepthScale; }, vibratoAmount);
}

//==============================================================================
void wyxvoice::setMix (float x, double& sawLevel, double& pulseLevel) noexcept
{
    // At or below the centre only saw is heard, rising to full as the knob nears 0: 0.25 gives saw
    // 0.5 and pulse 0.
    if (x <= knobCentre)
    {
        sawLevel = 2.0 * (knobCentre - static_cast<double> (x));
        pulseLevel = 0.0;
    }
    else
    {
        // Above the centre the level grows again, and 0.75 gives 0.5; it is passed through float
        // before being stored in the double.
        sawLevel = static_cast<float> (2.0 * (static_cast<double> (x) - knobCentre));
        pulseLevel = -sawLevel;
    }
}

void wyxvoice::setModulationDepths (float x, double& fmDepth, double& pwmDepth) noexcept
{
    const double v = x;
    // Below the dead band the distance is doubled and raised to 2.5: 0.24 gives 0.5^2.5, about
    // 0.177, and 0 gives about 0.951.
    fmDepth = v <= fmDeadBandStart ? static_cast<float> (std::pow ((fmDeadBandStart - v) * 2.0, fmDepthPower)) : 0.0;
    // PWM depth grows linearly from the dead band's end, so 1.0 gives 0.49.
    pwmDepth = v >= pwmDeadBandEnd ? static_cast<float> (v - pwmDeadBandEnd) : 0.0;
}

void wyxvoice::setVco3Mix (float x) noexcept
{
    const double v = x;
    // Exactly at 0.5 both levels are zero; 0.25 gives VCO3 0.5, and 0.75 gives noise 0.5.
    vco3Level = v <= knobCentre ? static_cast<float> (2.0 * (knobCentre - v)) : 0.0f;
    noiseLevel = v >= knobCentre ? static_cast<float> (2.0 * (v - knobCentre)) : 0.0f;
}

// The source is a pointer the audio path reads through; an index outside 0..2 leaves the current
// routing unchanged.
void wyxvoice::selectSource (float x, double*& source, double* first) noexcept
{
    switch (truncated (x))
    {
        case 0: source = first; break;
        case 1: source = &extSource; break;
        case 2: source = &lfoOutput; break;
        default: break;
    }
}

void wyxvoice::selectVco3Wave (float x) noexcept
{
    switch (truncated (x))
    {
        case 0: vco3Wave = &vco3Saw; break;
        case 1: vco3Wave = &vco3Cosine; break;
        case 2: vco3Wave = &vco3Square; break;
        default: break;
    }

    // The modulation wave follows the output wave unless external noise is selected, so it is
    // refreshed here.
    updateVco3ModWave();
}

void wyxvoice::updateVco3ModWave() noexcept
{
    // Any non-zero external-source value routes noise; zero falls back to the selected VCO3 wave.
    vco3ModWave = vco3ExternalSourceParam->getValue() != 0.0f ? &noiseSample : vco3Wave;
}

void wyxvoice::setVco3EnvSource (float x) noexcept
{
    switch (truncated (x))
    {
        case 0: vco3EnvSource = &env1Level; break;
        case 1: vco3EnvSource = &constantOne; break;
        case 2: vco3EnvSource = &env2Level; break;
        default: break;
    }
}

//==============================================================================
float wyxvoice::velocityCurveValue() const noexcept
{
    // The velocity index is clamped to the table, so an out-of-range index reads the first or last
    // entry.
    return velocityCurve[static_cast<size_t> (std::clamp (velocityIndex, 0, tableSize - 1))];
}

void wyxvoice::updateOscillatorVelocity (float v, float& sawPart, float& pulsePart) noexcept
{
    const float a = velocityCurveValue() * levelVelocityScale;
    // Saw takes the magnitude for either sign, while pulse responds only to positive settings:
    // -0.5 drives saw alone.
    sawPart = std::abs (v) * a;
    pulsePart = v >= 0.0f ? v * a : 0.0f;
}

void wyxvoice::updateModulationVelocity (float v, float& pwmPart, float& fmPart) noexcept
{
    const float a = velocityCurveValue() * modulationVelocityScale;
    pwmPart = v >= 0.0f ? v * a : 0.0f;
    // Positive settings feed PWM linearly, and negative ones feed FM through the 2.5 power: -0.5
    // gives about 0.177 times the scale.
    fmPart = v >= 0.0f ? 0.0f : static_cast<float> (std::pow (std::abs (static_cast<double> (v)), fmDepthPower)) * a;
}

void wyxvoice::updateVco3Velocity (float v) noexcept
{
    const float a = velocityCurveValue() * levelVelocityScale;
    // The sign picks the destination: positive feeds noise, negative feeds VCO3.
    noiseVelocityLevel = v >= 0.0f ? v * a : 0.0f;
    vco3VelocityLevel = v >= 0.0f ? 0.0f : std::abs (v) * a;
}

void wyxvoice::updateAmpVelocity() noexcept
{
    ampVelocity = amplitudeVelocityParam->getValue() * velocityCurveValue() * levelVelocityScale;
}

void wyxvoice::updateCutoffKeyVelocity() noexcept
{
    const float e = filterVelocityParam->getValue() * velocityCurveValue();
    const float kc = keyscaleCurve[static_cast<size_t> (std::clamp (keyIndex, 0, tableSize - 1))];
    // e * |e| squares the velocity term but keeps its sign; the key-scale entry is mapped from
    // 0..1 to -1..1 before weighting.
    cutoffKeyVelocity = e * std::abs (e) + filterKeyscaleParam->getValue() * (2.0f * kc - 1.0f);
}

void wyxvoice::setKeyIndex (float notePlusCentre) noexcept
{
    const auto position = static_cast<float> ((static_cast<double> (notePlusCentre) - keyCentreNote) / keyRange);
    // The position is clamped to 0..1, then truncated to an index: 127.5 gives 0.5, and so the
    // middle entry.
    keyIndex = static_cast<int32_t> (std::clamp (position, 0.0f, 1.0f) * static_cast<float> (tableSize - 1));
}

void wyxvoice::setKeyscaleCentre (float x) noexcept
{
    keyscaleCentre = truncated (x);
    // The key index uses the unrounded knob plus the current note, while keyscaleCentre keeps only
    // the integer part.
    setKeyIndex (x + static_cast<float> (pitchNote));
    updateCutoffKeyVelocity();
}

void wyxvoice::setResonance (float x) noexcept
{
    // The unclamped cube is kept so setResonanceVelocity can add velocity to it; 0.5 gives 0.125.
    resonanceCubed = cubed (x);
    resonance = std::clamp (resonanceCubed, 0.0f, 1.0f);
}

void wyxvoice::setResonanceVelocity (float x) noexcept
{
    // The velocity cube is added to the base cube, then clamped to 0..1.
    resonance = std::clamp (cubed (x) * velocityCurveValue() + resonanceCubed, 0.0f, 1.0f);
}

void wyxvoice::setFilterMode (float x) noexcept
{
    // The current mode velocity offset is included, and the low-pass mix is the complement, so the
    // two always sum to 1.
    highPassMix = std::clamp (x + filterModeVelocity, 0.0f, 1.0f);
    lowPassMix = 1.0f - highPassMix;
}

void wyxvoice::updateFilterModeVelocity() noexcept
{
    // Reuses the 2.5 power, keeping the sign, so negative settings pull the mode toward low-pass.
    filterModeVelocity = signedPower (filterModeVelocityParam->getValue(), fmDepthPower) * velocityCurveValue();
    highPassMix = std::clamp (filterModeParam->getValue() + filterModeVelocity + modeTolerance, 0.0f, 1.0f);
    lowPassMix = 1.0f - highPassMix;
}

void wyxvoice::updateEnvelopeVelocity (AnalogEnvelope& envelope) noexcept
{
    envelope.setVelocity (velocityCurveValue());
    // The attack coefficient is recomputed straight after setting velocity, so the new scaling
    // takes effect at once.
    envelope.updateAttackCoefficient();
}
