#pragma once

#include "RestLevel.h"
#include "SaturatorLanes.h"

#include <array>

/**
    The output saturator of a pair of channels: per channel a tanh curve (drive 1.2) run at twice
    the sample rate between two sixth-order IIR low-pass filters (unity gain at 0 Hz, -3 dB at the
    host rate's Nyquist frequency, more than 70 dB down from 0.4 of the doubled rate). The input is
    zero-stuffed without gain compensation, so a steady input c settles near tanh(0.6 c). Both
    channels run together as vector lanes (SaturatorLanes).

    Resting: once the input has stayed the same to the bit and every filter output within
    settleTolerance of one value for restAfter samples, the filters have settled (their rounding
    may leave a cycle far below that tolerance); they then rest, and the last output repeats, until
    the input changes. Once neither the input nor any filter value would reach the output above the
    engine's bound of silence (RestLevel), as heard after the gain that follows the saturator (the
    master volume), for restAfter samples, the filters hold nothing that can be heard: they are
    cleared and rest in silence, the output exactly 0, until an input would be heard again.

    No setting, no allocation; the state runs on for the life of the object unless cleared. Input samples pass
    SampleGuard.
*/
class OversampledSaturator
{
public:
    static constexpr double drive = 1.2;
    /** Gain of a small input on its way through: the drive, halved by the zero stuffing. */
    static constexpr double smallSignalGain = drive / 2.0;
    /** How far a filter output may still move while the saturator counts as settled: 200 dB below
        full scale. */
    static constexpr double settleTolerance = 1.0e-10;
    /** Samples of steady input and outputs after which the filters rest. */
    static constexpr int restAfter = 64;

    OversampledSaturator() noexcept;

    /** In place: one sample of one channel at the host rate (the second channel is silent). */
    void processSample (double& sample) noexcept;
    /** In place: one sample of each channel at the host rate. */
    void processSample (double& left, double& right) noexcept;

    /** Empties both filters of both channels (All Sound Off). */
    void clear() noexcept;

    /** True while the filters rest (see the class comment). */
    bool isResting() const noexcept { return resting; }
    /** True while the filters rest in silence (see the class comment). */
    bool isSilent() const noexcept { return silent; }
    /** The gain the output is heard with (0 ... 1, the master volume); 1 until set. */
    void setOutputGain (double gain) noexcept;

private:
    /** The newest outputs of both filters, both lanes. */
    using Outputs = std::array<double, 4 * SaturatorLanes::lanes>;

    Outputs newestOutputs() const noexcept;
    /** Counts the samples in which the outputs stayed near those at the start of the count. */
    void watchSettling (bool sameInput) noexcept;
    /** True when the input, at the saturator's small-signal gain, would be heard below the bound. */
    bool isQuietInput (const double* samples) const noexcept;
    /** Counts the samples in which the input and the filter values stayed below the bound of silence. */
    void watchSilence (bool quietInput) noexcept;

    SaturatorLanes::State state;
    alignas (16) double lastInput[SaturatorLanes::lanes] {};
    Outputs steadyOutputs {};
    int steadySamples = 0;
    bool resting = false;
    int quietSamples = 0;
    bool silent = false;
    /** Below these magnitudes an input, or a filter value, is heard below the bound of silence. */
    double quietInputLevel = RestLevel::amplitude / smallSignalGain;
    double quietFilterLevel = RestLevel::amplitude / drive;
};
