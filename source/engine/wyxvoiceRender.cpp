// The voice's per-sample render: modulators, oscillators, noise and mixer, then
// the two filter instances and the amplifier.

#include "wyxvoice.h"

#include "core/SimpleParam.h"
#include "engine/PolyBlep.h"
#include "engine/WaveShapeBank.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int32_t tableMask = wyxvoice::tableSize - 1;
    constexpr float phaseRange = static_cast<float> (wyxvoice::tableSize);
    constexpr float lastIntroPosition = phaseRange - 1.0f;
    constexpr double driftDepth = 0.0005;
    /** Lowest master frequency used for the sync ratio, so that a stopped VCO1 gives a finite ratio. */
    constexpr double minimumSyncMasterFrequency = 1.0e-3;

    /** 2^x, where x = 0 (no modulation) gives exactly 1 without the call. */
    double exp2OrOne (double x) noexcept
    {
        return x == 0.0 ? 1.0 : std::exp2 (x);
    }

    /** The phase moved back by one step and wrapped into 0 ... 1. */
    double fallingPhase (double phase, double dt) noexcept
    {
        double next = phase - dt;

        while (next < 0.0)
            next += 1.0;

        return next;
    }

    /** The phase moved back by an offset, plus 1 if that made it negative. */
    double shiftedPhase (double phase, double offset) noexcept
    {
        const double shifted = phase - offset;
        return shifted < 0.0 ? shifted + 1.0 : shifted;
    }
}

//==============================================================================
void wyxvoice::process (double* left, double* right)
{
    if (noteStartCounter < noteStartOffset)
        ++noteStartCounter;

    if (noteStartCounter == noteStartOffset)
    {
        startNote (pendingNote, pendingVelocity);
        ++noteStartCounter;
    }

    if (pressureSmoother.isRamping())
        updatePressureModulation();

    advanceGlides();
    advanceModulators();

    const double vco3Mix = renderVco3AndNoise();
    updateExtSource();
    const double oscillators = renderMainOscillators();
    noise.advance();

    renderFilterAndAmp (oscillators + vco3Mix, left, right);
}

void wyxvoice::advanceGlides() noexcept
{
    if (vco1GlideCount < vco1GlideSteps)
    {
        vco1GlideFrequency += vco1GlideIncrement;
        ++vco1GlideCount;
    }
    else
    {
        vco1GlideFrequency = static_cast<float> (vco1Target);
    }

    if (vco2GlideCount < vco2GlideSteps)
    {
        vco2GlideFrequency += vco2GlideIncrement;
        ++vco2GlideCount;
    }
    else
    {
        vco2GlideFrequency = static_cast<float> (vco2Target);
    }

    if (vco3GlideCount < vco1GlideSteps)
    {
        vco3GlideFrequency += vco3GlideIncrement;
        ++vco3GlideCount;
    }
    else
    {
        vco3GlideFrequency = vco3Target;
    }
}

void wyxvoice::advanceIntro (float& position, float increment) noexcept
{
    if (position < phaseRange)
    {
        position += increment;

        if (position >= phaseRange)
            position = lastIntroPosition;
    }
}

void wyxvoice::advanceModulators() noexcept
{
    advanceIntro (vco3IntroPosition, vco3Mode >= 2 ? vco3SyncIntroIncrement : vco3IntroIncrement);

    env1->process (&env1Level, nullptr);
    env2->process (&env2Level, nullptr);

    advanceLfo();

    smoothedPitchWheelRatio = pitchWheelRatio * pitchWheelSmoothing + smoothedPitchWheelRatio * (1.0 - pitchWheelSmoothing);

    const float vibratoValue = vibratoWaveTable[static_cast<int32_t> (vibratoPhase) & tableMask];
    vibratoRatio = static_cast<float> (exp2OrOne (static_cast<double> (vibratoValue * vibratoDepth)));
    vibratoPhase += vibratoPhaseIncrement * vibratoRate;

    if (vibratoPhase >= static_cast<float> (tableSize))
        vibratoPhase -= static_cast<float> (tableSize);
}

void wyxvoice::advanceLfo() noexcept
{
    advanceIntro (lfoIntroPosition, lfoSynced ? lfoSyncIntroIncrement : lfoIntroIncrement);

    // Pressure can slow the LFO down to a stop, never run it backwards; the wrap
    // takes any number of whole cycles off in one go.
    lfoPhase += std::max (0.0f, lfoPressureIncrement + lfoIncrement);
    const bool wrapped = lfoPhase >= phaseRange;

    if (wrapped)
        lfoPhase = std::fmod (lfoPhase, phaseRange);

    const float intro = lfoIntroCurve[static_cast<int32_t> (lfoIntroPosition)];

    if (lfoWave != WaveShapeBank::noise)
        lfoOutput = lfoWaveTable[static_cast<int32_t> (lfoPhase) & tableMask] * intro;
    else if (wrapped) // sample and hold: a new white-noise value once per cycle, unscaled by the depth
        lfoOutput = intro * noise.white();
}

void wyxvoice::updateExtSource() noexcept
{
    // The envelope times (1 + intro x wave): the wave fades in on top of the envelope.
    const double envelope = *vco3EnvSource;
    extSource = vco3IntroCurve[static_cast<int32_t> (vco3IntroPosition)] * *vco3ModWave * envelope + envelope;
}

double wyxvoice::limitFrequency (double frequency) noexcept
{
    if (! (frequency > 0.0))
        return 0.0;

    return std::min (frequency, static_cast<double> (maxOscillatorFrequency));
}

double wyxvoice::frequencyGain (double frequency) const noexcept
{
    const auto index = static_cast<int32_t> (static_cast<double> (fqScaleIndexScale) * frequency);
    return fqScaleTable[static_cast<size_t> (std::clamp (index, 0, tableMask))];
}

//==============================================================================
double wyxvoice::renderVco3AndNoise() noexcept
{
    const double f3 = limitFrequency (static_cast<double> (vco3GlideFrequency) * smoothedPitchWheelRatio * vibratoRatio);
    vco3Frequency = f3;

    vco3Cosine = cosineTable[static_cast<int32_t> (cosineTableSize * vco3Phase) & tableMask];
    noiseSample = noise.pink();
    const double gain = frequencyGain (f3);

    const double dt = sampleRateReciprocal * f3;
    const double m = vco3Phase;
    vco3Saw = 2.0 * m - 1.0 - PolyBlep::residual (m, dt);
    vco3HalfPhase = shiftedPhase (m, 0.5);
    vco3Phase = fallingPhase (m, dt);
    vco3Square = vco3Saw - (2.0 * vco3HalfPhase - 1.0 - PolyBlep::residual (vco3HalfPhase, dt));

    return ((vco3VelocityLevel + vco3Level) * *vco3Wave + (noiseVelocityLevel + noiseLevel) * noiseSample) * gain;
}

double wyxvoice::renderMainOscillators() noexcept
{
    const double source1 = *vco1ModSource;
    const double pw1 = std::clamp ((vco1VelocityPwm + vco1PwmDepth + vco1PressurePwm) * source1 + vco1PulseWidth, 0.0, 1.0);
    const double fm1 = exp2OrOne ((vco1VelocityFm + vco1FmDepth + vco1PressureFm) * source1);
    const double f1 = limitFrequency ((fm1 * smoothedPitchWheelRatio * vibratoRatio + noise.vco1Drift() * driftDepth) * vco1GlideFrequency);
    vco1Frequency = f1;
    const double gain1 = frequencyGain (f1);

    const double source2 = *vco2ModSource;
    const double pw2 = std::clamp ((vco2VelocityPwm + vco2PwmDepth + vco2PressurePwm) * source2 + vco2PulseWidth, 0.0, 1.0);
    const double fm2 = exp2OrOne ((vco2VelocityFm + vco2FmDepth + vco2PressureFm) * source2);
    const double f2 = limitFrequency ((fm2 * smoothedPitchWheelRatio * vibratoRatio + noise.vco2Drift() * driftDepth) * vco2GlideFrequency);
    vco2Frequency = f2;
    const double gain2 = frequencyGain (f2);

    // VCO1: a falling ramp and the same ramp shifted by the pulse width.
    const double dt1 = sampleRateReciprocal * f1;
    const double e = vco1Phase;
    double saw1 = -(2.0 * e - 1.0 - PolyBlep::residual (e, dt1));
    vco1PulsePhase = shiftedPhase (e, pw1);
    const double t1 = -(2.0 * vco1PulsePhase - 1.0 - PolyBlep::residual (vco1PulsePhase, dt1));

    // VCO2: free running, or restarted by VCO1 (hard sync).
    const double dt2 = sampleRateReciprocal * f2;
    double saw2 = 0.0;
    double t2 = 0.0;

    if (oscSync)
    {
        renderSyncedVco2 (e, pw2, f1, f2, dt2, saw2, t2);
    }
    else
    {
        const double i = vco2Phase;
        saw2 = 2.0 * i - 1.0 - PolyBlep::residual (i, dt2);
        vco2PulsePhase = shiftedPhase (i, pw2);
        vco2Phase = fallingPhase (i, dt2);
        t2 = 2.0 * vco2PulsePhase - 1.0 - PolyBlep::residual (vco2PulsePhase, dt2);
    }

    vco1Phase += dt1;

    while (vco1Phase > 1.0)
    {
        vco1Phase -= 1.0;

        if (oscSync)
            vco2Phase = vco1Phase;
    }

    saw2 = (vco2VelocitySaw * (1.0 - vco2SawLevel) + vco2SawLevel) * saw2;
    const double vco2Output = (t2 * (vco2VelocityPulse * (-1.0 - vco2PulseLevel) + vco2PulseLevel) + saw2) * gain2;

    saw1 = (vco1VelocitySaw * (1.0 - vco1SawLevel) + vco1SawLevel) * saw1;
    const double vco1Output = (saw1 + t1 * (vco1VelocityPulse * (-1.0 - vco1PulseLevel) + vco1PulseLevel)) * gain1;

    return vco1Output + vco2Output;
}

void wyxvoice::renderSyncedVco2 (double e, double pw2, double f1, double f2, double dt2, double& saw, double& pulse) noexcept
{
    // VCO2's phase is VCO1's phase stretched by the frequency ratio; the cycle
    // that VCO1 cuts short gets a step correction of its shortened height.
    const double fs = sampleRate;
    const double ratio = (fs / std::max (f1, minimumSyncMasterFrequency)) / (fs / f2);
    const double wholeRatio = std::floor (ratio);
    const auto n = static_cast<int64_t> (wholeRatio);
    const double fraction = ratio - wholeRatio;

    const auto folded = PolyBlep::foldPhase (e * ratio);
    vco2Phase = folded.phase;
    saw = -(2.0 * folded.phase - 1.0 - PolyBlep::syncResidual (folded, n, fraction, dt2));

    double q = e - pw2;

    while (q < 0.0)
        q += 1.0;

    const auto foldedPulse = PolyBlep::foldPhase (q * ratio);
    vco2PulsePhase = foldedPulse.phase;
    pulse = -(2.0 * foldedPulse.phase - 1.0 - PolyBlep::syncResidual (foldedPulse, n, fraction, dt2));
}

//==============================================================================
double wyxvoice::filterCutoffControl() const noexcept
{
    const double c = cutoffModDepth * *filterModSource + smoothedCutoff + cutoffTolerance;
    return std::clamp (c, 0.0, 1.0);
}

void wyxvoice::renderFilterAndAmp (double mix, double* left, double* right) noexcept
{
    const double u = cutoffTarget() * levelSmoothing;
    const auto output = [this] (const VoiceFilter::Outputs& o)
    {
        return bandPass ? o.bandPass : highPassMix * o.highPass + lowPassMix * o.lowPass;
    };

    // Each instance takes one step of the cutoff smoothing.
    smoothedCutoff = smoothedCutoff * levelSmoothingKeep + u;
    const double controlLeft = filterCutoffControl();
    smoothedCutoff = smoothedCutoff * levelSmoothingKeep + u;
    const double controlRight = filterCutoffControl();
    filterCoefficients.update (controlLeft, controlRight, resonance, doubleSampleRate);

    filterOutputs = filterLeft.process (mix, filterCoefficients.left);
    const double outLeft = output (filterOutputs);
    filterOutputs = filterRight.process (mix, filterCoefficients.right);
    const double outRight = output (filterOutputs);

    if (env1->isReleased())
        resetVoiceState();

    const double target = ampTarget();
    ampLevel = std::clamp (static_cast<float> (ampLevel * levelSmoothingKeep + target * levelSmoothing), 0.0f, 1.0f);

    *left += ampLevel * env1Level * outLeft;
    *right += ampLevel * env1Level * outRight;
    watchNote (levelAsHeard (target), outLeft, outRight);
}

double wyxvoice::ampTarget() const noexcept
{
    return static_cast<double> (vymOnlyVolumeParam->getValue() + ampPressure + ampVelocity);
}

double wyxvoice::cutoffTarget() const noexcept
{
    return static_cast<double> (pressureCutoff + cutoffSquared + cutoffKeyVelocity);
}

double wyxvoice::levelAsHeard (double target) const noexcept
{
    if (target <= 0.0)
        return 1.0;

    return std::max (static_cast<double> (ampLevel), std::min (target, 1.0));
}

void wyxvoice::watchNote (double level, double outLeft, double outRight) noexcept
{
    notePeak = std::max ({ notePeak, std::abs (outLeft), std::abs (outRight) });

    // Released, and started if its start was still pending, a note rests once its envelope times
    // its level times the largest filter output of the note (at least full scale) lies below the bound.
    if (currentNote == -1 && ! released && noteStartCounter > noteStartOffset
        && env1Level * level * std::max (notePeak, 1.0) < restLevel)
    {
        resting = true;
        restingLevel = level;
    }
}

void wyxvoice::rest() noexcept
{
    // A louder level may make the tail heard again: from the next sample on the note renders on.
    if (levelAsHeard (ampTarget()) > restingLevel)
        resting = false;

    advanceGlides();
    env1->process (&env1Level, nullptr);
    env2->process (&env2Level, nullptr);

    if (env1->isReleased())
    {
        resetVoiceState();
        resting = false;
    }
}
