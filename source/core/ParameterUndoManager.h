#pragma once

/*
    The processor's undo manager: the history of what the musician did. It holds the changes of
    the state tree made through it (the patch's name and place, the locks, the sequences) and
    the host parameter values the musician set: a control moved in the editor, a typed value,
    a patch loaded or initialised, a sequence stored. Values that arrive from elsewhere, from
    host automation or a learnt controller, are not recorded: the host or the controller
    keeps them, and UNDO or REDO moves only what the musician did.

    It listens to every host parameter and records a change while an Edit lives on the message
    thread (the musician's action that makes it), in the step open then; a drag's changes of
    one parameter make one change. From any other thread, or with no Edit, it only notes the
    value, as the value the next recorded change starts from. Undoing a change gives the
    parameter back the value it had before that change, also when something else moved it since.

    The history keeps at least minimumSteps steps, whatever each holds: a patch load records
    every value of the patch, and a bound on the stored values alone would keep only a few
    dozen loads. Steps beyond that stay while they fit in the framework's usual room.

    Controls reach it through the plain juce::UndoManager pointer they are given; the static
    beginNewStep and Edit work on any undo manager (Edit records only into this class).
    Message thread only, but for the listener, which may be called on any thread.
*/

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class ParameterUndoManager : public juce::UndoManager,
                             private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int minimumSteps = 100;
    static constexpr int storedUnits = 30000;

    ParameterUndoManager() : juce::UndoManager (storedUnits, minimumSteps) {}
    ~ParameterUndoManager() override;

    /** Starts listening to the parameters (they must outlive this object or be released first
        by stopWatching); their current values are where the first recorded changes start. */
    void watch (const juce::Array<juce::AudioProcessorParameter*>& parameters);
    void stopWatching();

    /** Opens a new step on any undo manager: what was recorded so far stays in the steps before. */
    static void beginNewStep (juce::UndoManager* undoManager)
    {
        if (undoManager != nullptr)
            undoManager->beginNewTransaction();
    }

    /** True when the parameter's latest change was recorded: the musician set its value. */
    bool holdsRecordedValue (const juce::AudioProcessorParameter& parameter) const noexcept;

    /** While one lives, the parameter values the message thread sets are the musician's and
        are recorded in the open step. Nested Edits are one. On an undo manager that is not a
        ParameterUndoManager, or none, it does nothing. Message thread. */
    class Edit
    {
    public:
        explicit Edit (juce::UndoManager* undoManager) noexcept;
        ~Edit();
        Edit (const Edit&) = delete;
        Edit& operator= (const Edit&) = delete;

    private:
        ParameterUndoManager* const steps;
    };

private:
    struct Watched
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        std::atomic<float> value { 0.0f };     // the latest value heard of, normalised
        std::atomic<bool> recorded { false };  // that value was recorded
    };

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    Watched* find (const juce::AudioProcessorParameter& parameter) const noexcept;

    std::vector<std::unique_ptr<Watched>> watched;
    std::atomic<int> openEdits { 0 };
};
