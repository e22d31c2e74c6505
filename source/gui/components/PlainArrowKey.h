#pragma once

/*
    The left and right arrow keys as the browser lists use them: only without shift, ctrl or alt.
    The right arrow selects the first row of the list it moves to.
*/

#include <juce_gui_basics/juce_gui_basics.h>

enum class PlainArrow { none, left, right };

inline PlainArrow plainArrowOf (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return PlainArrow::none;

    if (key.getKeyCode() == juce::KeyPress::rightKey)
        return PlainArrow::right;

    return key.getKeyCode() == juce::KeyPress::leftKey ? PlainArrow::left : PlainArrow::none;
}

/** Makes row 0 the only selected row of list (when it has one) and tells its model. */
inline void selectOnlyFirstRow (juce::ListBox& list)
{
    juce::SparseSet<int> rows;
    rows.addRange ({ 0, 1 });
    list.setSelectedRows (rows, juce::sendNotification);
}
