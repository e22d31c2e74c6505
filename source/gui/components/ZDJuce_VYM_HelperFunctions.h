#pragma once

/*
    Label and layout helpers shared by the side panels and the global panel (a mix-in base
    without state). Sizes and centres are fractions of a reference component's width W and
    height H, truncated to whole pixels; positions are relative to the placed component's parent.
*/

#include <juce_gui_basics/juce_gui_basics.h>

class ZDJuce_View;

class ZDJuce_VYM_HelperFunctions
{
public:
    /** The panel face (height 14), for the labels of the panels. */
    juce::Font getPanelTypeface() const;

    /** Size (0.48 W, 0.4 H), centred at (0.5 W, 0.75 H). */
    void placeCentredBelow (juce::Component& c, const juce::Component& ref) const;
    /** Panel face of the given height; size (W x widthFraction, H x heightFraction), centred at
        (W x xFraction, H x yFraction). */
    void setLabelFontAndBounds (juce::Label& label, const juce::Component& ref, float xFraction, float yFraction,
                                int fontHeight, float widthFraction, float heightFraction) const;
    /** Panel face of the given height; size (W, 0.3 H), centred at (W x xFraction, H x yFraction). */
    void setTitleLabelFontAndBounds (juce::Label& label, const juce::Component& ref, float xFraction, float yFraction,
                                     float fontHeight) const;
    /** Size (width, height) centred at (centreX, centreY) of the parent. */
    void placeCentred (juce::Component& c, int width, int height, int centreX, int centreY) const;
    /** Text without notification, centred, in opaque black. The label only decorates: clicks go
        through it to whatever lies below (labels are larger than their text and cover controls). */
    void setLabelText (juce::Label& label, const juce::String& text) const;
    /** The frame style of the panel sections: dashed black rounded outline, transparent fill. */
    void setKnobStyle (ZDJuce_View& view) const;

    static constexpr int sectionCornerSize = 10;
    static constexpr int sectionDashLength = 2;
};
