#pragma once

/*
    The proportional grid that the front and rear panels of the instrument module share, so the
    two faces line up when they are shown side by side. Every size is a fraction of the panel's
    width W and height H, truncated toward zero to whole pixels:

      knob side k = W x 0.1388; switch W x 0.12 by W x 0.04 (narrow: two thirds as wide);
      label units u = W x 0.125 wide and a = H x 0.035 high; label fonts in the panel face at a
      fraction of H.

    Controls and labels are placed by their centres in their parent's coordinates. Labels are
    placed against a reference control's bounds in the same parent: "at" a point given as
    fractions of the control's size, "above" it by a fraction of its height, or on the top edge
    of a switch at its left end, middle or right end.
*/

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ZDJuce_View;

class ModulePanelGrid
{
public:
    /** The grid of a panel of this size. */
    ModulePanelGrid (int panelWidth, int panelHeight);

    int width() const noexcept { return w; }
    int height() const noexcept { return h; }
    int knobSide() const noexcept { return knob; }

    //==============================================================================
    /** k x k, centred at (trunc (fx x parentW), trunc (fy x parentH)). */
    void placeKnob (juce::Component& knobControl, int parentWidth, int parentHeight, double fx, double fy) const;
    /** A switch of the normal (or narrow) size, centred like placeKnob. */
    void placeSwitch (juce::Component& switchControl, bool narrow, int parentWidth, int parentHeight, double fx,
                      double fy) const;

    /** Size trunc (widthUnits x u) by trunc (heightUnits x a); font of fontFraction x H. */
    void sizeLabel (juce::Label& label, double widthUnits, double heightUnits, double fontFraction) const;

    /** Font and frame sizes of a section. */
    void frameSection (ZDJuce_View& section) const;
    /** Four screws trunc (0.03 W) square, centred a little in from the corners (top-left,
        top-right, bottom-left, bottom-right). */
    void placeScrews (std::array<juce::ImageComponent, 4>& screws) const;
    /** The panel title: font 0.045 H, W x trunc (0.2 H), centred at the top. */
    void placeTitle (juce::Label& title) const;

    //==============================================================================
    /** A size or position in whole pixels: truncated toward zero. */
    static int pixels (double x) noexcept { return static_cast<int> (x); }
    /** Keeps the size and centres the component at (x, y) of its parent. */
    static void centre (juce::Component& c, int x, int y);
    /** Centred at (trunc (x + fx w), trunc (y + fy h)) of the control's bounds (x + w / 2 in
        whole pixels where fx is 0.5). */
    static void centreAt (juce::Component& label, juce::Rectangle<int> control, double fx, double fy);
    /** Centred at (x + w / 2, trunc (y - f h)): above the control. */
    static void centreAbove (juce::Component& label, juce::Rectangle<int> control, double f);
    /** On the top edge of a switch: its left end, middle and right end. */
    static void centreAtSwitchLeft (juce::Component& label, juce::Rectangle<int> switchBounds);
    static void centreAtSwitchMiddle (juce::Component& label, juce::Rectangle<int> switchBounds);
    static void centreAtSwitchRight (juce::Component& label, juce::Rectangle<int> switchBounds);

    //==============================================================================
    /** Construction style of a section: dashed black outline with round corners on the panel colour. */
    static void styleSection (ZDJuce_View& section);
    /** Construction style of a label: the text, centred, opaque black; it takes no mouse clicks,
        so it never covers a control it overlaps. */
    static void styleLabel (juce::Label& label, const juce::String& text);
    /** Gives the four screws the screw-head picture and adds them to the panel; they take no clicks. */
    static void addScrews (juce::Component& panel, std::array<juce::ImageComponent, 4>& screws, const juce::Image& head);
    /** The panel's own colours: light face, dark outline, no outline drawn by the base paint; the
        panel is opaque. */
    static void stylePanel (ZDJuce_View& panel);
    /** The stroke of the extended view's separator, before the editor's layout sets its thickness. */
    static juce::PathStrokeType initialSeparatorStroke();
    /** Strokes a vertical line down the whole height at x in the panel's outline colour. */
    static void paintSeparator (juce::Graphics& g, juce::Path& path, const juce::PathStrokeType& stroke, float x,
                                float panelHeight, juce::Colour colour);

    static constexpr juce::uint32 panelColour = 0xffeae2d6;
    static constexpr juce::uint32 panelOutlineColour = 0xff31322d;
    static constexpr double titleFont = 0.045;
    static constexpr double plainFont = 0.027;
    static constexpr double endFont = 0.025;

private:
    int w, h;
    int knob, switchWidth, narrowSwitchWidth, switchHeight;
    double u, a;
};
