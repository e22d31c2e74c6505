#pragma once

/*
    A temporary folder of many patch files, for the browser tests and vym_list_bench. It needs
    only juce_core, so that a tool can use it without the test framework.
*/

#include <juce_core/juce_core.h>

#include <algorithm>
#include <random>
#include <vector>

namespace vym::test
{

/** A temporary folder of count patch files "Patch 1.xml" to "Patch <count>.xml", written in a
    scrambled order; in the lists' natural order the file at index i is "Patch <i + 1>.xml". */
struct ManyPatches
{
    explicit ManyPatches (int count)
    {
        root.createDirectory();
        std::vector<int> numbers (static_cast<size_t> (count));

        for (int i = 0; i < count; ++i)
            numbers[static_cast<size_t> (i)] = i + 1;

        std::shuffle (numbers.begin(), numbers.end(), std::mt19937 (7));

        for (const auto number : numbers)
            root.getChildFile ("Patch " + juce::String (number) + ".xml").replaceWithText ("patch");
    }

    ~ManyPatches() { root.deleteRecursively(); }

    ManyPatches (const ManyPatches&) = delete;
    ManyPatches& operator= (const ManyPatches&) = delete;

    /** The file at index in the folder's sorted list. */
    juce::File at (int index) const { return root.getChildFile ("Patch " + juce::String (index + 1) + ".xml"); }

    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("many-patches", {}, false);
};

} // namespace vym::test
