#pragma once

/*
    The editor window's size rules. The normal view keeps the aspect ratio 1236:1014 between
    618 x 507 and 1236 x 1014; the extended view is twice as wide (1236 x 507 to 2472 x 1014).
    A width outside the limits snaps to the nearer limit size; the height follows the ratio.
    A size the screen has no room for is shown scaled down to fit, as far as the view's smallest
    size.

    The editor's constrainer keeps the ratio, but leaves a size that keeps it to within a
    pixel's rounding exactly as asked, so that a size passed back through it (a window restoring
    the size the musician left) comes back unchanged.

    One rule keeps the window on its screen, in the standalone and in a host: a drag of the
    corner never takes the window's right or bottom edge past the work area of its screen (nor
    further past it than it was); where the screen leaves no room to grow, the window stays as it
    was.
*/

#include "core/GuiSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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

/** The size unchanged when it fits the space (the screen's, less the window's frame);
    otherwise scaled down, keeping the view's ratio, as far as it must be to fit, but never below
    the view's smallest size. */
juce::Point<int> fittedWithinLimits (bool extended, juce::Point<int> size, juce::Point<int> space) noexcept;

/** The size unchanged when it fits the space; otherwise the largest size of the given ratio
    (width / height; 0 keeps none) within the space. */
juce::Point<int> fittedSize (juce::Point<int> size, juce::Point<int> space, double ratio) noexcept;

/** The part of the work area of its screen that a window may cover: without the frame that the
    platform puts around it. Nothing when the window is on no screen. */
std::optional<juce::Rectangle<int>> workArea (const juce::Component& window);

/** How far a window may still grow to the right and downward before it passes the work area of
    its screen (0 where it reaches the edge or past it); nothing when it is on no screen. */
std::optional<juce::Point<int>> roomToGrow (const juce::Component& window);

/** The size a drag of the corner gives, where the window may grow from the size the drag started
    at to limit (that size with the room the screen leaves): the size asked where it fits;
    otherwise the largest size of the ratio (width / height; 0 keeps none) that reaches the
    limit, or the start size where that is no larger by more than a pixel's rounding. */
juce::Point<int> draggedSize (juce::Point<int> asked, juce::Point<int> start, juce::Point<int> limit, double ratio) noexcept;

/** The editor's constrainer (see above). It also tells when a drag of the editor's resize corner
    starts and ends. */
class Constrainer : public juce::ComponentBoundsConstrainer
{
public:
    std::function<void()> onDragStart, onDragEnd;
    /** Asked when a drag starts: how far the window may grow (see roomToGrow); nothing lets it
        grow without end. */
    std::function<std::optional<juce::Point<int>>()> measureRoomToGrow;

    void resizeStart() override;
    void resizeEnd() override;
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    // While a drag lasts: the room the screen left when it started, and the size it started at.
    std::optional<juce::Point<int>> dragRoom;
    std::optional<juce::Point<int>> dragStart;
};
} // namespace EditorWindowSize
