/*
 * Handles the display's presses, drags and releases, and paints it through a glow layer. A press
 * opens an undo step and sends the begin-gesture message in either mode. In drag mode, vertical
 * movement goes to ValueGestures; in click mode, the release steps the value by one. Each paint
 * must call beginGlowLayer first, because it sets layerScale and prepares image. Then content is
 * drawn into glowLayerContext, and applyGlowLayer composites it, with updateBlur reusing the last
 * blur when samePixels finds the layer unchanged. paintStepperFace runs the same sequence for
 * subclasses' faces.
 */
#include "ZDJuce_Display.h"

#include "ActionMessages.h"
#include "ValueGestures.h"
#include "EmbeddedTypefaces.h"
#include "core/ColourStrings.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr float initialValue = 60.0f;
    constexpr float maximumValue = 127.0f;
    constexpr double textHeightFraction = 0.75;
    constexpr float glowScale = 0.8f;
    constexpr float glowAlpha = 0.3f;
    constexpr juce::uint32 gradientEnd = 0xff555555;

    constexpr float markLeft = 0.8f, markMid = 0.85f, markRight = 0.9f;
    constexpr float upperMarkBase = 0.2f, upperMarkTip = 0.1f;
    constexpr float lowerMarkBase = 0.8f, lowerMarkTip = 0.9f;

    juce::PathStrokeType lineStroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    }
}

ZDJuce_Display::ZDJuce_Display()
    : font (getDisplayTypeface())
{
    continuous = false;
    minValue = 0.0f;
    maxValue = maximumValue;
    defaultValue = initialValue;
    value = initialValue;
    backgroundColour = colourFromHexString ("31322D");
    outlineColour = colourFromHexString ("31322D");
    foregroundColour = juce::Colour (0xffff4500);
}

ZDJuce_Display::~ZDJuce_Display()
{
    image = {};
}

//==============================================================================
void ZDJuce_Display::mouseDown (const juce::MouseEvent& e)
{
    // Each drag or click is one undo step, as a knob's turn is.
    ValueGestures::beginUndoStep (*this);

    if (dragMode)
    {
        mouseDownPosition = e.position;
        valueAtMouseDown = value;
    }
    else
    {
        pressed = true;
        // The half uses integer division: at height 21 the split is y 10, so a press at y 10.0
        // counts as the lower half.
        upperHalf = e.position.y < static_cast<float> (getHeight() / 2);
    }

    sendActionMessage (ActionMessages::beginGestureMessage (parameterIndex));
}

void ZDJuce_Display::stepperMouseDown (const juce::MouseEvent& e)
{
    // The qualified call runs this class's press handling even where a subclass overrides
    // mouseDown. Flipping upperHalf afterwards makes mouseUp add -1 for an upper-half click
    // instead of +1.
    ZDJuce_Display::mouseDown (e);
    upperHalf = ! upperHalf;
}

int ZDJuce_Display::valueIndex() const noexcept
{
    // The limit stays below the int maximum (about 2.147e9), so the cast is defined. The cast
    // truncates toward zero: 3.7 gives 3 and -0.5 gives 0, while NaN or infinity gives -1.
    constexpr float intLimit = 2.0e9f;
    return std::isfinite (value) && std::abs (value) < intLimit ? static_cast<int> (value) : -1;
}

void ZDJuce_Display::mouseDrag (const juce::MouseEvent& e)
{
    if (locked || ! dragMode)
        return;

    dragPosition = e.position;
    // Upward movement is positive. For example, a press at y 100 dragged to y 70 gives 30 / 10 = 3
    // units, so 60 becomes 63, kept within minValue to maxValue.
    const auto delta = (mouseDownPosition.y - e.position.y) / pixelsPerUnit;
    const auto v = juce::jlimit (minValue, maxValue, valueAtMouseDown + delta);

    ValueGestures::applyDragStep (*this, v);
}

void ZDJuce_Display::mouseUp (const juce::MouseEvent&)
{
    pressed = false;

    // The one-unit step is applied to value directly, before ValueGestures::endGesture runs.
    if (! dragMode && ! continuous)
        value += upperHalf ? 1.0f : -1.0f;

    ValueGestures::endGesture (*this);
}

void ZDJuce_Display::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! dragMode)
        return;

    ValueGestures::resetWithChoice (*this);
}

//==============================================================================
juce::Rectangle<float> ZDJuce_Display::textBox() const
{
    const auto w = getWidth();
    const auto h = getHeight();
    // With w 100 and h 40 the box is (0, 5, 100, 30). Because w / 2 is integer division, an odd
    // width such as 51 starts the box at 25 - 25.5 = -0.5.
    return juce::Rectangle<double> (w / 2 - 0.5 * w, h / 2 - 0.5 * textHeightFraction * h, w, textHeightFraction * h).toFloat();
}

bool ZDJuce_Display::beginGlowLayer (const juce::Graphics& g)
{
    // A zero-area display makes paint and paintStepperFace return before drawing anything,
    // including the background.
    if (getWidth() <= 0 || getHeight() <= 0)
        return false;

    // At the scale the context draws in, so that a scaled editor shows the layer as crisp as the rest.
    layerScale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The layer's scale is at least 1. For example, a 200 by 40 display at a pixel scale of 2 gets
    // a 400 by 80 layer.
    const auto w = juce::roundToInt (getWidth() * layerScale);
    const auto h = juce::roundToInt (getHeight() * layerScale);

    // The layer image is never shared: the kept blur's source is a copy.
    if (image.isValid() && image.getWidth() == w && image.getHeight() == h)
        image.clear (image.getBounds());
    else
        image = juce::Image (juce::Image::ARGB, w, h, true);

    return true;
}

std::unique_ptr<juce::Graphics> ZDJuce_Display::glowLayerContext() const
{
    auto layer = std::make_unique<juce::Graphics> (image);
    layer->addTransform (juce::AffineTransform::scale (layerScale));
    return layer;
}

namespace
{
    // Only the width times pixelStride bytes of each line are compared, so any padding at the end
    // of a line is ignored. An invalid image on either side never matches, so the first paint
    // always blurs.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
            return false;

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        const auto rowBytes = static_cast<size_t> (da.width * da.pixelStride);

        for (int y = 0; y < da.height; ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), rowBytes) != 0)
                return false;

        return true;
    }
}

void ZDJuce_Display::updateBlur (float radius)
{
    if (radius == blurRadius && samePixels (image, blurSource))
        return;

    // The framework's glow effect, keeping its blurred image: its kernel grows with glowScale.
    blur = juce::Image (image.getFormat(), image.getWidth(), image.getHeight(), true);
    // The kernel size is round(radius * 0.8 * 2). A radius of 3 at scale 1 gives 4.8, rounded to
    // 5; at scale 2 the radius is 6 and the size is 10.
    juce::ImageConvolutionKernel kernel (juce::roundToInt (radius * glowScale * 2.0f));
    kernel.createGaussianBlur (radius);
    kernel.rescaleAllValues (radius);
    kernel.applyToImage (blur, image, image.getBounds());

    blurSource = image.createCopy();
    blurRadius = radius;
}

void ZDJuce_Display::applyGlowLayer (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    // Drawing at 1 / layerScale maps the layer's physical pixels back onto the component, so a 400
    // by 80 layer at scale 2 covers 200 by 40.
    g.addTransform (juce::AffineTransform::scale (1.0f / layerScale));

    // The radius is in layer pixels: a glowRadius of 3 becomes 6 at scale 2.
    updateBlur (glowRadius * layerScale);

    // At a higher pixel density the radius grows with the scale, so the strength is divided by
    // it to look as it does at the normal density.
    const auto alpha = glowAlpha / layerScale;
    g.setColour (foregroundColour.withMultipliedAlpha (alpha));
    // With the fill-alpha flag set, the blur serves only as a mask filled with the current colour.
    // The layer is then drawn at the glow's faint opacity and again at full opacity; alpha is 0.3
    // at scale 1 and 0.15 at scale 2.
    g.drawImageAt (blur, 0, 0, true);
    g.setOpacity (alpha);
    g.drawImageAt (image, 0, 0);
    g.setOpacity (1.0f);
    g.drawImageAt (image, 0, 0);
}

void ZDJuce_Display::paint (juce::Graphics& g)
{
    font.setHeight (static_cast<float> (getHeight()) * fontHeightFactor);
    text = ActionMessages::formatValue (value);

    if (! beginGlowLayer (g))
        return;

    // The background goes straight onto the component, not into the layer, so it is never blurred.
    g.fillAll (backgroundColour);

    {
        // The block ends the layer context before applyGlowLayer reads the image.
        auto layer = glowLayerContext();
        layer->setFont (font);
        layer->setColour (foregroundColour);
        layer->drawText (text, textBox(), juce::Justification::centred, true);
    }

    g.setColour (outlineColour);
    juce::Path frame;
    frame.addRectangle (getLocalBounds().toFloat());
    // The frame is stroked on the component before the glow is applied, so the glow and the layer
    // land over it.
    g.strokePath (frame, lineStroke (static_cast<float> (lineThickness)));

    applyGlowLayer (g);
}

void ZDJuce_Display::paintStepperFace (juce::Graphics& g, float markThickness,
                                       const std::function<void (juce::Graphics&, juce::Path&)>& drawContent)
{
    if (! beginGlowLayer (g))
        return;

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto midX = static_cast<float> (getWidth() / 2);

    juce::Path path;
    path.addRectangle (0.0f, 0.0f, w, h);

    g.setGradientFill (juce::ColourGradient (juce::Colours::black, midX, 0.0f, juce::Colour (gradientEnd), midX, h, false));
    g.fillPath (path);
    g.setColour (outlineColour);
    // At this point the path holds only the frame rectangle.
    g.strokePath (path, lineStroke (static_cast<float> (lineThickness)));

    {
        auto layer = glowLayerContext();
        layer->setColour (foregroundColour);

        // Each call appends a chevron and strokes the whole path so far, which includes the frame
        // rectangle and any earlier mark. For example, with w 50 and h 40 the upper mark runs
        // (40,8), (42.5,4), (45,8).
        auto addMark = [&] (float base, float tip)
        {
            path.startNewSubPath (markLeft * w, base * h);
            path.lineTo (markMid * w, tip * h);
            path.lineTo (markRight * w, base * h);
            layer->strokePath (path, lineStroke (markThickness));
        };

        // The upper, up-pointing mark is left out at the minimum and the lower one at the maximum.
        // For example, value 0 in 0..127 shows only the lower mark.
        if (value != minValue)
            addMark (upperMarkBase, upperMarkTip);
        if (value != maxValue)
            addMark (lowerMarkBase, lowerMarkTip);

        // Whatever drawContent adds to path is also stroked in the outline colour below.
        drawContent (*layer, path);
    }

    g.setColour (outlineColour);
    g.strokePath (path, lineStroke (static_cast<float> (lineThickness)));
    applyGlowLayer (g);
}
