#include "ParameterUndoManager.h"

namespace
{
/** One parameter's value set by the musician: undo gives back the value before, redo the value
    after. A drag's successive changes of the parameter join into one. */
class ParameterValueChange : public juce::UndoableAction
{
public:
    ParameterValueChange (juce::AudioProcessorParameter& p, float valueBefore, float valueAfter)
        : parameter (p), before (valueBefore), after (valueAfter) {}

    // Recorded once the value is set: performing it then changes nothing.
    bool perform() override { return set (after); }
    bool undo() override { return set (before); }

    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
    {
        if (auto* change = dynamic_cast<ParameterValueChange*> (next); change != nullptr && &change->parameter == &parameter)
            return new ParameterValueChange (parameter, before, change->after);

        return nullptr;
    }

private:
    bool set (float value)
    {
        if (parameter.getValue() != value)
            parameter.setValueNotifyingHost (value);

        return true;
    }

    juce::AudioProcessorParameter& parameter;
    const float before, after;
};
} // namespace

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
    const auto before = entry.value.exchange (newValue);

    // Host automation and learnt controllers may call from any thread: there only the value is
    // noted. On the message thread a value set by UNDO or REDO is the musician's as well.
    const auto messageThread = juce::MessageManager::existsAndIsCurrentThread();
    const auto fromHistory = messageThread && isPerformingUndoRedo();
    const auto record = messageThread && ! fromHistory && openEdits.load() > 0;
    entry.recorded = record || fromHistory;

    if (record && before != newValue)
        perform (new ParameterValueChange (*entry.parameter, before, newValue));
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
