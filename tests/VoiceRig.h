#pragma once

/*
    A voice played headless, without a processor: the fixture of the voice tests.
    Parameters are set the way the audio callback applies them, and the voice's
    output is rendered into a Signal for the measurements of AudioMeasure.h.
*/

#include "AudioMeasure.h"

#include "core/SimpleParam.h"
#include "engine/Rand15.h"
#include "engine/WaveShapeBank.h"
#include "engine/wyxvoice.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace vym::test
{

constexpr double defaultRate = 48000.0;
constexpr double voiceLevel = 0.5; // the amplifier level with the "VYM Only Volume" default
constexpr double maxOscillatorFrequency = 11500.0;
// The amplifier envelope's level tolerance, and the shift of the cutoff control.
constexpr double env1LevelScale = 1.0005879;
constexpr double cutoffControlShift = 0.0056208;

inline const WaveShapeBank& sharedBank()
{
    static const WaveShapeBank bank = [] {
        WaveShapeBank b;
        b.build();
        return b;
    }();
    return bank;
}

/** Gain of the oscillators' frequency-dependent level at f Hz. */
inline double frequencyGain (double f)
{
    return 1.0 - std::sin (f / maxOscillatorFrequency * std::numbers::pi / 2.0);
}

/** The "Filter Cutoff" value that puts the filter's corner at hz. */
inline float cutoffKnobFor (double hz)
{
    return static_cast<float> (std::sqrt (std::sqrt ((hz - 40.0) / 21960.0) + cutoffControlShift));
}

/** A voice without processor, with every source silent, the filter open and an
    amplifier envelope that reaches its sustain at once. */
struct VoiceRig
{
    explicit VoiceRig (double rate = defaultRate)
    {
        // The bank first: should building it draw random numbers, every rig still gets the same voice.
        const auto& bank = sharedBank();
        Rand15::shared().seed (4711);
        voice = std::make_unique<wyxvoice> (bank, 1, nullptr);
        setRate (rate);

        set (voice->vco1MixParam, 0.5f);
        set (voice->vco2MixParam, 0.5f);
        set (voice->vco3MixParam, 0.5f);
        set (voice->filterCutoffParam, 1.0f);
        set (voice->env1DecayParam, 0.0f);
        set (voice->env2DecayParam, 0.0f);
    }

    void setRate (double newRate)
    {
        rate = newRate;
        voice->setSampleRate (rate);
        voice->reset();
    }

    /** Sets a parameter the way the audio callback applies it, through to the end of its ramp. */
    void set (SimpleParam* param, float value)
    {
        param->setValue (value);

        do
            param->applyPendingValue();
        while (param->smoother.isRamping());
    }

    Signal render (double seconds, bool rightChannel = false)
    {
        return renderSamples (samples (seconds), rightChannel);
    }

    Signal renderSamples (size_t count, bool rightChannel = false)
    {
        Signal out (count);

        for (auto& sample : out)
        {
            double left = 0.0, right = 0.0;

            // As the processor renders it: a released note that can no longer be heard rests.
            if (rests && voice->isResting())
                voice->rest();
            else if (! voice->isReleased())
                voice->process (&left, &right);

            sample = rightChannel ? right : left;
        }

        return out;
    }

    size_t samples (double seconds) const { return static_cast<size_t> (seconds * rate); }

    double rate = defaultRate;
    std::unique_ptr<wyxvoice> voice;
    /** Off: the voice is computed until it is idle, as if it never rested. */
    bool rests = true;
};

enum class Source { vco1, vco2, vco3 };

/** Makes one oscillator audible: VCO1 and VCO2 as a ramp, VCO3 as a sine. */
inline void solo (VoiceRig& rig, Source source)
{
    auto* mix = source == Source::vco1 ? rig.voice->vco1MixParam
              : source == Source::vco2 ? rig.voice->vco2MixParam
                                       : rig.voice->vco3MixParam;
    rig.set (mix, 0.0f);
}

} // namespace vym::test
