#pragma once

/*
    Layout and list operations that the left and right side panels share. The side panels scale
    with their height against a design height of 616 pixels; their sections are dashed frames
    with a centred title near the top, and most labels are sized from the whole panel and then
    centred on a point of their frame. Message thread only.
*/

#include "gui/components/ZDJuce_VYM_HelperFunctions.h"
#include "gui/components/ZDJuce_View.h"

#include <vector>

namespace SidePanelLayout
{
    inline constexpr double designHeight = 616.0;
    inline constexpr double titleFontPixels = 18.0;
    inline constexpr double labelFontPixels = 14.0;
    inline constexpr double knobPixels = 64.0;
    inline constexpr double titleCentreY = 0.0175;
    inline constexpr float edgeThickness = 2.0f;

    /** A design size in pixels at the panel's height h, as a double. */
    inline double scaled (double pixels, int h) { return pixels * h / designHeight; }

    /** The frame style of the sections; the view is added to parent and shown. */
    void addSection (juce::Component& parent, ZDJuce_View& frame, const ZDJuce_VYM_HelperFunctions& helper);

    /** Adds the labels to the frame with their texts (decorative: clicks pass through). */
    void addLabels (juce::Component& frame, std::initializer_list<std::pair<juce::Label*, const char*>> labels,
                    const ZDJuce_VYM_HelperFunctions& helper);

    /** Adds the controls to the frame and shows them. */
    void addControls (juce::Component& frame, std::initializer_list<juce::Component*> controls);

    /** The section title, in the title font of the panel's height, centred near the frame's top. */
    void placeTitle (juce::Label& title, const juce::Component& panel, const juce::Component& frame,
                     const ZDJuce_VYM_HelperFunctions& helper);

    /** A label of (widthFraction W, heightFraction H) of the panel, centred on (x, y) of its frame. */
    void placeLabel (juce::Label& label, const juce::Component& panel, float widthFraction, float heightFraction,
                     double x, double y, int fontHeight, const ZDJuce_VYM_HelperFunctions& helper);

    /** A knob of the design size, centred on (x, y) of its frame. */
    void placeKnob (juce::Component& knob, int panelHeight, double x, double y);

    /** Sets the learn mode of every control in the lists and repaints each. */
    void setLearnMode (const std::vector<ZDJuce_View*>& controls, bool on);

    /** Sets the lock mark of every control in the list (no repaint). */
    void setLockMarks (std::initializer_list<ZDJuce_View*> controls, bool on);

    /** Strokes a vertical line at x over the panel's height in the panel's outline colour. */
    void strokeEdge (juce::Graphics& g, juce::Path& path, const ZDJuce_View& panel, float x);

    /** The relative y of a frame that starts gap (a fraction of the panel's height) below another. */
    double relativeYBelow (const juce::Component& above, double gap, int panelHeight);
}
