/*
 * Free functions the side panels share. The add functions attach frames, labels and controls and
 * show them. The place functions size a component from the panel's height through scaled, then
 * centre it on a point. The list functions switch learn mode or lock marks on each control.
 */
#include "SidePanelLayout.h"

namespace SidePanelLayout
{
void addSection (juce::Component& parent, ZDJuce_View& frame, const ZDJuce_VYM_HelperFunctions& helper)
{
    helper.setKnobStyle (frame);
    parent.addAndMakeVisible (frame);
}

void addLabels (juce::Component& frame, std::initializer_list<std::pair<juce::Label*, const char*>> labels,
                const ZDJuce_VYM_HelperFunctions& helper)
{
    for (auto& [label, text] : labels)
    {
        frame.addAndMakeVisible (*label);
        helper.setLabelText (*label, text);
    }
}

void addControls (juce::Component& frame, std::initializer_list<juce::Component*> controls)
{
    for (auto* c : controls)
        frame.addAndMakeVisible (*c);
}

void placeTitle (juce::Label& title, const juce::Component& panel, const juce::Component& frame,
                 const ZDJuce_VYM_HelperFunctions& helper)
{
    const auto h = panel.getHeight();
    // The title font is 18 design pixels scaled to the panel, so 9 at a height of 308. The centre
    // call below then sets the title's x to half the frame's width and its y to titleCentreY of
    // the panel's height, 10 pixels at 616 after truncation.
    helper.setTitleLabelFontAndBounds (title, panel, 0.5f, static_cast<float> (titleCentreY),
                                       static_cast<float> (scaled (titleFontPixels, h)));
    title.setCentrePosition (frame.getWidth() / 2, static_cast<int> (titleCentreY * h));
}

void placeLabel (juce::Label& label, const juce::Component& panel, float widthFraction, float heightFraction,
                 double x, double y, int fontHeight, const ZDJuce_VYM_HelperFunctions& helper)
{
    helper.setLabelFontAndBounds (label, panel, 0.5f, 0.5f, fontHeight, widthFraction, heightFraction);
    // This overrides the position the helper gave; only the size and font it set are kept.
    label.setCentrePosition (static_cast<int> (x), static_cast<int> (y));
}

void placeKnob (juce::Component& knob, int panelHeight, double x, double y)
{
    // Truncated to whole pixels: at a panel height of 924 the knob is 96 by 96.
    const auto side = static_cast<int> (scaled (knobPixels, panelHeight));
    knob.setSize (side, side);
    knob.setCentrePosition (static_cast<int> (x), static_cast<int> (y));
}

void setLearnMode (const std::vector<ZDJuce_View*>& controls, bool on)
{
    for (auto* control : controls)
    {
        control->setMidiLearnMode (on);
        control->repaint();
    }
}

void setLockMarks (std::initializer_list<ZDJuce_View*> controls, bool on)
{
    for (auto* control : controls)
        control->setLocked (on);
}

void strokeEdge (juce::Graphics& g, juce::Path& path, const ZDJuce_View& panel, float x)
{
    // Cleared first, so a path reused across paints holds only this line.
    path.clear();
    path.startNewSubPath (x, 0.0f);
    path.lineTo (x, static_cast<float> (panel.getHeight()));
    g.setColour (panel.outlineColour);
    g.strokePath (path, juce::PathStrokeType (edgeThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

double relativeYBelow (const juce::Component& above, double gap, int panelHeight)
{
    // The frame above's bottom plus the gap in pixels, over the panel's height: bottom 200, gap
    // 0.05 and height 600 give 230 / 600 ≈ 0.383. A zero or negative height returns 0 instead of
    // dividing.
    return panelHeight > 0 ? (above.getBottom() + gap * panelHeight) / panelHeight : 0.0;
}
}
