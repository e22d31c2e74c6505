#pragma once

/*
    The two typefaces compiled into the build, handed out by role:
      display face  DejaVu Sans Mono: read-outs, stepped displays, the tempo display, the info view
      panel face    Linux Biolinum: labels, tabs, file rows, buttons and alert windows
    Each is parsed once on first use and shared; every call returns a font of height 14 that
    refers to the shared typeface, and the caller sets the height of its copy.
*/

#include <juce_graphics/juce_graphics.h>

juce::Font getDisplayTypeface();
juce::Font getPanelTypeface();

/** The shared typeface objects themselves (for look-and-feels that install a default face). */
juce::Typeface::Ptr getDisplayTypefacePtr();
juce::Typeface::Ptr getPanelTypefacePtr();

/** The family name of the panel face: the name to use wherever a default sans-serif name is set. */
juce::String getPanelTypefaceName();
