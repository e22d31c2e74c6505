/*
 * Turns the panel's width and height into whole-pixel sizes and positions for knobs, switches,
 * labels, section frames, screws and the title. Static helpers style sections, labels and the
 * panel, and paint separators. The constructor computes the fixed sizes once from the panel size.
 * The place methods multiply fractions by a parent's size, truncate them through pixels, then
 * centre the component. Label helpers centre a label against a rectangle in the same parent, so
 * that rectangle should be the control's bounds after it has been placed.
 */
#include "ModulePanelGrid.h"

#include "gui/components/EmbeddedTypefaces.h"
#include "gui/components/ZDJuce_View.h"

namespace
{
    // Fraction of panel width; for example W = 900 gives 124.92, truncated to a 124 px knob side.
    constexpr double knobFactor = 0.1388;
    constexpr double switchWidthFactor = 0.12;
    constexpr double switchHeightFactor = 0.04;
    // Label units stay unrounded in u and a, so widthUnits x u is truncated only once: 2 units at
    // W = 900 give 225 px.
    constexpr double labelWidthFactor = 0.125;
    constexpr double labelHeightFactor = 0.035;

    constexpr double cornerFactor = 0.03;
    constexpr double dashThicknessFactor = 0.0008;
    constexpr double dashLengthFactor = 0.015;
    constexpr double dashGapFactor = 0.009;

    constexpr double screwFactor = 0.03;
    // The inset is a fraction of width; the top and bottom centres are fractions of height.
    constexpr double screwInsetX = 0.025;
    constexpr double screwTop = 0.02;
    constexpr double screwBottom = 0.988;

    constexpr double titleHeightFactor = 0.2;
    constexpr double titleCentreY = 0.036;

    // Construction styling uses fixed pixels that do not scale with the panel.
    constexpr int constructionCornerSize = 10;
    constexpr int constructionDashLength = 2;
    constexpr float initialSeparatorThickness = 2.0f;
    // Fraction of the switch's own width, measured leftward from its left edge.
    constexpr double switchLeftOverhang = 0.0225;

}

// At W = 900 the switch is 108 x 36 and the narrow switch is 72 wide.
ModulePanelGrid::ModulePanelGrid (int panelWidth, int panelHeight)
    : w (panelWidth),
      h (panelHeight),
      knob (pixels (w * knobFactor)),
      switchWidth (pixels (w * switchWidthFactor)),
      narrowSwitchWidth (pixels (w * switchWidthFactor / 3 * 2)),
      switchHeight (pixels (w * switchHeightFactor)),
      u (w * labelWidthFactor),
      a (h * labelHeightFactor)
{
}

//==============================================================================
void ModulePanelGrid::placeKnob (juce::Component& c, int parentWidth, int parentHeight, double fx, double fy) const
{
    // The size comes from the panel grid, but the centre comes from the parent's size, which may
    // differ from the panel's.
    c.setSize (knob, knob);
    centre (c, pixels (fx * parentWidth), pixels (fy * parentHeight));
}

void ModulePanelGrid::placeSwitch (juce::Component& c, bool narrow, int parentWidth, int parentHeight, double fx,
                                   double fy) const
{
    c.setSize (narrow ? narrowSwitchWidth : switchWidth, switchHeight);
    centre (c, pixels (fx * parentWidth), pixels (fy * parentHeight));
}

void ModulePanelGrid::sizeLabel (juce::Label& label, double widthUnits, double heightUnits, double fontFraction) const
{
    // The font scales with panel height, not with the label's size.
    label.setFont (getPanelTypeface().withHeight (static_cast<float> (fontFraction * h)));
    label.setSize (pixels (widthUnits * u), pixels (heightUnits * a));
}

void ModulePanelGrid::frameSection (ZDJuce_View& section) const
{
    section.setCornerSize (pixels (w * cornerFactor));
    // Thickness is left fractional while length and gap are truncated; at W = 900 that gives 0.72,
    // 13 and 8.
    section.setDashThickness (static_cast<float> (w * dashThicknessFactor));
    section.setDashLength (static_cast<float> (pixels (w * dashLengthFactor)));
    section.setDashGap (static_cast<float> (pixels (w * dashGapFactor)));
}

void ModulePanelGrid::placeScrews (std::array<juce::ImageComponent, 4>& screws) const
{
    const auto side = pixels (w * screwFactor);
    // The right screws mirror the left ones at w - n; at W = 900, n = 22 and the right centres sit
    // at x = 878.
    const auto n = pixels (screwInsetX * w), top = pixels (screwTop * h), bottom = pixels (screwBottom * h);
    const juce::Point<int> centres[] = { { n, top }, { w - n, top }, { n, bottom }, { w - n, bottom } };

    // The index order matches centres: top-left, top-right, bottom-left, bottom-right.
    for (size_t i = 0; i < screws.size(); ++i)
    {
        screws[i].setSize (side, side);
        centre (screws[i], centres[i].x, centres[i].y);
    }
}

void ModulePanelGrid::placeTitle (juce::Label& title) const
{
    title.setFont (getPanelTypeface().withHeight (static_cast<float> (titleFont * h)));
    // The box is 0.2 H tall but centred at 0.036 H, so its upper part lies above the panel's top
    // edge.
    title.setSize (w, pixels (titleHeightFactor * h));
    centre (title, pixels (0.5 * w), pixels (titleCentreY * h));
}

//==============================================================================
void ModulePanelGrid::centre (juce::Component& c, int x, int y)
{
    c.setCentrePosition (x, y);
}

void ModulePanelGrid::centreAt (juce::Component& label, juce::Rectangle<int> r, double fx, double fy)
{
    // For 0.5 the midpoint is taken in integer arithmetic rather than by truncating the double
    // sum.
    const auto x = fx == 0.5 ? r.getX() + r.getWidth() / 2 : pixels (r.getX() + fx * r.getWidth());
    centre (label, x, pixels (r.getY() + fy * r.getHeight()));
}

void ModulePanelGrid::centreAbove (juce::Component& label, juce::Rectangle<int> r, double f)
{
    // Raised by f of the control's height; y = 200, h = 124, f = 0.6 gives 125.
    centre (label, r.getX() + r.getWidth() / 2, pixels (r.getY() - f * r.getHeight()));
}

void ModulePanelGrid::centreAtSwitchLeft (juce::Component& label, juce::Rectangle<int> r)
{
    // With width 108 and x = 300, the centre is 297.57, truncated to 297.
    centre (label, pixels (r.getX() - switchLeftOverhang * r.getWidth()), r.getY());
}

void ModulePanelGrid::centreAtSwitchMiddle (juce::Component& label, juce::Rectangle<int> r)
{
    centre (label, r.getX() + r.getWidth() / 2, r.getY());
}

void ModulePanelGrid::centreAtSwitchRight (juce::Component& label, juce::Rectangle<int> r)
{
    centre (label, r.getRight(), r.getY());
}

//==============================================================================
void ModulePanelGrid::styleSection (ZDJuce_View& section)
{
    section.setDashed();
    section.setCornerSize (constructionCornerSize);
    section.setDashLength (constructionDashLength);
    section.setOutlineColour (juce::Colours::black);
    section.setBackgroundColour (juce::Colour (panelColour));
    // It fills its box edge to edge, so the panel need not paint behind it.
    section.setOpaque (true);
}

void ModulePanelGrid::styleLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    // A zero border lets the text use the whole size sizeLabel gave.
    label.setBorderSize ({});
    label.setInterceptsMouseClicks (false, false);
}

void ModulePanelGrid::addScrews (juce::Component& panel, std::array<juce::ImageComponent, 4>& screws,
                                 const juce::Image& head)
{
    for (auto& screw : screws)
    {
        screw.setImage (head);
        screw.setInterceptsMouseClicks (false, false);
        panel.addAndMakeVisible (screw);
    }
}

void ModulePanelGrid::stylePanel (ZDJuce_View& panel)
{
    panel.setBackgroundColour (juce::Colour (panelColour));
    panel.setOutlineColour (juce::Colour (panelOutlineColour));
    // Zero thickness keeps the base paint from drawing the outline.
    panel.setLineThickness (0);
    // Filled edge to edge: whatever lies behind is not painted.
    panel.setOpaque (true);
}

juce::PathStrokeType ModulePanelGrid::initialSeparatorStroke()
{
    // Butt caps end the line exactly at 0 and at the panel height.
    return { initialSeparatorThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
}

void ModulePanelGrid::paintSeparator (juce::Graphics& g, juce::Path& path, const juce::PathStrokeType& stroke, float x,
                                      float panelHeight, juce::Colour colour)
{
    // Appends to the caller's path, so any subpaths it already holds are stroked again.
    path.startNewSubPath (x, 0.0f);
    path.lineTo (x, panelHeight);
    g.setColour (colour);
    g.strokePath (path, stroke);
}
