/*
 * Relays the processor's listener calls to up to eight host listeners kept in a fixed array of
 * atomic slots, so any thread can walk them with no lock or allocation. add and remove change
 * slots by compare-exchange; remove then waits, with a time limit, until callsRunning shows no
 * relay in progress. When fromAudioThread is set, parameter news that SimpleParam::isNewsOf
 * matches is dropped.
 */
#include "HostListeners.h"

#include "SimpleParam.h"

#include <chrono>
#include <thread>

namespace
{
    /** How long a listener's removal waits for calls to it still running elsewhere. */
    constexpr auto removalWait = std::chrono::milliseconds (500);
}

HostListeners::HostListeners (juce::AudioProcessor& p, bool audioThreadTells)
    : processor (p),
      fromAudioThread (audioThreadTells)
{
}

HostListeners::~HostListeners()
{
    for (auto& slot : listeners)
        slot.store (nullptr);
}

void HostListeners::add (juce::AudioProcessorListener* listener)
{
    // A null or already-present listener is ignored, so adding one twice still relays to it once.
    if (listener == nullptr)
        return;

    for (auto& slot : listeners)
        if (slot.load() == listener)
            return;

    for (auto& slot : listeners)
    {
        // A slot is taken only if it is still empty; with all eight full, the listener is not
        // added.
        if (juce::AudioProcessorListener* empty = nullptr; slot.compare_exchange_strong (empty, listener))
            return;
    }

    jassertfalse; // more listeners than any host adds
}

void HostListeners::remove (juce::AudioProcessorListener* listener)
{
    for (auto& slot : listeners)
    {
        // A null listener, or one not found, returns at once without waiting.
        if (auto* expected = listener; listener != nullptr && slot.compare_exchange_strong (expected, nullptr))
        {
            const auto end = std::chrono::steady_clock::now() + removalWait;

            // callsRunning counts relays to every listener, so the wait also covers calls to
            // others. It ends at a count of zero or after 500 ms, whichever comes first.
            while (callsRunning.load() > 0 && std::chrono::steady_clock::now() < end)
                std::this_thread::yield();

            return;
        }
    }
}

template <typename Call>
void HostListeners::forEach (Call&& call) noexcept
{
    // Counted before any slot is loaded, so a remove that clears a slot and then reads zero knows
    // that every relay which could have loaded the old pointer has finished.
    ++callsRunning;

    // Last added first, as the framework calls its listeners.
    for (auto slot = listeners.rbegin(); slot != listeners.rend(); ++slot)
        if (auto* listener = slot->load())
            call (*listener);

    --callsRunning;
}

void HostListeners::tellFromAudioThread (int parameterIndex, float value) noexcept
{
    if (fromAudioThread)
        forEach ([&] (juce::AudioProcessorListener& l) { l.audioProcessorParameterChanged (&processor, parameterIndex, value); });
}

void HostListeners::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // The news of a value that the audio thread told the host of already.
    if (fromAudioThread)
        if (const auto* parameter = processor.getParameters()[parameterIndex]; parameter != nullptr && SimpleParam::isNewsOf (*parameter, newValue))
            return;

    forEach ([&] (juce::AudioProcessorListener& l) { l.audioProcessorParameterChanged (&processor, parameterIndex, newValue); });
}

void HostListeners::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    forEach ([&] (juce::AudioProcessorListener& l) { l.audioProcessorChanged (&processor, details); });
}

void HostListeners::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    forEach ([&] (juce::AudioProcessorListener& l) { l.audioProcessorParameterChangeGestureBegin (&processor, parameterIndex); });
}

void HostListeners::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    forEach ([&] (juce::AudioProcessorListener& l) { l.audioProcessorParameterChangeGestureEnd (&processor, parameterIndex); });
}
