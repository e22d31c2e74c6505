/*
 * Lays two tables side by side and wires them together. The tag table's action messages go
 * straight to the patch table, and the patch table's messages come to this browser, which forwards
 * them to its own listeners. Arrow keys only move the keyboard focus between the two.
 */
#include "ZDJuce_WYX_TagBrowserComponent.h"

namespace
{
    constexpr double tagsWidthFraction = 0.3;
    constexpr double patchesWidthFraction = 0.7;
}

ZDJuce_WYX_TagBrowserComponent::ZDJuce_WYX_TagBrowserComponent()
{
    tagsTable.addActionListener (&patchesTable);
    patchesTable.addActionListener (this);
    addAndMakeVisible (tagsTable);
    addAndMakeVisible (patchesTable);
}

ZDJuce_WYX_TagBrowserComponent::~ZDJuce_WYX_TagBrowserComponent()
{
    tagsTable.removeActionListener (&patchesTable);
    patchesTable.removeActionListener (this);
}

bool ZDJuce_WYX_TagBrowserComponent::keyPressed (const juce::KeyPress& key)
{
    const auto arrow = plainArrowOf (key);

    if (arrow == PlainArrow::right)
    {
        // Focus moves first; only then is the first patch row selected.
        patchesTable.grabKeyboardFocus();
        selectOnlyFirstRow (patchesTable);
    }
    else if (arrow == PlainArrow::left)
    {
        tagsTable.grabKeyboardFocus();
    }

    return true;
}

void ZDJuce_WYX_TagBrowserComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The tags take the left 30 percent and the patch table starts where they end. For example, a
    // width of 400 gives the tags 120 and the patches 280 from x 120.
    tagsTable.setBounds (0, 0, static_cast<int> (tagsWidthFraction * w), h);
    patchesTable.setBounds (static_cast<int> (tagsWidthFraction * w), 0, static_cast<int> (patchesWidthFraction * w), h);
}
