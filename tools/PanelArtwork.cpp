/*
 * Generates panel artwork: raster pictures painted with juce::Graphics into transparent ARGB
 * images, and vector drawings written out as SVG text. pictures() and drawings() pair each output
 * file name with the function that makes it, building a fresh list on every call. Logos and
 * emblems are filled outlines: addLetterStrokes() lays down letter skeletons, wordOutline() scales
 * and strokes them, markOutline() adds a framed wave, and toSvg() turns the finished path into
 * path data. The only randomness uses fixed seeds, so each generator gives the same result every
 * time.
 */
#include "PanelArtwork.h"

namespace PanelArtwork
{
namespace
{
    const juce::Colour panelDark (0xff31322d);
    const juce::Colour logoGrey (0xff3d3e39);
    const juce::Colour emblemDark (0xff1e1d1e);

    //==============================================================================
    // The stroke alphabet: polylines and curves on a cap height of 1, y downwards.
    using P = juce::Point<float>;

    // Each point is shifted right by x, and only the first starts a new subpath, so separate
    // polylines never join. For example, x = 1.5 turns { 0, 0 }, { 0.6, 1 } into a line from (1.5,
    // 0) to (2.1, 1).
    void polyline (juce::Path& p, float x, std::initializer_list<P> points)
    {
        bool first = true;
        for (auto point : points)
        {
            point.x += x;
            if (first)
                p.startNewSubPath (point);
            else
                p.lineTo (point);
            first = false;
        }
    }

    // Beveled joints and square caps turn the centre lines into a filled outline; the square caps
    // reach half the thickness past each end.
    juce::Path strokeToOutline (const juce::Path& strokes, float thickness)
    {
        juce::Path outline;
        juce::PathStrokeType (thickness, juce::PathStrokeType::beveled, juce::PathStrokeType::square)
            .createStrokedPath (outline, strokes);
        return outline;
    }

    juce::Path fitted (juce::Path path, juce::Rectangle<float> area)
    {
        // Because proportions are kept, the path is scaled uniformly to the largest size that fits
        // and is centred in area.
        path.applyTransform (path.getTransformToScaleToFit (area, true));
        return path;
    }

    //==============================================================================
    // Pictures.
    juce::Image drawLedLamp()
    {
        // Two 44 x 44 frames sit side by side, unlit on the left and lit on the right, centred at
        // (22, 22) and (66, 22). Each lamp is painted from the outside in: a bezel of radius 19.5,
        // a dark ring of 15.5, the lens of 14, then a small highlight. Painting order decides what
        // covers what.
        constexpr int frame = 44;
        juce::Image image (juce::Image::ARGB, 2 * frame, frame, true);
        juce::Graphics g (image);

        for (int lit = 0; lit < 2; ++lit)
        {
            const juce::Point<float> c (frame * (lit + 0.5f), frame * 0.5f);
            // circle(r) is the square of side 2r around the frame's centre, which is the bounds
            // fillEllipse needs.
            const auto circle = [c] (float r) { return juce::Rectangle<float> (2 * r, 2 * r).withCentre (c); };

            g.setGradientFill ({ juce::Colour (0xffe4e1da), c.translated (0, -19), juce::Colour (0xff7f7d77), c.translated (0, 19), false });
            g.fillEllipse (circle (19.5f));
            g.setColour (juce::Colour (0xff2b2a27));
            g.fillEllipse (circle (15.5f));

            juce::ColourGradient lens (lit ? juce::Colour (0xfffff2c8) : juce::Colour (0xff5c1c15), c.translated (-2, -2),
                                       lit ? juce::Colour (0xffc2200f) : juce::Colour (0xff240a08), c.translated (13, 13), true);
            // Only the lit lens gets a third gradient stop, at 0.35 of the radius.
            if (lit)
                lens.addColour (0.35, juce::Colour (0xffff6a2e));
            g.setGradientFill (lens);
            g.fillEllipse (circle (14.0f));

            // The lit glow covers the whole bezel again and fades to transparent 19 px out from
            // the centre.
            if (lit)
            {
                g.setGradientFill ({ juce::Colour (0x70ffb070), c, juce::Colour (0x00ff7a30), c.translated (19, 0), true });
                g.fillEllipse (circle (19.5f));
            }

            g.setColour (juce::Colours::white.withAlpha (lit ? 0.55f : 0.22f));
            g.fillEllipse (juce::Rectangle<float> (9.0f, 5.0f).withCentre (c.translated (-4.5f, -6.5f)));
        }
        return image;
    }

    juce::Image drawScrewHead()
    {
        // The head (radius 80 at (100, 100)) ends at y = 180. The shadow, offset 34 px down with a
        // 26 px radius, reaches about 240, inside the 250 px height.
        juce::Image image (juce::Image::ARGB, 200, 250, true);
        juce::Graphics g (image);
        const juce::Point<float> c (100.0f, 100.0f);
        constexpr float r = 80.0f;
        juce::Path head;
        head.addEllipse (juce::Rectangle<float> (2 * r, 2 * r).withCentre (c));

        juce::DropShadow (juce::Colour (0x8a000000), 26, { 12, 34 }).drawForPath (g, head);

        juce::ColourGradient metal (juce::Colour (0xfff7f6f2), c.translated (-30, -36), juce::Colour (0xff76746d), c.translated (60, 60), true);
        metal.addColour (0.55, juce::Colour (0xffbdbbb3));
        g.setGradientFill (metal);
        g.fillPath (head);
        g.setColour (juce::Colour (0x66000000));
        g.strokePath (head, juce::PathStrokeType (4.0f));

        // Two 112 x 14 rounded bars are built around the origin and turned by 0.35 rad and by 0.35
        // rad plus a quarter turn to form the cross. Only then is the slot moved to the head's
        // centre, so both bars rotate about that centre.
        juce::Path slot;
        for (float angle : { 0.0f, juce::MathConstants<float>::halfPi })
        {
            juce::Path bar;
            bar.addRoundedRectangle (-56.0f, -7.0f, 112.0f, 14.0f, 5.0f);
            slot.addPath (bar, juce::AffineTransform::rotation (angle + 0.35f));
        }
        slot.applyTransform (juce::AffineTransform::translation (c));

        // The light copy, offset by (1.5, 2), is painted first, so only a thin rim of it shows
        // below and to the right of the dark slot.
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillPath (slot, juce::AffineTransform::translation (1.5f, 2.0f));
        g.setGradientFill ({ juce::Colour (0xff201f1c), c.translated (-40, -40), juce::Colour (0xff55534d), c.translated (40, 40), false });
        g.fillPath (slot);
        return image;
    }

    juce::Image drawPanelLogo()
    {
        juce::Image image (juce::Image::ARGB, 842, 353, true);
        juce::Graphics g (image);

        // These coordinates only fix the proportions between the mark and the two words; fitted()
        // then scales the whole path into the image less a 24 px margin.
        juce::Path logo = markOutline ({ 0.0f, 0.0f, 300.0f, 300.0f });
        logo.addPath (wordOutline ("VYM", 196.0f, 0.17f, 0.18f, { 350.0f, 4.0f }));
        logo.addPath (wordOutline ("ZANDREL", 52.0f, 0.15f, 0.42f, { 354.0f, 248.0f }));

        g.setColour (logoGrey);
        g.fillPath (fitted (logo, image.getBounds().toFloat().reduced (24.0f)));
        return image;
    }

    juce::Image drawDisplayGlass (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        // glass is the face inset by 3 px; the outer rectangle behind it, with a corner 2 px
        // larger, forms the bezel.
        const auto bounds = image.getBounds().toFloat();
        const auto glass = bounds.reduced (3.0f);
        constexpr float corner = 9.0f;

        g.setColour (juce::Colour (0xff090a09));
        g.fillRoundedRectangle (bounds, corner + 2.0f);
        g.setGradientFill ({ juce::Colour (0xff1e2321), 0.0f, glass.getY(), juce::Colour (0xff0c0e0d), 0.0f, glass.getBottom(), false });
        g.fillRoundedRectangle (glass, corner);

        // A faint line texture, as of a fine mesh behind the glass.
        g.setColour (juce::Colours::white.withAlpha (0.025f));
        // These are 1 px lines every 3 px, kept 2 px from the glass's top and bottom and corner /
        // 2 in from each side. At height 136 they run from y = 5 to y = 128, which is 42 lines.
        for (auto y = glass.getY() + 2.0f; y < glass.getBottom() - 2.0f; y += 3.0f)
            g.fillRect (glass.getX() + corner * 0.5f, y, glass.getWidth() - corner, 1.0f);

        // Inner shadow along the top edge and a soft reflection over the upper half.
        g.setGradientFill ({ juce::Colour (0x90000000), 0.0f, glass.getY(), juce::Colour (0x00000000), 0.0f, glass.getY() + height * 0.18f, false });
        g.fillRoundedRectangle (glass, corner);
        // The band starts 8 % of the height below the glass top, is 34 % of the height tall and is
        // 2 % of the width narrower on each side. At height 136 it starts at y = 13.88 and is
        // 46.24 px tall.
        const auto reflection = glass.reduced (glass.getWidth() * 0.02f, 0.0f).withTrimmedTop (height * 0.08f).withHeight (height * 0.34f);
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.07f), 0.0f, reflection.getY(), juce::Colours::white.withAlpha (0.0f), 0.0f, reflection.getBottom(), false });
        g.fillRoundedRectangle (reflection, corner);

        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.drawLine (glass.getX() + corner, glass.getBottom() - 0.5f, glass.getRight() - corner, glass.getBottom() - 0.5f, 1.0f);
        return image;
    }

    void drawPlate (juce::Graphics& g, juce::Rectangle<float> plate, bool lit)
    {
        juce::Path shape;
        shape.addRoundedRectangle (plate, 10.0f);

        // A lit plate gets a glow with no offset; an unlit one casts a shadow of smaller radius, 3
        // px down.
        if (lit)
            juce::DropShadow (juce::Colour (0xb0f8d576), 12, {}).drawForPath (g, shape);
        else
            juce::DropShadow (juce::Colour (0x70000000), 8, { 0, 3 }).drawForPath (g, shape);

        g.setGradientFill ({ lit ? juce::Colour (0xfffffdea) : juce::Colour (0xffe2e3df), 0.0f, plate.getY(),
                             lit ? juce::Colour (0xffeadf9c) : juce::Colour (0xffa6a7a2), 0.0f, plate.getBottom(), false });
        g.fillPath (shape);

        // Brushed grain: thin streaks at fixed pseudo-random heights and strengths.
        juce::Random random (lit ? 11 : 7);
        // The clip to the rounded shape keeps the streaks and the lit glow inside the plate.
        // restoreState() drops it before the rims, which straddle the edge, are drawn.
        g.saveState();
        g.reduceClipRegion (shape);
        for (int i = 0; i < 40; ++i)
        {
            const auto y = plate.getY() + random.nextFloat() * plate.getHeight();
            g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.015f + 0.03f * random.nextFloat()));
            g.fillRect (plate.getX(), y, plate.getWidth(), 1.0f);
        }
        if (lit)
        {
            g.setGradientFill ({ juce::Colour (0x90fffbe6), plate.getCentre(), juce::Colour (0x00fffbe6), plate.getCentre().translated (plate.getWidth() * 0.5f, 0), true });
            g.fillPath (shape);
        }
        g.restoreState();

        g.setColour (juce::Colours::white.withAlpha (0.7f));
        // A light rim inset 1.5 px and nudged up and left, then a dark rim on the edge itself,
        // give the plate a bevelled edge.
        g.drawRoundedRectangle (plate.reduced (1.5f).translated (-0.5f, -0.5f), 9.0f, 1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawRoundedRectangle (plate, 10.0f, 1.5f);
    }

    juce::Image drawPlatedButton()
    {
        constexpr int frame = 128;
        juce::Image image (juce::Image::ARGB, 2 * frame, frame, true);
        juce::Graphics g (image);

        for (int lit = 0; lit < 2; ++lit)
            drawPlate (g, juce::Rectangle<float> (14.0f, 12.0f, 100.0f, 100.0f).translated ((float) (lit * frame), 0.0f), lit == 1);
        return image;
    }

    //==============================================================================
    // Drawings.
    juce::String filterEmblem()
    {
        // There is no fitted() call here: the coordinates are final in the 1001 x 929 canvas, and
        // the circle's centre (500.5, 464.5) is the canvas centre.
        constexpr int width = 1001, height = 929;
        juce::Path strokes;
        strokes.addEllipse (juce::Rectangle<float> (860.0f, 860.0f).withCentre ({ 500.5f, 464.5f }));

        // A low-pass response with a resonant peak: flat, a rise, a peak, then a steep fall.
        juce::Path curve;
        curve.startNewSubPath (150.0f, 430.0f);
        curve.lineTo (430.0f, 430.0f);
        curve.cubicTo (520.0f, 430.0f, 545.0f, 250.0f, 590.0f, 250.0f);
        curve.cubicTo (640.0f, 250.0f, 660.0f, 500.0f, 700.0f, 640.0f);
        curve.lineTo (760.0f, 760.0f);

        // The circle gets beveled joints and square caps, while the curve gets rounded ones so its
        // bends and ends stay smooth; both outlines end up in one path.
        juce::Path outline = strokeToOutline (strokes, 46.0f);
        juce::Path curveOutline;
        juce::PathStrokeType (58.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (curveOutline, curve);
        outline.addPath (curveOutline);

        // The cut-off mark: a short tick under the peak.
        outline.addRoundedRectangle (566.0f, 700.0f, 48.0f, 110.0f, 20.0f);
        return toSvg (outline, width, height, emblemDark);
    }

    juce::String frontPanelLogo()
    {
        constexpr int width = 2988, height = 328;
        juce::Path logo = markOutline ({ 0.0f, 0.0f, 300.0f, 300.0f });
        logo.addPath (wordOutline ("ZANDREL", 220.0f, 0.15f, 0.55f, { 390.0f, 40.0f }));
        return toSvg (fitted (logo, { 12.0f, 12.0f, width - 24.0f, height - 24.0f }), width, height, emblemDark);
    }

    juce::String infoLogo()
    {
        constexpr int width = 900, height = 300;
        juce::Path logo = markOutline ({ 0.0f, 0.0f, 300.0f, 300.0f });
        logo.addPath (wordOutline ("ZANDREL", 110.0f, 0.15f, 0.4f, { 350.0f, 95.0f }));
        return toSvg (fitted (logo, { 10.0f, 10.0f, width - 20.0f, height - 20.0f }), width, height, juce::Colours::black);
    }

    juce::String svgNumber (float v)
    {
        // Formats with one decimal, then removes trailing zeros and a bare point: 12.0 becomes 12
        // and 7.5 stays 7.5. The zero trim stops at the point, so 100.0 still gives 100.
        return juce::String (v, 1).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }

    juce::String svgPoint (float x, float y)
    {
        return svgNumber (x) + " " + svgNumber (y);
    }
} // namespace

//==============================================================================
float addLetterStrokes (juce::Path& p, juce::juce_wchar letter, float x)
{
    // Appends one letter's skeleton at x, in cap-height units, and returns its advance width. A
    // character without a case draws nothing but still advances 0.5, so a space leaves a gap.
    switch (letter)
    {
        case 'Z': polyline (p, x, { { 0, 0 }, { 0.68f, 0 }, { 0, 1 }, { 0.68f, 1 } }); return 0.68f;
        case 'A':
            polyline (p, x, { { 0, 1 }, { 0.4f, 0 }, { 0.8f, 1 } });
            polyline (p, x, { { 0.17f, 0.64f }, { 0.63f, 0.64f } });
            return 0.8f;
        case 'N': polyline (p, x, { { 0, 1 }, { 0, 0 }, { 0.72f, 1 }, { 0.72f, 0 } }); return 0.72f;
        case 'D':
            // D is a closed outline: a straight stem and a bowl of two quadratic curves meeting at
            // (0.74, 0.5).
            p.startNewSubPath (x, 0);
            p.lineTo (x + 0.3f, 0);
            p.quadraticTo (x + 0.74f, 0, x + 0.74f, 0.5f);
            p.quadraticTo (x + 0.74f, 1, x + 0.3f, 1);
            p.lineTo (x, 1);
            p.closeSubPath();
            return 0.74f;
        case 'R':
            // R's stem and bowl form one open subpath that ends back on the stem at height 0.54;
            // the leg then starts as a separate polyline near the bowl's foot.
            p.startNewSubPath (x, 1);
            p.lineTo (x, 0);
            p.lineTo (x + 0.38f, 0);
            p.quadraticTo (x + 0.68f, 0, x + 0.68f, 0.27f);
            p.quadraticTo (x + 0.68f, 0.54f, x + 0.38f, 0.54f);
            p.lineTo (x, 0.54f);
            polyline (p, x, { { 0.36f, 0.54f }, { 0.7f, 1 } });
            return 0.7f;
        case 'E':
            polyline (p, x, { { 0.62f, 0 }, { 0, 0 }, { 0, 1 }, { 0.62f, 1 } });
            polyline (p, x, { { 0, 0.5f }, { 0.5f, 0.5f } });
            return 0.62f;
        case 'L': polyline (p, x, { { 0, 0 }, { 0, 1 }, { 0.6f, 1 } }); return 0.6f;
        case 'V': polyline (p, x, { { 0, 0 }, { 0.4f, 1 }, { 0.8f, 0 } }); return 0.8f;
        case 'Y':
            polyline (p, x, { { 0, 0 }, { 0.4f, 0.52f }, { 0.8f, 0 } });
            polyline (p, x, { { 0.4f, 0.52f }, { 0.4f, 1 } });
            return 0.8f;
        case 'M': polyline (p, x, { { 0, 1 }, { 0, 0 }, { 0.45f, 0.62f }, { 0.9f, 0 }, { 0.9f, 1 } }); return 0.9f;
        default: return 0.5f;
    }
}

juce::Path wordOutline (const juce::String& word, float capHeight, float weight, float spacing, juce::Point<float> topLeft)
{
    juce::Path strokes;
    float x = 0.0f;
    // Each advance adds the letter's width plus the weight and the spacing, all in cap-height
    // units, so the gaps scale together with the letters below.
    for (auto letter : word)
        x += addLetterStrokes (strokes, letter, x) + weight + spacing;

    // Strokes sit inside the cap height: shrink the skeleton by the stroke weight.
    const auto inner = capHeight * (1.0f - weight);
    // For example, cap height 196 and weight 0.17 give a stroke 33.32 thick and a skeleton scale
    // of 162.68, moved 16.66 right and down. The top stroke's outer edge then lands on topLeft.y
    // and the baseline stroke's on topLeft.y + 196.
    strokes.applyTransform (juce::AffineTransform::scale (inner).translated (topLeft + juce::Point<float> (0.5f, 0.5f) * capHeight * weight));
    return strokeToOutline (strokes, capHeight * weight);
}

juce::Path markOutline (juce::Rectangle<float> square)
{
    const auto s = square.getWidth();
    juce::Path frame;
    // The frame is inset by 5 % of the side, has a corner of 16 % and is stroked 7 % thick.
    frame.addRoundedRectangle (square.reduced (s * 0.05f), s * 0.16f);

    // Two cycles of a ramp wave across the square, its edges slightly rounded like a real one.
    juce::Path wave;
    // Each cycle rises over 0.28 of the side and drops back within 0.02; high has the smaller y
    // because y runs downwards. The two cycles span 0.2 ... 0.8 of the square.
    const auto x0 = square.getX() + s * 0.2f, y0 = square.getY();
    const auto low = y0 + s * 0.68f, high = y0 + s * 0.32f;
    wave.startNewSubPath (x0, low);
    wave.lineTo (x0 + s * 0.28f, high);
    wave.lineTo (x0 + s * 0.30f, low);
    wave.lineTo (x0 + s * 0.58f, high);
    wave.lineTo (x0 + s * 0.60f, low);

    juce::Path outline = strokeToOutline (frame, s * 0.07f);
    juce::Path waveOutline;
    juce::PathStrokeType (s * 0.075f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (waveOutline, wave);
    outline.addPath (waveOutline);
    return outline;
}

juce::String toSvg (const juce::Path& path, int width, int height, juce::Colour fill)
{
    juce::String data;
    // Commands are written back to back with no separator, each letter followed by its points; any
    // other element type is skipped.
    for (juce::Path::Iterator i (path); i.next();)
    {
        using E = juce::Path::Iterator::PathElementType;
        switch (i.elementType)
        {
            case E::startNewSubPath: data << "M" << svgPoint (i.x1, i.y1); break;
            case E::lineTo: data << "L" << svgPoint (i.x1, i.y1); break;
            case E::quadraticTo: data << "Q" << svgPoint (i.x1, i.y1) << " " << svgPoint (i.x2, i.y2); break;
            case E::cubicTo: data << "C" << svgPoint (i.x1, i.y1) << " " << svgPoint (i.x2, i.y2) << " " << svgPoint (i.x3, i.y3); break;
            case E::closePath: data << "Z"; break;
            default: break;
        }
    }

    // size holds the width, a closing quote and the opening of the height attribute, so it fits
    // between the two quotes after width=.
    const auto size = juce::String (width) + "\" height=\"" + juce::String (height);
    // The viewBox matches the pixel size, so path coordinates are pixels. The fill is the colour
    // as six lower-case hex digits without alpha, and the fill rule follows the path's own winding
    // setting, which decides how overlapping outlines fill.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" viewBox=\"0 0 " + juce::String (width) + " "
         + juce::String (height) + "\">\n<path fill=\"#" + fill.toDisplayString (false).toLowerCase() + "\" fill-rule=\""
         + (path.isUsingNonZeroWinding() ? "nonzero" : "evenodd") + "\" d=\"" + data + "\"/>\n</svg>\n";
}

std::vector<Picture> pictures()
{
    // Both display backgrounds come from drawDisplayGlass, bound to their sizes by the lambdas; no
    // generator runs until a caller invokes it.
    return {
        { "led_lamp.png", drawLedLamp },
        { "screw_head.png", drawScrewHead },
        { "panel_logo.png", drawPanelLogo },
        { "readout_background.png", [] { return drawDisplayGlass (1082, 136); } },
        { "tempo_background.png", [] { return drawDisplayGlass (212, 136); } },
        { "plated_button.png", drawPlatedButton },
    };
}

std::vector<Drawing> drawings()
{
    return {
        { "filter_emblem.svg", filterEmblem },
        { "front_panel_logo.svg", frontPanelLogo },
        { "info_logo.svg", infoLogo },
    };
}
} // namespace PanelArtwork
