#pragma once

/*
    The processor's undo manager. The value-tree state copies parameter values into its tree
    (where the undo manager records them) only on a timer of its own, so a change made a moment
    ago may not be recorded yet when the next undo step opens; it would then be recorded in
    that later step. beginNewStep first has such values copied (flushPendingValues, installed
    by the processor) and then opens the step.

    The history keeps at least minimumSteps steps, whatever each holds: a patch load records
    every value of the patch, and a bound on the stored values alone would keep only a few
    dozen loads. Steps beyond that stay while they fit in the framework's usual room.

    Controls reach it through the plain juce::UndoManager pointer they are given; the static
    beginNewStep works on any undo manager (without the copy when it is not this class).
    Message thread only.
*/

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class ParameterUndoManager : public juce::UndoManager
{
public:
    static constexpr int minimumSteps = 100;
    static constexpr int storedUnits = 30000;

    ParameterUndoManager() : juce::UndoManager (storedUnits, minimumSteps) {}

    /** Records the values changed so far in the step they belong to, then opens a new step. */
    void beginNewStep()
    {
        if (flushPendingValues)
            flushPendingValues();

        beginNewTransaction();
    }

    /** beginNewStep on the processor's undo manager, a plain new transaction on any other. */
    static void beginNewStep (juce::UndoManager* undoManager)
    {
        if (auto* steps = dynamic_cast<ParameterUndoManager*> (undoManager))
            steps->beginNewStep();
        else if (undoManager != nullptr)
            undoManager->beginNewTransaction();
    }

    /** Copies parameter values that changed into the state now. */
    std::function<void()> flushPendingValues;
};
