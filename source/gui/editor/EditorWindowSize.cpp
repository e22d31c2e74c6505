#include "EditorWindowSize.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

juce::Point<int> fittedWithinLimits (bool extended, juce::Point<int> size, juce::Point<int> space) noexcept
{
    if (size.x <= space.x && size.y <= space.y)
        return size;

    const auto ratio = aspectRatio (extended);
    const auto width = static_cast<int> (std::min ({ static_cast<double> (size.x), static_cast<double> (space.x),
                                                     static_cast<double> (space.y) * ratio }));
    const auto fitted = juce::Point<int> { width, static_cast<int> (width / ratio) };
    const auto smallest = *clampedSize (extended, 0);

    if (fitted.x < smallest.x || fitted.y < smallest.y)
        return smallest;

    return fitted;
}

juce::Point<int> fittedSize (juce::Point<int> size, juce::Point<int> space, double ratio) noexcept
{
    if (size.x <= space.x && size.y <= space.y)
        return size;

    if (ratio <= 0.0)
        return { std::min (size.x, space.x), std::min (size.y, space.y) };

    const auto width = static_cast<int> (std::floor (std::min (static_cast<double> (space.x), space.y * ratio)));
    return { width, std::min (space.y, juce::roundToInt (width / ratio)) };
}

void Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                               const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                               bool isStretchingBottom, bool isStretchingRight)
{
    const auto asked = bounds;
    ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                             isStretchingBottom, isStretchingRight);

    if (std::abs (bounds.getWidth() - asked.getWidth()) <= 1 && std::abs (bounds.getHeight() - asked.getHeight()) <= 1)
        bounds = asked;
}

void Constrainer::resizeStart()
{
    if (onDragStart)
        onDragStart();
}

void Constrainer::resizeEnd()
{
    if (onDragEnd)
        onDragEnd();
}
} // namespace EditorWindowSize
