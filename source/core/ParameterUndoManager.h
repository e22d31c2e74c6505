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

    Controls reach it through the plain juce::UndoManager pointer they are given; an Edit works
    on any undo manager (it records parameter values only into this class).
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

    /** True when the parameter's latest change was recorded: the musician set its value. */
    bool holdsRecordedValue (const juce::AudioProcessorParameter& parameter) const noexcept;

    /** The one way into the history: one action of the musician. While one lives, the
        parameter values the message thread sets are the musician's and are recorded.

        An Edit opens a new step, named as given, and closes it when it ends: what was recorded
        before stays in the steps before, nothing done after joins it, and everything the action
        changes through the undo manager meanwhile (parameter values, the state tree) is this
        one step. Nested Edits join the step of the outermost one. An Edit made with
        joinOpenStep continues the action whose step is open (a drag's later values after the
        Edit that began the drag, a value that follows from the one just recorded): it opens
        and closes nothing.

        On an undo manager that is not a ParameterUndoManager only the step is opened and
        closed; on none, it does nothing. Message thread. */
    class Edit
    {
    public:
        struct JoinOpenStep {};
        static constexpr JoinOpenStep joinOpenStep {};

        explicit Edit (juce::UndoManager* undoManager, const juce::String& stepName = {}) noexcept;
        Edit (juce::UndoManager* undoManager, JoinOpenStep) noexcept;
        ~Edit();
        Edit (const Edit&) = delete;
        Edit& operator= (const Edit&) = delete;

    private:
        juce::UndoManager* const history;
        ParameterUndoManager* const steps;
        bool opensStep = false;
    };

private:
    class ValueChange;

    struct Watched
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        std::atomic<float> value { 0.0f };     // the latest value heard of, normalised
        std::atomic<bool> recorded { false };  // that value was recorded
    };

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    Watched* find (const juce::AudioProcessorParameter& parameter) const noexcept;
    /** UNDO or REDO found the parameter at its value already: noted as if set. */
    void noteSetByHistory (const juce::AudioProcessorParameter& parameter, float value) noexcept;

    std::vector<std::unique_ptr<Watched>> watched;
    std::atomic<int> openEdits { 0 };
};
