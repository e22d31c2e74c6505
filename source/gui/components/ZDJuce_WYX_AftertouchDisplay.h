#pragma once

/*
    The pressure destination selector: a click-stepped display showing one of five destination
    names for the values 0 to 4. A right-click (or Ctrl-click) also offers the five names in a
    pop-up menu; a choice sets the value and sends the empty message.
*/

#include "ZDJuce_Display.h"

class ZDJuce_WYX_AftertouchDisplay : public ZDJuce_Display
{
public:
    ZDJuce_WYX_AftertouchDisplay();
    ~ZDJuce_WYX_AftertouchDisplay() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** The result of the menu: item n (1 to 5) chooses the value n - 1; anything else is ignored. */
    void menuItemChosen (int result);

    /** The destination name of a value, or an empty string for a value without one. */
    static juce::String getDestinationName (int destination);

    static constexpr int numDestinations = 5;

    juce::PopupMenu menu;

private:
    static bool opensMenu (const juce::MouseEvent& e);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_AftertouchDisplay)
};
