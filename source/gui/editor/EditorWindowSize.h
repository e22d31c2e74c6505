#pragma once

/*
    The editor window's size rules. The normal view keeps the aspect ratio 1236:1014 between
    618 x 507 and 1236 x 1014; the extended view is twice as wide (1236 x 507 to 2472 x 1014).
    A width outside the limits snaps to the nearer limit size; the height follows the ratio.
    EXTEND doubles the width only as far as the screen has room for it.
*/

#include "core/GuiSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace EditorWindowSize
{
using GuiSettings::minimumWidth, GuiSettings::maximumWidth, GuiSettings::minimumHeight, GuiSettings::maximumHeight;

/** The ratio the window keeps once a view has been chosen. */
constexpr double aspectRatio (bool extended) noexcept
{
    return extended ? 2472.0 / 1014.0 : 1236.0 / 1014.0;
}

/** The ratio of the panels' reference size, which the window keeps until the first view change. */
constexpr double referenceAspectRatio (bool extended) noexcept
{
    return extended ? 1644.0 / 674.0 : 822.0 / 674.0;
}

/** The limit size that a width outside the view's limits snaps to, or nothing when it is within them. */
std::optional<juce::Point<int>> clampedSize (bool extended, int width) noexcept;

/** The size EXTEND gives a normal view of the given size: twice as wide, the same height, but
    scaled down, keeping the ratio, as far as it must be to fit the space (the screen's, less the
    window's frame); never below the extended view's minimum. */
juce::Point<int> extendedSizeFor (juce::Point<int> normalSize, juce::Point<int> space) noexcept;
} // namespace EditorWindowSize
