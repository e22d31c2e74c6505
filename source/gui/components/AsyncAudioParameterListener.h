#pragma once

/*
    Listens to one host parameter from any thread and calls a function later on the message
    thread: the value (in the parameter's own units) is stored atomically, and an asynchronous
    update is triggered; changes that arrive before it runs are merged into one call. Panels use
    it to rebind or redraw controls when another parameter changes.
*/

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace Zandrel
{

class AsyncAudioParameterListener : public juce::AudioProcessorParameter::Listener,
                                    public juce::AsyncUpdater
{
public:
    AsyncAudioParameterListener() = default;
    ~AsyncAudioParameterListener() override;

    /** Moves the listener to a parameter (null: to none) and takes its current value; the
        callback is not called. Message thread. */
    void attachToParameter (juce::RangedAudioParameter* newParameter);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter.load(); }
    float getValue() const noexcept { return value.load(); }

    /** Called on the message thread after a change. Set by the owner. */
    std::function<void()> callback;

private:
    std::atomic<juce::RangedAudioParameter*> parameter { nullptr };
    std::atomic<float> value { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncAudioParameterListener)
};

} // namespace Zandrel
