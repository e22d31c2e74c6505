/*
 * Lays out every knob and switch face in one captioned row and paints that row at two window
 * scales into a single sheet image. FaceStrip's constructor first gives each control a value, arc
 * values, a switch range or a learn state. It then places the controls left to right on a grid of
 * `unit` pixels and records each caption with its control's centre x. Its paint fills the panel
 * colour and draws those captions under the row. The test stacks the normal strip above the
 * doubled one, writes the sheet and a magnified copy as PNGs, and checks that the sheet file is in
 * the snapshot folder.
 */
#include "ControlTestRig.h"
#include "gui/components/EmbeddedTypefaces.h"
#include "gui/components/ZDJuce_WYX_LargeKnob.h"
#include "gui/components/ZDJuce_WYX_SmallKnob.h"
#include "gui/components/ZDJuce_WYX_Switch.h"

#include <gtest/gtest.h>

using namespace vym::test;

namespace
{
/** Every knob and switch face on a strip of panel, captioned, at one scale of the window. */
class FaceStrip : public juce::Component
{
public:
    // unit is the grid step: 4 px at scale 1 and 8 at scale 2. Every size and gap below is a
    // multiple of it, so the doubled strip is exactly twice the normal one in both directions.
    explicit FaceStrip (int scale) : unit (4 * scale)
    {
        small.setValue (0.3f);
        arrows.setValue (0.5f);
        arrows.showTurnArrows();
        smallArcs.setValue (0.4f);
        smallArcs.setLinkedArcValue (0.35f);
        // Secondary arcs of both signs reach the sheet: smallArcs and largeOpposite carry negative
        // values, large a positive one.
        smallArcs.setSecondaryArcValue (-0.2f);
        large.setValue (0.35f);
        large.setLinkedArcValue (0.3f);
        large.setSecondaryArcValue (0.12f);
        largeOpposite.setValue (0.6f);
        largeOpposite.setLinkedArcValue (0.25f);
        largeOpposite.setSecondaryArcValue (-0.3f);
        learning.setValue (0.7f);
        // The small learning knob has the mode, the target flag and CC 74 set; learningLarge and
        // learningSwitch set only the mode flag.
        learning.midiLearnMode = true;
        learning.learnTarget = true;
        learning.ccNumber = 74;
        learningLarge.midiLearnMode = true;

        // A maxValue of 1 is captioned "2 POS" and a maxValue of 2 "3 POS"; the values set below
        // pick a position within each range.
        for (auto* s : { &twoVertical, &twoHorizontal, &learningSwitch })
            s->maxValue = 1.0f;
        for (auto* s : { &threeVertical, &threeHorizontal })
            s->maxValue = 2.0f;
        twoVertical.setValue (1.0f);
        threeVertical.setValue (1.0f);
        threeHorizontal.setValue (2.0f);
        learningSwitch.midiLearnMode = true;

        // x starts at a 3-unit margin and advances by the cell width plus a 3-unit gap per
        // control.
        int x = 3 * unit;
        const auto place = [&] (juce::Component& c, const char* caption, int w, int h)
        {
            // At unit 4 a small knob is 56 px wide, so its cell is max(56, 48) = 56. A 16 px
            // switch gets a 48 px cell and sits (48 - 16) / 2 = 16 px into it.
            const auto cell = juce::jmax (w, 12 * unit); // room for the caption
            // Each control is centred vertically in a row as tall as a large knob.
            c.setBounds (x + (cell - w) / 2, rowTop() + (largeSize() - h) / 2, w, h);
            addAndMakeVisible (c);
            captions.push_back ({ caption, c.getBounds().getCentreX() });
            x += cell + 3 * unit;
        };

        place (small, "SMALL", 14 * unit, 14 * unit);
        place (arrows, "ARROWS", 14 * unit, 14 * unit);
        place (smallArcs, "ARCS", 14 * unit, 14 * unit);
        place (large, "LARGE", largeSize(), largeSize());
        place (largeOpposite, "ARCS +/-", largeSize(), largeSize());
        place (twoVertical, "2 POS", 4 * unit, 10 * unit);
        place (threeVertical, "3 POS", 4 * unit, 12 * unit);
        place (twoHorizontal, "2 POS", 10 * unit, 4 * unit);
        place (threeHorizontal, "3 POS", 12 * unit, 4 * unit);
        place (learning, "LEARN", 14 * unit, 14 * unit);
        place (learningLarge, "LEARN", largeSize(), largeSize());
        place (learningSwitch, "LEARN", 4 * unit, 10 * unit);
        // The width is the final x, so it includes the trailing gap. The height is 3 units above
        // the row, 20 for the row, and 5 for the caption line and margin.
        setSize (x, rowTop() + largeSize() + 5 * unit);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (ZDJuce_View::defaultBackgroundColour());
        g.fillRect (getLocalBounds()); // the clip may reach beyond the strip
        g.setColour (juce::Colour (0xff2f2d2e));
        g.setFont (getPanelTypeface().withHeight (2.6f * static_cast<float> (unit)).boldened());
        // Captions start one unit below the row and are 3 units tall, inside the 5 units that
        // setSize reserved.
        const auto captionY = rowTop() + largeSize() + unit;
        for (const auto& [text, centreX] : captions)
            g.drawText (text, centreX - 10 * unit, captionY, 20 * unit, 3 * unit, juce::Justification::centredTop);
    }

private:
    int rowTop() const { return 3 * unit; }
    int largeSize() const { return 20 * unit; }

    int unit;
    ZDJuce_WYX_SmallKnob small, arrows, smallArcs, learning;
    ZDJuce_WYX_LargeKnob large, largeOpposite, learningLarge;
    ZDJuce_WYX_Switch twoVertical, threeVertical, twoHorizontal, threeHorizontal, learningSwitch;
    std::vector<std::pair<juce::String, int>> captions;
};
} // namespace

TEST (ControlSheet, WritesEveryFaceAtTwoSizes)
{
    FaceStrip normal (1), doubled (2);
    // The sheet is as wide as the doubled strip and as tall as both strips together; the true
    // argument clears it to transparent first.
    juce::Image sheet (juce::Image::ARGB, doubled.getWidth(), normal.getHeight() + doubled.getHeight(), true);
    {
        juce::Graphics g (sheet);
        // The normal strip covers only half the width, so the whole sheet is filled with the panel
        // colour first.
        g.fillAll (ZDJuce_View::defaultBackgroundColour());
        normal.paintEntireComponent (g, true);
        // Shifting the origin by the normal strip's height paints the doubled strip directly below
        // it.
        g.setOrigin (0, normal.getHeight());
        doubled.paintEntireComponent (g, true);
    }

    ASSERT_TRUE (writePng (sheet, "knob_switch_faces"));
    // The normal size magnified without smoothing, to judge its pixels.
    ASSERT_TRUE (writePng (sheet.getClippedImage ({ 0, 0, normal.getWidth(), normal.getHeight() })
                               .rescaled (3 * normal.getWidth(), 3 * normal.getHeight(), juce::Graphics::lowResamplingQuality),
                           "knob_switch_faces_zoom"));
    // The sheet must exist by this name in the snapshot folder.
    EXPECT_TRUE (getSnapshotFolder().getChildFile ("knob_switch_faces.png").existsAsFile());
}
