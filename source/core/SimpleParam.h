#pragma once

#include "LinearRampSmoother.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <string>

/**
    The engine-side copy of one control value.

    A host parameter change stores the new plain value as the pending target of the
    smoother and queues the parameter; the audio callback later applies it, which
    hands the (smoothed) value to the value callback on the audio thread. A smoothed
    parameter ramps over 48 reads, one read per application; the processor applies it
    once per control tick, so that a ramp takes about 32 ms at every rate and whatever
    blocks the host plays.
*/
class SimpleParam : public juce::AudioProcessorParameter::Listener
{
public:
    enum Kind : int32_t { continuous = 0, integer = 1, toggle = 2 };

    static constexpr float smoothingSeconds = 0.001f;

    SimpleParam (std::string name, float defaultValue, float minimum, float maximum, int32_t kind, bool smoothed);

    /** Copies name, range, default and kind of a prototype; value 0, no smoothing, no callbacks. */
    explicit SimpleParam (const SimpleParam& prototype);

    ~SimpleParam() override;

    SimpleParam& operator= (const SimpleParam&) = delete;

    void attach (std::function<void (float)> callback, const juce::String& id);

    /** One step of the smoother, truncated toward zero for integer and toggle kinds. */
    float getValue() noexcept
    {
        const float value = smoother.getNextValue();
        return kind == continuous ? value : std::trunc (value);
    }

    std::string getName() const { return name; }

    /** Runs the value callback with the next value. */
    void applyNextValue();

    /** applyNextValue(), then re-queues while a ramp is running. */
    void applyPendingValue();

    /** Listens to a host parameter and takes its current value as the pending target. */
    void linkTo (juce::RangedAudioParameter& parameter);

    /** Stops listening to the host parameter; safe to call when not linked. */
    void unlink();

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    /** Sets the value in plain units; through the host parameter when linked. */
    virtual void setValue (float value);

    /** Message thread: tells the host and every listener of a host parameter the value it holds,
        which the engine took already (a learnt controller's, a switch that another switch turned
        off). The engine parameters take nothing from the news, so that a change which reached
        the engine meanwhile stands; a value set while the news goes round is told after it. */
    static void announce (juce::AudioProcessorParameter& parameter);

    /** True while this thread's announce tells the listeners this value of the parameter. */
    static bool isNewsOf (const juce::AudioProcessorParameter& parameter, float value) noexcept;

    /** Set by the queue that holds this parameter, so it is queued at most once. */
    std::atomic<bool> queued { false };
    /** Audio thread: set while the processor's list of running ramps holds this parameter. */
    bool rampScheduled = false;

    std::function<void (float)> valueCallback;
    std::function<void()> queueCallback;
    juce::RangedAudioParameter* hostParameter = nullptr;
    juce::String parameterID;
    float minimum = 0.0f;
    float maximum = 1.0f;
    int32_t kind = continuous;
    std::string name;
    float defaultValue = 0.0f;
    LinearRampSmoother smoother;
};

/** An engine parameter that also drives a list of other engine parameters. */
class SimpleMultiParam : public SimpleParam
{
public:
    explicit SimpleMultiParam (const SimpleParam& prototype) : SimpleParam (prototype) {}

    void addTarget (SimpleParam* param) { targets.push_back (param); }
    void setValue (float value) override;

    std::vector<SimpleParam*> targets;
};
