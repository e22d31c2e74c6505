#include "EditorWindowSize.h"

namespace EditorWindowSize
{
std::optional<juce::Point<int>> clampedSize (bool extended, int width) noexcept
{
    const int factor = extended ? 2 : 1;

    if (width < minimumWidth * factor)
        return juce::Point<int> { minimumWidth * factor, minimumHeight };

    if (width > maximumWidth * factor)
        return juce::Point<int> { maximumWidth * factor, maximumHeight };

    return std::nullopt;
}
} // namespace EditorWindowSize
