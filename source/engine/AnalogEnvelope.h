#pragma once

#include "SimpleObject.h"
#include "core/SimpleParam.h"

#include <string>

/**
    The voice's envelope generator: an exponential attack towards 1.05 that is cut
    at 0.99, an exponential decay towards the sustain level, and a release that
    reuses the decay time (10 ms for an all-notes-off). The output is the level to
    the fourth power times a per-instance level scale, limited to 0 ... 1.

    A note-on first lets the level fall with the decay time for 1 ms plus the
    note's sample offset (the retrigger ramp), then attacks from wherever the level
    is. Times are in seconds: attack 0 ... 2.2 and decay 0 ... 4.5 are scaled by
    2.2 and get a minimum of 2 ms and 5 ms.

    The four parameters belong to the envelope but are not in its parameter list:
    the voice binds them and calls the update functions from their callbacks.
    Everything except construction runs on the audio thread (or while audio is
    stopped) and allocates nothing.
*/
class AnalogEnvelope final : public SimpleObject
{
public:
    explicit AnalogEnvelope (const std::string& envelopeName);

    /** An envelope has no children. */
    bool addChild (SimpleObject* child) override;

    /** Stores the rate and recomputes every coefficient for it. */
    void setSampleRate (double rate) override;

    void noteOn (int32_t note, int32_t velocity, int32_t sampleOffset) override;

    /** Note -1 (all notes off) releases with a 10 ms time constant instead of the decay time. */
    void noteOff (int32_t note, int32_t velocity) override;

    /** Sets the level to 0; the stage is kept. */
    void reset() override;

    /** One sample: writes the output (0 ... 1) to out; the second pointer is not used. */
    void process (double* out, double* unused) override;

    /** Attack coefficient from the attack parameter's value, the velocity offset and the tolerance. */
    void updateAttackCoefficient() noexcept;

    /** Decay and release coefficients from a decay time (0 ... 4.5, before scaling). */
    void updateDecayCoefficient (float decayTime) noexcept;

    /** Velocity offset of the attack time: scale^3 x curveValue. Call updateAttackCoefficient() after it. */
    void setVelocity (float curveValue) noexcept;

    void setTolerances (float levelTolerance, float attackTimeTolerance, float decayTimeTolerance) noexcept;

    void updateSustainLevel() noexcept;

    SimpleParam attackParam;
    SimpleParam decayParam;
    SimpleParam sustainParam;
    SimpleParam scaleParam;

    /** While set, a note-on is ignored as long as a note is held. */
    bool legato = false;

private:
    enum Stage : int32_t { attackStage = 0, decayStage = 1, releaseStage = 3 };

    void setReleaseToDecay() noexcept;
    void setFastRelease() noexcept;
    void stepLevel() noexcept;
    void stepRetrigger() noexcept;

    int32_t stage = releaseStage;
    double level = 0.0;
    double attackCoefficient = 0.0;
    double attackComplement = 0.0;
    double decayCoefficient = 0.0;
    double decayComplement = 0.0;
    float sustainLevel = 1.0f;
    double releaseCoefficient = 0.0;
    double releaseComplement = 0.0;
    bool fastRelease = false;
    bool retriggerActive = false;
    int32_t retriggerCountdown = 0;
    float velocityAttackOffset = 0.0f;
    float minimumAttackTime = 0.002f;
    float minimumDecayTime = 0.005f;
    float attackTolerance = 0.0f;
    float decayTolerance = 0.0f;
    float levelScale = 0.0f;
};
