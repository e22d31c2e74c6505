/*
    vym_gui_bench [iterations] [cached | redrawn | resized]

    Times full repaints of the editor in its extended view (1648 x 676), as the
    window's peer paints it: the whole component tree into an ARGB image of the
    editor's size. Two figures, each the median of the given number of repaints
    (default 50) after a warm-up:

      cached     the editor is repainted; components that keep their drawing in an
                 image (knobs, switches, captions, pictures) draw that image
      redrawn    every component is invalidated first, so every control draws
                 itself anew, as on the first paint or after a resize; drawings kept
                 by their content and size (glow blurs, shadow masks, ring and dash
                 outlines) are still reused

    A second argument times only that figure (for a profiler). A third figure is timed only when
    asked for:

      resized    before each repaint the editor takes another size, 2 pixels narrower
                 than the last, over 50 sizes from 1648 x 676 down, so that the kept
                 drawings are made anew, as while the window is dragged to another
                 size; the layout itself is not timed

    Needs a display: run it under xvfb-run. A tool to run by hand; not part of ctest.
*/

#include "TestEnvironment.h"
#include "core/WyxAudioProcessor.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr int defaultIterations = 50;
constexpr int warmUpIterations = 5;

/** Marks the component and all below it dirty, which also empties their image caches. */
void invalidateAll (juce::Component& component)
{
    component.repaint();

    for (auto* child : component.getChildren())
        invalidateAll (*child);
}

enum class Figure { cached, redrawn, resized };

/** The resized figure steps the width down by this many pixels a repaint, over this many sizes. */
constexpr int resizeStep = 2;
constexpr int resizeSizeCount = 50;

double paintMilliseconds (juce::Component& editor, juce::Image& image, Figure figure, int iteration)
{
    if (figure == Figure::resized)
    {
        const auto width = 1648 - resizeStep * (iteration % resizeSizeCount);
        editor.setSize (width, juce::roundToInt (width * 676.0 / 1648.0));
    }

    if (figure == Figure::redrawn)
        invalidateAll (editor);
    else
        editor.repaint();

    const auto start = std::chrono::steady_clock::now();
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

double medianPaintMilliseconds (juce::Component& editor, int iterations, Figure figure)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    for (int i = 0; i < warmUpIterations; ++i)
        paintMilliseconds (editor, image, figure, i);

    std::vector<double> times;
    for (int i = 0; i < iterations; ++i)
        times.push_back (paintMilliseconds (editor, image, figure, i));

    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main (int argc, char** argv)
{
    const int iterations = argc > 1 ? std::atoi (argv[1]) : defaultIterations;
    const std::string only = argc > 2 ? argv[2] : "";

    if (argc > 3 || iterations <= 0 || ! (only.empty() || only == "cached" || only == "redrawn" || only == "resized"))
    {
        std::fprintf (stderr, "usage: %s [repaints per figure, default %d] [cached | redrawn | resized]\n", argv[0],
                      defaultIterations);
        return 2;
    }

    const vym::test::TestEnvironment environment;
    const juce::ScopedJuceInitialiser_GUI juce;

    WyxAudioProcessor processor (false);
    WyxAudioProcessorEditor editor (processor);
    editor.setSize (824, 676);
    editor.onExtendClicked (1.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    std::printf ("extended view %d x %d, median of %d full repaints\n", editor.getWidth(), editor.getHeight(), iterations);
    if (only.empty() || only == "cached")
        std::printf ("  cached   %7.2f ms\n", medianPaintMilliseconds (editor, iterations, Figure::cached));
    if (only.empty() || only == "redrawn")
        std::printf ("  redrawn  %7.2f ms\n", medianPaintMilliseconds (editor, iterations, Figure::redrawn));
    if (only == "resized")
        std::printf ("  resized  %7.2f ms\n", medianPaintMilliseconds (editor, iterations, Figure::resized));
    return 0;
}
