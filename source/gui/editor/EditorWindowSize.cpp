/*
 * Computes the editor window's sizes: it snaps widths to the view's limits, scales a size down to
 * fit the space it is given while keeping the ratio, and measures how far a window may still grow
 * on its screen. The Constrainer uses that measure during a corner drag. resizeStart asks
 * measureRoomToGrow once for dragRoom. The first checkBounds of the drag records dragStart, and
 * each call caps growth at dragStart plus dragRoom. resizeEnd clears both values.
 */
#include "EditorWindowSize.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace EditorWindowSize
{
std::optional<juce::Point<int>> clampedSize (bool extended, int width) noexcept
{
    // The extended view doubles only the width limits; both views share the same height limits.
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
    // The width is the smallest of the asked width, the space's width and the width the space's
    // height allows at the ratio. For example, with ratio 1236/1014 and space 1000 x 700, 700 *
    // 1.219 gives 853 and the height is truncated to 699.
    const auto width = static_cast<int> (std::min ({ static_cast<double> (size.x), static_cast<double> (space.x),
                                                     static_cast<double> (space.y) * ratio }));
    const auto fitted = juce::Point<int> { width, static_cast<int> (width / ratio) };
    // A width of 0 is below any positive minimum, so this gives the view's smallest size; the
    // dereference relies on that.
    const auto smallest = *clampedSize (extended, 0);

    if (fitted.x < smallest.x || fitted.y < smallest.y)
        return smallest;

    return fitted;
}

juce::Point<int> fittedSize (juce::Point<int> size, juce::Point<int> space, double ratio) noexcept
{
    if (size.x <= space.x && size.y <= space.y)
        return size;

    // Without a ratio, each axis is clamped on its own.
    if (ratio <= 0.0)
        return { std::min (size.x, space.x), std::min (size.y, space.y) };

    const auto width = static_cast<int> (std::floor (std::min (static_cast<double> (space.x), space.y * ratio)));
    // The height is rounded but capped, so the rounding can never push it past the space.
    return { width, std::min (space.y, juce::roundToInt (width / ratio)) };
}

std::optional<juce::Rectangle<int>> workArea (const juce::Component& window)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds());

    if (display == nullptr)
        return std::nullopt;

    auto area = display->userArea;

    // The frame is subtracted only when the window has a peer that reports its frame size.
    if (const auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            area = frame->subtractedFrom (area);

    return area;
}

std::optional<juce::Point<int>> roomToGrow (const juce::Component& window)
{
    const auto area = workArea (window);

    if (! area.has_value())
        return std::nullopt;

    const auto bounds = window.getScreenBounds();
    // A window already past an edge gets 0 on that axis rather than a negative room.
    return juce::Point<int> { std::max (0, area->getRight() - bounds.getRight()),
                              std::max (0, area->getBottom() - bounds.getBottom()) };
}

juce::Point<int> draggedSize (juce::Point<int> asked, juce::Point<int> start, juce::Point<int> limit, double ratio) noexcept
{
    if (asked.x <= limit.x && asked.y <= limit.y)
        return asked;

    auto largest = juce::Point<int> { std::min (asked.x, limit.x), std::min (asked.y, limit.y) };

    // The edge that the ratio meets first is reached; the other side keeps the ratio to within a
    // pixel, as the constrainer does.
    if (ratio > 0.0 && limit.x >= limit.y * ratio)
        largest = { static_cast<int> (std::floor (limit.y * ratio)), limit.y };
    else if (ratio > 0.0)
        largest = { limit.x, std::min (limit.y, juce::roundToInt (limit.x / ratio)) };

    // For example, with start 800 x 656, limit 800 x 660 and ratio 1236/1014, the ratio gives 800
    // x 656, which equals the start, so the drag holds still instead of shrinking by rounding.
    if (largest.x <= start.x + 1 && largest.y <= start.y + 1)
        return start;

    return largest;
}

void Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                               const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                               bool isStretchingBottom, bool isStretchingRight)
{
    const auto asked = bounds;
    ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                             isStretchingBottom, isStretchingRight);

    // A result within a pixel of the request on each axis is undone, so a restored size comes back
    // exactly.
    if (std::abs (bounds.getWidth() - asked.getWidth()) <= 1 && std::abs (bounds.getHeight() - asked.getHeight()) <= 1)
        bounds = asked;

    // With no room measured (no drag, or no measurer), there is no screen limit.
    if (! dragRoom.has_value())
        return;

    // The first bounds checked in a drag start from the size the drag started at.
    if (! dragStart.has_value())
        dragStart = juce::Point<int> { previousBounds.getWidth(), previousBounds.getHeight() };

    const auto size = draggedSize ({ bounds.getWidth(), bounds.getHeight() }, *dragStart, *dragStart + *dragRoom,
                                   getFixedAspectRatio());
    bounds.setSize (size.x, size.y);
}

void Constrainer::resizeStart()
{
    dragStart.reset();
    // The room is measured once, so growth during this drag is judged against the screen as it was
    // when the drag began.
    dragRoom = measureRoomToGrow ? measureRoomToGrow() : std::nullopt;

    if (onDragStart)
        onDragStart();
}

void Constrainer::resizeEnd()
{
    dragRoom.reset();
    dragStart.reset();

    if (onDragEnd)
        onDragEnd();
}
} // namespace EditorWindowSize
