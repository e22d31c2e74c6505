#pragma once

/*
    A small glowing display window for a stepped value. In drag mode (the default) the value
    follows vertical drags, one unit per ten pixels, and a double-click resets it; in click mode a
    click in the upper or lower half steps it by one. Drags and clicks are framed by "bg,<index>"
    and "eg,<index>"; each drag step sends the value message.

    The drawing goes into a glow layer: an offscreen image, blurred in the foreground colour under
    itself. The blur is kept until the layer's pixels or the glow's radius change, so a repaint
    that shows the same content only draws the layer again. The wave and aftertouch displays draw
    their faces with paintStepperFace.
*/

#include "ZDJuce_View.h"

#include <functional>

class ZDJuce_Display : public ZDJuce_View
{
public:
    ZDJuce_Display();
    ~ZDJuce_Display() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    /** Pixels of vertical drag for one unit. */
    static constexpr float pixelsPerUnit = 10.0f;

    //==============================================================================
    bool dragMode = true;
    bool pressed = false;
    bool upperHalf = false;
    float fontHeightFactor = 0.75f;
    float glowRadius = 3.0f;
    juce::String text;
    juce::Font font;
    juce::Point<float> mouseDownPosition;
    juce::Point<float> dragPosition;
    juce::Image image;

protected:
    /** The box the text is centred in. */
    juce::Rectangle<float> textBox() const;

    /** Makes a new transparent glow layer of the display's size (at the context's pixel scale);
        returns false when the display has no area. */
    bool beginGlowLayer (const juce::Graphics& g);
    /** A context drawing into the glow layer in the display's own coordinates. */
    std::unique_ptr<juce::Graphics> glowLayerContext() const;
    /** Blurs the glow layer onto the component in the foreground colour (reusing the last blur
        while the layer is unchanged), then draws it over. */
    void applyGlowLayer (juce::Graphics& g);

    /** The face of the click-stepped displays: a dark gradient frame with arrow marks where a
        step is possible, and the content drawn by the subclass into the glow layer. The content
        may extend the shared path, which the layer strokes in the foreground colour and the
        component in the outline colour. */
    void paintStepperFace (juce::Graphics& g, float markThickness,
                           const std::function<void (juce::Graphics& layer, juce::Path& path)>& drawContent);

    /** The value truncated to a whole number, or -1 when it is not a finite number in int range. */
    int valueIndex() const noexcept;

    /** The press of a click-stepped subclass: a click in the upper half steps down. */
    void stepperMouseDown (const juce::MouseEvent& e);

private:
    /** Blurs the glow layer into the kept blur unless the layer and radius are those it was made from. */
    void updateBlur (float radius);

    float layerScale = 1.0f;
    /** The blurred layer, the layer it was made from and the radius it was blurred with. */
    juce::Image blur, blurSource;
    float blurRadius = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_Display)
};
