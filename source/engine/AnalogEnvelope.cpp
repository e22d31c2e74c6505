/*
 * Runs the envelope one sample at a time: process() steps the level through the current stage,
 * advances the retrigger countdown and then shapes the level into the output. noteOn and noteOff
 * only set the stage, the countdown and the release pole. The update functions recompute one-pole
 * coefficients from parameter values, tolerances and the sample rate, so they must run again after
 * any of these change. The release coefficient is either a copy of the decay pole or a fixed fast
 * pole, and fastRelease records which one is in use so that setSampleRate can keep it.
 */
#include "AnalogEnvelope.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double initialSampleRate = 44100.0;
    constexpr double timeScale = 2.2;
    // The attack aims above its cut-off, so it reaches 0.99 in finite time instead of approaching
    // it forever.
    constexpr double attackTarget = 1.05;
    constexpr double attackPeak = 0.99;
    // Below this level, with no note held, the release snaps to 0 and counts as finished.
    constexpr double releasedLevel = 0.0005;
    constexpr double retriggerSeconds = 0.001;
    constexpr double fastReleaseSeconds = 0.01;

    double poleFor (double seconds, double sampleRate) noexcept
    {
        // Pole of a one-pole filter: after seconds x sampleRate steps the distance to the target
        // has shrunk to 1/e. Example: 10 ms at 44100 Hz gives exp(-1/441), about 0.9977.
        return std::exp (-1.0 / (seconds * sampleRate));
    }
}

AnalogEnvelope::AnalogEnvelope (const std::string& envelopeName)
    : attackParam (envelopeName + "/Attack", 0.0f, 0.0f, 2.2f, SimpleParam::continuous, true),
      decayParam (envelopeName + "/Decay", 0.1f, 0.0f, 4.5f, SimpleParam::continuous, true),
      sustainParam (envelopeName + "/Sustain", 1.0f, 0.0f, 1.0f, SimpleParam::continuous, true),
      scaleParam ("Scale", 0.0f, -1.0f, 1.0f, SimpleParam::continuous, false)
{
    // Provisional poles from the defaults, replaced as soon as the voice binds the parameters.
    attackCoefficient = poleFor (double (attackParam.defaultValue) + minimumAttackTime, initialSampleRate);
    attackComplement = 1.0 - attackCoefficient;
    decayCoefficient = poleFor (double (decayParam.defaultValue) + minimumDecayTime, initialSampleRate);
    decayComplement = 1.0 - decayCoefficient;
    setReleaseToDecay();
}

bool AnalogEnvelope::addChild (SimpleObject*)
{
    return false;
}

void AnalogEnvelope::setSampleRate (double rate)
{
    // Saved first because updateDecayCoefficient calls setReleaseToDecay, which clears
    // fastRelease.
    const bool wasFastRelease = fastRelease;

    SimpleObject::setSampleRate (rate);
    updateAttackCoefficient();
    updateDecayCoefficient (decayParam.getValue());

    if (wasFastRelease)
        setFastRelease();
}

void AnalogEnvelope::noteOn (int32_t note, int32_t velocity, int32_t sampleOffset)
{
    // Velocity -1 is ignored; with legato, a note-on while a note is held leaves the running
    // envelope alone.
    if (velocity == -1 || (legato && currentNote != -1))
        return;

    currentNote = note;
    currentVelocity = velocity;
    // Starts the retrigger ramp: the release stage falls with the decay pole, and since
    // currentNote is set it does not snap to 0, until stepRetrigger switches to attack.
    stage = releaseStage;
    retriggerActive = true;
    released = false;
    // Example: at 48000 Hz with sampleOffset 10 the countdown is 48 + 10 = 58 samples.
    retriggerCountdown = static_cast<int32_t> (sampleRate * retriggerSeconds + sampleOffset);
    setReleaseToDecay();
}

void AnalogEnvelope::noteOff (int32_t note, int32_t)
{
    // Note -1 only switches to the fast pole; every note-off releases, and the next note-on
    // restores the decay pole.
    if (note == -1)
        setFastRelease();

    stage = releaseStage;
    retriggerActive = false;
    // With currentNote at -1, the release stage can finish at releasedLevel.
    currentNote = -1;
}

void AnalogEnvelope::reset()
{
    level = 0.0;
}

void AnalogEnvelope::process (double* out, double*)
{
    stepLevel();
    stepRetrigger();

    const double squared = level * level;
    // Level to the fourth power; levelScale starts at 0, so the output stays 0 until setTolerances
    // runs, and a scale above 1 can push 0.99^4 x 1.1 = 1.056 past 1, which the clamp cuts.
    const auto shaped = static_cast<float> (squared * squared * levelScale);
    *out = std::clamp (shaped, 0.0f, 1.0f);
}

void AnalogEnvelope::stepLevel() noexcept
{
    switch (stage)
    {
        case attackStage:
            // The peak is checked before stepping, so the level can pass 0.99 by one step before
            // being set back to it.
            if (level >= attackPeak)
            {
                stage = decayStage;
                level = attackPeak;
            }
            else
            {
                level = level * attackCoefficient + attackComplement * attackTarget;
            }
            break;

        case decayStage:
            // The decay has no end condition: it stays here, approaching the sustain level, until
            // a note-off changes the stage.
            level = sustainLevel * decayComplement + decayCoefficient * level;
            break;

        case releaseStage:
            if (level <= releasedLevel && currentNote == -1)
            {
                level = 0.0;
                released = true;
            }
            else
            {
                level = level * releaseCoefficient;
            }
            break;

        default:
            break;
    }
}

void AnalogEnvelope::stepRetrigger() noexcept
{
    if (! retriggerActive)
        return;

    // Checked before decrementing, so a countdown of n switches to attack on the (n+1)th call, and
    // the attack step itself starts on the sample after.
    if (retriggerCountdown != 0)
    {
        --retriggerCountdown;
    }
    else
    {
        stage = attackStage;
        retriggerActive = false;
    }
}

void AnalogEnvelope::updateAttackCoefficient() noexcept
{
    float time = attackParam.getValue() + velocityAttackOffset + attackTolerance;
    // A negative velocity offset can shorten the time only down to the parameter's minimum.
    time = std::max (time, attackParam.minimum);

    // Example: attack 1.0 gives 1.0 x 2.2 + 0.002 = 2.202 seconds.
    const double seconds = time * timeScale + minimumAttackTime;
    attackCoefficient = poleFor (seconds, sampleRate);
    attackComplement = 1.0 - attackCoefficient;
}

void AnalogEnvelope::updateDecayCoefficient (float decayTime) noexcept
{
    // A zero decay time stays at the bare minimum: it gets no tolerance.
    if (decayTime > 0.0f)
        decayTime += decayTolerance;

    const double seconds = std::max (decayTime, 0.0f) * timeScale + minimumDecayTime;
    decayCoefficient = poleFor (seconds, sampleRate);
    decayComplement = 1.0 - decayCoefficient;
    // The release follows the new decay pole, so a pending fast release is dropped.
    setReleaseToDecay();
}

void AnalogEnvelope::setVelocity (float curveValue) noexcept
{
    const float scale = scaleParam.getValue();
    // Cubing keeps the sign of scale, so a negative scale reverses the direction of the velocity's
    // effect.
    velocityAttackOffset = scale * scale * scale * curveValue;
}

void AnalogEnvelope::setTolerances (float levelTolerance, float attackTimeTolerance, float decayTimeTolerance) noexcept
{
    // Example: a level tolerance of 0.05 gives a scale of 1.05.
    levelScale = 1.0f + levelTolerance;
    attackTolerance = attackTimeTolerance;
    decayTolerance = decayTimeTolerance;
}

void AnalogEnvelope::updateSustainLevel() noexcept
{
    sustainLevel = sustainParam.getValue();
}

void AnalogEnvelope::setReleaseToDecay() noexcept
{
    releaseCoefficient = decayCoefficient;
    releaseComplement = decayComplement;
    fastRelease = false;
}

void AnalogEnvelope::setFastRelease() noexcept
{
    releaseCoefficient = poleFor (fastReleaseSeconds, sampleRate);
    releaseComplement = 1.0 - releaseCoefficient;
    fastRelease = true;
}
