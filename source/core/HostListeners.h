#pragma once

/*
    The host's listeners of the processor (its format wrapper's), behind one listener of the
    processor's own that hands every call on.

    A value the audio thread moves (a learnt controller, the arpeggiator switch the other one
    turns off) reaches the engine at once; the message thread's news tells the value tree and
    the editor later. Where the host takes the processor's own changes from the audio thread
    (VST3: the wrapper hands what it hears there to the host as the block's output changes,
    which the host never plays back into a later block), the audio thread tells the host, and
    the news is then not told to the host again: the VST3 wrapper turns what it hears on the
    message thread into a controller edit, which the host queues for the next block and which
    would land over a state restored meanwhile. Other hosts hear of such a value from the news,
    as of every other change. This side neither allocates nor waits on the audio thread; JUCE
    7.0.5's VST3 wrapper, asking which thread calls it, holds a mutex of its message manager for
    the moment it reads the thread's id.

      audio thread:   moved value --tellFromAudioThread--> host (VST3: output changes of the block)
      message thread: news of it  --parameter listeners--> value tree, editor (host: not again)
*/

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class HostListeners : public juce::AudioProcessorListener
{
public:
    /** fromAudioThread: the host takes the audio thread's moves as the processor's own changes. */
    HostListeners (juce::AudioProcessor& processor, bool fromAudioThread);
    ~HostListeners() override;

    /** Message thread (the processor's addListener and removeListener). A listener removed is
        called no more once remove returns. */
    void add (juce::AudioProcessorListener* listener);
    void remove (juce::AudioProcessorListener* listener);

    bool toldFromAudioThread() const noexcept { return fromAudioThread; }

    /** Audio thread: tells the host of a value the audio thread set; nothing where the host
        hears of it from the message thread's news. Neither allocates nor waits. */
    void tellFromAudioThread (int parameterIndex, float value) noexcept;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

private:
    template <typename Call>
    void forEach (Call&& call) noexcept;

    static constexpr size_t capacity = 8;

    juce::AudioProcessor& processor;
    const bool fromAudioThread;
    std::array<std::atomic<juce::AudioProcessorListener*>, capacity> listeners {};
    /** Calls running on any thread: a removed listener is left once none runs. */
    std::atomic<int> callsRunning { 0 };

    JUCE_DECLARE_NON_COPYABLE (HostListeners)
};
