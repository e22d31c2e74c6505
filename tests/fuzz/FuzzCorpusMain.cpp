// Runs every file of a seed corpus through a fuzz target's entry, in name order:
//   vym_fuzz_corpus <target> <folder or file>...
// Exits non-zero when the target is unknown or no input was found; a failed check aborts.

#include "FuzzEntries.h"

#include <juce_core/juce_core.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <target> <folder or file>...\n", argv[0]);
        return 2;
    }

    const auto entry = vym::fuzz::entryFor (argv[1]);

    if (entry == nullptr)
    {
        std::fprintf (stderr, "unknown target %s\n", argv[1]);
        return 2;
    }

    vym::fuzz::initialise();
    juce::Array<juce::File> inputs;

    for (int i = 2; i < argc; ++i)
    {
        const juce::File path (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));

        if (path.isDirectory())
            inputs.addArray (path.findChildFiles (juce::File::findFiles, false, "*"));
        else if (path.existsAsFile())
            inputs.add (path);
    }

    inputs.sort();

    for (const auto& input : inputs)
    {
        juce::MemoryBlock data;
        input.loadFileAsData (data);
        entry (static_cast<const uint8_t*> (data.getData()), data.getSize());
        std::printf ("ok %s\n", input.getFileName().toRawUTF8());
    }

    std::printf ("%d inputs\n", inputs.size());
    vym::fuzz::shutdown();
    return inputs.isEmpty() ? 1 : 0;
}
