// The drawings kept between repaints (a display's glow, a caption's image, a knob's notch ring and still layers,
// a dashed outline, shadow masks) show what a fresh component of the same state would draw, after a change of
// content, size or scale.

#include "ControlTestSupport.h"
#include "core/WyxAudioProcessor.h"
#include "gui/components/DropShadowCache.h"
#include "gui/components/WholePixelImageCache.h"
#include "gui/components/ZDJuce_WYX_LargeKnob.h"
#include "gui/components/ZDJuce_WYX_SmallKnob.h"
#include "gui/components/ZDJuce_WYX_AftertouchDisplay.h"
#include "gui/components/ZDJuce_WYX_WaveDisplay.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using vym::test::render;

namespace
{
/** The largest difference of one channel between two images of the same size; -1 for other sizes. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    // Returns -1 when the sizes differ, so a size mismatch can never pass as a match. The callers'
    // EXPECT_GE(difference, 0) catches it even where the tolerance check would allow it, and
    // EXPECT_EQ(..., 0) fails on it directly.
    if (a.getBounds() != b.getBounds())
        return -1;

    // Each of the four ARGB channels is compared on its own, and the worst one wins. For example,
    // channels (255, 10, 0, 0) against (253, 12, 0, 0) give 2, not 4.
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            // A list of pointers to PixelARGB's getters lets one loop body read all four channels
            // of both pixels in the same order.
            for (const auto channel : { &juce::PixelARGB::getAlpha, &juce::PixelARGB::getRed,
                                        &juce::PixelARGB::getGreen, &juce::PixelARGB::getBlue })
                largest = juce::jmax (largest, std::abs ((p.*channel)() - (q.*channel)()));
        }
    }
    return largest;
}

using DisplayFactory = std::function<std::unique_ptr<ZDJuce_Display>()>;

// Returns a callable rather than an object, so the test can build a new, untouched display of the
// same type for every comparison while holding them all as ZDJuce_Display.
template <typename DisplayType>
DisplayFactory factory()
{
    return [] { return std::make_unique<DisplayType>(); };
}

/** A caption as the panels make them, inside a plain parent (the cache serves children). */
struct CaptionRig
{
    // The cached rig attaches WholePixelImageCache to the parent's static children. The plain rig
    // draws normally and gives the reference picture.
    explicit CaptionRig (bool cached)
    {
        // The label (100 x 30 at 10, 5) lies wholly inside the 120 x 40 parent, so a render of the
        // parent contains all of the label.
        parent.setBounds (0, 0, 120, 40);
        label.setBounds (10, 5, 100, 30);
        label.setText ("CUTOFF", juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colours::black);
        parent.addAndMakeVisible (label);
        // Attached only after addAndMakeVisible. The test asserts that the label then carries a
        // cached component image.
        if (cached)
            WholePixelImageCache::attachToStaticChildren (parent);
    }

    juce::Component parent;
    juce::Label label;
};
} // namespace

// Each display type keeps one instance through every change. After each change it is compared with
// a new instance that received the start state and every change applied so far.
TEST (PaintCache, DisplayGlowFollowsValueColourSizeAndScale)
{
    struct Change { const char* name; std::function<void (ZDJuce_Display&)> apply; };
    // The order matters because changes accumulate: when "radius" is tested, the new display also
    // gets the value and colour changes.
    const Change changes[] = {
        { "value", [] (ZDJuce_Display& d) { d.value = 4.0f; } },
        { "colour", [] (ZDJuce_Display& d) { d.foregroundColour = juce::Colours::cyan; } },
        { "radius", [] (ZDJuce_Display& d) { d.glowRadius = 5.0f; } },
        { "size", [] (ZDJuce_Display& d) { d.setSize (90, 52); } },
    };
    const std::pair<const char*, DisplayFactory> types[] = {
        { "number", factory<ZDJuce_Display>() },
        { "wave", factory<ZDJuce_WYX_WaveDisplay>() },
        { "aftertouch", factory<ZDJuce_WYX_AftertouchDisplay>() },
    };

    for (const auto& [type, make] : types)
    {
        // The cached and new displays both start from the same state, so they differ only in their
        // paint history.
        const auto startState = [] (ZDJuce_Display& d)
        {
            d.setBounds (0, 0, 60, 40);
            d.value = 2.0f;
        };
        auto cached = make();
        startState (*cached);
        // Holds pointers into changes, which outlives the loop, so each new display can replay the
        // whole history.
        std::vector<const Change*> applied;

        for (const auto& change : changes)
        {
            applied.push_back (&change);

            // At scale 2 the change is applied a second time to a state that already has it. The
            // render just before it is the first at the new scale, so this pass checks a scale
            // change followed by a repeated identical setting.
            for (const auto scale : { 1.0f, 2.0f })
            {
                // Painting before the change fills any kept glow image with the old state. The
                // render after the change therefore shows whether that image was dropped or
                // redrawn.
                render (*cached, scale); // leaves the glow of the old state behind
                change.apply (*cached);
                const auto after = render (*cached, scale);

                auto fresh = make();
                startState (*fresh);
                for (const auto* c : applied)
                    c->apply (*fresh);

                // Exact equality is required: the new display has no kept image, so it draws the
                // state directly.
                EXPECT_EQ (largestDifference (after, render (*fresh, scale)), 0)
                    << type << " after a " << change.name << " change at scale " << scale;
                // A third render after the change may come from the kept image, and it must repeat
                // the first render after the change exactly.
                EXPECT_EQ (largestDifference (render (*cached, scale), after), 0) << type << " drawn again";
            }
        }
    }
}

// Both rigs get every change in turn and are never reset. The plain rig's parent, drawn without
// the cache, is the expected image for the cached one.
TEST (PaintCache, CaptionFollowsTextColourSizeAndScale)
{
    struct Change { const char* name; std::function<void (juce::Label&)> apply; };
    const Change changes[] = {
        { "text", [] (juce::Label& l) { l.setText ("RES", juce::dontSendNotification); } },
        { "colour", [] (juce::Label& l) { l.setColour (juce::Label::textColourId, juce::Colours::red); } },
        { "font", [] (juce::Label& l) { l.setFont (juce::Font (21.0f)); } },
        { "size", [] (juce::Label& l) { l.setSize (60, 20); } },
    };

    CaptionRig cached (true), plain (false);
    // Without this check, a cache that never attached would make the test compare two plain
    // drawings and pass trivially.
    ASSERT_NE (cached.label.getCachedComponentImage(), nullptr);

    for (const auto& change : changes)
    {
        // Scale 1.5 is not a whole number, so by the comment below the cached label draws directly
        // there. Each scale step reapplies the same change to a state that already has it.
        for (const auto scale : { 1.0f, 2.0f, 1.5f })
        {
            render (cached.parent, scale);
            change.apply (cached.label);
            change.apply (plain.label);
            // The expected image is taken once per change and scale and then compared with three
            // successive paints of the cached rig.
            const auto expected = render (plain.parent, scale);
            // The first paint after the change draws directly, the next ones from the image at
            // whole-number scales (blending may round one level apart); other scales draw directly.
            for (const auto* paint : { "first", "second", "third" })
            {
                // Converting to std::string compares the text rather than the pointer. For
                // example, scale 2 on the second paint gives a tolerance of 2, while scale 1.5, or
                // any first paint, needs an exact match.
                const auto tolerance = scale == 1.5f || paint == std::string ("first") ? 0 : 2;
                const auto difference = largestDifference (render (cached.parent, scale), expected);
                // GE 0 fails when the sizes differ, which the LE check alone would let through as
                // -1.
                EXPECT_GE (difference, 0) << change.name << " at scale " << scale << ", " << paint << " paint";
                EXPECT_LE (difference, tolerance) << change.name << " at scale " << scale << ", " << paint << " paint";
            }
        }
    }
}

template <typename KnobType>
void checkKnobFollowsValueAndSize (const char* type)
{
    struct State { const char* name; int size; float value; };
    // The states first change the value at a fixed size, then grow from 70 to 97, change the value
    // again, and shrink to 41. This exercises the kept images in both directions of resizing.
    const State states[] = { { "start", 70, 0.5f }, { "value", 70, 0.8f }, { "larger", 97, 0.8f },
                             { "value again", 97, 0.1f }, { "smaller", 41, 0.1f } };

    KnobType cached;
    for (const auto& state : states)
    {
        // Drawing first fills the knob's kept images with the previous state, so the next render
        // tests how they are updated.
        render (cached); // keeps the ring and shadows of the old state
        // The new knob below gets the same size and value in the same order, so only the cached
        // knob's history differs.
        cached.setSize (state.size, state.size);
        cached.setValue (state.value);

        KnobType fresh;
        fresh.setSize (state.size, state.size);
        fresh.setValue (state.value);
        EXPECT_EQ (largestDifference (render (cached), render (fresh)), 0) << type << " after " << state.name;
    }
}

TEST (PaintCache, KnobFollowsValueAndSize)
{
    // The same sequence runs for both knob types, so each type's own caching is checked against
    // its own direct drawing.
    checkKnobFollowsValueAndSize<ZDJuce_WYX_SmallKnob> ("small knob");
    checkKnobFollowsValueAndSize<ZDJuce_WYX_LargeKnob> ("large knob");
}

template <typename KnobType>
void checkKnobLayersMatchDirectDrawing (const char* type, const std::function<void (KnobType&)>& recolour)
{
    // A knob under a parent with a transform draws every part directly; the one under a plain
    // parent draws its still parts from the shared images (blending may round one level apart at
    // their edges). A snapshot of the parent leaves out the parent's own transform.
    struct State { const char* name; int size; float value; bool recoloured; };
    // Once the "colour" state sets recoloured, it stays true, so the recolour callback runs again
    // on every later state along with the resizes.
    const State states[] = { { "start", 70, 0.3f, false }, { "value", 70, 0.9f, false }, { "colour", 70, 0.9f, true },
                             { "larger", 97, 0.9f, true }, { "smaller", 41, 0.2f, true } };

    // Both knobs are children of identical parents. The only difference is the transform set
    // below, which decides whether the still parts come from the shared images.
    juce::Component plainParent, transformedParent;
    KnobType cached, direct;
    plainParent.addAndMakeVisible (cached);
    transformedParent.addAndMakeVisible (direct);
    transformedParent.setTransform (juce::AffineTransform::translation (1.0f, 0.0f));

    for (const auto& state : states)
    {
        // Both knobs get the same calls in the same order each state: value, then the optional
        // recolour, then bounds.
        for (auto* knob : { &cached, &direct })
        {
            knob->setValue (state.value);
            if (state.recoloured)
                recolour (*knob);
            knob->setBounds (0, 0, state.size, state.size);
        }
        // Each parent is sized to match its knob, so a snapshot of the parent covers exactly the
        // knob's area.
        for (auto* parent : { &plainParent, &transformedParent })
            parent->setSize (state.size, state.size);

        for (const auto scale : { 1.0f, 2.0f })
        {
            for (const auto* paint : { "first", "second" }) // the second finds the kept images
            {
                // Both images come from the same state and scale. A size mismatch returns -1,
                // which the GE check below reports.
                const auto difference = largestDifference (render (plainParent, scale), render (transformedParent, scale));
                EXPECT_GE (difference, 0);
                // A tolerance of 2 allows the rounding at the edges of the shared images that the
                // comment above describes.
                EXPECT_LE (difference, 2) << type << " after " << state.name << " at scale " << scale << ", " << paint << " paint";
            }
        }
    }
}

TEST (PaintCache, KnobLayersMatchDirectDrawing)
{
    // The small knob's recolour changes the cap colour and turns on the turn arrows. The large
    // knob's recolour changes both the cap and background colours.
    checkKnobLayersMatchDirectDrawing<ZDJuce_WYX_SmallKnob> ("small knob", [] (ZDJuce_WYX_SmallKnob& k)
    {
        k.capColour = juce::Colours::darkred;
        k.showTurnArrows();
        k.repaint();
    });
    checkKnobLayersMatchDirectDrawing<ZDJuce_WYX_LargeKnob> ("large knob", [] (ZDJuce_WYX_LargeKnob& k)
    {
        k.capColour = juce::Colours::darkblue;
        k.backgroundColour = juce::Colours::darkgreen;
        k.repaint();
    });
}

// One outline receives the changes cumulatively. After each one it must draw exactly as a new view
// given the start state and all changes so far.
TEST (PaintCache, DashedOutlineFollowsSizeAndPattern)
{
    struct Change { const char* name; std::function<void (ZDJuce_View&)> apply; };
    const Change changes[] = {
        { "size", [] (ZDJuce_View& v) { v.setSize (150, 64); } },
        { "corner", [] (ZDJuce_View& v) { v.setCornerSize (14); } },
        { "dash length", [] (ZDJuce_View& v) { v.setDashLength (7.0f); } },
        { "dash gap", [] (ZDJuce_View& v) { v.setDashGap (5.0f); } },
        { "thickness", [] (ZDJuce_View& v) { v.setDashThickness (2.0f); } },
    };
    // The start state makes the view dashed, with corner size 10 and a black outline on 120 x 80.
    // This is shared by the kept view and every new view.
    const auto startState = [] (ZDJuce_View& v)
    {
        v.setBounds (0, 0, 120, 80);
        v.setDashed();
        v.setCornerSize (10);
        v.setOutlineColour (juce::Colours::black);
    };

    ZDJuce_View cached;
    startState (cached);
    std::vector<const Change*> applied;

    for (const auto& change : changes)
    {
        applied.push_back (&change);
        // Drawing before the change leaves the dash drawing of the previous pattern behind, so the
        // next render shows whether a size, corner, dash or thickness change replaces it.
        render (cached);
        change.apply (cached);

        ZDJuce_View fresh;
        startState (fresh);
        for (const auto* c : applied)
            c->apply (fresh);
        // Exact equality with a view that has never drawn before.
        EXPECT_EQ (largestDifference (render (cached), render (fresh)), 0) << "after a " << change.name << " change";
    }
}

// Tests three shapes, three blur radii and three clips, 27 cases in all. In each case
// DropShadowCache drawing inside the clip is compared with the framework's full shadow copied
// through the same clip.
TEST (PaintCache, KeptShadowDrawsAsTheFrameworksShadow)
{
    // Within any clip the kept shadow shows the framework's shadow of an unclipped repaint (the
    // framework's own blur of a clipped repaint may differ by a few levels near the clip).
    juce::Path shapes[3];
    shapes[0].addEllipse (10.0f, 12.0f, 31.0f, 31.0f);
    shapes[1].addTriangle (5.0f, 40.0f, 30.0f, 4.5f, 50.0f, 44.0f);
    shapes[2].addRoundedRectangle (8.0f, 8.0f, 40.0f, 20.0f, 5.0f);
    // The clips are the whole 60 x 60 image, a narrow vertical strip through the shapes, and a
    // thin horizontal band.
    const juce::Rectangle<int> clips[] = { { 0, 0, 60, 60 }, { 20, 10, 15, 30 }, { 0, 30, 60, 6 } };

    for (const auto& shape : shapes)
    {
        for (const auto radius : { 1, 3, 6 })
        {
            // The shadow is offset two pixels down, so it is not centred on the shape.
            const juce::DropShadow shadow (juce::Colour (0x90000000), radius, { 0, 2 });
            // The reference is drawn once per shape and radius, with no clip. It is reused for all
            // three clips.
            juce::Image unclipped (juce::Image::ARGB, 60, 60, true);
            {
                juce::Graphics g (unclipped);
                g.fillAll (juce::Colours::beige);
                shadow.drawForPath (g, shape);
            }

            for (const auto& clip : clips)
            {
                // Both images start beige and get the same clip. The only difference is whether
                // the shadow is copied from the reference or drawn by the cache.
                juce::Image expected (juce::Image::ARGB, 60, 60, true), drawn (juce::Image::ARGB, 60, 60, true);
                for (auto* image : { &expected, &drawn })
                {
                    juce::Graphics g (*image);
                    g.fillAll (juce::Colours::beige);
                    g.reduceClipRegion (clip);
                    if (image == &expected)
                        g.drawImageAt (unclipped, 0, 0);
                    else
                        DropShadowCache::drawForPath (g, shape, shadow);
                }
                // A clip (or the image's edge) that cuts the mask may round one level apart.
                const auto maskArea = (shape.getBounds().getSmallestIntegerContainer() + shadow.offset).expanded (radius + 1);
                // Zero tolerance applies only for the full clip with the whole mask inside the
                // image. The triangle at radius 6 widens to x = -2, so it gets a tolerance of 1
                // even without a clip.
                const auto tolerance = clip == clips[0] && clip.contains (maskArea) ? 0 : 1;
                const auto difference = largestDifference (drawn, expected);
                EXPECT_GE (difference, 0);
                EXPECT_LE (difference, tolerance) << "radius " << radius << " clip " << clip.toString();
            }
        }
    }
}

TEST (PaintCache, OpaqueComponentsOfTheEditorCoverTheirArea)
{
    // What lies behind an opaque component is not painted: each must fill every pixel itself.
    WyxAudioProcessor processor (false);
    WyxAudioProcessorEditor editor (processor);
    int checked = 0;

    const std::function<void (juce::Component&)> checkTree = [&] (juce::Component& c)
    {
        // Returning here also skips the children, so hidden subtrees are not checked. The editor
        // itself is exempt from the visibility test.
        if ((&c != &editor && ! c.isVisible()) || c.getWidth() <= 0 || c.getHeight() <= 0)
            return;

        if (c.isOpaque())
        {
            // Not a component snapshot: that of an opaque component has no alpha channel.
            juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
            {
                juce::Graphics g (image);
                // The second argument makes it ignore the component's alpha level, so a faded
                // opaque component is judged by what it paints, not by its fade.
                c.paintEntireComponent (g, true);
            }
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            // Counts every pixel with alpha below 255. A single one means the component left part
            // of its area uncovered.
            int clear = 0;
            for (int y = 0; y < data.height; ++y)
                for (int x = 0; x < data.width; ++x)
                    clear += data.getPixelColour (x, y).getAlpha() < 255 ? 1 : 0;
            // The dynamic type name and bounds identify which component failed and in which editor
            // size.
            EXPECT_EQ (clear, 0) << typeid (c).name() << " " << c.getBounds().toString() << " in an editor of "
                                 << editor.getWidth() << " x " << editor.getHeight();
            ++checked;
        }

        for (auto* child : c.getChildren())
            checkTree (*child);
    };

    // Two layouts times four heights gives eight editor sizes to walk.
    for (const auto extended : { false, true })
    {
        for (const auto height : { 507, 676, 701, 1014 })
        {
            editor.onExtendClicked (0.0f);
            // The width keeps the 1236 : 1014 proportion. For example, height 507 gives 618 and
            // height 701 gives 854.57, which rounds to 855.
            editor.setSize (juce::roundToInt (height * 1236.0 / 1014.0), height);
            if (extended)
                editor.onExtendClicked (1.0f);
            // Gives queued messages a chance to run before the component tree is walked.
            vym::test::pumpMessages (30);
            checkTree (editor);
        }
    }
    // Requires at least 30 opaque components across the eight walks, so the test cannot pass by
    // finding none.
    EXPECT_GE (checked, 30);
}
