/*
 * Draws a click-stepped display whose face shows one of six wave shapes, picked by the current
 * value index. addWave builds each shape inside a box placed in the display bounds. The shape is
 * stroked from within paintStepperFace, which also draws the step marks. Clicks go to the shared
 * stepper handling.
 */
#include "ZDJuce_WYX_WaveDisplay.h"

#include "core/ColourStrings.h"

#include <array>

namespace
{
    constexpr float markThicknessFraction = 0.02f;
    constexpr float waveThicknessFraction = 0.04f;

    // The wave's box: left and top edges, width and height, as fractions of the display.
    constexpr float boxLeft = 0.2f, boxTop = 0.2f, boxWidth = 0.6f, boxHeight = 0.5f;

    // Levels of the ten steps of the random wave, from the top of the box.
    constexpr std::array<float, 10> randomSteps { 0.23f, 0.0f, 0.7f, 0.1f, 0.2f, 0.9f, 0.65f, 1.0f, 0.15f, 0.45f };

    // The order must match the values 0 to 5, since addWave switches on the plain int.
    enum Wave { triangleWave, sineWave, rampWave, halfStepWave, squareWave, randomWave };

    // Draws two elliptical arcs on the midline, centred a quarter and three quarters along the
    // box. The second arc continues the first's subpath (false), so the stroke joins them, and it
    // runs the same angles in reverse.
    void addSine (juce::Path& path, float l, float w, float m)
    {
        constexpr float pi = juce::MathConstants<float>::pi;
        constexpr float halfPi = juce::MathConstants<float>::halfPi;
        constexpr float arcEnd = 5.7595863f; // 330 degrees
        const auto radiusX = 0.4f * w;
        const auto radiusY = 0.25f * w;
        path.addCentredArc (l + 0.25f * w, m, radiusX, radiusY, halfPi, pi, arcEnd, true);
        path.addCentredArc (l + 0.75f * w, m, radiusX, radiusY, 3.0f * halfPi, arcEnd, pi, false);
    }

    // Starts at the left end of the midline. Each of the ten steps first drops or rises to its
    // level, then runs a tenth of the width, so the steps fill the box exactly. Step 2, for
    // example, spans l + 0.2 w to l + 0.3 w.
    void addSteps (juce::Path& path, float l, float t, float w, float h, float m)
    {
        path.startNewSubPath (l, m);

        for (size_t k = 0; k < randomSteps.size(); ++k)
        {
            const auto x = l + 0.1f * w * static_cast<float> (k);
            const auto y = t + randomSteps[k] * h;
            path.lineTo (x, y);
            path.lineTo (x + 0.1f * w, y);
        }
    }

    // The list must hold at least one point, because the first is dereferenced to start the
    // subpath.
    void addPolyline (juce::Path& path, std::initializer_list<juce::Point<float>> points)
    {
        auto p = points.begin();
        path.startNewSubPath (*p);

        while (++p != points.end())
            path.lineTo (*p);
    }
}

ZDJuce_WYX_WaveDisplay::ZDJuce_WYX_WaveDisplay()
{
    minValue = 0.0f;
    // The range 0 to 5 gives one value per wave.
    maxValue = static_cast<float> (numWaves - 1);
    value = 0.0f;
    dragMode = false;
    outlineColour = juce::Colour (0xff000000);
    foregroundColour = juce::Colour (0xffffffff);
    backgroundColour = colourFromHexString ("2F2D2E");
}

void ZDJuce_WYX_WaveDisplay::mouseDown (const juce::MouseEvent& e)
{
    stepperMouseDown (e);
}

void ZDJuce_WYX_WaveDisplay::addWave (juce::Path& path, int waveValue, juce::Rectangle<float> bounds)
{
    const auto l = bounds.getX() + boxLeft * bounds.getWidth();
    const auto t = bounds.getY() + boxTop * bounds.getHeight();
    const auto w = boxWidth * bounds.getWidth();
    const auto h = boxHeight * bounds.getHeight();
    const auto m = t + 0.5f * h;

    switch (waveValue)
    {
        // The triangle starts on the midline, peaks at the top a quarter along, bottoms out three
        // quarters along and ends back on the midline.
        case triangleWave: addPolyline (path, { { l, m }, { l + 0.25f * w, t }, { l + 0.75f * w, t + h }, { l + w, m } }); break;
        case sineWave: addSine (path, l, w, m); break;
        // The ramp rises from 90 percent down the box to 10 percent down it.
        case rampWave: addPolyline (path, { { l, t + 0.9f * h }, { l + w, t + 0.1f * h } }); break;
        case halfStepWave: addPolyline (path, { { l, t }, { l + 0.5f * w, t }, { l + 0.5f * w, t + 0.5f * h }, { l + w, t + 0.5f * h } }); break;
        case squareWave: addPolyline (path, { { l, t }, { l + 0.5f * w, t }, { l + 0.5f * w, t + h }, { l + w, t + h } }); break;
        case randomWave: addSteps (path, l, t, w, h, m); break;
        default: break;
    }
}

void ZDJuce_WYX_WaveDisplay::paint (juce::Graphics& g)
{
    const auto h = static_cast<float> (getHeight());
    font.setHeight (h * fontHeightFactor);

    // Marks are 2 percent and the wave 4 percent of the height; at a height of 100 that is 2 and 4
    // pixels. The wave is stroked with mitered joins and butt ends.
    paintStepperFace (g, markThicknessFraction * h, [this, h] (juce::Graphics& layer, juce::Path& path)
    {
        addWave (path, valueIndex(), getLocalBounds().toFloat());
        layer.strokePath (path, { waveThicknessFraction * h, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
    });
}
