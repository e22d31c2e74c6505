#include "ParameterUndoManager.h"

#include "SimpleParam.h"

#include <utility>

/** One parameter's value set by the musician: undo gives back the value before, redo the value
    after. A drag's successive changes of the parameter join into one. */
class ParameterUndoManager::ValueChange : public juce::UndoableAction
{
public:
    ValueChange (ParameterUndoManager& manager, juce::AudioProcessorParameter& p, float valueBefore, float valueAfter, bool done)
        : history (manager), parameter (p), before (valueBefore), after (valueAfter), performed (done) {}

    // Recorded as the value is set: performing it then changes nothing, also where another
    // thread has set the parameter again meanwhile (a host's restore). REDO sets it.
    bool perform() override { return ! std::exchange (performed, true) || set (after); }
    bool undo() override { return set (before); }

    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
    {
        if (auto* change = dynamic_cast<ValueChange*> (next); change != nullptr && &change->parameter == &parameter)
            return new ValueChange (history, parameter, before, change->after, true);

        return nullptr;
    }

private:
    bool set (float value)
    {
        // Already there (the engine turned a switch off as the value set just before demanded),
        // the value is still the history's: its news, coming later, is no new change.
        if (parameter.getValue() != value)
            parameter.setValueNotifyingHost (value);
        else
            history.noteSetByHistory (parameter, value);

        return true;
    }

    ParameterUndoManager& history;
    juce::AudioProcessorParameter& parameter;
    const float before, after;
    bool performed;
};

ParameterUndoManager::~ParameterUndoManager()
{
    stopWatching();
}

void ParameterUndoManager::watch (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    stopWatching();

    for (auto* parameter : parameters)
    {
        auto entry = std::make_unique<Watched>();
        entry->parameter = parameter;
        entry->value = parameter->getValue();
        watched.push_back (std::move (entry));
    }

    for (auto& entry : watched)
        entry->parameter->addListener (this);
}

void ParameterUndoManager::stopWatching()
{
    for (auto& entry : watched)
        entry->parameter->removeListener (this);

    watched.clear();
}

bool ParameterUndoManager::holdsRecordedValue (const juce::AudioProcessorParameter& parameter) const noexcept
{
    const auto* entry = find (parameter);
    return entry != nullptr && entry->recorded.load();
}

void ParameterUndoManager::noteSetByHistory (const juce::AudioProcessorParameter& parameter, float value) noexcept
{
    if (auto* entry = find (parameter))
    {
        entry->value = value;
        entry->recorded = true;
    }
}

ParameterUndoManager::Watched* ParameterUndoManager::find (const juce::AudioProcessorParameter& parameter) const noexcept
{
    const auto index = static_cast<size_t> (parameter.getParameterIndex());
    return index < watched.size() && watched[index]->parameter == &parameter ? watched[index].get() : nullptr;
}

void ParameterUndoManager::parameterValueChanged (int parameterIndex, float newValue)
{
    const auto index = static_cast<size_t> (parameterIndex);

    if (index >= watched.size())
        return;

    auto& entry = *watched[index];

    // News of a value the parameter no longer holds: read before a change made on another thread
    // (a host's restore that waited for the news in vain) and told after it. It is neither noted
    // nor recorded; the news goes on to tell the value the parameter holds.
    if (SimpleParam::isNewsOf (*entry.parameter, newValue) && entry.parameter->getValue() != newValue)
        return;

    const auto before = entry.value.exchange (newValue);

    // Host automation and learnt controllers may call from any thread: there only the value is
    // noted. On the message thread a value set by UNDO or REDO is the musician's as well.
    const auto messageThread = juce::MessageManager::existsAndIsCurrentThread();
    const auto fromHistory = messageThread && isPerformingUndoRedo();
    const auto record = messageThread && ! fromHistory && openEdits.load() > 0;
    entry.recorded = record || fromHistory;

    if (record && before != newValue)
        perform (new ValueChange (*this, *entry.parameter, before, newValue, false));
}

//==============================================================================
ParameterUndoManager::Edit::Edit (juce::UndoManager* undoManager, const juce::String& stepName) noexcept
    : history (undoManager),
      steps (dynamic_cast<ParameterUndoManager*> (undoManager))
{
    // Only the outermost Edit of an action marks where its step begins and ends.
    opensStep = history != nullptr && (steps == nullptr || steps->openEdits.load() == 0);

    if (opensStep)
        history->beginNewTransaction (stepName);

    if (steps != nullptr)
        ++steps->openEdits;
}

ParameterUndoManager::Edit::Edit (juce::UndoManager* undoManager, JoinOpenStep) noexcept
    : history (undoManager),
      steps (dynamic_cast<ParameterUndoManager*> (undoManager))
{
    if (steps != nullptr)
        ++steps->openEdits;
}

ParameterUndoManager::Edit::~Edit()
{
    if (steps != nullptr)
        --steps->openEdits;

    if (opensStep)
        history->beginNewTransaction();
}
