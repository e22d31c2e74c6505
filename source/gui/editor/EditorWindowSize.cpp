#include "EditorWindowSize.h"

#include <algorithm>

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

juce::Point<int> extendedSizeFor (juce::Point<int> normalSize, juce::Point<int> space) noexcept
{
    const juce::Point<int> wanted { normalSize.x * 2, normalSize.y };

    if (wanted.x <= space.x && wanted.y <= space.y)
        return wanted;

    const auto ratio = aspectRatio (true);
    const auto width = std::min ({ static_cast<double> (wanted.x), static_cast<double> (space.x),
                                   static_cast<double> (space.y) * ratio });
    const auto fittedWidth = static_cast<int> (width);
    const auto fitted = juce::Point<int> { fittedWidth, static_cast<int> (fittedWidth / ratio) };

    if (fitted.x < minimumWidth * 2 || fitted.y < minimumHeight)
        return { minimumWidth * 2, minimumHeight };

    return fitted;
}
} // namespace EditorWindowSize
