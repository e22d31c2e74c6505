/*
 * entryToBind picks a table index from a mode value, bind swaps a control's attachment for one to
 * the named parameter, and refresh makes the control show its bound parameter's current value.
 */
#include "ControlRebinding.h"

#include "gui/components/ZDJuce_View.h"

#include <cmath>

namespace ControlRebinding
{

std::optional<int> tableEntry (float modeValue, int tableSize) noexcept
{
    const auto rounded = std::round (modeValue);

    // The in-range test is negated so that NaN, which fails every comparison, is rejected as well.
    // With tableSize 3, 1.4 gives 1, 2.6 rounds to 3 and gives nothing, and -0.4 rounds to -0 and
    // gives 0.
    if (! (rounded >= 0.0f && rounded < static_cast<float> (tableSize)))
        return std::nullopt;

    return static_cast<int> (rounded);
}

std::optional<int> entryToBind (float modeValue, int tableSize, bool bound) noexcept
{
    if (const auto entry = tableEntry (modeValue, tableSize))
        return entry;

    if (bound)
        return std::nullopt;

    // Out of range with no binding: positive values take the last entry, while zero, negative and
    // NaN values take the first. With tableSize 3, 7.0 gives 2 and -5.0 gives 0.
    return modeValue > 0.0f ? tableSize - 1 : 0;
}

bool bind (std::unique_ptr<GUIAttachment>& attachment, juce::AudioProcessorValueTreeState& state,
           const juce::String& parameterID, ZDJuce_View& control, juce::UndoManager* undoManager,
           ParameterReadOut* readOut)
{
    auto* parameter = state.getParameter (parameterID);

    if (parameter == nullptr)
        return false;

    auto replacement = std::make_unique<GUIAttachment> (*parameter, control, undoManager, readOut);
    attachment = std::move (replacement);
    return true;
}

void refresh (const std::unique_ptr<GUIAttachment>& attachment, ZDJuce_View& control)
{
    // Uses the parameter's normalised value, the same 0..1 scale that setNormalisedValue takes.
    if (attachment != nullptr)
        control.setNormalisedValue (attachment->getParameter().getValue());
}

} // namespace ControlRebinding
